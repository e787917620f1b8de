#include "ofContextResources.h"

#include "../gl/ofFloatClear.h"
#include "ofBitmapFontAtlas.h"
#include "ofKitState.h"

kitDetail::ContextResources::ContextResources() {
#ifdef __EMSCRIPTEN__
    coreDraw_ = ofCoreDraw::makeContext();
#endif
    makeCurrent();
}

void kitDetail::ContextResources::makeCurrent() {
    kitDetail::kit().contextResources = this;
}

kitDetail::ContextResources::~ContextResources() {
    if (kitDetail::kit().contextResources == this) kitDetail::kit().contextResources = nullptr;
}

const kitDetail::BitmapFontAtlas& kitDetail::ContextResources::bitmapFontAtlas() {
    if (!fontAtlas_) fontAtlas_ = std::make_unique<kitDetail::BitmapFontAtlas>();
    return *fontAtlas_;
}

#ifndef __EMSCRIPTEN__
const ofFloatClear& kitDetail::ContextResources::floatClear() {
    if (!floatClear_) floatClear_ = std::make_unique<ofFloatClear>();
    return *floatClear_;
}
#endif

kitDetail::ContextResources* kitDetail::currentContextResources() {
    return kitDetail::kit().contextResources;
}
