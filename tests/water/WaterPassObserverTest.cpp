#include <utility>
#include <vector>

#include "WaterTestSupport.h"
#include "ofMain.h"

namespace {

using Pass = ofxWater::Pass;

class WaterPassObserverTest : public LoadedWaterTest {};

// Each pass is reported right before and right after it runs, so what the observer finds
// between two passes is the work of the earlier one alone: after the simulation the new
// field is in the bounce map but not yet in the pair, after the copy it is in both.
TEST_F(WaterPassObserverTest, SeesEachPassStartAndEndInOrder) {
    constexpr int kX = 17, kY = 9;
    paintTexel(water, kX, kY);
    ofFbo& destination = *water.bufferPair.destination;
    std::vector<std::pair<Pass, bool>> calls;
    std::vector<bool> bounceRaised, destinationRaised;
    water.passObserver = [&](Pass pass, bool finished) {
        calls.emplace_back(pass, finished);
        // The step gives the neighbour 0.995 / 2 of the raised texel's height; before the
        // step it is still water (0).
        const auto neighbourRaised = [](const ofFbo& fbo) {
            return texelAt(readTexels(fbo), kWidth, kX + 1, kY).r > 0.25f;
        };
        bounceRaised.push_back(neighbourRaised(water.inputBuffers[1]));
        destinationRaised.push_back(neighbourRaised(destination));
    };
    water.update();
    const std::vector<std::pair<Pass, bool>> expected = {
        {Pass::simulation, false}, {Pass::simulation, true}, {Pass::copy, false},
        {Pass::copy, true},        {Pass::render, false},    {Pass::render, true}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(bounceRaised, (std::vector<bool>{false, true, true, true, true, true}));
    EXPECT_EQ(destinationRaised, (std::vector<bool>{false, false, false, true, true, true}));
}

}  // namespace
