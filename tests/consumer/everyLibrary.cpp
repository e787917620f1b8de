// One call into each library the package exports besides the water (the video, sound,
// sound source, control and panel libraries), so each is linked, not only named. Exits 0 when each
// call gives what it must, 1 otherwise.

#include <cstdio>
#include <string>
#include <vector>

#include "KelvraOscReceiver.h"
#include "KelvraPanel.h"
#include "KelvraSoundAnalysis.h"
#include "ofSoundAnalyser.h"
#include "ofVideoInput.h"

int main() {
    int failures = 0;
    if (!ofIsVideoName("clip.mp4") || ofIsVideoName("fondo.jpg")) {
        std::fprintf(stderr, "the video library takes clip.mp4 and fondo.jpg wrongly\n");
        ++failures;
    }
    // Silence lies below the spectrum's lowest level, so every bin reads 0.
    ofSoundAnalyser spectrum(256);
    const std::vector<float> silence(256, 0.f);
    spectrum.analyse(silence.data());
    if (spectrum.getByte(10) != 0) {
        std::fprintf(stderr, "the spectrum of silence is not 0 but %d\n", spectrum.getByte(10));
        ++failures;
    }
    KelvraSoundAnalysis sound;
    if (sound.open("/nonexistent/sound.wav") || sound.getError().empty()) {
        std::fprintf(stderr, "the sound source opened a file that is not there\n");
        ++failures;
    }
    KelvraOscReceiver receiver;
    std::string reason;
    // Port 0: the system chooses a free one, which the receiver then reports.
    if (!receiver.open("127.0.0.1", 0, reason) || receiver.getPort() <= 0) {
        std::fprintf(stderr, "the OSC receiver did not open: %s\n", reason.c_str());
        ++failures;
    }
    // Without setup it holds no GL objects, so it goes without a context.
    { const KelvraPanel panel; }
    return failures == 0 ? 0 : 1;
}
