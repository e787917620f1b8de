#include "KeyScript.h"

#include <algorithm>

#include "WholeNumber.h"

std::string KeyScript::add(const std::string& text) {
    const size_t dash = text.find('-');
    KeyHold hold;
    if (dash == std::string::npos ||
        !parseWholeNumber(text.substr(0, dash), 0, hold.first).empty() ||
        !parseWholeNumber(text.substr(dash + 1), 0, hold.last).empty() || hold.last < hold.first) {
        return "--key: \"" + text + "\" is not first-last with 0 <= first <= last";
    }
    holds_.push_back(hold);
    return "";
}

bool KeyScript::heldAt(int frame) const {
    return std::any_of(holds_.begin(), holds_.end(), [frame](const KeyHold& hold) {
        return frame >= hold.first && frame <= hold.last;
    });
}

std::vector<KeyHold> KeyScript::stretches() const {
    std::vector<KeyHold> sorted = holds_;
    std::sort(sorted.begin(), sorted.end(),
              [](const KeyHold& a, const KeyHold& b) { return a.first < b.first; });
    std::vector<KeyHold> merged;
    for (const KeyHold& hold : sorted) {
        // Compared as last + 1 >= first without overflow at the largest frame.
        if (!merged.empty() && hold.first - 1 <= merged.back().last) {
            merged.back().last = std::max(merged.back().last, hold.last);
        } else {
            merged.push_back(hold);
        }
    }
    return merged;
}
