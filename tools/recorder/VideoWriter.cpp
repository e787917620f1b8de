#include "VideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "utils/ofDataPath.h"

namespace {

// libvpx needs a quality when it runs without a bit rate; 31 is what its authors
// suggest for VP9 at this size. libx264 has its own default (23).
constexpr int kDefaultVp9Crf = 31;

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
    sws_freeContext(converter);
    converter = nullptr;
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    if (container) {
        if (container->pb) avio_closep(&container->pb);
        avformat_free_context(container);
        container = nullptr;
    }
    stream = nullptr;
}

bool VideoWriter::failure(const std::string& what, int code, std::string& reason) const {
    reason = "cannot write " + output.targetPath() + ": " + what;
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
    containerName = containerFor(path);
    encoderName = encoderNameFor(path);
    crf = quality < 0 && encoderName == "libvpx-vp9" ? kDefaultVp9Crf : quality;
    return output.open(path, reason);
}

bool VideoWriter::start(int frameWidth, int frameHeight, int scale, int framesPerSecond,
                        std::string& reason) {
    if (frameWidth / scale < 2 || frameHeight / scale < 2) {
        reason = "a video " + std::to_string(scale) + " times smaller than " +
                 std::to_string(frameWidth) + "x" + std::to_string(frameHeight) +
                 " would have no pixels";
        return false;
    }
    sourceWidth = frameWidth;
    sourceHeight = frameHeight;
    width = evenSize(frameWidth / scale);
    height = evenSize(frameHeight / scale);
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName.c_str());
    encoder = avcodec_alloc_context3(codec);
    picture = av_frame_alloc();
    packet = av_packet_alloc();
    if (!encoder || !picture || !packet) return failure("out of memory", 0, reason);
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = AVRational{1, framesPerSecond};
    encoder->framerate = AVRational{framesPerSecond, 1};
    encoder->colorspace = AVCOL_SPC_SMPTE170M;
    encoder->color_primaries = AVCOL_PRI_SMPTE170M;
    encoder->color_trc = AVCOL_TRC_SMPTE170M;
    encoder->color_range = AVCOL_RANGE_MPEG;
    if (crf >= 0) {
        encoder->bit_rate = 0;
        av_opt_set_int(encoder->priv_data, "crf", crf, 0);
    }
    if (encoderName == "libvpx-vp9") {
        // The default "good" deadline at its slowest speed takes seconds per frame.
        av_opt_set(encoder->priv_data, "deadline", "good", 0);
        av_opt_set_int(encoder->priv_data, "cpu-used", 4, 0);
        av_opt_set_int(encoder->priv_data, "row-mt", 1, 0);
    }
    return openContainer(reason);
}

bool VideoWriter::openContainer(std::string& reason) {
    int code = avformat_alloc_output_context2(&container, nullptr, containerName.c_str(),
                                              output.temporaryPath().c_str());
    if (code < 0) return failure("no " + containerName + " container", code, reason);
    if (container->oformat->flags & AVFMT_GLOBALHEADER) {
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if ((code = avcodec_open2(encoder, encoder->codec, nullptr)) < 0) {
        return failure("cannot open " + encoderName, code, reason);
    }
    stream = avformat_new_stream(container, nullptr);
    if (!stream) return failure("out of memory", 0, reason);
    stream->time_base = encoder->time_base;
    stream->avg_frame_rate = encoder->framerate;
    if ((code = avcodec_parameters_from_context(stream->codecpar, encoder)) < 0 ||
        (code = avio_open(&container->pb, output.temporaryPath().c_str(), AVIO_FLAG_WRITE)) < 0 ||
        (code = avformat_write_header(container, nullptr)) < 0) {
        return failure("cannot start the " + containerName + " file", code, reason);
    }
    picture->format = encoder->pix_fmt;
    picture->width = width;
    picture->height = height;
    if ((code = av_frame_get_buffer(picture, 0)) < 0) return failure("no frame", code, reason);
    converter =
        sws_getContext(sourceWidth, sourceHeight, AV_PIX_FMT_RGBA, width, height,
                       AV_PIX_FMT_YUV420P, SWS_AREA | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!converter) return failure("no colour converter", 0, reason);
    return true;
}

bool VideoWriter::addFrame(const std::vector<unsigned char>& rgba, std::string& reason) {
    int code = av_frame_make_writable(picture);
    if (code < 0) return failure("no frame", code, reason);
    const uint8_t* rows[1] = {rgba.data()};
    const int strides[1] = {sourceWidth * 4};
    sws_scale(converter, rows, strides, 0, sourceHeight, picture->data, picture->linesize);
    picture->pts = framesWritten++;
    return sendAndWrite(picture, reason);
}

// Gives the encoder a frame (or, with none, the end) and writes every packet it has ready.
bool VideoWriter::sendAndWrite(const AVFrame* frame, std::string& reason) {
    int code = avcodec_send_frame(encoder, frame);
    if (code < 0) return failure("encoding failed", code, reason);
    while ((code = avcodec_receive_packet(encoder, packet)) >= 0) {
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        code = av_interleaved_write_frame(container, packet);
        if (code < 0) return failure("writing failed", code, reason);
    }
    if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) {
        return failure("encoding failed", code, reason);
    }
    return true;
}

bool VideoWriter::finish(std::string& reason) {
    if (!encoder) return failure("no frame was recorded", 0, reason);
    if (!sendAndWrite(nullptr, reason)) return false;
    int code = av_write_trailer(container);
    if (code < 0) return failure("writing the index failed", code, reason);
    code = avio_closep(&container->pb);
    if (code < 0) return failure("writing failed", code, reason);
    release();
    return output.commit(reason);
}
