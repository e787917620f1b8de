#pragma once

#include <string>

#include "ofSession.h"
#include "testApp.h"

// The demo's settings as a session records them: picture, fit, size and fullscreen.
ofSessionSettings demoSessionSettings(const DemoSettings& settings);

// The settings a session was recorded with: "" when they are all there and readable,
// otherwise "<path>:<line>: what is wrong".
std::string demoSettingsFromSession(const ofSession& session, const std::string& path,
                                    DemoSettings& settings);
