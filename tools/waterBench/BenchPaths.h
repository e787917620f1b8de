/*
 * Declares the one call through which a listed path gets measured.
 */
#pragma once

#include "BenchPathList.h"
#include "PathContext.h"

PathMeasurement measurePath(const BenchPathInfo& path, const PathContext& context);
