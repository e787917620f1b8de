#include <utility>
#include <vector>

#include "WaterTestSupport.h"
#include "ofMain.h"

namespace {

using Pass = ofxWater::Pass;

class WaterPassObserverTest : public LoadedWaterTest {};

// Each pass is reported right before and right after it runs, so what the observer finds
// between two passes is the work of the earlier one alone: after the simulation the new
// field is in the bounce map, before it only the painted field holds the raised texel.
TEST_F(WaterPassObserverTest, SeesEachPassStartAndEndInOrder) {
    constexpr int kX = 17, kY = 9;
    paintTexel(water, kX, kY);
    ofFbo& painted = water.getCurrentField();
    std::vector<std::pair<Pass, bool>> calls;
    std::vector<bool> bounceRaised, paintedRaised;
    water.passObserver = [&](Pass pass, bool finished) {
        calls.emplace_back(pass, finished);
        // The step gives the neighbour 0.995 / 2 of the raised texel's height; before the
        // step it is still water (0).
        const auto neighbourRaised = [](const ofFbo& fbo) {
            return texelAt(readTexels(fbo), kWidth, kX + 1, kY).r > 0.25f;
        };
        bounceRaised.push_back(neighbourRaised(water.inputBuffers[1]));
        paintedRaised.push_back(texelAt(readTexels(painted), kWidth, kX, kY).r == 1.f);
    };
    water.update();
    const std::vector<std::pair<Pass, bool>> expected = {{Pass::simulation, false},
                                                         {Pass::simulation, true},
                                                         {Pass::render, false},
                                                         {Pass::render, true}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(bounceRaised, (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(paintedRaised, (std::vector<bool>{true, true, true, true}));
}

}  // namespace
