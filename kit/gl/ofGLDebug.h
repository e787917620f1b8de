#pragma once

#include <string>

// A debugging aid, off by default so that a frame makes no glGetError call: when on, the
// run loop reports after each frame every GL error the frame raised. It starts on when
// the environment has KELVRA_GL_DEBUG=1.
void ofSetGLDebug(bool on);
bool ofGetGLDebug();

// Logs at error level each pending GL error flag, as "GL error <name> <where>", followed
// by the driver's own explanation when it keeps a KHR_debug message log, and clears
// them. Never fatal. Gives how many error flags were pending.
int ofReportGLErrors(const std::string& where);
