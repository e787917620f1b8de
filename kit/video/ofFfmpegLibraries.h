#pragma once

#include <string>

// What the kit's readers and writers of moving pictures and sound share about FFmpeg's
// libraries, which both reach through this one place.

// FFmpeg's text for one of its error codes.
std::string ofFfmpegErrorText(int code);

// Quiets the libraries' own diagnostics on standard error, once per process: the kit's
// messages are one line each, so theirs stay quiet.
void ofQuietFfmpeg();

// Registers libavdevice's inputs (cameras, sound servers), loading the library the first
// time a device is opened, so that programs that only read files never map it and the
// libraries of every device FFmpeg was built with. False when it is not installed.
bool ofRegisterFfmpegDevices();
