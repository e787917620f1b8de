#include "ofKitState.h"

ofKitState& ofKit() {
    // Deliberately never deleted (see the header): a pointer has no destructor to run.
    static ofKitState* const state = new ofKitState;
    return *state;
}
