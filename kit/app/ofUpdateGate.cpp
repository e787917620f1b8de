#include "ofUpdateGate.h"

#include "../detail/ofKitState.h"
#include "../detail/ofUpdateGateHooks.h"

ofHookHandle ofAddUpdateGate(std::function<bool(int frame)> gate) {
    return ofKit().updateGates->add(std::move(gate));
}

bool ofUpdateGatesAllow(int frame) {
    bool allowed = true;
    ofKit().updateGates->forEach([&](const auto& gate) { allowed = gate(frame) && allowed; });
    return allowed;
}
