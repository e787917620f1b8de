#include "ofVideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "ofFfmpegLibraries.h"

ofVideoDecoder::~ofVideoDecoder() {
    release();
}

void ofVideoDecoder::release() {
    sws_freeContext(converter_);
    converter_ = nullptr;
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&decoder_);
    avformat_close_input(&input_);
}

bool ofVideoDecoder::failure(const std::string& what, int code, std::string& reason) {
    reason = code == 0 ? what : what + " (" + ofFfmpegErrorText(code) + ")";
    release();
    return false;
}

bool ofVideoDecoder::open(const std::string& url, const char* inputFormat,
                          const std::string& videoSize, std::string& reason) {
    ofQuietFfmpeg();
    if (inputFormat != nullptr && !ofRegisterFfmpegDevices()) {
        reason = "cameras need libavdevice, which is not installed";
        return false;
    }
    url_ = url;
    inputFormat_ = inputFormat == nullptr ? "" : inputFormat;
    videoSize_ = videoSize;
    width_ = height_ = 0;
    pixelFormat_ = -1;
    return openInput(reason);
}

bool ofVideoDecoder::openInput(std::string& reason) {
    release();
    const AVInputFormat* format =
        inputFormat_.empty() ? nullptr : av_find_input_format(inputFormat_.c_str());
    if (!inputFormat_.empty() && format == nullptr) {
        return failure("this FFmpeg cannot read " + inputFormat_ + " devices", 0, reason);
    }
    AVDictionary* options = nullptr;
    if (!videoSize_.empty()) av_dict_set(&options, "video_size", videoSize_.c_str(), 0);
    int code = avformat_open_input(&input_, url_.c_str(), format, &options);
    av_dict_free(&options);
    if (code < 0) return failure("not a video FFmpeg reads", code, reason);
    code = avformat_find_stream_info(input_, nullptr);
    if (code < 0) return failure("not a video FFmpeg reads", code, reason);
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(input_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream_ == AVERROR_STREAM_NOT_FOUND) return failure("no video stream", 0, reason);
    if (stream_ < 0 || codec == nullptr) {
        return failure("no decoder for its video stream", 0, reason);
    }
    const AVStream* stream = input_->streams[stream_];
    decoder_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (decoder_ == nullptr || frame_ == nullptr || packet_ == nullptr) {
        return failure("out of memory for the decoder", 0, reason);
    }
    code = avcodec_parameters_to_context(decoder_, stream->codecpar);
    if (code >= 0) code = avcodec_open2(decoder_, codec, nullptr);
    if (code < 0) return failure(std::string("cannot decode its ") + codec->name, code, reason);
    timeBase_ = av_q2d(stream->time_base);
    const AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) nominalDuration_ = av_q2d(av_inv_q(rate));
    framesDeclared_ = stream->nb_frames;
    duration_ = input_->duration > 0 ? static_cast<double>(input_->duration) / AV_TIME_BASE : 0.0;
    firstTimestampKnown_ = false;
    lastSeconds_ = lastDuration_ = 0;
    framesRead_ = 0;
    drained_ = false;
    frameWaiting_ = false;
    if (decodeOne(reason) != Result::frame) {
        return failure(std::string("no frame of its ") + codec->name + " video decodes", 0, reason);
    }
    if (width_ == 0) {
        width_ = frame_->width;
        height_ = frame_->height;
    }
    frameWaiting_ = true;
    return true;
}

ofVideoDecoder::Result ofVideoDecoder::decodeOne(std::string& reason) {
    for (;;) {
        int code = avcodec_receive_frame(decoder_, frame_);
        if (code == 0) break;
        if (code == AVERROR_EOF) return Result::end;
        if (code != AVERROR(EAGAIN)) {
            reason = "the video stops decoding (" + ofFfmpegErrorText(code) + ")";
            return Result::broken;
        }
        code = av_read_frame(input_, packet_);
        if (code == AVERROR_EOF) {
            avcodec_send_packet(decoder_, nullptr);
            drained_ = true;
            continue;
        }
        if (code < 0) {
            reason = "the video cannot be read further (" + ofFfmpegErrorText(code) + ")";
            return Result::broken;
        }
        if (packet_->stream_index == stream_) code = avcodec_send_packet(decoder_, packet_);
        av_packet_unref(packet_);
        if (code < 0 && code != AVERROR(EAGAIN)) {
            reason = "the video stops decoding (" + ofFfmpegErrorText(code) + ")";
            return Result::broken;
        }
    }
    if (width_ != 0 && (frame_->width != width_ || frame_->height != height_)) {
        reason = "the picture changes size at frame " + std::to_string(framesRead_ + 1);
        return Result::broken;
    }
    const long long timestamp = frame_->best_effort_timestamp;
    if (!firstTimestampKnown_ && timestamp != AV_NOPTS_VALUE) {
        firstTimestamp_ = timestamp;
        firstTimestampKnown_ = true;
    }
    const double seconds = timestamp == AV_NOPTS_VALUE || !firstTimestampKnown_
                               ? lastSeconds_ + lastDuration_
                               : static_cast<double>(timestamp - firstTimestamp_) * timeBase_;
    lastSeconds_ = framesRead_ == 0 ? 0.0 : seconds;
    lastDuration_ = frame_->pkt_duration > 0 ? static_cast<double>(frame_->pkt_duration) * timeBase_
                                             : nominalDuration_;
    ++framesRead_;
    return Result::frame;
}

void ofVideoDecoder::convertInto(unsigned char* rgba) {
    if (converter_ == nullptr || frame_->format != pixelFormat_) {
        sws_freeContext(converter_);
        pixelFormat_ = frame_->format;
        converter_ = sws_getContext(width_, height_, static_cast<AVPixelFormat>(pixelFormat_),
                                    width_, height_, AV_PIX_FMT_RGBA,
                                    SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                    nullptr, nullptr);
    }
    uint8_t* planes[4] = {rgba, nullptr, nullptr, nullptr};
    int strides[4] = {width_ * 4, 0, 0, 0};
    sws_scale(converter_, frame_->data, frame_->linesize, 0, height_, planes, strides);
}

ofVideoDecoder::Result ofVideoDecoder::next(unsigned char* rgba, double& seconds,
                                            std::string& reason) {
    if (input_ == nullptr) {
        reason = "the video is not open";
        return Result::broken;
    }
    if (!frameWaiting_) {
        const Result result = decodeOne(reason);
        if (result == Result::end && framesDeclared_ > 0 && framesRead_ < framesDeclared_) {
            reason = "the video ends after " + std::to_string(framesRead_) + " of its " +
                     std::to_string(framesDeclared_) + " frames";
            return Result::broken;
        }
        if (result != Result::frame) return result;
    }
    frameWaiting_ = false;
    convertInto(rgba);
    if (converter_ == nullptr) {
        reason = "its pixels cannot be converted to RGBA";
        return Result::broken;
    }
    seconds = lastSeconds_;
    return Result::frame;
}

bool ofVideoDecoder::rewind(std::string& reason) {
    return openInput(reason);
}
