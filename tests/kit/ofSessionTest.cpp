#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ofSession.h"

namespace {

std::string tempPath(const std::string& name) {
    return testing::TempDir() + "session-test-" + std::to_string(getpid()) + "-" + name;
}

TEST(SessionFile, WhatIsWrittenReadsBackAndAppearsOnlyWhenCommitted) {
    const std::string path = tempPath("round-trip.session");
    ofSessionWriter writer;
    std::string reason;
    ASSERT_TRUE(writer.open(path, {{"picture", "/photos/a b.jpg"}, {"fit", "cover"}}, reason))
        << reason;
    ASSERT_TRUE(writer.addUpdate({0, 0, 0, 1024, 768, {}, 0, {}}, reason)) << reason;
    ASSERT_TRUE(writer.addUpdate({1, -3, 470, 640, 480, {32, 97, 356}, 16667, {}}, reason))
        << reason;
    ASSERT_TRUE(writer.addUpdate(
        {3, 12, 40, 800, 600, {}, 50000, {{"restart", {}}, {"param", {"damping", "0.99"}}}},
        reason))
        << reason;
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(writer.commit(reason)) << reason;

    ofSession session;
    ASSERT_TRUE(ofReadSession(path, session, reason)) << reason;
    ASSERT_EQ(session.settings.size(), 2u);
    ASSERT_NE(session.setting("picture"), nullptr);
    EXPECT_EQ(*session.setting("picture"), "/photos/a b.jpg");
    EXPECT_EQ(session.setting("size"), nullptr);
    ASSERT_EQ(session.updates.size(), 3u);
    const ofSessionUpdate& second = session.updates[1];
    EXPECT_EQ(second.frame, 1);
    EXPECT_EQ(second.pointerX, -3);
    EXPECT_EQ(second.pointerY, 470);
    EXPECT_EQ(second.windowWidth, 640);
    EXPECT_EQ(second.windowHeight, 480);
    EXPECT_EQ(second.keys, (std::vector<int>{32, 97, 356}));
    EXPECT_EQ(session.updates[2].frame, 3);
    EXPECT_TRUE(session.updates[2].keys.empty());
    EXPECT_EQ(session.version, 2);
    EXPECT_EQ(session.updates[1].timeMicros, 16667);
    EXPECT_EQ(session.updates[2].timeMicros, 50000);
    EXPECT_TRUE(session.updates[1].events.empty());
    const std::vector<ofSessionEvent>& events = session.updates[2].events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, "restart");
    EXPECT_TRUE(events[0].values.empty());
    EXPECT_EQ(events[1].kind, "param");
    EXPECT_EQ(events[1].values, (std::vector<std::string>{"damping", "0.99"}));
    std::filesystem::remove(path);
}

