#pragma once

#include "PlayerActions.h"

// The player's keys: space pauses and resumes, tab shows and hides the panel, r restarts,
// s saves the output. Any other key does nothing.
void takePlayerKey(int key, PlayerActions& actions);
