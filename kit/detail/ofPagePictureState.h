#pragma once

#include <map>
#include <string>

#include "../graphics/ofImageDecoder.h"

// The pictures a browser page decoded and handed over (ofPagePictures.h), by name.
struct ofPagePictureState {
    std::map<std::string, ofDecodedImage> byName;
};
