// Writers of the two video formats the game plays as a3d textures: Ogg
// Theora (".ogv", libtheora and libogg) and VP8 in IVF (".ivf", libvpx).
// Frames are converted to limited-range BT.601 4:2:0, as the players expect;
// an alpha video carries a frame's alpha as its luma (16 clear, 235 opaque).
// The output is the same for the same frames on every run.
#pragma once

#include "VideoDescription.h"

#include <cstdio>
#include <memory>
#include <string>

namespace orvex::video_tools {

class VideoWriter {
public:
    virtual ~VideoWriter() = default;
    // Adds one frame of the writer's size; false on a failure (error()).
    virtual bool add(const Frame& frame) = 0;
    // Ends the file; false on a failure.
    virtual bool finish() = 0;
    const std::string& error() const { return error_; }

protected:
    std::string error_;
};

enum class Plane { colour, alpha };

// An Ogg Theora file; empty (with the reason) when it cannot be started.
std::unique_ptr<VideoWriter> open_theora(const std::string& path, int width, int height, int fps, std::string& error);

// A VP8 IVF file of the frames' colour or of their alpha; time stamps in
// milliseconds.
std::unique_ptr<VideoWriter> open_vp8(const std::string& path, int width, int height, int fps, Plane plane,
                                      std::string& error);

// The 4:2:0 planes of a frame at the given plane sizes (at least the frame's;
// the rest repeats the last row and column).
struct Yuv {
    int width = 0, height = 0; // of the luma plane
    std::vector<unsigned char> y, u, v;
};
Yuv to_yuv(const Frame& frame, int width, int height, Plane plane);

} // namespace orvex::video_tools
