#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "TestPictures.h"
#include "ofImageDecoder.h"

namespace {

using testPictures::Bytes;
using testPictures::JpegLayout;
using testPictures::makeJpeg;
using testPictures::makePng;
using testPictures::PngLayout;
using testPictures::TestPicture;

struct DecodeResult {
    bool ok = false;
    ofDecodedImage image;
    std::string reason;
};

// The output starts out holding an old picture and an old reason, so a decoder that
// forgets to empty them on some path is caught.
DecodeResult decode(const Bytes& file, const std::string& nameHint,
                    const ofDecodeLimits& limits = {}) {
    DecodeResult result;
    result.image.width = 3;
    result.image.height = 2;
    result.image.rgba.assign(3 * 2 * 4, 0xAB);
    result.reason = "left over";
    result.ok =
        ofDecodeImage(file.data(), file.size(), nameHint, limits, result.image, result.reason);
    return result;
}

int largestChannelError(const Bytes& expected, const Bytes& actual) {
    int largest = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        largest = std::max(largest, std::abs(int(expected[i]) - int(actual[i])));
    }
    return largest;
}

void expectEmptyFailure(const DecodeResult& result) {
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(result.reason.find('\n'), std::string::npos) << "reason is one line";
    EXPECT_EQ(result.image.width, 0);
    EXPECT_EQ(result.image.height, 0);
    EXPECT_TRUE(result.image.rgba.empty());
    EXPECT_EQ(result.image.rgba.capacity(), 0u);
}

// PNG is lossless, so every byte must come back. The JPEG pictures are quality-100 flat
// blocks (see TestPictures.h): the only loss is rounding to whole levels when converting
// to YCbCr and back (and, for CMYK, when scaling each ink by black), which comes to one
// level here. Two levels of 255 leave room for another libjpeg-turbo build's colour
// tables, while any real mistake (a swapped channel, a flipped row, a lost block) is tens
// of levels off.
constexpr int kExact = 0;
constexpr int kJpegRounding = 2;

Bytes manyTextChunks(int count, size_t textBytes) {
    const Bytes one = testPictures::compressedTextChunk(textBytes);
    Bytes chunks;
    for (int i = 0; i < count; ++i) chunks.insert(chunks.end(), one.begin(), one.end());
    return chunks;
}

struct GoodCase {
    const char* label;
    std::function<TestPicture()> make;
    std::string nameHint;
    int tolerance;
};

std::ostream& operator<<(std::ostream& out, const GoodCase& c) {
    return out << c.label;
}

class DecodesPicture : public testing::TestWithParam<GoodCase> {};

TEST_P(DecodesPicture, GivesTheEncodedPixelsTopRowFirst) {
    const GoodCase& c = GetParam();
    const TestPicture picture = c.make();
    const DecodeResult result = decode(picture.file, c.nameHint);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_TRUE(result.reason.empty());
    ASSERT_EQ(result.image.width, picture.pixels.width);
    ASSERT_EQ(result.image.height, picture.pixels.height);
    ASSERT_EQ(result.image.rgba.size(), picture.pixels.rgba.size());
    EXPECT_LE(largestChannelError(picture.pixels.rgba, result.image.rgba), c.tolerance);
}

