#include "WaterRecording.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GifRecorder.h"
#include "PictureFiles.h"
#include "app/ofAppHeadlessWindow.h"
#include "ofMain.h"
#include "testApp.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kKey = ' ';

bool isFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void schedulePointer(ofAppHeadlessWindow& window, const RenderOptions& options) {
    if (options.pointer.empty()) return;
    // Frame 0's events would be ignored: the kit counts no pointer before the first frame.
    for (int frame = 1; frame < options.frames; ++frame) {
        const PointerPosition at = pointerAt(options.pointer, frame);
        window.addPointerMove(frame, at.x, at.y);
    }
}

// One key, pressed where a held stretch begins and released on the frame after it ends,
// so that overlapping --key ranges simply merge.
void scheduleKeys(ofAppHeadlessWindow& window, const RenderOptions& options) {
    bool held = false;
    for (int frame = 0; frame < options.frames; ++frame) {
        const bool wanted = keyHeldAt(options.keys, frame);
        if (wanted && !held) window.addKeyPress(frame, kKey);
        if (!wanted && held) window.addKeyRelease(frame, kKey);
        held = wanted;
    }
}

std::vector<float> readBounceMap(testApp& app) {
    const ofTexture& texture = app.water.getInputTexture(1);
    std::vector<float> texels(static_cast<size_t>(texture.getWidth()) *
                              static_cast<size_t>(texture.getHeight()) * 4);
    glBindTexture(GL_TEXTURE_RECTANGLE, texture.getTextureId());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_FLOAT, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    return texels;
}

std::string framePath(const std::string& folder, int frame) {
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%05d.png", frame);
    return folder + name;
}

// What happens after each displayed frame: the window is read once and handed to every
// output that wants this frame.
class FrameWriter {
public:
    FrameWriter(const RenderOptions& options, ofAppHeadlessWindow& window, testApp& app)
        : options(options), window(window), app(app) {}

    void afterDisplay(int frame) {
        const bool last = frame == options.frames - 1;
        const bool toFolder = options.every > 0 && frame % options.every == 0;
        const bool toGif = !options.gif.empty() && frame % options.gifEvery == 0;
        const bool toPng = last && !options.outPng.empty();
        if (toFolder || toGif || toPng) window.readPixels(pixels);
        if (toFolder)
            keep(writePng(framePath(options.framesDir, frame), window.getWidth(),
                          window.getHeight(), pixels, reason));
        if (toGif) addGifFrame();
        if (toPng)
            keep(writePng(options.outPng, window.getWidth(), window.getHeight(), pixels, reason));
        if (last && !options.bouncePfm.empty()) writeBounceMap();
        if (last && gif.isOpen()) keep(gif.close(reason));
        reportProgress(frame);
    }

    bool succeeded() const { return failures == 0; }

private:
    void keep(bool written) {
        if (written) return;
        if (failures++ == 0) std::fprintf(stderr, "\nwaterRender: %s\n", reason.c_str());
    }

    void addGifFrame() {
        if (!gif.isOpen() && failures == 0) {
            keep(gif.open(options.gif, window.getWidth(), window.getHeight(), options.gifScale,
                          kFrameSeconds * options.gifEvery, reason));
        }
        if (gif.isOpen()) keep(gif.addFrame(pixels, reason));
    }

    void writeBounceMap() {
        const ofTexture& texture = app.water.getInputTexture(1);
        keep(writePfm(options.bouncePfm, static_cast<int>(texture.getWidth()),
                      static_cast<int>(texture.getHeight()), readBounceMap(app), reason));
    }

    // One line, rewritten in place on a terminal; about ten lines into a log otherwise.
    void reportProgress(int frame) {
        const int step = options.frames < 10 ? 1 : options.frames / 10;
        const bool terminal = isatty(STDERR_FILENO);
        const bool last = frame == options.frames - 1;
        if (!terminal && !last && (frame + 1) % step != 0) return;
        std::fprintf(stderr,
                     terminal ? "\rwaterRender: frame %d of %d" : "waterRender: frame %d of %d\n",
                     frame + 1, options.frames);
        if (terminal && last) std::fputc('\n', stderr);
    }

    const RenderOptions& options;
    ofAppHeadlessWindow& window;
    testApp& app;
    std::vector<unsigned char> pixels;
    GifRecorder gif;
    std::string reason;
    int failures = 0;
};

}  // namespace

int recordWater(const RenderOptions& options) {
    if (!options.dataDir.empty()) {
        ofSetDataPathRoot(options.dataDir);
        if (!isFile(ofToDataPath("fondo.jpg"))) {
            std::fprintf(stderr, "waterRender: --data: there is no fondo.jpg in %s\n",
                         options.dataDir.c_str());
            return 2;
        }
    }
    ofAppHeadlessWindow window;
    ofSetupOpenGL(&window, 1024, 768, 0);
    window.setFixedTimeStep(kFrameSeconds);
    window.setFrameCount(options.frames);
    schedulePointer(window, options);
    scheduleKeys(window, options);

    // The kit owns the application and destroys it when the run returns; the writer only
    // uses it from the hook, while it is alive.
    auto* app = new testApp;
    FrameWriter writer(options, window, *app);
    window.setAfterDisplay([&writer](int frame) { writer.afterDisplay(frame); });
    ofRunApp(app);
    return writer.succeeded() ? 0 : 1;
}
