#pragma once

#include <map>
#include <string>

#include "../graphics/ofImageDecoder.h"

namespace kitDetail {

// The pictures a browser page decoded and handed over (ofPagePictures.h), by name.
struct PagePictureState {
    std::map<std::string, ofDecodedImage> byName;
};

}  // namespace kitDetail