// Odd sizes leave partial blocks and filter rows of odd length at the edges.
INSTANTIATE_TEST_SUITE_P(
    Formats, DecodesPicture,
    testing::Values(
        GoodCase{"PngRgba", [] { return makePng(PngLayout::Rgba, 13, 9); }, "a.png", kExact},
        GoodCase{"PngRgb", [] { return makePng(PngLayout::Rgb, 13, 9); }, "a.png", kExact},
        GoodCase{"PngGray", [] { return makePng(PngLayout::Gray, 13, 9); }, "a.png", kExact},
        GoodCase{"PngGrayAlpha", [] { return makePng(PngLayout::GrayAlpha, 13, 9); }, "a.png",
                 kExact},
        GoodCase{"PngPalette", [] { return makePng(PngLayout::Palette, 40, 9); }, "a.png", kExact},
        GoodCase{"PngPaletteWithAlpha", [] { return makePng(PngLayout::PaletteWithAlpha, 40, 9); },
                 "a.png", kExact},
        GoodCase{"PngGray16", [] { return makePng(PngLayout::Gray16, 13, 9); }, "a.png", kExact},
        GoodCase{"PngRgba16", [] { return makePng(PngLayout::Rgba16, 13, 9); }, "a.png", kExact},
        GoodCase{"PngInterlaced", [] { return makePng(PngLayout::InterlacedRgba, 13, 9); }, "a.png",
                 kExact},
        // Stored uncompressed, the rows span many chunks and far more bytes than the
        // decoder reads past what it takes for the last row, so stopping early would show.
        GoodCase{"PngStored", [] { return makePng(PngLayout::Rgba, 300, 200, 0); }, "a.png",
                 kExact},
        GoodCase{"PngInterlacedStored",
                 [] { return makePng(PngLayout::InterlacedRgba, 300, 200, 0); }, "a.png", kExact},
        GoodCase{"PngOnePixel", [] { return makePng(PngLayout::Rgba, 1, 1); }, "a.png", kExact},
        GoodCase{"PngNamedJpg", [] { return makePng(PngLayout::Rgba, 13, 9); }, "fondo.jpg",
                 kExact},
        GoodCase{"PngWithoutName", [] { return makePng(PngLayout::Rgb, 13, 9); }, "", kExact},
        GoodCase{"PngWithDamagedTextChunk",
                 [] {
                     TestPicture p = makePng(PngLayout::Rgba, 13, 9);
                     p.file = testPictures::withBadPngChecksum(p.file, "tEXt");
                     return p;
                 },
                 "a.png", kExact},
        // Libpng's own limits on ancillary chunks (how many, how large decompressed) are
        // far below this, and the text is not decompressed at all.
        GoodCase{"PngWithManyLargeCompressedTextChunksBeforeItsImageData",
                 [] {
                     TestPicture p = makePng(PngLayout::Rgba, 13, 9);
                     p.file = testPictures::withPngChunksBefore(p.file, "IDAT",
                                                                manyTextChunks(100, 2 << 20));
                     return p;
                 },
                 "a.png", kExact},
        GoodCase{"PngClaimingFewerRowsThanItsDataHolds",
                 [] {
                     TestPicture p = makePng(PngLayout::Rgba, 13, 9);
                     p.file =
                         testPictures::withPngSize(makePng(PngLayout::Rgba, 13, 400).file, 13, 9);
                     return p;
                 },
                 "a.png", kExact},
        // Reading stops once the image data is complete: what follows is never read, so
        // even damage there does not stop the picture from loading.
        GoodCase{"PngWithDamagedDataAfterItsImageData",
                 [] {
                     TestPicture p = makePng(PngLayout::Rgba, 13, 9);
                     Bytes surplus = testPictures::pngChunk("IDAT", Bytes(4096, 0x5A));
                     surplus.back() ^= 0x01;  // its checksum
                     p.file = testPictures::withPngChunksBefore(p.file, "IEND", surplus);
                     return p;
                 },
                 "a.png", kExact},
        // The same with far more surplus, stored uncompressed over many chunks: the
        // checksum of the last chunk, which comes just before the 12-byte end chunk, is
        // damaged, and the reading stops long before it.
        GoodCase{"PngWithManySurplusRowsAndADamagedLastChunk",
                 [] {
                     TestPicture p = makePng(PngLayout::Rgba, 13, 9);
                     const int storeUncompressed = 0;
                     p.file = testPictures::withPngSize(
                         makePng(PngLayout::Rgba, 13, 4000, storeUncompressed).file, 13, 9);
                     p.file[p.file.size() - 12 - 1] ^= 0x01;
                     return p;
                 },
                 "a.png", kExact},
        GoodCase{"JpegRgb444", [] { return makeJpeg(JpegLayout::Rgb444, 40, 37); }, "a.jpg",
                 kJpegRounding},
        GoodCase{"JpegRgb420", [] { return makeJpeg(JpegLayout::Rgb420, 40, 37); }, "a.jpg",
                 kJpegRounding},
        GoodCase{"JpegGray", [] { return makeJpeg(JpegLayout::Gray, 40, 37); }, "a.jpg",
                 kJpegRounding},
        GoodCase{"JpegCmyk", [] { return makeJpeg(JpegLayout::Cmyk, 40, 37); }, "a.jpg",
                 kJpegRounding},
        GoodCase{"JpegProgressive", [] { return makeJpeg(JpegLayout::Progressive, 40, 37); },
                 "a.jpg", kJpegRounding},
        GoodCase{"JpegNamedPng", [] { return makeJpeg(JpegLayout::Rgb444, 40, 37); }, "fondo.png",
                 kJpegRounding},
        GoodCase{"JpegNamedInCapitals", [] { return makeJpeg(JpegLayout::Gray, 40, 37); },
                 "FONDO.JPEG", kJpegRounding}),
    [](const testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.label); });

