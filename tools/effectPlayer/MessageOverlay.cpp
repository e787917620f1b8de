#include "MessageOverlay.h"

#include <algorithm>

#include "ofBitmapFont.h"
#include "ofGraphics.h"

namespace {

constexpr unsigned char kPanelCover = 204;

}  // namespace

void MessageOverlay::setup() {
    const unsigned char white[4] = {255, 255, 255, 255};
    panel_.loadData(white, 1, 1);
}

void MessageOverlay::show(const std::vector<std::string>& lines, int windowWidth) {
    wrapped_.clear();
    const size_t columns =
        static_cast<size_t>(std::max(1, (windowWidth - 2 * kMargin) / kCharacterWidth));
    size_t longest = 0;
    for (const std::string& line : lines) {
        for (size_t at = 0; at < line.size() || at == 0; at += columns) {
            if (wrapped_.size() == kLargestLineCount) break;
            wrapped_.push_back(line.substr(at, columns));
            longest = std::max(longest, wrapped_.back().size());
        }
    }
    panelWidth_ = static_cast<int>(longest) * kCharacterWidth + 2 * kMargin;
}

void MessageOverlay::draw() const {
    if (wrapped_.empty()) return;
    ofPushStyle();
    ofEnableAlphaBlending();
    ofSetColor(0, 0, 0, kPanelCover);
    const int panelHeight = static_cast<int>(wrapped_.size()) * kLineHeight + kMargin;
    panel_.draw(0, 0, static_cast<float>(panelWidth_), static_cast<float>(panelHeight));
    ofSetColor(kTextRed, kTextGreen, kTextBlue);
    for (size_t line = 0; line < wrapped_.size(); ++line) {
        ofDrawBitmapString(wrapped_[line], static_cast<float>(textX()),
                           static_cast<float>(textY(static_cast<int>(line))));
    }
    ofPopStyle();
}
