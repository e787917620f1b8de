#include "VideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ofDataPath.h"

namespace {

// libvpx needs a quality when it runs without a bit rate; 31 is what its authors
// suggest for VP9 at this size. libx264 has its own default (23).
constexpr int kDefaultVp9Crf = 31;
// The largest numerator or denominator of a frame rate that is not a whole number.
constexpr int kLargestRateTerm = 1 << 16;

std::string containerFor(const std::string& path) {
    const std::string extension = ofGetFileExtensionLowerCase(path);
    if (extension == ".mp4") return "mp4";
    if (extension == ".mkv") return "matroska";
    if (extension == ".webm") return "webm";
    return "";
}

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// The encoders' own option ranges are wider than what they accept (libx264 declares
// any float), so the two the writer picks are known by name.
int largestCrf(const AVCodec& codec) {
    const std::string name = codec.name;
    if (name == "libx264") return 51;
    if (name == "libvpx-vp9") return 63;
    const AVClass* privateClass = codec.priv_class;
    const AVOption* option = av_opt_find(&privateClass, "crf", nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ);
    return option ? static_cast<int>(option->max) : -1;
}

int evenSize(int size) {
    return size - size % 2;
}

constexpr int kSoundChannels = 2;
// A sound track at the rate of good music: 160 kbit/s of AAC or Opus for two channels.
constexpr int64_t kSoundBitRate = 160000;

// AAC for MPEG-4 and Matroska, Opus for WebM (libopus when the libraries have it, else
// FFmpeg's own encoder).
const AVCodec* soundEncoderFor(const std::string& container) {
    if (container != "webm") return avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (const AVCodec* opus = avcodec_find_encoder_by_name("libopus")) return opus;
    return avcodec_find_encoder(AV_CODEC_ID_OPUS);
}

// The encoder's rate nearest to `rate` at or above it (Opus takes 48000 Hz alone).
int encoderRate(const AVCodec& codec, int rate) {
    if (!codec.supported_samplerates) return rate;
    int chosen = 0;
    for (const int* each = codec.supported_samplerates; *each != 0; ++each) {
        if (*each == rate) return rate;
        if (*each > rate && (chosen == 0 || *each < chosen)) chosen = *each;
    }
    return chosen != 0 ? chosen : codec.supported_samplerates[0];
}

}  // namespace

std::string VideoWriter::encoderNameFor(const std::string& path) {
    const std::string container = containerFor(path);
    if (container.empty()) return "";
    if (container == "webm") return avcodec_find_encoder_by_name("libvpx-vp9") ? "libvpx-vp9" : "";
    if (avcodec_find_encoder_by_name("libx264")) return "libx264";
    const AVCodec* h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    return h264 ? h264->name : "";
}

VideoWriter::~VideoWriter() {
    release();
}

void VideoWriter::release() {
    av_frame_free(&soundFrame_);
    av_frame_free(&converted_);
    avcodec_free_context(&soundEncoder_);
    swr_free(&resampler_);
    if (pendingSound_) av_audio_fifo_free(pendingSound_);
    pendingSound_ = nullptr;
    soundStream_ = nullptr;
    soundFramesWritten_ = 0;
    sws_freeContext(converter_);
    converter_ = nullptr;
    av_frame_free(&picture_);
    av_packet_free(&packet_);
    avcodec_free_context(&encoder_);
    if (container_) {
        if (container_->pb) avio_closep(&container_->pb);
        avformat_free_context(container_);
        container_ = nullptr;
    }
    stream_ = nullptr;
}

bool VideoWriter::failure(const std::string& what, int code, std::string& reason) const {
    reason = "cannot write " + output_.targetPath() + ": " + what;
    if (code < 0) reason += ": " + errorText(code);
    return false;
}

