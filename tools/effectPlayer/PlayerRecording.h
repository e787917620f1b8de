#pragma once

#include <string>

#include "PlayerOptions.h"

// Runs the player headless on the kit's fixed clock (1 / --fps per frame) for --frames
// frames, the pointer and key scripted, and writes what the window shows through the
// shared frame recorder. The same command gives the same pixels every time. Gives the
// exit status: 0 when everything was written, 1 when something could not be or the
// program does not build (nothing is written then).
int recordPlayer(const PlayerOptions& options, const std::string& programText);
