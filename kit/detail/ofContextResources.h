#pragma once

#include <memory>

#include "ofGLPlatform.h"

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
    // What the platform keeps for drawing in this context.
    ContextDrawing& drawing() { return *drawing_; }

private:
    std::unique_ptr<BitmapFontAtlas> fontAtlas_;
    std::unique_ptr<ContextDrawing, ContextDrawingDeleter> drawing_;
};

// The resources of the context the kit draws in; null while no window has one.
ContextResources* currentContextResources();

}  // namespace kitDetail
