#pragma once

namespace kitDetail {

// The loop's side of the update gates (a private header: tools use ofUpdateGate.h).

// Whether every gate lets this frame's update() run; each gate is asked.
bool updateGatesAllow(int frame);

}  // namespace kitDetail
