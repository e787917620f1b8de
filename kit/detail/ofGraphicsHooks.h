#pragma once

#include <vector>

#include "../graphics/ofGraphics.h"

namespace kitDetail {

// The loop's side of the graphics state (a private header).

// The style and background a run starts with, also given to the GL: white, filled, no
// blending, a background of gray 200, no saved styles.
void resetGraphicsState();

// The style's part of the kit state.
struct GraphicsState {
    ofStyle style;
    std::vector<ofStyle> savedStyles;
    ofColor background{200, 200, 200, 255};
    // The unit circle at `circleResolution` points, kept for the next ellipse.
    std::vector<float> circle;
    int circleResolution = 0;
};

}  // namespace kitDetail
