#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "KelvraTestSupport.h"
#include "ofxSwapBuffer.h"

namespace {

constexpr Texel kOpaqueBlack{0, 0, 0, 1};
constexpr Texel kTransparentBlack{0, 0, 0, 0};
constexpr Texel kMarker{0.25f, 0.5f, 0.75f, 1};

class SwapBufferTest : public testing::Test {
protected:
    void SetUp() override { resetKitState(); }

    int sourceIndex() const { return static_cast<int>(pair.source - pair.buffers); }
    int destinationIndex() const { return static_cast<int>(pair.destination - pair.buffers); }

    ofxSwapBuffer pair;
};

// The role table: after the k-th swap since allocate (k >= 1) the source is
// buffers[(k - 1) mod 2] and the destination buffers[k mod 2].
TEST_F(SwapBufferTest, RolesFollowTheTableOverManySwaps) {
    pair.allocate(4, 3, GL_RGBA, 1.f);
    EXPECT_EQ(pair.swapCount, 0);
    EXPECT_EQ(sourceIndex(), 0);
    EXPECT_EQ(destinationIndex(), 1);
    for (int k = 1; k <= 7; ++k) {
        pair.swap();
        EXPECT_EQ(pair.swapCount, k);
        EXPECT_EQ(sourceIndex(), (k - 1) % 2) << "after swap " << k;
        EXPECT_EQ(destinationIndex(), k % 2) << "after swap " << k;
    }
}

TEST_F(SwapBufferTest, ASecondAllocateResetsRolesCounterAndContents) {
    pair.allocate(4, 3, GL_RGBA32F_ARB, 1.f);
    for (int k = 0; k < 4; ++k) pair.swap();
    ASSERT_EQ(sourceIndex(), 1);
    fillTexels(pair.buffers[0], kMarker);
    fillTexels(pair.buffers[1], kMarker);

    pair.allocate(6, 5, GL_RGBA32F_ARB, 1.f);
    EXPECT_EQ(pair.swapCount, 0);
    EXPECT_EQ(sourceIndex(), 0);
    EXPECT_EQ(destinationIndex(), 1);
    for (const ofFbo& buffer : pair.buffers) {
        EXPECT_EQ(buffer.getWidth(), 6.f);
        EXPECT_EQ(buffer.getHeight(), 5.f);
        EXPECT_TRUE(everyTexelIs(buffer, kOpaqueBlack));
    }
    pair.swap();
    EXPECT_EQ(sourceIndex(), 0) << "the first swap after allocate keeps the roles";
}

// A demo running one swap per frame passes the counter's largest value after about a
// year; the roles must keep alternating there, and the counter must never overflow.
TEST_F(SwapBufferTest, RolesKeepAlternatingPastTheCountersLargestValue) {
    pair.allocate(2, 2, GL_RGBA, 1.f);
    pair.swapCount = std::numeric_limits<int32_t>::max() - 3;
    int expectedSource = 0;  // the largest value minus 3 is even
    for (int k = 0; k < 8; ++k) {
        pair.swap();
        EXPECT_GE(pair.swapCount, 0);
        EXPECT_EQ(sourceIndex(), expectedSource) << "swap " << k;
        EXPECT_EQ(destinationIndex(), 1 - expectedSource) << "swap " << k;
        expectedSource = 1 - expectedSource;
    }
}

TEST_F(SwapBufferTest, ClearBlanksBothBuffersAndKeepsTheRoles) {
    struct Case {
        int alpha;
        Texel expected;
    };
    const Case cases[] = {{0, kTransparentBlack}, {255, kOpaqueBlack}};
    pair.allocate(5, 4, GL_RGBA32F_ARB, 1.f);
    pair.swap();
    pair.swap();
    for (const Case& c : cases) {
        fillTexels(pair.buffers[0], kMarker);
        fillTexels(pair.buffers[1], kMarker);
        pair.clear(c.alpha);
        EXPECT_TRUE(everyTexelIs(pair.buffers[0], c.expected)) << "alpha " << c.alpha;
        EXPECT_TRUE(everyTexelIs(pair.buffers[1], c.expected)) << "alpha " << c.alpha;
        EXPECT_EQ(sourceIndex(), 1);
        EXPECT_EQ(destinationIndex(), 0);
        EXPECT_EQ(pair.swapCount, 2);
    }
}

// The roles point into the pair that holds them: after a move they name the new pair's
// buffers, with the same parity, and the emptied pair has neither storage nor roles.
TEST_F(SwapBufferTest, AMovedPairKeepsItsRolesInItsOwnBuffers) {
    pair.allocate(3, 2, GL_RGBA32F_ARB, 1.f);
    pair.swap();
    pair.swap();
    fillTexels(*pair.source, kMarker);
    ofxSwapBuffer constructed(std::move(pair));
    ofxSwapBuffer assigned;
    assigned = std::move(constructed);
    for (const ofxSwapBuffer* emptied : {&pair, &constructed}) {
        EXPECT_EQ(emptied->source, nullptr);
        EXPECT_EQ(emptied->destination, nullptr);
        EXPECT_FALSE(emptied->buffers[0].isAllocated());
        EXPECT_FALSE(emptied->buffers[1].isAllocated());
    }
    EXPECT_EQ(assigned.swapCount, 2);
    EXPECT_EQ(assigned.source, &assigned.buffers[1]);
    EXPECT_EQ(assigned.destination, &assigned.buffers[0]);
    EXPECT_TRUE(everyTexelIs(*assigned.source, kMarker));
    EXPECT_TRUE(everyTexelIs(*assigned.destination, kOpaqueBlack));
    assigned.swap();
    EXPECT_EQ(assigned.source, &assigned.buffers[0]);
    EXPECT_EQ(assigned.destination, &assigned.buffers[1]);

    pair.allocate(2, 2, GL_RGBA32F_ARB, 1.f);
    EXPECT_EQ(pair.source, &pair.buffers[0]);
    EXPECT_TRUE(everyTexelIs(*pair.destination, kOpaqueBlack));
    EXPECT_TRUE(everyTexelIs(assigned.buffers[1], kMarker));
}

}  // namespace
