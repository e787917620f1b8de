#pragma once

// The one place the kit takes its GL declarations from; libepoxy resolves the entry
// points for whichever context is current (a GLUT window or a headless EGL one).
#include <epoxy/gl.h>
