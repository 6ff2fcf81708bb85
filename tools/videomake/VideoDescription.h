// Videos drawn from a small XML description, frame by frame, so the demo's
// videos are made at build time from text a designer can edit. Numbers are
// read locale-free; lists are separated by blanks; colours are "r g b".
//
//   <video width="320" height="240" fps="25" seconds="4">
//     <gradient top="10 14 40" bottom="46 38 90"/>        an opaque backdrop
//     <stars count="60" seed="5" color="255 248 220" size="1.2" twinkle="2" top="0" bottom="0.7"/>
//     <disc x="160" y="120" radius="30" color="255 200 90" alpha="1" glow="12">
//       <key time="0" x="160" y="140" radius="20" alpha="0"/>  animated values
//       <key time="2" y="120" alpha="1"/>
//     </disc>
//     <ring x="160" y="120" radius="50" width="4" color="255 230 160" alpha="1" glow="0"/>
//   </video>
//
// Shapes are drawn in order over the backdrop (transparent without one). A
// key sets the values it names at its time; between keys they change
// linearly, before the first and after the last they hold. Twinkling stars
// go through "twinkle" whole cycles in the video's length, so a video that
// ends where it starts loops without a seam.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvex::video_tools {

// One picture: premultiplied red, green, blue and alpha, 0 to 1, row by row.
struct Frame {
    int width = 0, height = 0;
    std::vector<float> rgba;
};

struct Track {
    std::vector<std::pair<float, float>> keys; // time, value; in time order
    float at(float time, float fallback) const;
};

struct Shape {
    enum Kind { disc, ring } kind = disc;
    float color[3] = {1, 1, 1};
    std::map<std::string, float> values;  // x, y, radius, width, alpha, glow
    std::map<std::string, Track> tracks; // the animated ones
    float value(const std::string& name, float time) const;
};

struct Stars {
    int count = 0;
    unsigned seed = 1;
    float color[3] = {1, 1, 1};
    float size = 1, twinkle = 0, top = 0, bottom = 1;
};

struct VideoDescription {
    int width = 0, height = 0, fps = 25;
    float seconds = 0;
    bool has_gradient = false;
    float gradient_top[3] = {0, 0, 0}, gradient_bottom[3] = {0, 0, 0};
    std::vector<Stars> stars;
    std::vector<Shape> shapes;

    int frame_count() const;
};

// Reads a description; false with the reason when it is malformed or
// outside the limits (sides up to 1024, even; 1 to 60 frames a second; up
// to 60 seconds; up to 10,000 stars).
bool read_description(const std::string& xml, VideoDescription& video, std::string& error);

// The picture at frame index n.
Frame draw_frame(const VideoDescription& video, int n);

} // namespace orvex::video_tools
