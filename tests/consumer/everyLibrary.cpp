// One call into each library the package exports besides the water (the video, control
// and panel libraries), so each is linked, not only named. Exits 0 when each call gives
// what it must, 1 otherwise.

#include <cstdio>
#include <string>

#include "KelvraOscReceiver.h"
#include "KelvraPanel.h"
#include "ofVideoInput.h"

int main() {
    int failures = 0;
    if (!ofIsVideoName("clip.mp4") || ofIsVideoName("fondo.jpg")) {
        std::fprintf(stderr, "the video library takes clip.mp4 and fondo.jpg wrongly\n");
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
