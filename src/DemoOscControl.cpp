/*
 * Translates one OSC message into the session event it stands for, so that live messages, panel
 * changes and replays can share one way of changing the water. The address and the count of
 * numbers together choose the event; when no pair matches, the caller's event is left untouched.
 */
#include "DemoOscControl.h"

#include <cstdio>

namespace {

// Nine significant digits give every float back exactly when the replay reads it.
std::string exactText(float number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(number));
    return text;
}

void setEvent(ofSessionEvent& event, const char* kind, const std::string& name,
              const std::vector<float>& numbers) {
    event.kind = kind;
    event.values.clear();
    if (!name.empty()) event.values.push_back(name);
    for (float number : numbers) event.values.push_back(exactText(number));
}

}  // namespace

bool oscMessageAsSessionEvent(const std::string& address, const std::vector<float>& numbers,
                              bool paused, ofSessionEvent& event) {
    const std::string parameterPrefix = "/param/";
    // Searching backwards from position 0 tests only the start of the address, and the size check
    // refuses a bare "/param/" with no name.
    if (address.rfind(parameterPrefix, 0) == 0 && address.size() > parameterPrefix.size() &&
        !numbers.empty()) {
        setEvent(event, "param", address.substr(parameterPrefix.size()), numbers);
    } else if (address == "/water/drop" && numbers.size() == 4) {
        setEvent(event, "drop", "", numbers);
    } else if (address == "/water/damping" && numbers.size() == 1) {
        setEvent(event, "param", "damping", numbers);
    } else if (address == "/water/rain" && numbers.size() == 1) {
        setEvent(event, "param", "rainRate", numbers);
    } else if (address == "/pause" && numbers.size() <= 1) {
        // Without a number the pause state flips: paused gives 0, running gives 1. With one, a
        // nonzero value counts as 1, so 0.5 pauses.
        const float value =
            numbers.empty() ? (paused ? 0.f : 1.f) : (numbers[0] != 0.f ? 1.f : 0.f);
        setEvent(event, "param", "paused", {value});
    } else if (address == "/restart" && numbers.empty()) {
        setEvent(event, "restart", "", {});
    } else {
        return false;
    }
    return true;
}
