// The panel is drawn by Dear ImGui's OpenGL 2 renderer, which a page's WebGL 2 cannot run:
// in a page the panel refuses to open, in one line, and so is never drawn.
#include "KelvraPanel.h"
#include "ofLog.h"

KelvraPanel::~KelvraPanel() = default;

bool KelvraPanel::setup(const std::string&) {
    ofLog(OF_LOG_ERROR,
          "KelvraPanel: a page has no panel (Dear ImGui's OpenGL 2 renderer "
          "cannot run on WebGL 2)");
    return false;
}

void KelvraPanel::draw(const KelvraParameters&, int, int, bool, const Change&) {}
