/*
 * Construction from four values and copying from another rectangle both go through the four-float
 * set(), which assigns the fields unchecked.
 */
#include "ofRectangle.h"

ofRectangle::ofRectangle(float newX, float newY, float newWidth, float newHeight) {
    set(newX, newY, newWidth, newHeight);
}

void ofRectangle::set(float newX, float newY, float newWidth, float newHeight) {
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
}

void ofRectangle::set(const ofRectangle& rectangle) {
    set(rectangle.x, rectangle.y, rectangle.width, rectangle.height);
}
