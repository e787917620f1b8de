#pragma once

// One-dimensional gradient noise in [0, 1]. Both lattice terms vanish at whole
// numbers, so the value there is exactly 0.5.
float ofNoise(float x);
