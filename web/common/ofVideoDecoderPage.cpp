// The kit reads videos through FFmpeg's libraries, which the web build does not have: in
// a page every video is refused in one line when it is opened, and the demo shows what it
// shows on the desktop for a video it cannot read.
#include "ofVideoDecoder.h"

ofVideoDecoder::~ofVideoDecoder() = default;

bool ofVideoDecoder::open(const std::string& url, const char*, const std::string&,
                          std::string& reason) {
    reason = url +
             ": a page plays no videos (the kit reads them through FFmpeg, which its "
             "web build does not have)";
    return false;
}

ofVideoDecoder::Result ofVideoDecoder::next(unsigned char*, double&, std::string& reason) {
    reason = "a page plays no videos";
    return Result::broken;
}

bool ofVideoDecoder::rewind(std::string& reason) {
    reason = "a page plays no videos";
    return false;
}
