#pragma once

#include <string>
#include <vector>

#include "ofImageDecoder.h"

// In a browser the page decodes pictures (the browser's own decoders) and hands the kit
// their 8-bit RGBA pixels, top row first, under the name an application loads them by;
// ofImage::loadImage then takes them from here instead of decoding a file.
void ofPutPagePicture(const std::string& name, std::vector<unsigned char> rgba, int width,
                      int height);
// A copy of the picture handed over under that name, within the limits; false and a
// one-line reason when there is none (the page could not fetch or decode it) or it is
// too large.
bool ofTakePagePicture(const std::string& name, const ofDecodeLimits& limits, ofDecodedImage& out,
                       std::string& reason);
