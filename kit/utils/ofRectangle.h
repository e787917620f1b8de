/*
 * Holds a position and a size as four public floats, all zero when default-constructed.
 */
#pragma once

class ofRectangle {
public:
    ofRectangle() = default;
    ofRectangle(float x, float y, float width, float height);
    virtual ~ofRectangle() = default;

    void set(float x, float y, float width, float height);
    void set(const ofRectangle& rectangle);

    float x = 0, y = 0, width = 0, height = 0;
};
