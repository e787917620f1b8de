#include "PlayerKeys.h"

namespace {

// The key that shows and hides the panel.
constexpr int kPanelKey = '\t';

}  // namespace

void takePlayerKey(int key, PlayerActions& actions) {
    switch (key) {
        case ' ':
            actions.setPaused(!actions.isPaused());
            break;
        case kPanelKey:
            actions.togglePanel();
            break;
        case 'r':
            actions.restart();
            break;
        case 's':
            actions.askToSave();
            break;
        default:
            break;
    }
}
