/*
 * Switches the GL's depth test, first giving the current target's framebuffer, if any, depth
 * storage.
 */
#include "ofDepthTest.h"

#include "../detail/ofRenderTarget.h"
#include "ofFbo.h"
#include "ofGL.h"

void ofEnableDepthTest() {
    if (ofFbo* fbo = kitDetail::getCurrentTarget().fbo) fbo->useDepthStencil();
    glEnable(GL_DEPTH_TEST);
}

void ofDisableDepthTest() {
    glDisable(GL_DEPTH_TEST);
}
