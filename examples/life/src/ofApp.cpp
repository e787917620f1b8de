/*
 * Builds a reproducible random first generation at setup, then has the effect advance one
 * generation per update and draws the newest at the window's origin.
 */
#include "ofApp.h"

#include <random>

ofApp::ofApp(int width, int height, unsigned seed)
    : fieldWidth_(width), fieldHeight_(height), fieldSeed_(seed) {}

std::vector<unsigned char> ofApp::randomField(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> cells(static_cast<size_t>(width) * height);
    for (unsigned char& cell : cells) cell = random() % 3 == 0;
    return cells;
}

void ofApp::setup() {
    ofSetWindowShape(fieldWidth_, fieldHeight_);
    // Allocation must come first: seed returns without doing anything while the effect has no
    // buffers.
    life_.allocate(fieldWidth_, fieldHeight_);
    life_.seed(randomField(fieldWidth_, fieldHeight_, fieldSeed_));
}

void ofApp::update() {
    life_.update();
}

void ofApp::draw() {
    ofBackground(0);
    ofSetColor(255);
    life_.draw(0, 0);
}
