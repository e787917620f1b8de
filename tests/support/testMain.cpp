#include <gtest/gtest.h>

#include <string>

#include "HeadlessGL.h"
#include "ofGL.h"
#include "ofGLDebug.h"

namespace {

// Every test that used the process's GL context must leave no GL error pending: a call
// the GL refused fails the test that made it, not a later one. The flags are cleared
// here too, so each test starts with none.
class PendingGLErrorCheck : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        if (!headlessWindowCreated()) return;
        std::string pending;
        for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
            pending += " " + ofGLErrorName(error);
        }
        if (!pending.empty())
            ADD_FAILURE() << "GL error pending at the end of the test:" << pending;
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Appended last, it hears of a test's end first, before the result is printed.
    testing::UnitTest::GetInstance()->listeners().Append(new PendingGLErrorCheck);
    return RUN_ALL_TESTS();
}
