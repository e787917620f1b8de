#pragma once

#include <memory>

#ifdef __EMSCRIPTEN__
#include "../gl/ofCoreDraw.h"
#endif

class ofFloatClear;

namespace kitDetail {

class BitmapFontAtlas;

// What the kit itself keeps in GL objects, for one GL context: GL names mean nothing in
// another context, so every context has its own. A window makes one right after its
// context (which makes it the kit's current one) and destroys it, with the context
// current, before the context goes.
class ContextResources {
public:
    ContextResources();
    ~ContextResources();
    ContextResources(const ContextResources&) = delete;
    ContextResources& operator=(const ContextResources&) = delete;

    // Makes these the kit's current resources (as the window's context becomes current).
    void makeCurrent();
    // The bitmap font's glyphs, uploaded on first use.
    const BitmapFontAtlas& bitmapFontAtlas();
#ifndef __EMSCRIPTEN__
    // The program and triangle that float framebuffers are cleared with, made on first use.
    const ofFloatClear& floatClear();
#endif
#ifdef __EMSCRIPTEN__
    // The core-profile drawing path's program, buffers and fixed-function state.
    ofCoreDraw::Context* coreDraw() {
        return coreDraw_.get();
    }
#endif

private:
    std::unique_ptr<BitmapFontAtlas> fontAtlas_;
    std::unique_ptr<ofFloatClear> floatClear_;
#ifdef __EMSCRIPTEN__
    std::unique_ptr<ofCoreDraw::Context, ofCoreDraw::ContextDeleter> coreDraw_;
#endif
};

// The resources of the context the kit draws in; null while no window has one.
ContextResources* currentContextResources();

}  // namespace kitDetail
