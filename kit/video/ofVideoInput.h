#pragma once

#include <string>

// Which names the kit reads as moving pictures rather than still ones, and a check of an
// input that needs no GL, so programs can refuse a bad one before any window opens.

// Whether the name is a video the kit plays: a container by its extension (.mp4, .m4v,
// .mkv, .webm, .mov, .avi, .gif), an image sequence named by a printf pattern
// (frame-%04d.png), or a camera (/dev/videoN).
bool ofIsVideoName(const std::string& name);
bool ofIsCameraName(const std::string& name);

// Opens the input (a relative name in the data folder) and decodes its first frame. False
// with a one-line reason when it is missing, not a regular file, not a video, has no video
// stream or none that decodes; the size of its pictures otherwise.
bool ofProbeVideo(const std::string& name, int& width, int& height, std::string& reason);

// The decoder's url for a name: the data folder's path, or the device itself. False with a
// reason for a missing or special file, or a pattern no file matches.
bool ofVideoInputUrl(const std::string& name, std::string& url, std::string& reason);
