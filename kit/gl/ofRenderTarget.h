#pragma once

#include "ofGL.h"

// Where drawing goes: the window (its default framebuffer, or the headless window's
// own framebuffer) at the bottom, framebuffers begun on top of it. The kit keeps
// this itself so that begin/end never have to ask the GL what was bound.
struct ofRenderTarget {
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
    // The window counts rows downwards from its top; framebuffers upwards from row 0.
    bool yDown = false;
};

// Window backends call this when the context is created and when the size changes.
void ofSetWindowTarget(GLuint framebuffer, int width, int height);
const ofRenderTarget& ofGetWindowTarget();
const ofRenderTarget& ofGetCurrentTarget();

// Binds the target with a viewport of its size; the previous target is restored by
// ofPopRenderTarget, matrices included.
void ofPushRenderTarget(const ofRenderTarget& target, bool setupScreen);
void ofPopRenderTarget();

// One unit per pixel on the plane z = 0, through a perspective view with a 60 degree
// vertical field of view; origin top-left and y down in the window, y up from texel
// row 0 inside a framebuffer.
void ofSetupScreen();
void ofViewport(int x, int y, int width, int height);
