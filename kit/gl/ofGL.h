#pragma once

// The one place the kit takes its GL declarations from, and the one place that names the
// platform: on the desktop libepoxy resolves the entry points for whichever context is
// current (a GLUT window or a headless EGL one); in a browser the GL is WebGL 2 (GLES 3.0).
// Every GL name means what that GL says; what the platforms do differently is answered by
// the platform's own sources (kit/desktop/, kit/web/).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
