#pragma once

#include <memory>

#include "../gl/ofTexture.h"

class ofVideoStream;

// What a video player and a camera show alike: the texture their frames are uploaded into,
// its size (the stream's pictures'), and whether the last update uploaded one. The stream
// that decodes the frames is theirs to read; this holds it, with its texture.
class ofVideoTexture {
public:
    ofVideoTexture(const ofVideoTexture&) = delete;
    ofVideoTexture& operator=(const ofVideoTexture&) = delete;

    // Whether the last update() uploaded a frame.
    bool isFrameNew() const { return frameNew_; }
    ofTexture& getTexture() { return texture_; }
    const ofTexture& getTexture() const { return texture_; }
    void draw(float x, float y) const;
    void draw(float x, float y, float w, float h) const;
    // The stream's picture size; 0 while there is none.
    float getWidth() const;
    float getHeight() const;

protected:
    ofVideoTexture();
    ~ofVideoTexture();

    // Makes the texture for the stream's frames and keeps the stream; false, and the stream
    // goes, when the texture cannot be made.
    bool open(std::unique_ptr<ofVideoStream> stream);
    // The stream and the texture go.
    void shut();
    ofVideoStream* stream() const { return stream_.get(); }
    // At the start of an update: no frame is new until one is shown.
    void forgetNewFrame() { frameNew_ = false; }
    // Uploads a frame of the stream's size; it is new.
    void show(const unsigned char* rgba);

private:
    std::unique_ptr<ofVideoStream> stream_;
    ofTexture texture_;
    bool frameNew_ = false;
};
