#include "DemoRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "TestPictures.h"
#include "detail/ofBitmapFontData.h"
#include "ofMain.h"

const char* const kPictureHelpText = "Press any key to view the bouncemap";
const char* const kBounceMapHelpText =
    "Release the key to view the mapped background ussing the bouncemap";

WatchedDemo::WatchedDemo(std::vector<UpdateRecord>& records, int patchCentreX, int patchCentreY,
                         int patchHalfSide, DemoSettings settings)
    : testApp(std::move(settings)),
      records_(records),
      patchCentreX_(patchCentreX),
      patchCentreY_(patchCentreY),
      patchHalfSide_(patchHalfSide) {}

void WatchedDemo::update() {
    UpdateRecord record;
    record.frame = ofGetFrameNum();
    const bool sized = water.bufferPair.source != nullptr;
    if (sized) record.paintedBefore = readPatch(water.getCurrentField());
    // The painted field as the step reads it, or as it stays when no step runs.
    bool stepped = false;
    water.passObserver = [&](ofxWater::Pass pass, bool finished) {
        if (pass != ofxWater::Pass::simulation || finished) return;
        record.paintedAfter = readPatch(water.getCurrentField());
        stepped = true;
    };
    testApp::update();
    water.passObserver = nullptr;
    if (sized && !stepped) record.paintedAfter = readPatch(water.getCurrentField());
    record.title = headlessWindow().getWindowTitle();
    records_.push_back(std::move(record));
}

FieldPatch WatchedDemo::readPatch(const ofFbo& field) const {
    FieldPatch patch;
    if (patchHalfSide_ <= 0) return patch;
    const int fieldWidth = static_cast<int>(field.getWidth());
    const int fieldHeight = static_cast<int>(field.getHeight());
    patch.left = std::max(0, patchCentreX_ - patchHalfSide_);
    patch.top = std::max(0, patchCentreY_ - patchHalfSide_);
    patch.width = std::min(fieldWidth, patchCentreX_ + patchHalfSide_) - patch.left;
    patch.height = std::min(fieldHeight, patchCentreY_ + patchHalfSide_) - patch.top;
    const std::vector<float> all = readTexels(field);
    for (int y = patch.top; y < patch.top + patch.height; ++y) {
        const auto row = all.begin() + (static_cast<long>(y) * fieldWidth + patch.left) * 4;
        patch.texels.insert(patch.texels.end(), row, row + patch.width * 4);
    }
    return patch;
}

void DemoRunTest::SetUp() {
    resetKitState();
    window().clearRunSettings();
    // What main() asks for; setup() reshapes it.
    ofSetupOpenGL(&window(), 1024, 768, 0);
    window().setFixedTimeStep(kTimeStep);
}

void DemoRunTest::TearDown() {
    dataFolder_.reset();
    window().clearRunSettings();
    resetKitState();
}

void DemoRunTest::run(int frames, const std::function<void(int frame, testApp& app)>& afterDisplay,
                      int patchCentreX, int patchCentreY, int patchHalfSide) {
    window().setFrameCount(frames);
    auto* app = new WatchedDemo(records, patchCentreX, patchCentreY, patchHalfSide, demoSettings);
    window().setAfterDisplay([app, &afterDisplay](int frame) { afterDisplay(frame, *app); });
    // The kit owns and destroys the app, as it does the demo's.
    ofRunApp(app);
    window().setAfterDisplay(nullptr);
}

std::vector<unsigned char> DemoRunTest::useDataFolderWithPicture(int width, int height,
                                                                 bool withAlpha) {
    useEmptyDataFolder();
    const testPictures::TestPicture picture = testPictures::makePng(
        withAlpha ? testPictures::PngLayout::Rgba : testPictures::PngLayout::Rgb, width, height);
    dataFolder_->write("fondo.jpg", picture.file);
    return picture.pixels.rgba;
}

void DemoRunTest::useEmptyDataFolder() {
    // The previous folder goes first, so the kit's own data folder is the one restored.
    dataFolder_.reset();
    dataFolder_.emplace("demo-data");
}

std::vector<bool> textCoverage(const std::string& text, int x, int y) {
    std::vector<bool> covered(kDemoWidth * kDemoHeight, false);
    for (size_t i = 0; i < text.size(); ++i) {
        const int character = static_cast<unsigned char>(text[i]);
        const std::uint8_t* rows =
            kitDetail::bitmapFontData::glyphRows[character -
                                                 kitDetail::bitmapFontData::kFirstCharacter];
        for (int row = 0; row < kitDetail::bitmapFontData::kGlyphHeight; ++row) {
            for (int column = 0; column < kitDetail::bitmapFontData::kGlyphWidth; ++column) {
                if ((rows[row] & (0x80 >> column)) == 0) continue;
                const int px = x + 8 * static_cast<int>(i) + column;
                const int py = y - kitDetail::bitmapFontData::kAscent + row;
                if (px < kDemoWidth && py >= 0 && py < kDemoHeight) {
                    covered[py * kDemoWidth + px] = true;
                }
            }
        }
    }
    return covered;
}

namespace {

std::vector<int> expectedWindow(int width, int height,
                                const std::function<void(int x, int y, int* rgb)>& pixel) {
    std::vector<int> rgb(kDemoWidth * kDemoHeight * 3, 0);
    for (int y = 0; y < std::min(height, kDemoHeight); ++y) {
        for (int x = 0; x < std::min(width, kDemoWidth); ++x) {
            pixel(x, y, &rgb[(static_cast<size_t>(y) * kDemoWidth + x) * 3]);
        }
    }
    return rgb;
}

}  // namespace

std::vector<int> expectedWindowOfTexture(const std::vector<float>& texels, int width, int height) {
    return expectedWindow(width, height, [&](int x, int y, int* rgb) {
        const Texel t = texelAt(texels, width, x, y);
        const float alpha = std::clamp(t.a, 0.f, 1.f);
        const float channels[3] = {t.r, t.g, t.b};
        for (int c = 0; c < 3; ++c) {
            rgb[c] = static_cast<int>(std::lround(std::clamp(channels[c], 0.f, 1.f) * alpha * 255));
        }
    });
}

std::vector<int> expectedWindowOfPicture(const std::vector<unsigned char>& rgba, int width,
                                         int height) {
    return expectedWindow(width, height, [&](int x, int y, int* rgb) {
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        for (int c = 0; c < 3; ++c) rgb[c] = rgba[i + c];
    });
}

void paintWhite(std::vector<int>& rgb, const std::vector<bool>& covered) {
    for (size_t i = 0; i < covered.size(); ++i) {
        if (covered[i]) std::fill_n(rgb.begin() + static_cast<long>(i) * 3, 3, 255);
    }
}

int countMismatches(const std::vector<unsigned char>& window, const std::vector<int>& expectedRgb,
                    int tolerance, const std::function<bool(int x, int y)>& ignore) {
    int mismatches = 0;
    for (int y = 0; y < kDemoHeight; ++y) {
        for (int x = 0; x < kDemoWidth; ++x) {
            if (ignore(x, y)) continue;
            const size_t i = static_cast<size_t>(y) * kDemoWidth + x;
            for (int c = 0; c < 3; ++c) {
                if (std::abs(window[i * 4 + c] - expectedRgb[i * 3 + c]) > tolerance) {
                    ++mismatches;
                    break;
                }
            }
        }
    }
    return mismatches;
}
