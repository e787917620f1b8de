#include "ofContextResources.h"

#include "../gl/ofFloatClear.h"
#include "ofBitmapFontAtlas.h"
#include "ofKitState.h"

ofContextResources::ofContextResources() {
#ifdef __EMSCRIPTEN__
    coreDraw_ = ofCoreDraw::makeContext();
#endif
    makeCurrent();
}

void ofContextResources::makeCurrent() {
    ofKit().contextResources = this;
}

ofContextResources::~ofContextResources() {
    if (ofKit().contextResources == this) ofKit().contextResources = nullptr;
}

const ofBitmapFontAtlas& ofContextResources::bitmapFontAtlas() {
    if (!fontAtlas_) fontAtlas_ = std::make_unique<ofBitmapFontAtlas>();
    return *fontAtlas_;
}

#ifndef __EMSCRIPTEN__
const ofFloatClear& ofContextResources::floatClear() {
    if (!floatClear_) floatClear_ = std::make_unique<ofFloatClear>();
    return *floatClear_;
}
#endif

ofContextResources* ofCurrentContextResources() {
    return ofKit().contextResources;
}
