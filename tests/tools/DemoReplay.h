#pragma once

#include <string>
#include <vector>

// Replays the session `folder`/live.session with waterRender --replay, a bounce map every
// update into `folder`/replayed, and checks that each is the live one (the float RGBA of
// the water's field read after that update's display) bit for bit.
void expectTheReplayGivesTheLiveBounceMaps(const std::string& folder,
                                           const std::vector<std::vector<float>>& live);