std::string VideoWriter::optionProblem(const std::string& path, int quality) {
    if (containerFor(path).empty()) return "--video: the name must end in .mp4, .mkv or .webm";
    const std::string encoderName = encoderNameFor(path);
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName.c_str());
    if (!codec) return "--video: the FFmpeg libraries have no encoder for " + path;
    const int largest = largestCrf(*codec);
    if (quality <= largest) return "";
    return "--crf " + std::to_string(quality) + ": " + encoderName +
           (largest < 0 ? " takes no constant rate factor"
                        : " takes 0 to " + std::to_string(largest));
}

bool VideoWriter::create(const std::string& path, int quality, std::string& reason) {
    release();
    if (const std::string problem = optionProblem(path, quality); !problem.empty()) {
        reason = problem;
        return false;
    }
    // FFmpeg's libraries report their progress on standard error; a tool has its own.
    av_log_set_level(AV_LOG_ERROR);
    containerName_ = containerFor(path);
    encoderName_ = encoderNameFor(path);
    crf_ = quality < 0 && encoderName_ == "libvpx-vp9" ? kDefaultVp9Crf : quality;
    return output_.open(path, reason);
}

bool VideoWriter::start(int frameWidth, int frameHeight, int scale, double framesPerSecond,
                        std::string& reason) {
    if (frameWidth / scale < 2 || frameHeight / scale < 2) {
        reason = "a video " + std::to_string(scale) + " times smaller than " +
                 std::to_string(frameWidth) + "x" + std::to_string(frameHeight) +
                 " would have no pixels";
        return false;
    }
    sourceWidth_ = frameWidth;
    sourceHeight_ = frameHeight;
    width_ = evenSize(frameWidth / scale);
    height_ = evenSize(frameHeight / scale);
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName_.c_str());
    encoder_ = avcodec_alloc_context3(codec);
    picture_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!encoder_ || !picture_ || !packet_) return failure("out of memory", 0, reason);
    encoder_->width = width_;
    encoder_->height = height_;
    encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
    // A rate that is not a whole number (0.5 frames a second, 29.97) keeps its true value.
    encoder_->framerate = av_d2q(framesPerSecond, kLargestRateTerm);
    encoder_->time_base = av_inv_q(encoder_->framerate);
    encoder_->colorspace = AVCOL_SPC_SMPTE170M;
    encoder_->color_primaries = AVCOL_PRI_SMPTE170M;
    encoder_->color_trc = AVCOL_TRC_SMPTE170M;
    encoder_->color_range = AVCOL_RANGE_MPEG;
    if (crf_ >= 0) {
        encoder_->bit_rate = 0;
        av_opt_set_int(encoder_->priv_data, "crf", crf_, 0);
    }
    if (encoderName_ == "libvpx-vp9") {
        // The default "good" deadline at its slowest speed takes seconds per frame.
        av_opt_set(encoder_->priv_data, "deadline", "good", 0);
        av_opt_set_int(encoder_->priv_data, "cpu-used", 4, 0);
        av_opt_set_int(encoder_->priv_data, "row-mt", 1, 0);
    }
    return openContainer(reason);
}

