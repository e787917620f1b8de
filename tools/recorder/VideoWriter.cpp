#include "VideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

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
    return sendAndWrite(picture_, reason);
}

// Gives the encoder a frame (or, with none, the end) and writes every packet it has ready.
bool VideoWriter::sendAndWrite(const AVFrame* frame, std::string& reason) {
    int code = avcodec_send_frame(encoder_, frame);
    if (code < 0) return failure("encoding failed", code, reason);
    while ((code = avcodec_receive_packet(encoder_, packet_)) >= 0) {
        av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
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
    if (!sendAndWrite(nullptr, reason)) return false;
    int code = av_write_trailer(container_);
    if (code < 0) return failure("writing the index failed", code, reason);
    code = avio_closep(&container_->pb);
    if (code < 0) return failure("writing failed", code, reason);
    release();
    return output_.commit(reason);
}
