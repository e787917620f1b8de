#pragma once

#include "KelvraObject.h"
#include "KelvraParameters.h"

// An effect whose passes form one chain through time: every pass reads, as "backbuffer",
// what the pass before it wrote, whether that pass ran earlier in this update or in the
// previous one. The generic update does not suit feedback: it swaps the pair once more
// after its passes, so with one pass it reads the output of the first update for ever
// after. Here the roles are exchanged after every pass and only then, so the pair's
// source is always the newest output, which getOutputTexture and draw show.
//
// Beside the framework's uniforms every pass gets "frame" (updates since the effect was
// sized, 0 for the first) and the given values of its parameter table; "time" is the
// caller's clock.
class FeedbackEffect : public KelvraObject {
public:
    using KelvraObject::allocate;
    void allocate(int width, int height) override;
    void update() override;

    // What the next updates give as "time".
    void setTime(float seconds) { time_ = seconds; }
    KelvraParameters& parameters() { return parameters_; }
    int getFrame() const { return frame_; }

private:
    void setOwnUniforms() const;

    KelvraParameters parameters_;
    float time_ = 0;
    int frame_ = 0;
};
