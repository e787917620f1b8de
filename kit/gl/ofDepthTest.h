#pragma once

// Depth testing on or off for what is drawn next. Turned on while a framebuffer is begun,
// it gives the framebuffer its depth-stencil buffer first (framebuffers make theirs only
// when a test first needs it; one begun while a test is already on makes it then).
void ofEnableDepthTest();
void ofDisableDepthTest();