// Sessions recorded before times and events were written read as they always did.
TEST(SessionFile, AVersion1SessionReadsWithoutTimesOrEvents) {
    const std::string path = tempPath("version-1.session");
    std::ofstream(path, std::ios::binary)
        << "kelvra-session 1\nsetting fit none\nupdates\n0 0,0 640x480 -\n2 5,6 640x480 "
           "97\nend 2\n";
    ofSession session;
    std::string reason;
    ASSERT_TRUE(ofReadSession(path, session, reason)) << reason;
    EXPECT_EQ(session.version, 1);
    ASSERT_EQ(session.updates.size(), 2u);
    EXPECT_EQ(session.updates[1].frame, 2);
    EXPECT_EQ(session.updates[1].pointerX, 5);
    EXPECT_EQ(session.updates[1].keys, (std::vector<int>{97}));
    EXPECT_EQ(session.updates[1].timeMicros, -1);
    EXPECT_TRUE(session.updates[1].events.empty());
    std::filesystem::remove(path);
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The recording reaches the file a second of update time at a time; from the first second
// on it is under its own name, read as a session cut short.
TEST(SessionFile, ASessionIsOnDiskAsItIsRecordedAndReplacesAnOldOneAfterItsFirstSecond) {
    const std::string path = tempPath("streamed.session");
    std::ofstream(path) << "the old session\n";
    ofSessionWriter writer;
    std::string reason;
    ASSERT_TRUE(writer.open(path, {{"fit", "none"}}, reason)) << reason;
    const long long start = 5000000000;  // beyond 32 bits, as after 71 minutes
    const auto add = [&](int frame, long long micros) {
        ASSERT_TRUE(writer.addUpdate({frame, 0, 0, 640, 480, {}, start + micros, {}}, reason))
            << reason;
    };
    const auto updatesOnDisk = [&] {
        ofSession session;
        EXPECT_TRUE(ofReadSession(path, session, reason, ofSessionCutShort::read)) << reason;
        EXPECT_TRUE(session.cutShort);
        return session.updates.size();
    };
    add(0, 0);
    add(1, 500000);
    EXPECT_EQ(fileText(path), "the old session\n");
    add(2, 1000000);
    EXPECT_EQ(updatesOnDisk(), 3u);
    ofSession session;
    EXPECT_FALSE(ofReadSession(path, session, reason));
    EXPECT_NE(reason.find("no end line"), std::string::npos) << reason;
    add(3, 1500000);
    EXPECT_EQ(updatesOnDisk(), 3u);
    add(4, 2000000);
    EXPECT_EQ(updatesOnDisk(), 5u);
    ASSERT_TRUE(writer.commit(reason)) << reason;
    ASSERT_TRUE(ofReadSession(path, session, reason)) << reason;
    EXPECT_FALSE(session.cutShort);
    ASSERT_EQ(session.updates.size(), 5u);
    EXPECT_EQ(session.updates[4].timeMicros, start + 2000000);
    std::filesystem::remove(path);
}

TEST(SessionFile, ASessionWhoseFolderIsGoneFailsAtItsNextWrite) {
    const std::string folder = tempPath("gone-folder");
    std::filesystem::create_directories(folder);
    ofSessionWriter writer;
    std::string reason;
    ASSERT_TRUE(writer.open(folder + "/live.session", {}, reason)) << reason;
    ASSERT_TRUE(writer.addUpdate({0, 0, 0, 640, 480, {}, 0, {}}, reason)) << reason;
    ASSERT_TRUE(writer.addUpdate({1, 0, 0, 640, 480, {}, 1000000, {}}, reason)) << reason;
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(writer.addUpdate({2, 0, 0, 640, 480, {}, 1500000, {}}, reason)) << reason;
    EXPECT_FALSE(writer.addUpdate({3, 0, 0, 640, 480, {}, 2000000, {}}, reason));
    EXPECT_NE(reason.find("cannot write " + folder + "/live.session: the file is gone"),
              std::string::npos)
        << reason;
    EXPECT_FALSE(writer.isOpen());
}

struct CutShortCase {
    const char* name;
    const char* text;
    size_t updates;
};

class CutShortSessionFile : public testing::TestWithParam<CutShortCase> {};

// Read where that is asked for: every whole update line, and nothing of a line or an
// update that was still being written.
TEST_P(CutShortSessionFile, ReadsItsWholeUpdates) {
    const std::string path = tempPath(std::string(GetParam().name) + ".session");
    std::ofstream(path, std::ios::binary) << GetParam().text;
    ofSession session;
    std::string reason;
    ASSERT_TRUE(ofReadSession(path, session, reason, ofSessionCutShort::read)) << reason;
    EXPECT_TRUE(session.cutShort);
    EXPECT_EQ(session.updates.size(), GetParam().updates);
    for (const ofSessionUpdate& update : session.updates) EXPECT_TRUE(update.events.empty());
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutShortSessionFile,
    testing::Values(
        CutShortCase{"AfterAWholeLine", "kelvra-session 2\nupdates\n0 0 0,0 640x480 -\n", 1},
        CutShortCase{"InALine", "kelvra-session 2\nupdates\n0 0 0,0 640x480 -\n1 16", 1},
        CutShortCase{"AfterAnEvent",
                     "kelvra-session 2\nupdates\n0 0 0,0 640x480 -\nevent restart\n", 1},
        CutShortCase{"Version1", "kelvra-session 1\nupdates\n0 0,0 640x480 -\n1 0,0 64", 1}),
    [](const testing::TestParamInfo<CutShortCase>& info) { return std::string(info.param.name); });

struct UnwritableCase {
    const char* name;
    ofSessionUpdate update;
};

class UnwritableUpdate : public testing::TestWithParam<UnwritableCase> {};

// What the reader would refuse is never written.
TEST_P(UnwritableUpdate, IsRefusedAndNothingIsWritten) {
    const std::string path = tempPath(std::string(GetParam().name) + ".session");
    ofSessionWriter writer;
    std::string reason;
    ASSERT_TRUE(writer.open(path, {}, reason)) << reason;
    EXPECT_FALSE(writer.addUpdate(GetParam().update, reason));
    EXPECT_FALSE(reason.empty());
    ASSERT_TRUE(writer.commit(reason)) << reason;
    ofSession session;
    ASSERT_TRUE(ofReadSession(path, session, reason)) << reason;
    EXPECT_TRUE(session.updates.empty());
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableUpdate,
    testing::Values(UnwritableCase{"NoTime", {0, 0, 0, 640, 480, {}, -1, {}}},
                    UnwritableCase{"UnknownEvent", {0, 0, 0, 640, 480, {}, 0, {{"jump", {}}}}},
                    UnwritableCase{"TwoWordValue",
                                   {0, 0, 0, 640, 480, {}, 0, {{"param", {"a", "1 2"}}}}},
                    UnwritableCase{"DropWithoutNumbers",
                                   {0, 0, 0, 640, 480, {}, 0, {{"drop", {"1", "2", "3", "x"}}}}}),
    [](const testing::TestParamInfo<UnwritableCase>& info) {
        return std::string(info.param.name);
    });

TEST(SessionFile, ASettingThatCannotStandOnOneLineIsRefused) {
    ofSessionWriter writer;
    std::string reason;
    EXPECT_FALSE(writer.open(tempPath("refused.session"), {{"picture", "a\nb.jpg"}}, reason));
    EXPECT_FALSE(writer.open(tempPath("refused.session"), {{"two words", "x"}}, reason));
    EXPECT_NE(reason.find("one line"), std::string::npos) << reason;
}

struct DamagedCase {
    const char* name;
    const char* text;
    int line;
    const char* says;
};

class DamagedSessionFile : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedSessionFile, IsRefusedWithItsLineAndWhatIsWrong) {
    const DamagedCase& c = GetParam();
    const std::string path = tempPath(std::string(c.name) + ".session");
    std::ofstream(path, std::ios::binary) << c.text;
    ofSession session;
    std::string reason;
    EXPECT_FALSE(ofReadSession(path, session, reason));
    EXPECT_TRUE(session.updates.empty());
    const std::string where = path + ":" + std::to_string(c.line) + ": ";
    EXPECT_EQ(reason.rfind(where, 0), 0u) << reason;
    EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
    std::filesystem::remove(path);
}

