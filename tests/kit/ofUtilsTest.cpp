#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "ofMain.h"

namespace {

TEST(ToString, FormatsFloatsLikeADefaultStream) {
    struct Case {
        float value;
        const char* text;
    };
    for (Case c : {Case{60.f, "60"}, Case{59.98412f, "59.9841"}, Case{0.5f, "0.5"},
                   Case{1234567.f, "1.23457e+06"}, Case{0.00001234f, "1.234e-05"},
                   Case{-3.25f, "-3.25"}, Case{100000.f, "100000"}}) {
        EXPECT_EQ(ofToString(c.value), c.text);
    }
}

TEST(ToString, WritesWhatADefaultStreamWrites) {
    const double values[] = {0.1,
                             -0.0,
                             1e-7,
                             123456789.0,
                             1e300,
                             2.5e-310,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double value : values) {
        std::ostringstream stream;
        stream << value;
        EXPECT_EQ(ofToString(value), stream.str());
    }
    for (long long value : {0LL, -42LL, 9223372036854775807LL}) {
        std::ostringstream stream;
        stream << value;
        EXPECT_EQ(ofToString(value), stream.str());
    }
    EXPECT_EQ(ofToString(7u), "7");
}

TEST(Color, FloatChannelsKeepTheLowEightBitsOfTheirIntegerPart) {
    struct Case {
        float value;
        int channel;
    };
    for (Case c : {Case{637.5f, 125}, Case{255.f, 255}, Case{256.f, 0}, Case{0.99f, 0},
                   Case{-1.f, 255}, Case{-256.5f, 0}, Case{300.7f, 44}, Case{1e10f, 0},
                   Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        EXPECT_EQ(ofColorChannelFromFloat(c.value), c.channel) << c.value;
    }
    const ofColor brush(ofNoise(17.f) * 255.f * 5.f, 255.f);
    EXPECT_EQ(brush, ofColor(125, 125, 125, 255));
}

TEST(Noise, IsOneHalfAtWholeNumbersAndStaysInTheUnitRange) {
    for (int n : {0, 1, 2, 7, 99, 12345, -1, -40}) {
        EXPECT_EQ(ofNoise(static_cast<float>(n)), 0.5f) << n;
    }
    float lowest = 1, highest = 0, previous = ofNoise(0.f), largestStep = 0;
    for (int i = 1; i < 20000; ++i) {
        const float value = ofNoise(i * 0.01f - 37.f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        largestStep = std::max(largestStep, std::fabs(value - previous));
        previous = value;
    }
    EXPECT_GE(lowest, 0.f);
    EXPECT_LE(highest, 1.f);
    EXPECT_LT(highest - lowest, 1.f);
    EXPECT_GT(highest - lowest, 0.2f);  // it does vary between lattice points
    EXPECT_LT(largestStep, 0.05f);      // and varies smoothly
}

TEST(Rectangle, SetCopiesAllFourFields) {
    ofRectangle r;
    r.set(ofRectangle(1.5f, -2.f, 100.7f, 50.2f));
    EXPECT_EQ(r.x, 1.5f);
    EXPECT_EQ(r.y, -2.f);
    EXPECT_EQ(r.width, 100.7f);
    EXPECT_EQ(r.height, 50.2f);
}

TEST(DataPath, RelativePathsGoToTheDataFolderAndAbsoluteOnesPassUnchanged) {
    const std::string saved = ofGetDataPathRoot();
    ofSetDataPathRoot("/tmp/pictures");
    EXPECT_EQ(ofToDataPath("fondo.jpg"), "/tmp/pictures/fondo.jpg");
    EXPECT_EQ(ofToDataPath("/etc/x.png"), "/etc/x.png");
    ofSetDataPathRoot(saved);
    EXPECT_NE(saved.find("../../../data/"), std::string::npos);
}

}  // namespace
