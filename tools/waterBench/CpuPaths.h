#pragma once

#include "PathContext.h"

// The CPU model of the water step on one thread and on the context's thread count.
PathMeasurement cpuOneThread(const PathContext& context);
PathMeasurement cpuAllThreads(const PathContext& context);

// The floor: the bytes one update moves, at the rate the context's threads together copy
// memory.
PathMeasurement bandwidthFloor(const PathContext& context);