// A file that states its gamma is brought to sRGB, as viewers show it. Libpng takes sRGB
// as the 2.2 power and converts through 8-bit tables, so each level may round one step
// either way from the exact power; a picture taken as sRGB would be tens of levels off
// in the mid-tones (level 37 becomes 106).
TEST(OfDecodeImage, BringsAPngStatingLinearGammaToSrgb) {
    const TestPicture picture = makePng(PngLayout::Rgb, 13, 9);
    const Bytes linearGamma{0, 1, 0x86, 0xA0};  // 1.0, in units of 1/100000
    const Bytes file = testPictures::withPngChunksBefore(
        picture.file, "IDAT", testPictures::pngChunk("gAMA", linearGamma));
    const DecodeResult result = decode(file, "a.png");
    ASSERT_TRUE(result.ok) << result.reason;
    ASSERT_EQ(result.image.rgba.size(), picture.pixels.rgba.size());
    Bytes expected = picture.pixels.rgba;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (i % 4 == 3) continue;  // alpha is not gamma-encoded
        expected[i] =
            static_cast<unsigned char>(std::lround(255.0 * std::pow(expected[i] / 255.0, 1 / 2.2)));
    }
    EXPECT_LE(largestChannelError(expected, result.image.rgba), 1);
}

Bytes textFile() {
    const std::string text = "This is not a picture.\n";
    return Bytes(text.begin(), text.end());
}

Bytes smallPng() {
    return makePng(PngLayout::Rgba, 13, 9).file;
}

// The first bytes of a file of another format, then filler.
Bytes startingWith(const std::string& start) {
    Bytes file(start.begin(), start.end());
    file.resize(64, 0x20);
    return file;
}

// A file header, then the size of the common 40-byte header layout.
Bytes bmpStart() {
    Bytes file = startingWith("BM");
    file[14] = 40;
    for (size_t i = 15; i < 18; ++i) file[i] = 0;
    return file;
}
Bytes smallJpeg() {
    return makeJpeg(JpegLayout::Rgb444, 40, 37).file;
}

// Halfway through the coded pixels, where libjpeg would otherwise warn, fill the rest of
// the picture with grey and carry on.
size_t middleOfScan(const Bytes& jpeg) {
    const size_t start = testPictures::jpegScanDataStart(jpeg);
    return start + (jpeg.size() - start) / 2;
}

Bytes jpegTruncatedInScan() {
    const Bytes jpeg = smallJpeg();
    return testPictures::firstBytes(jpeg, middleOfScan(jpeg));
}

Bytes jpegWithEndMarkerInsideScan() {
    Bytes jpeg = smallJpeg();
    const size_t middle = middleOfScan(jpeg);
    jpeg[middle] = 0xFF;
    jpeg[middle + 1] = 0xD9;
    return jpeg;
}

struct BadCase {
    const char* label;
    std::function<Bytes()> make;
    std::string nameHint;
    std::string reasonStart;
};

std::ostream& operator<<(std::ostream& out, const BadCase& c) {
    return out << c.label;
}

class RefusesBytes : public testing::TestWithParam<BadCase> {};

TEST_P(RefusesBytes, WithAReasonAndNothingDecoded) {
    const BadCase& c = GetParam();
    const DecodeResult result = decode(c.make(), c.nameHint);
    expectEmptyFailure(result);
    EXPECT_EQ(result.reason.rfind(c.reasonStart, 0), 0u) << result.reason;
}

const std::string kNotAPicture = "not a JPEG or PNG picture";
const std::string kBadJpeg = "truncated or corrupt JPEG: ";
const std::string kBadPng = "truncated or corrupt PNG: ";

INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusesBytes,
    testing::Values(
        BadCase{"Empty", [] { return Bytes(); }, "a.jpg", "no picture data"},
        BadCase{"TextFile", textFile, "notes.txt", kNotAPicture},
        BadCase{"TextFileWithoutName", textFile, "", kNotAPicture},
        BadCase{"TextFileNamedJpg", textFile, "fondo.jpg", kBadJpeg},
        BadCase{"TextFileNamedPng", textFile, "fondo.png", kBadPng},
        // Files of other formats named as the demo's picture is: the reason says what
        // they look like rather than calling them a corrupt JPEG.
        BadCase{"BmpNamedJpg", bmpStart, "fondo.jpg", kNotAPicture + " (looks like BMP)"},
        BadCase{"GifNamedJpg", [] { return startingWith("GIF89a"); }, "fondo.jpg",
                kNotAPicture + " (looks like GIF)"},
        BadCase{"TiffNamedJpg", [] { return startingWith(std::string("II*\0", 4)); }, "fondo.jpg",
                kNotAPicture + " (looks like TIFF)"},
        BadCase{"BigEndianTiffNamedPng", [] { return startingWith(std::string("MM\0*", 4)); },
                "fondo.png", kNotAPicture + " (looks like TIFF)"},
        BadCase{"WebpNamedJpg",
                [] { return startingWith(std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)); }, "fondo.jpg",
                kNotAPicture + " (looks like WebP)"},
        BadCase{"PpmNamedJpg", [] { return startingWith("P6\n13 9\n255\n"); }, "fondo.jpg",
                kNotAPicture + " (looks like PPM)"},
        BadCase{"PgmWithoutName", [] { return startingWith("P5 13 9 255\n"); }, "",
                kNotAPicture + " (looks like PGM)"},
        BadCase{"AvifNamedJpg",
                [] {
                    return startingWith(
                        std::string("\0\0\0\x1C"
                                    "ftypavif",
                                    12));
                },
                "fondo.jpg", kNotAPicture + " (looks like AVIF)"},
        // Text that merely starts with the letters of a signature is still just text.
        BadCase{"TextStartingWithBmNamedJpg", [] { return startingWith("BMW service notes"); },
                "fondo.jpg", kBadJpeg},
        BadCase{"TwelveBitJpeg", [] { return testPictures::withJpegPrecision(smallJpeg(), 12); },
                "fondo.jpg", "12-bit JPEG is not supported"},
        BadCase{"ThreeBytesNamedPng",
                [] {
                    return Bytes{1, 2, 3};
                },
                "a.png", kBadPng},
        BadCase{"ThreeBytesNamedJpg",
                [] {
                    return Bytes{1, 2, 3};
                },
                "a.jpg", kBadJpeg},
        BadCase{"JpegSignatureOnly", [] { return testPictures::firstBytes(smallJpeg(), 2); },
                "a.jpg", kBadJpeg},
        BadCase{"JpegTruncatedInHeader", [] { return testPictures::firstBytes(smallJpeg(), 100); },
                "a.jpg", kBadJpeg},
        BadCase{"JpegTruncatedInScan", jpegTruncatedInScan, "a.jpg", kBadJpeg},
        BadCase{"JpegEndMarkerInsideScan", jpegWithEndMarkerInsideScan, "a.jpg", kBadJpeg},
        BadCase{"JpegZeroHeight", [] { return testPictures::withJpegSize(smallJpeg(), 40, 0); },
                "a.jpg", kBadJpeg},
        BadCase{"PngSignatureOnly", [] { return testPictures::firstBytes(smallPng(), 8); }, "a.png",
                kBadPng},
        BadCase{"PngTruncatedInImageData",
                [] {
                    const Bytes png = smallPng();
                    return testPictures::firstBytes(png, png.size() * 3 / 4);
                },
                "a.png", kBadPng},
        BadCase{"PngBadHeaderChecksum",
                [] { return testPictures::withBadPngChecksum(smallPng(), "IHDR"); }, "a.png",
                kBadPng},
        BadCase{"PngBadImageDataChecksum",
                [] { return testPictures::withBadPngChecksum(smallPng(), "IDAT"); }, "a.png",
                kBadPng},
        BadCase{"PngChunkLongerThanTheFile",
                [] { return testPictures::withPngChunkLength(smallPng(), "tEXt", 0x70000000); },
                "a.png", kBadPng + "tEXt chunk runs past the end of the data"},
        BadCase{"PngSignatureTwice",
                [] {
                    Bytes png = smallPng();
                    const Bytes signature = testPictures::firstBytes(png, 8);
                    png.insert(png.begin(), signature.begin(), signature.end());
                    return png;
                },
                "a.png", kBadPng + "a damaged chunk runs past the end of the data"},
        BadCase{"PngZeroWidth", [] { return testPictures::withPngSize(smallPng(), 0, 9); }, "a.png",
                kBadPng},
        BadCase{"PngClaimingMoreRows", [] { return testPictures::withPngSize(smallPng(), 13, 90); },
                "a.png", kBadPng}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.label); });

