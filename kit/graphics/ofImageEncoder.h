#pragma once

#include <cstdio>
#include <string>

// 8-bit RGBA pixels (top row first) out to picture files: the counterpart of
// ofImageDecoder, behind ofImage::saveImage, ofSaveScreen and the recording tools.
enum class ofImageFormat { Png, Jpeg };

// The format a file name asks for by its extension, case ignored: ".png", or ".jpg" and
// ".jpeg". False for any other name.
bool ofImageFormatFromName(const std::string& path, ofImageFormat& format);

// PNG keeps all four channels exactly. JPEG drops alpha and is written at quality 95
// without chroma subsampling, so fine coloured detail (such as bitmap text) survives.
// Gives false and a one-line reason when the stream could not take the bytes.
bool ofEncodeImage(FILE* file, ofImageFormat format, const unsigned char* rgba, int width,
                   int height, std::string& reason);

// The whole file in the format its name asks for, written beside the path under a
// temporary name and renamed over it only when complete (see ofOutputFile): a failed
// write leaves whatever was at the path as it was.
bool ofWriteImageFile(const std::string& path, const unsigned char* rgba, int width, int height,
                      std::string& reason);
