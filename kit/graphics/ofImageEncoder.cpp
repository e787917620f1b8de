/*
 * Turns 8-bit RGBA pixels into PNG or JPEG bytes on an open stream. ofWriteImageFile settles the
 * format from the name before it opens anything, lets ofEncodeImage fill the output file's stream,
 * and commits only once that has succeeded. ofEncodeImage also works alone on a stream the caller
 * owns, handing the pixels to libpng or TurboJPEG.
 */
#include "ofImageEncoder.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstring>
#include <memory>

#include "../utils/ofDataPath.h"
#include "../utils/ofOutputFile.h"

namespace {

constexpr int kJpegQuality = 95;

bool encodePng(FILE* file, const unsigned char* rgba, int width, int height, std::string& reason) {
    png_image image;
    // libpng's simplified API needs the structure zeroed, its opaque pointer null, and the version
    // set before the write.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // To a stream rather than by name: libpng removes a named file it could not finish.
    if (!png_image_write_to_stdio(&image, file, 0, rgba, 0, nullptr)) {
        reason = std::string("PNG: ") + image.message;
        return false;
    }
    return true;
}

struct TurboJpegCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};

bool encodeJpeg(FILE* file, const unsigned char* rgba, int width, int height, std::string& reason) {
    std::unique_ptr<void, TurboJpegCloser> compressor(tjInitCompress());
    // Starting from null makes TurboJPEG allocate the buffer itself, so it has to go back through
    // tjFree, whichever branch is taken below.
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    const bool encoded =
        compressor && tjCompress2(compressor.get(), rgba, width, 0, height, TJPF_RGBA, &bytes,
                                  &size, TJSAMP_444, kJpegQuality, TJFLAG_ACCURATEDCT) == 0;
    if (!encoded) {
        // A null handle is allowed here: TurboJPEG then gives its last global error, which covers
        // a failed tjInitCompress.
        reason = std::string("JPEG: ") + tjGetErrorStr2(compressor.get());
    } else if (std::fwrite(bytes, 1, size, file) != size) {
        reason = std::string("JPEG: ") + std::strerror(errno);
    }
    tjFree(bytes);
    // The reason doubles as the result, so it must be empty on entry; ofEncodeImage clears it
    // first.
    return reason.empty();
}

}  // namespace

bool ofImageFormatFromName(const std::string& path, ofImageFormat& format) {
    const std::string extension = ofGetFileExtensionLowerCase(path);
    if (extension == ".png") {
        format = ofImageFormat::Png;
    } else if (extension == ".jpg" || extension == ".jpeg") {
        format = ofImageFormat::Jpeg;
    } else {
        return false;
    }
    return true;
}

bool ofEncodeImage(FILE* file, ofImageFormat format, const unsigned char* rgba, int width,
                   int height, std::string& reason) {
    reason.clear();
    if (width <= 0 || height <= 0) {
        reason = "there are no pixels to write";
        return false;
    }
    return format == ofImageFormat::Png ? encodePng(file, rgba, width, height, reason)
                                        : encodeJpeg(file, rgba, width, height, reason);
}

bool ofWriteImageFile(const std::string& path, const unsigned char* rgba, int width, int height,
                      std::string& reason) {
    ofImageFormat format;
    if (!ofImageFormatFromName(path, format)) {
        reason = "cannot write " + path + ": the name must end in .png, .jpg or .jpeg";
        return false;
    }
    ofOutputFile file;
    if (!file.open(path, reason)) return false;
    if (!ofEncodeImage(file.file(), format, rgba, width, height, reason)) {
        // The encoder's reason names only the format and the error, so the path is put in front
        // here.
        reason = "cannot write " + path + ": " + reason;
        return false;
    }
    return file.commit(reason);
}
