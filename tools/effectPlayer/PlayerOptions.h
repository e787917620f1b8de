#pragma once

#include <string>
#include <vector>

#include "FeedbackEffect.h"
#include "gl/ofGL.h"

// What effectPlayer's command line asks for.
struct PlayerOptions {
    std::string programPath;
    std::vector<std::string> picturePaths;
    // 0 x 0: the first picture's size, else 640 x 480.
    int width = 0, height = 0;
    int passes = 1;
    int internalFormat = GL_RGBA8;
    std::vector<UniformValue> uniforms;
    // The fixed clock of a headless run, in frames per second.
    double fps = 60;
    bool help = false;
};

struct PlayerOptionsResult {
    PlayerOptions options;
    // Empty when the command line was understood; otherwise one line saying what is wrong.
    std::string error;
};

PlayerOptionsResult parsePlayerOptions(const std::vector<std::string>& arguments);
const char* playerUsage();

// The option parsers, each giving "" or why the value is refused (naming the option).
std::string parseSize(const std::string& text, int& width, int& height);
std::string parseFormat(const std::string& text, int& internalFormat);
std::string parseUniform(const std::string& text, UniformValue& value);