TEST(OfDecodeImage, RefusesNullDataWithoutReadingIt) {
    ofDecodedImage image;
    std::string reason;
    EXPECT_FALSE(ofDecodeImage(nullptr, 10, "a.png", {}, image, reason));
    EXPECT_FALSE(reason.empty());
}

// A header claiming a huge picture, followed by far too little data for it: the size
// reason (rather than a truncation reason) shows the claim was refused before decoding.
struct OversizedCase {
    const char* label;
    std::function<Bytes()> make;
    std::string nameHint;
    std::string reason;
};

std::ostream& operator<<(std::ostream& out, const OversizedCase& c) {
    return out << c.label;
}

class RefusesOversizedHeader : public testing::TestWithParam<OversizedCase> {};

TEST_P(RefusesOversizedHeader, BeforeDecodingAndQuickly) {
    const OversizedCase& c = GetParam();
    const Bytes file = c.make();
    const auto start = std::chrono::steady_clock::now();
    const DecodeResult result = decode(file, c.nameHint);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    expectEmptyFailure(result);
    EXPECT_EQ(result.reason, c.reason);
    // Filling the claimed gigabytes alone would take seconds (when it could be allocated
    // at all); reading a header takes microseconds, so one second leaves ample room for
    // sanitizer builds on a loaded machine.
    EXPECT_LT(elapsed.count(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, RefusesOversizedHeader,
    testing::Values(
        OversizedCase{"PngTooWideAndTall",
                      [] { return testPictures::withPngSize(smallPng(), 100000, 100000); }, "a.png",
                      "picture 100000x100000 is larger than the 16384 pixel texture limit"},
        OversizedCase{"PngTooWide", [] { return testPictures::withPngSize(smallPng(), 16385, 1); },
                      "a.png", "picture 16385x1 is larger than the 16384 pixel texture limit"},
        OversizedCase{"PngTooManyPixels",
                      [] { return testPictures::withPngSize(smallPng(), 16000, 16000); }, "a.png",
                      "picture 16000x16000 has more than the 67108864 pixels allowed"},
        OversizedCase{"JpegTooTall",
                      [] { return testPictures::withJpegSize(smallJpeg(), 40, 60000); }, "a.jpg",
                      "picture 40x60000 is larger than the 16384 pixel texture limit"},
        OversizedCase{"JpegTooManyPixels",
                      [] { return testPictures::withJpegSize(smallJpeg(), 16384, 16384); }, "a.jpg",
                      "picture 16384x16384 has more than the 67108864 pixels allowed"}),
    [](const testing::TestParamInfo<OversizedCase>& info) {
        return std::string(info.param.label);
    });

// Limits are inclusive: a picture exactly at a limit loads, one pixel beyond it does not.
struct LimitCase {
    const char* label;
    ofDecodeLimits limits;
    bool loads;
};

std::ostream& operator<<(std::ostream& out, const LimitCase& c) {
    return out << c.label;
}

class AppliesLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(AppliesLimits, ToBothFormats) {
    const LimitCase& c = GetParam();
    const TestPicture pictures[] = {makePng(PngLayout::Rgb, 16, 5),
                                    makeJpeg(JpegLayout::Gray, 16, 5)};
    for (const TestPicture& picture : pictures) {
        const DecodeResult result = decode(picture.file, "", c.limits);
        EXPECT_EQ(result.ok, c.loads) << result.reason;
        if (!c.loads) {
            expectEmptyFailure(result);
            EXPECT_NE(result.reason.find("16x5"), std::string::npos) << result.reason;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, AppliesLimits,
                         testing::Values(LimitCase{"AtBothLimits", {16, 80}, true},
                                         LimitCase{"WidthOverDimension", {15, 1000}, false},
                                         LimitCase{"OnePixelTooMany", {16, 79}, false}),
                         [](const testing::TestParamInfo<LimitCase>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
