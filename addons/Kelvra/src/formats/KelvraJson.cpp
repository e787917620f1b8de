#include "KelvraJson.h"

namespace {

// Shadertoy's exports nest about six levels, ISF's headers four.
constexpr int kDeepestJson = 64;

}  // namespace

nlohmann::json kelvraParseJson(const std::string& text) {
    bool tooDeep = false;
    // Values below the limit are dropped as they are read, so no deep value is ever built.
    nlohmann::json parsed = nlohmann::json::parse(
        text,
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            tooDeep = tooDeep || depth > kDeepestJson;
            return !tooDeep;
        },
        false);
    return tooDeep ? nlohmann::json(nlohmann::json::value_t::discarded) : parsed;
}
