#pragma once

// The program every effect starts with: the running time as a seven-segment read-out,
// light blue on black, with a slow brightness pulse. It reads no framebuffer, so an
// effect that keeps it has no inputs.
extern const char kelvraDefaultProgram[];
