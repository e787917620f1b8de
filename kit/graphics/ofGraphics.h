#pragma once

#include "../utils/ofColor.h"
#include "../utils/ofRectangle.h"

enum ofFillFlag { OF_OUTLINE, OF_FILLED };
enum ofBlendMode { OF_BLENDMODE_DISABLED, OF_BLENDMODE_ALPHA };

// What ofPushStyle saves and ofPopStyle restores.
struct ofStyle {
    ofColor color;
    ofFillFlag fill = OF_FILLED;
    ofBlendMode blendingMode = OF_BLENDMODE_DISABLED;
    int circleResolution = 20;
};

// Additive blending with source alpha and one minus source alpha.
void ofEnableAlphaBlending();
void ofDisableAlphaBlending();

// Clears the current target (colour and depth) to the colour at once, and makes it the
// colour of the automatic clear before each frame.
void ofBackground(int gray, int alpha = 255);
void ofBackground(const ofColor& color);
const ofColor& ofGetBackground();
// The clear that the run loop makes before each frame's draw, when automatic clearing is on.
void ofClearToBackground();

// Clears colour and depth of the current target to (brightness, brightness, brightness,
// alpha) / 255, without touching the background colour.
void ofClear(float brightness, float alpha = 0);
void ofClear(float r, float g, float b, float a);

void ofSetColor(int gray);
void ofSetColor(int gray, int alpha);
void ofSetColor(int r, int g, int b, int a = 255);
void ofSetColor(const ofColor& color);
void ofSetColor(const ofColor& color, int alpha);

void ofFill();
void ofNoFill();

// A polygon of the style's circle resolution (20 sides by default) inscribed in the
// ellipse centred on (x, y); its first vertex lies on the positive x axis.
void ofEllipse(float x, float y, float width, float height);

// Shapes in the current colour, filled or outlined as the style says. The rectangle has
// its top-left corner at (x, y) in the current coordinates; filled, it covers the pixels
// whose centres lie inside it. The circle is ofEllipse with both diameters 2 * radius.
void ofDrawRectangle(float x, float y, float width, float height);
void ofDrawRectangle(const ofRectangle& rectangle);
void ofDrawCircle(float x, float y, float radius);
// A line from (x1, y1) to (x2, y2), one pixel wide, whatever the fill.
void ofDrawLine(float x1, float y1, float x2, float y2);

void ofPushStyle();
void ofPopStyle();
const ofStyle& ofGetStyle();

// One unit per pixel on the plane z = 0, through a perspective view with a 60 degree
// vertical field of view; origin top-left and y down in the window, y up from texel
// row 0 inside a framebuffer.
void ofSetupScreen();
void ofViewport(int x, int y, int width, int height);

// Whether the window is cleared to the background colour before each draw() (it is).
void ofSetBackgroundAuto(bool clearsEachFrame);

void ofPushMatrix();
void ofPopMatrix();
void ofTranslate(float x, float y, float z = 0);
void ofScale(float x, float y, float z = 1);
