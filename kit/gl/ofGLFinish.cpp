/*
 * Stalls the calling thread in glFinish until the GL is idle.
 */
#include "ofGLFinish.h"

#include "ofGL.h"

void ofFinishGL() {
    glFinish();
}
