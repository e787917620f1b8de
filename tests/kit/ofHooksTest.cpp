/*
 * Checks how a hook list and the handles it gives out share control over which callbacks run.
 * Hooks made by addNamed append their name to a Calls vector, and callAll runs the list over a
 * fresh vector, so comparing the result shows both which hooks ran and in what order. A hook stays
 * in the list only while its handle holds it, so the tests keep the returned handles in variables.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ofHooks.h"

namespace {

using Calls = std::vector<std::string>;
using Hooks = ofHookList<void(Calls&)>;

ofHookHandle addNamed(Hooks& hooks, const std::string& name) {
    // The name is captured by value because the hook runs after the caller's string may be gone.
    return hooks.add([name](Calls& calls) { calls.push_back(name); });
}

Calls callAll(const Hooks& hooks) {
    Calls calls;
    hooks.forEach([&](const auto& hook) { hook(calls); });
    return calls;
}

TEST(ofHooksTest, HooksStackInTheOrderAddedAndEachLeavesWithItsHandle) {
    Hooks hooks;
    ofHookHandle first = addNamed(hooks, "first");
    {
        const ofHookHandle second = addNamed(hooks, "second");
        EXPECT_EQ(callAll(hooks), (Calls{"first", "second"}));
    }
    EXPECT_EQ(callAll(hooks), (Calls{"first"}));
    ofHookHandle moved = std::move(first);
    EXPECT_EQ(callAll(hooks), (Calls{"first"}));
    moved.remove();
    EXPECT_TRUE(callAll(hooks).empty());
    EXPECT_TRUE(hooks.empty());
}

TEST(ofHooksTest, AssigningAHandleRemovesTheHookItHeldBefore) {
    Hooks hooks;
    ofHookHandle slot = addNamed(hooks, "old");
    // The new hook is added before the assignment drops "old", so both are briefly in the list.
    slot = addNamed(hooks, "new");
    EXPECT_EQ(callAll(hooks), (Calls{"new"}));
}

// The recorder and a replay each remove their hooks when they finish, which may happen
// from inside a hook of the same list.
TEST(ofHooksTest, AHookThatRemovesHooksDuringACallStopsThemFromTheNextOneOn) {
    Hooks hooks;
    ofHookHandle later;
    ofHookHandle remover = hooks.add([&](Calls& calls) {
        calls.push_back("remover");
        later.remove();
        remover.remove();
    });
    // Added after the remover, so it comes later in the order and has not yet run when the remover
    // drops it.
    later = addNamed(hooks, "later");
    EXPECT_EQ(callAll(hooks), (Calls{"remover"}));
    EXPECT_TRUE(callAll(hooks).empty());
}

TEST(ofHooksTest, AHookAddedDuringACallRunsFromTheNextCall) {
    Hooks hooks;
    ofHookHandle added;
    const ofHookHandle adder = hooks.add([&](Calls& calls) {
        calls.push_back("adder");
        // Without the isHeld check, the second call would add another hook and replace the one
        // under test.
        if (!added.isHeld()) added = addNamed(hooks, "added");
    });
    EXPECT_EQ(callAll(hooks), (Calls{"adder"}));
    EXPECT_EQ(callAll(hooks), (Calls{"adder", "added"}));
}

// A window's hooks go with the window while the tool's handles live on.
TEST(ofHooksTest, HandlesOutliveTheirListAndAClearedOne) {
    ofHookHandle outliving;
    {
        Hooks hooks;
        outliving = addNamed(hooks, "gone");
        ofHookHandle cleared = addNamed(hooks, "cleared");
        hooks.clear();
        EXPECT_TRUE(callAll(hooks).empty());
        // Added after the clear, so a stale handle that removed the wrong hook would show up here.
        const ofHookHandle fresh = addNamed(hooks, "fresh");
        cleared.remove();
        EXPECT_EQ(callAll(hooks), (Calls{"fresh"}));
    }
    outliving.remove();
}

}  // namespace
