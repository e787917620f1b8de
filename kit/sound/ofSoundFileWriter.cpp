#include "ofSoundFileWriter.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ofFfmpegLibraries.h"

namespace {

// The levels FFmpeg reads back as s / 32768, so a sample read from a 16-bit file is
// written back unchanged.
short pcmOf(float sample) {
    const long level = std::lround(static_cast<double>(sample) * 32768.0);
    return static_cast<short>(std::clamp(level, -32768L, 32767L));
}

}  // namespace

ofSoundFileWriter::~ofSoundFileWriter() {
    release();
    file_.drop();
}

void ofSoundFileWriter::release() {
    if (output_ != nullptr) {
        avio_closep(&output_->pb);
        avformat_free_context(output_);
        output_ = nullptr;
    }
    av_packet_free(&packet_);
}

bool ofSoundFileWriter::open(const std::string& path, int sampleRate, int channels,
                             std::string& reason) {
    release();
    if (!file_.open(path, reason)) return false;
    channels_ = channels;
    framesWritten_ = 0;
    int code = avformat_alloc_output_context2(&output_, nullptr, "wav", nullptr);
    AVStream* stream = code < 0 ? nullptr : avformat_new_stream(output_, nullptr);
    packet_ = av_packet_alloc();
    if (stream == nullptr || packet_ == nullptr) {
        reason = "out of memory for the WAV writer";
        release();
        file_.drop();
        return false;
    }
    AVCodecParameters* parameters = stream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
    parameters->codec_id = AV_CODEC_ID_PCM_S16LE;
    parameters->sample_rate = sampleRate;
    av_channel_layout_default(&parameters->ch_layout, channels);
    parameters->bits_per_coded_sample = 16;
    parameters->block_align = 2 * channels;
    parameters->bit_rate = static_cast<int64_t>(sampleRate) * 16 * channels;
    stream->time_base = AVRational{1, sampleRate};
    code = avio_open(&output_->pb, file_.temporaryPath().c_str(), AVIO_FLAG_WRITE);
    if (code >= 0) code = avformat_write_header(output_, nullptr);
    if (code < 0) {
        reason = "cannot write " + path + " (" + ofFfmpegErrorText(code) + ")";
        release();
        file_.drop();
        return false;
    }
    return true;
}

bool ofSoundFileWriter::write(const float* samples, int frames, std::string& reason) {
    if (output_ == nullptr) {
        reason = "the WAV file is not open";
        return false;
    }
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels_);
    pcm_.resize(count);
    std::transform(samples, samples + count, pcm_.begin(), pcmOf);
    const int code = av_new_packet(packet_, static_cast<int>(count * sizeof(short)));
    if (code < 0) {
        reason = "out of memory for the WAV writer";
        return false;
    }
    std::memcpy(packet_->data, pcm_.data(), count * sizeof(short));
    packet_->pts = packet_->dts = framesWritten_;
    packet_->duration = frames;
    packet_->stream_index = 0;
    framesWritten_ += frames;
    const int written = av_write_frame(output_, packet_);
    av_packet_unref(packet_);
    if (written < 0) {
        reason = "the WAV file cannot be written (" + ofFfmpegErrorText(written) + ")";
        return false;
    }
    return true;
}

bool ofSoundFileWriter::close(std::string& reason) {
    if (output_ == nullptr) {
        reason = "the WAV file is not open";
        return false;
    }
    int code = av_write_trailer(output_);
    if (code >= 0) code = output_->pb->error;
    release();
    if (code < 0) {
        reason = "the WAV file cannot be finished (" + ofFfmpegErrorText(code) + ")";
        file_.drop();
        return false;
    }
    return file_.commit(reason);
}
