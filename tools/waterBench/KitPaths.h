#pragma once

#include "PathContext.h"

// The water effect's update() through the kit, the brush painted untimed between updates.
PathMeasurement kitUpdate(const PathContext& context);

// The demo's whole frame at the bench's size: events, update, draw, present.
PathMeasurement kitFrame(const PathContext& context);

// The demo's frame with each pass timed on its own between two glFinish calls: the
// effect's simulation, copy and render passes, and the demo's draw into the window.
PathMeasurement kitPasses(const PathContext& context);

// The demo's whole frame with the ripples' field at the context's resolution.
PathMeasurement kitFrameHalf(const PathContext& context);

// The demo's whole frame with a 4000 x 3000 photo fitted to cover a window of the bench's
// size (waterDemo PHOTO --fit cover --size WxH).
PathMeasurement kitFrameCover(const PathContext& context);
