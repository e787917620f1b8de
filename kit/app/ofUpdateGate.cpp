/*
 * Keeps the update gates in the kit's hook list and combines their answers for a frame.
 */
#include "ofUpdateGate.h"

#include "../detail/ofKitState.h"
#include "../detail/ofUpdateGateHooks.h"

ofHookHandle ofAddUpdateGate(std::function<bool(int frame)> gate) {
    return kitDetail::kit().updateGates->add(std::move(gate));
}

bool kitDetail::updateGatesAllow(int frame) {
    // Stays true when there are no gates. Since gate(frame) stands left of the &&, each gate is
    // called even after another has refused.
    bool allowed = true;
    kitDetail::kit().updateGates->forEach(
        [&](const auto& gate) { allowed = gate(frame) && allowed; });
    return allowed;
}
