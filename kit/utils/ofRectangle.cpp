#include "ofRectangle.h"

ofRectangle::ofRectangle(float x_, float y_, float width_, float height_) {
    set(x_, y_, width_, height_);
}

void ofRectangle::set(float x_, float y_, float width_, float height_) {
    x = x_;
    y = y_;
    width = width_;
    height = height_;
}

void ofRectangle::set(const ofRectangle& rectangle) {
    set(rectangle.x, rectangle.y, rectangle.width, rectangle.height);
}
