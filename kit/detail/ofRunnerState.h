#pragma once

#include <memory>

class ofAppBaseWindow;
class ofBaseApp;

namespace kitDetail {

// The runner's part of the kit state (a private header: applications use ofAppRunner.h).
// The application the runner owns and the window it runs in.
struct RunnerState {
    ofAppBaseWindow* window = nullptr;
    std::shared_ptr<ofBaseApp> app;
};

}  // namespace kitDetail
