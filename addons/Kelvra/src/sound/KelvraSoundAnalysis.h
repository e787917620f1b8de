#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KelvraSoundSource.h"
#include "ofSoundAnalyser.h"
#include "ofSoundInput.h"

// A sound input (a file, a video's own track or a capture device) as a sound source: its
// newest samples, and spectra of each size and channel asked for, made when first asked
// and analysed once per update. A file follows the time given to update(), so a recording
// on the fixed clock reads the same samples every run.
class KelvraSoundAnalysis : public KelvraSoundSource {
public:
    // See ofSoundInput::open; false with the reason logged.
    bool open(const std::string& name);
    bool isOpen() const { return input_.isOpen(); }
    const std::string& getError() const { return input_.getError(); }
    void update(double seconds);

    int getChannelCount() const override { return input_.getChannelCount(); }
    void getSamples(int channel, int count, float* out) const override;
    void getSpectrum(int channel, int bins, int count, float* out) override;

    // The root mean square of the newest 2048 samples' mean, 0 to 1.
    float getLevel();
    // The mean level (0..1 over -100..-30 dB) of the bins from `low` to `high` Hz of the
    // mean's 2048-sample spectrum.
    float getBand(float low, float high);
    // The bands a control map's "band" numbers name, from 0: 20-250 Hz (bass),
    // 250-2000 Hz (mids), 2000-6000 Hz (upper mids) and 6000-20000 Hz (treble).
    static constexpr int kBandCount = 4;
    static void getBandRange(int band, float& low, float& high);
    // Each band's getBand, kBandCount of them.
    void getBands(std::vector<float>& bands);

private:
    struct Analysis {
        int channel = -1;
        int bins = 0;
        std::unique_ptr<ofSoundAnalyser> spectrum;
        unsigned long long analysedAt = 0;
    };
    Analysis& analysed(int channel, int bins);

    ofSoundInput input_;
    std::vector<Analysis> analyses_;
    std::vector<float> window_;
    unsigned long long updates_ = 0;
};
