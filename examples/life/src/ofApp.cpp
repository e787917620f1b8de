#include "ofApp.h"

#include <random>

ofApp::ofApp(int width, int height, unsigned seed)
    : fieldWidth(width), fieldHeight(height), fieldSeed(seed) {}

std::vector<unsigned char> ofApp::randomField(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> cells(static_cast<size_t>(width) * height);
    for (unsigned char& cell : cells) cell = random() % 3 == 0;
    return cells;
}

void ofApp::setup() {
    ofSetWindowShape(fieldWidth, fieldHeight);
    life.allocate(fieldWidth, fieldHeight);
    life.seed(randomField(fieldWidth, fieldHeight, fieldSeed));
}

void ofApp::update() {
    life.update();
}

void ofApp::draw() {
    ofBackground(0);
    ofSetColor(255);
    life.draw(0, 0);
}