bool VideoWriter::openContainer(std::string& reason) {
    int code = avformat_alloc_output_context2(&container_, nullptr, containerName_.c_str(),
                                              output_.temporaryPath().c_str());
    if (code < 0) return failure("no " + containerName_ + " container", code, reason);
    if (container_->oformat->flags & AVFMT_GLOBALHEADER) {
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if ((code = avcodec_open2(encoder_, encoder_->codec, nullptr)) < 0) {
        return failure("cannot open " + encoderName_, code, reason);
    }
    stream_ = avformat_new_stream(container_, nullptr);
    if (!stream_) return failure("out of memory", 0, reason);
    stream_->time_base = encoder_->time_base;
    stream_->avg_frame_rate = encoder_->framerate;
    if (soundRate_ > 0 && !openSoundEncoder(reason)) return false;
    if ((code = avcodec_parameters_from_context(stream_->codecpar, encoder_)) < 0 ||
        (code = avio_open(&container_->pb, output_.temporaryPath().c_str(), AVIO_FLAG_WRITE)) < 0 ||
        (code = avformat_write_header(container_, nullptr)) < 0) {
        return failure("cannot start the " + containerName_ + " file", code, reason);
    }
    picture_->format = encoder_->pix_fmt;
    picture_->width = width_;
    picture_->height = height_;
    if ((code = av_frame_get_buffer(picture_, 0)) < 0) return failure("no frame", code, reason);
    converter_ =
        sws_getContext(sourceWidth_, sourceHeight_, AV_PIX_FMT_RGBA, width_, height_,
                       AV_PIX_FMT_YUV420P, SWS_AREA | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!converter_) return failure("no colour converter", 0, reason);
    return true;
}

bool VideoWriter::addFrame(const std::vector<unsigned char>& rgba, std::string& reason) {
    int code = av_frame_make_writable(picture_);
    if (code < 0) return failure("no frame", code, reason);
    const uint8_t* rows[1] = {rgba.data()};
    const int strides[1] = {sourceWidth_ * 4};
    sws_scale(converter_, rows, strides, 0, sourceHeight_, picture_->data, picture_->linesize);
    picture_->pts = framesWritten_++;
    return sendAndWrite(encoder_, stream_, picture_, reason);
}

bool VideoWriter::openSoundEncoder(std::string& reason) {
    const AVCodec* codec = soundEncoderFor(containerName_);
    if (!codec || !codec->sample_fmts) return failure("no sound encoder for it", 0, reason);
    soundEncoder_ = avcodec_alloc_context3(codec);
    soundFrame_ = av_frame_alloc();
    if (!soundEncoder_ || !soundFrame_) return failure("out of memory", 0, reason);
    soundEncoder_->sample_fmt = codec->sample_fmts[0];
    soundEncoder_->sample_rate = encoderRate(*codec, soundRate_);
    av_channel_layout_default(&soundEncoder_->ch_layout, kSoundChannels);
    soundEncoder_->bit_rate = kSoundBitRate;
    soundEncoder_->time_base = AVRational{1, soundEncoder_->sample_rate};
    // FFmpeg's own Opus encoder is still marked experimental.
    soundEncoder_->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (container_->oformat->flags & AVFMT_GLOBALHEADER)
        soundEncoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(soundEncoder_, codec, nullptr);
    if (code < 0) return failure(std::string("cannot open ") + codec->name, code, reason);
    soundStream_ = avformat_new_stream(container_, nullptr);
    if (!soundStream_) return failure("out of memory", 0, reason);
    soundStream_->time_base = soundEncoder_->time_base;
    if ((code = avcodec_parameters_from_context(soundStream_->codecpar, soundEncoder_)) < 0)
        return failure("cannot describe the sound track", code, reason);
    // The samples come interleaved as floats at the recording's rate; the encoder takes its
    // own format and rate, in frames of its own size.
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, kSoundChannels);
    code = swr_alloc_set_opts2(&resampler_, &soundEncoder_->ch_layout, soundEncoder_->sample_fmt,
                               soundEncoder_->sample_rate, &stereo, AV_SAMPLE_FMT_FLT, soundRate_,
                               0, nullptr);
    if (code < 0 || (code = swr_init(resampler_)) < 0)
        return failure("no sound converter", code, reason);
    soundFrame_->format = soundEncoder_->sample_fmt;
    soundFrame_->sample_rate = soundEncoder_->sample_rate;
    soundFrame_->nb_samples = soundEncoder_->frame_size > 0 ? soundEncoder_->frame_size : 1024;
    av_channel_layout_copy(&soundFrame_->ch_layout, &soundEncoder_->ch_layout);
    if ((code = av_frame_get_buffer(soundFrame_, 0)) < 0) return failure("no frame", code, reason);
    pendingSound_ =
        av_audio_fifo_alloc(soundEncoder_->sample_fmt, kSoundChannels, 4 * soundFrame_->nb_samples);
    if (!pendingSound_) return failure("out of memory", 0, reason);
    return true;
}

bool VideoWriter::addSound(const float* stereo, int count, std::string& reason) {
    if (!soundEncoder_) return true;
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(stereo)};
    return convertSound(in, count, reason) && encodeSound(false, reason);
}

