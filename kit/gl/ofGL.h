#pragma once

// The one place the kit takes its GL declarations from. On the desktop libepoxy resolves
// the entry points for whichever context is current (a GLUT window or a headless EGL one).
// In a browser the GL is WebGL 2 (GLES 3.0), and the fixed-function vocabulary the kit
// draws with is carried out by the kit's core-profile drawing path.
#ifdef __EMSCRIPTEN__
#include "ofCoreDraw.h"
#else
#include <epoxy/gl.h>
#endif
