#pragma once

#include <string>
#include <vector>

#include "ofMain.h"

// The demo's OSC addresses as the session events they amount to, so that a message changes
// the water exactly as the same event does when a session replays it:
//   /param/NAME v...                  param NAME v...   (any of the water's parameters)
//   /water/drop x y radius strength   drop x y radius strength (window pixels)
//   /water/damping v                  param damping v
//   /water/rain rate                  param rainRate rate (drops per update)
//   /pause [0|1]                      param paused, toggled without a value
//   /restart                          restart
// False for any other address or count of numbers.
bool oscMessageAsSessionEvent(const std::string& address, const std::vector<float>& numbers,
                              bool paused, ofSessionEvent& event);