const DamagedCase kDamaged[] = {
    {"Empty", "", 1, "empty file"},
    {"APicture", "\x89PNG\r\n\x1a\n", 1, "not a session file"},
    {"AnotherVersion", "kelvra-session 3\nupdates\nend 0\n", 1, "version \"3\""},
    {"NoUpdatesLine", "kelvra-session 1\nsetting fit none\n", 2, "cut short before the updates"},
    {"BadSettingLine", "kelvra-session 1\nfit none\nupdates\nend 0\n", 2, "expected \"setting"},
    {"SettingTwice", "kelvra-session 1\nsetting fit none\nsetting fit cover\n", 3, "given twice"},
    {"NoEnd", "kelvra-session 1\nupdates\n0 0,0 640x480 -\n", 3, "no end line"},
    {"BadPointer", "kelvra-session 1\nupdates\n0 0;0 640x480 -\nend 1\n", 3, "expected \"<frame>"},
    {"ZeroWindow", "kelvra-session 1\nupdates\n0 0,0 0x480 -\nend 1\n", 3, "expected \"<frame>"},
    {"KeysUnordered", "kelvra-session 1\nupdates\n0 0,0 640x480 98,97\nend 1\n", 3,
     "expected \"<frame>"},
    {"ExtraField", "kelvra-session 1\nupdates\n0 0,0 640x480 - x\nend 1\n", 3,
     "expected \"<frame>"},
    {"FirstFrameNotZero", "kelvra-session 1\nupdates\n2 0,0 640x480 -\nend 1\n", 3,
     "updates begin in frame 0"},
    {"FramesGoBack",
     "kelvra-session 1\nupdates\n0 0,0 640x480 -\n3 0,0 640x480 -\n"
     "2 0,0 640x480 -\nend 3\n",
     5, "frame 2 after frame 3"},
    {"WrongCount", "kelvra-session 1\nupdates\n0 0,0 640x480 -\nend 2\n", 4,
     "does not count the 1 updates"},
    {"TextAfterEnd", "kelvra-session 1\nupdates\nend 0\nmore\n", 4, "text after the end"},
    {"UnknownSetting", "kelvra-session 2\nsetting colour red\nupdates\nend 0\n", 2,
     "unknown setting \"colour\""},
    // The panel's changes are events; whether it was shown is no setting of a session.
    {"PanelSetting", "kelvra-session 2\nsetting panel yes\nupdates\nend 0\n", 2,
     "unknown setting \"panel\""},
    {"NewSettingInVersion1", "kelvra-session 1\nsetting fps 30\nupdates\nend 0\n", 2,
     "unknown setting \"fps\""},
    {"Version1LineInVersion2", "kelvra-session 2\nupdates\n0 0,0 640x480 -\nend 1\n", 3,
     "expected \"<frame> <time>"},
    {"EventInVersion1", "kelvra-session 1\nupdates\nevent restart\n0 0,0 640x480 -\nend 1\n", 3,
     "expected \"<frame>"},
    {"NegativeTime", "kelvra-session 2\nupdates\n0 -1 0,0 640x480 -\nend 1\n", 3,
     "expected \"<frame> <time>"},
    {"TimeGoesBack", "kelvra-session 2\nupdates\n0 500 0,0 640x480 -\n1 400 0,0 640x480 -\nend 2\n",
     4, "time 400 after time 500"},
    {"UnknownEvent", "kelvra-session 2\nupdates\nevent jump 1\n0 0 0,0 640x480 -\nend 1\n", 3,
     "expected an event"},
    {"DropMissingValue", "kelvra-session 2\nupdates\nevent drop 1 2 3\n0 0 0,0 640x480 -\nend 1\n",
     3, "event drop <x> <y> <radius> <strength>"},
    {"DropNotANumber",
     "kelvra-session 2\nupdates\nevent drop 1 2 3 nan\n0 0 0,0 640x480 -\nend 1\n", 3,
     "event drop <x> <y> <radius> <strength>"},
    {"ParamWithoutValue",
     "kelvra-session 2\nupdates\nevent param damping\n0 0 0,0 640x480 -\nend 1\n", 3,
     "event param <name> <values...>"},
    {"RestartWithValue", "kelvra-session 2\nupdates\nevent restart now\n0 0 0,0 640x480 -\nend 1\n",
     3, "\"event restart\""},
    {"EventAfterLastUpdate", "kelvra-session 2\nupdates\n0 0 0,0 640x480 -\nevent restart\nend 1\n",
     5, "events after the last update"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedSessionFile, testing::ValuesIn(kDamaged),
                         [](const testing::TestParamInfo<DamagedCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SessionFile, AMissingFileSaysItCannotBeOpened) {
    ofSession session;
    std::string reason;
    EXPECT_FALSE(ofReadSession(tempPath("missing.session"), session, reason));
    EXPECT_NE(reason.find("cannot open"), std::string::npos) << reason;
}

}  // namespace
