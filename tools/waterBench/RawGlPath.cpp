/*
 * Times the hand-written GL water update frame by frame, or returns a failed measurement when its
 * set-up fails.
 */
#include "RawGlPath.h"

#include "FrameTimer.h"
#include "GlRunCheck.h"
#include "RawGlWater.h"

PathMeasurement rawGlUpdate(const PathContext& context) {
    const KitErrorWatch watch;
    RawGlWater water(context.size.width, context.size.height);
    if (!water.ready()) return failedPath(water.failureReason());
    std::vector<double> times = timeFrames(
        context.frames, [] { glFinish(); },
        [&] {
            water.update();
            // Waits for the GL, so that the time covers the drawing itself.
            glFinish();
        });
    return finishGlRun(watch, {std::move(times)});
}
