#pragma once

#include <string>

#include "ofGL.h"

// A debugging aid, off by default so that a frame makes no glGetError call: when on, the
// run loop reports after each frame every GL error the frame raised. It starts on when
// the environment has KELVRA_GL_DEBUG=1.
void ofSetGLDebug(bool on);
bool ofGetGLDebug();

// Logs at error level each pending GL error flag, as "GL error <name> <where>", followed
// by the driver's own explanation when it keeps a KHR_debug message log, and clears
// them. Never fatal. Gives how many error flags were pending.
int ofReportGLErrors(const std::string& where);

// The GL's names for an error flag and for a framebuffer status ("GL_INVALID_ENUM",
// "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"), or the number in hexadecimal for one it lacks.
std::string ofGLErrorName(GLenum error);
std::string ofFramebufferStatusName(GLenum status);

// Whether level 0 of the texture bound to `target` got storage of the given size. It asks
// the texture rather than the error flags, so any flag raised before, or by the failed
// creation, stays pending for whoever reports errors.
bool ofBoundTextureHasStorage(GLenum target, int width, int height);
