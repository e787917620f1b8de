#pragma once

// The largest side a window, or an effect drawn for one, may have: that of the largest
// texture the kit makes, so nothing could follow a larger window. The programs' --size,
// the session files' windows and an ISF pass's size all stop here.
constexpr int OF_LARGEST_WINDOW_SIDE = 16384;