// Converts `count` frames (none: the converter's tail) into the queue of waiting samples.
bool VideoWriter::convertSound(const uint8_t** in, int count, std::string& reason) {
    const int most = swr_get_out_samples(resampler_, count);
    if (most <= 0) return true;
    const int free = av_audio_fifo_space(pendingSound_);
    if (free < most &&
        av_audio_fifo_realloc(pendingSound_, av_audio_fifo_size(pendingSound_) + most) < 0)
        return failure("out of memory", 0, reason);
    // Written straight into the queue's free space would need its planes; a frame of the
    // converter's size is the simpler way, made once and kept.
    if (!converted_ || converted_->nb_samples < most) {
        av_frame_free(&converted_);
        converted_ = av_frame_alloc();
        if (!converted_) return failure("out of memory", 0, reason);
        converted_->format = soundEncoder_->sample_fmt;
        converted_->nb_samples = most;
        av_channel_layout_copy(&converted_->ch_layout, &soundEncoder_->ch_layout);
        if (const int code = av_frame_get_buffer(converted_, 0); code < 0)
            return failure("no frame", code, reason);
    }
    const int made = swr_convert(resampler_, converted_->extended_data, most, in, count);
    if (made < 0) return failure("converting the sound failed", made, reason);
    if (av_audio_fifo_write(pendingSound_, reinterpret_cast<void**>(converted_->extended_data),
                            made) < made)
        return failure("out of memory", 0, reason);
    return true;
}

// Encodes every whole frame of waiting samples; at the end also the rest, as a short last
// frame.
bool VideoWriter::encodeSound(bool last, std::string& reason) {
    const int frameSize = soundFrame_->nb_samples;
    while (av_audio_fifo_size(pendingSound_) >= frameSize ||
           (last && av_audio_fifo_size(pendingSound_) > 0)) {
        int code = av_frame_make_writable(soundFrame_);
        if (code < 0) return failure("no frame", code, reason);
        const int count = std::min(frameSize, av_audio_fifo_size(pendingSound_));
        av_audio_fifo_read(pendingSound_, reinterpret_cast<void**>(soundFrame_->extended_data),
                           count);
        // Encoders that take only whole frames get the last one filled with silence.
        if (count < frameSize)
            av_samples_set_silence(soundFrame_->extended_data, count, frameSize - count,
                                   kSoundChannels, soundEncoder_->sample_fmt);
        soundFrame_->pts = soundFramesWritten_;
        soundFramesWritten_ += count;
        if (!sendAndWrite(soundEncoder_, soundStream_, soundFrame_, reason)) return false;
    }
    return true;
}

// Gives an encoder a frame (or, with none, the end) and writes every packet it has ready.
bool VideoWriter::sendAndWrite(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame,
                               std::string& reason) {
    int code = avcodec_send_frame(encoder, frame);
    if (code < 0) return failure("encoding failed", code, reason);
    while ((code = avcodec_receive_packet(encoder, packet_)) >= 0) {
        av_packet_rescale_ts(packet_, encoder->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        code = av_interleaved_write_frame(container_, packet_);
        if (code < 0) return failure("writing failed", code, reason);
    }
    if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) {
        return failure("encoding failed", code, reason);
    }
    return true;
}

bool VideoWriter::finish(std::string& reason) {
    if (!encoder_) return failure("no frame was recorded", 0, reason);
    if (!sendAndWrite(encoder_, stream_, nullptr, reason)) return false;
    if (soundEncoder_ && (!convertSound(nullptr, 0, reason) || !encodeSound(true, reason) ||
                          !sendAndWrite(soundEncoder_, soundStream_, nullptr, reason)))
        return false;
    int code = av_write_trailer(container_);
    if (code < 0) return failure("writing the index failed", code, reason);
    code = avio_closep(&container_->pb);
    if (code < 0) return failure("writing failed", code, reason);
    release();
    return output_.commit(reason);
}
