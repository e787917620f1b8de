#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DemoReplay.h"
#include "DemoSoundControl.h"
#include "HeadlessGL.h"
#include "SoundFiles.h"
#include "TemporaryDataFolder.h"
#include "TestPictures.h"
#include "ofMain.h"
#include "testApp.h"

namespace {

constexpr int kFrames = 30;
constexpr int kRate = 44100;

// A sine in the bass whose amplitude rises from 0 to 0.9 over the run's half second, so
// that the level and the bass band change from update to update.
std::vector<float> risingBassSine() {
    std::vector<float> samples = soundFiles::sine(150.0, 1.0, kRate, 1, kRate);
    const double rise = kRate * 0.5;
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] *= static_cast<float>(0.9 * std::min(1.0, static_cast<double>(i) / rise));
    return samples;
}

// The demo run on the headless window, as the demo runs with --audio and --record-session,
// on the fixed clock; then waterRender replays the session without the sound.
class DemoSoundReplay : public testing::Test {
protected:
    DemoSoundReplay() { headlessWindow(); }
    void TearDown() override { resetKitState(); }

    void runLive() {
        ASSERT_TRUE(soundFiles::writeWav(folder + "rising.wav", risingBassSine(), 1, kRate));
        auto sound = std::make_shared<DemoSoundControl>();
        std::string reason;
        ASSERT_TRUE(sound->open(folder + "rising.wav", reason)) << reason;
        ofAppHeadlessWindow& window = headlessWindow();
        resetKitState();
        window.clearRunSettings();
        ofSetupOpenGL(&window, 1024, 768, 0);
        window.setFixedTimeStep(1.0 / 60);
        window.setFrameCount(kFrames);
        DemoSettings settings;
        settings.picture = picture;
        settings.width = 320;
        settings.height = 240;
        auto* app = new testApp(settings);
        ASSERT_TRUE(app->recordSession(folder + "live.session", reason)) << reason;
        app->listenToSound([sound](double seconds, const KelvraParameters& table,
                                   std::vector<KelvraControlChange>& changes) {
            sound->update(seconds, table, changes);
        });
        window.setAfterDisplay([&](int) {
            live.push_back(readTexels(app->water.inputBuffers[1]));
            rainRates.push_back(app->water.getRainRate());
        });
        ofRunApp(app);
        window.clearRunSettings();
    }

    std::string sessionText() const {
        std::ifstream in(folder + "live.session");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    const TemporaryDataFolder data{"demo-sound"};
    const std::string folder = data.path() + "/";
    const std::string picture = data.write(
        "picture.png", testPictures::makePng(testPictures::PngLayout::Rgb, 200, 150).file);
    std::vector<std::vector<float>> live;
    std::vector<float> rainRates;
};

// The sound's changes are the session's parameter events, so waterRender --replay, which
// has no sound, gives every live bounce map bit for bit.
TEST_F(DemoSoundReplay, ASessionRecordedWithSoundReplaysBitForBitWithoutIt) {
    runLive();
    ASSERT_EQ(live.size(), static_cast<size_t>(kFrames));
    const std::string session = sessionText();
    EXPECT_NE(session.find("event param rainRate "), std::string::npos) << session;
    EXPECT_NE(session.find("event param brushRadius "), std::string::npos) << session;
    EXPECT_EQ(session.find("event param brushGrey "), std::string::npos)
        << "the treble of a bass sine moved the drops' grey";
    EXPECT_GT(rainRates.back(), rainRates[1]) << "the rising sound rains harder";

    EXPECT_NE(live.back(), live.front()) << "the rain moves the water";
    expectTheReplayGivesTheLiveBounceMaps(folder, live);
}

}  // namespace
