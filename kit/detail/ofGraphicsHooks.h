#pragma once

// The loop's side of the graphics state (a private header).

// The style and background a run starts with, also given to the GL: white, filled, no
// blending, a background of gray 200, no saved styles.
void ofResetGraphicsState();
