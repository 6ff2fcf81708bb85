/*
 * Turns an XML description of a video into a VideoDescription and paints single frames of it.
 * read_description checks the limits once, and draw_frame then divides by the frame rate and the
 * length without testing them again, so a description must pass the first before it reaches the
 * second. Drawing keeps nothing between calls: each frame is computed from its index alone, with
 * animated values looked up through Shape::value and Track::at. All stars are painted after the
 * backdrop and before all shapes, whatever their order in the XML.
 */
#include "VideoDescription.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace orvex::video_tools {

namespace {

constexpr int max_side = 1024;
constexpr int max_stars = 10000;

// The whole text must be one finite number: blanks around it are fine, but "12px" fails because
// the stream is not at its end after the value. On failure out keeps what it held, which lets
// callers preload defaults.
bool number(const char* text, float& out) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    float value;
    if (!(in >> value) || !std::isfinite(value)) return false;
    in >> std::ws;
    if (!in.eof()) return false;
    out = value;
    return true;
}

// Wants exactly three whole numbers, so "255 200 90" gives about 1, 0.78 and 0.35, while a fourth
// number fails the end test. Components are stored as they are read, so a failure can leave out
// partly changed.
bool color(const char* text, float (&out)[3]) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    for (float& c : out) {
        int v;
        if (!(in >> v) || v < 0 || v > 255) return false;
        c = float(v) / 255.0f;
    }
    in >> std::ws;
    return in.eof();
}

// Reads a float attribute when present; false on a malformed one.
bool optional(const pugi::xml_node& node, const char* name, float& out, std::string& error) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return true;
    if (number(a.value(), out)) return true;
    error = std::string("<") + node.name() + "> " + name + " is not a number: \"" + a.value() + "\"";
    return false;
}

// Like optional, a missing attribute is a success that leaves the default colour in place.
bool optional_color(const pugi::xml_node& node, const char* name, float (&out)[3], std::string& error) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return true;
    if (color(a.value(), out)) return true;
    error = std::string("<") + node.name() + "> " + name + " is not a colour \"r g b\" of 0 to 255: \"" +
            a.value() + "\"";
    return false;
}

const char* const shape_values[] = {"x", "y", "radius", "width", "alpha", "glow"};

// Fills in the defaults first and then lets attributes overwrite them, so a shape without a radius
// gets 10. The length in seconds must already be checked, as key times are measured against it.
bool read_shape(const pugi::xml_node& node, Shape& shape, float seconds, std::string& error) {
    shape.kind = std::string(node.name()) == "ring" ? Shape::ring : Shape::disc;
    shape.values = {{"x", 0}, {"y", 0}, {"radius", 10}, {"width", 2}, {"alpha", 1}, {"glow", 0}};
    for (const char* name : shape_values)
        if (!optional(node, name, shape.values[name], error)) return false;
    if (!optional_color(node, "color", shape.color, error)) return false;
    // Starting below zero lets the first key sit at time 0.
    float last = -1;
    for (const pugi::xml_node& key : node.children("key")) {
        // A key without a time keeps -1 and is turned down by the range test below.
        float time = -1;
        if (!optional(key, "time", time, error)) return false;
        // Two keys may share a time, which makes a value jump there instead of sliding. Track::at
        // depends on this order.
        if (time < 0 || time > seconds || time < last) {
            error = "<key> times must rise from 0 to the video's seconds";
            return false;
        }
        last = time;
        for (const char* name : shape_values) {
            float value;
            // A key adds a point only to the tracks of the values it names. With alpha 0 at 0 s, a
            // key at 1 s that names only x, and alpha 1 at 2 s, alpha is still 0.5 at 1 s.
            if (!key.attribute(name)) continue;
            if (!optional(key, name, value, error)) return false;
            shape.tracks[name].keys.emplace_back(time, value);
        }
    }
    return true;
}

// A small generator of its own, so the stars are the same on every system.
struct Random {
    unsigned state;
    float next() {
        // The unsigned arithmetic wraps by design. The upper 24 bits of a 32-bit state fit a float
        // exactly, so the result is at least 0 and stays below 1.
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
};

// Premultiplied "over": the colours stay as they show over black.
void over(float* dst, const float (&rgb)[3], float a) {
    // rgb is not yet multiplied by alpha, while dst is. White at 0.5 over a clear pixel gives 0.5
    // in all four channels.
    if (a <= 0) return;
    a = std::min(a, 1.0f);
    for (int c = 0; c < 3; ++c) dst[c] = rgb[c] * a + dst[c] * (1 - a);
    dst[3] = a + dst[3] * (1 - a);
}

} // namespace

// Holds the first value before the first key and the last value from the last key on. Between them
// it finds the first key later than time, so the key before it is at or before time: from 140 at 0
// s to 120 at 2 s, the value at 0.5 s is 135.
float Track::at(float time, float fallback) const {
    if (keys.empty()) return fallback;
    if (time <= keys.front().first) return keys.front().second;
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (time < keys[i].first) {
            const auto& [t0, v0] = keys[i - 1];
            const auto& [t1, v1] = keys[i];
            return t1 > t0 ? v0 + (v1 - v0) * (time - t0) / (t1 - t0) : v1;
        }
    return keys.back().second;
}

// A track with keys replaces the fixed value at all times, even before its first key. The fixed
// value serves names that have no track, and 0 stands in for a name found in neither map.
float Shape::value(const std::string& name, float time) const {
    const auto fixed = values.find(name);
    const float fallback = fixed == values.end() ? 0.0f : fixed->second;
    const auto track = tracks.find(name);
    return track == tracks.end() ? fallback : track->second.at(time, fallback);
}

// 4 s at 25 frames a second give 100 frames. A length that rounds to none, such as 0.01 s, still
// gives one.
int VideoDescription::frame_count() const { return std::max(1, int(std::lround(seconds * float(fps)))); }

bool read_description(const std::string& xml, VideoDescription& video, std::string& error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        error = std::string("not XML: ") + parsed.description();
        return false;
    }
    const pugi::xml_node root = doc.child("video");
    if (!root) {
        error = "no <video>";
        return false;
    }
    // Everything from an earlier read is dropped here. A later failure leaves video partly filled,
    // so it is usable only after a true result.
    video = VideoDescription{};
    // The sizes and the rate are read as floats so that 320.5 can be refused instead of being cut
    // to 320. Width, height and seconds start at 0, which fails the tests below and so makes these
    // attributes required.
    float width = 0, height = 0, fps = 25;
    if (!optional(root, "width", width, error) || !optional(root, "height", height, error) ||
        !optional(root, "fps", fps, error) || !optional(root, "seconds", video.seconds, error))
        return false;
    if (width < 16 || height < 16 || width > max_side || height > max_side || width != std::floor(width) ||
        height != std::floor(height) || int(width) % 2 || int(height) % 2) {
        error = "width and height must be even whole numbers from 16 to 1024";
        return false;
    }
    if (fps < 1 || fps > 60 || fps != std::floor(fps)) {
        error = "fps must be a whole number from 1 to 60";
        return false;
    }
    if (!(video.seconds > 0) || video.seconds > 60) {
        error = "seconds must be above 0 and at most 60";
        return false;
    }
    video.width = int(width);
    video.height = int(height);
    video.fps = int(fps);
    int stars = 0;
    for (const pugi::xml_node& node : root.children()) {
        const std::string name = node.name();
        if (name == "gradient") {
            video.has_gradient = true;
            if (!optional_color(node, "top", video.gradient_top, error) ||
                !optional_color(node, "bottom", video.gradient_bottom, error))
                return false;
        } else if (name == "stars") {
            Stars s;
            float count = 0, seed = 1;
            if (!optional(node, "count", count, error) || !optional(node, "seed", seed, error) ||
                !optional(node, "size", s.size, error) || !optional(node, "twinkle", s.twinkle, error) ||
                !optional(node, "top", s.top, error) || !optional(node, "bottom", s.bottom, error) ||
                !optional_color(node, "color", s.color, error))
                return false;
            // The limit applies to the sum over all <stars> elements: 6000 and then 5000 are
            // refused at the second one.
            if (count < 0 || count != std::floor(count) || (stars += int(count)) > max_stars) {
                error = "at most 10000 stars in all";
                return false;
            }
            s.count = int(count);
            // The sign and any fraction are lost, so -5 and 5.7 both seed with 5.
            s.seed = unsigned(std::abs(seed));
            video.stars.push_back(s);
        } else if (name == "disc" || name == "ring") {
            Shape shape;
            if (!read_shape(node, shape, video.seconds, error)) return false;
            // Shapes keep their order in the XML, so a later one covers an earlier one.
            video.shapes.push_back(std::move(shape));
        } else if (node.type() == pugi::node_element) {
            error = "unknown element <" + name + ">";
            return false;
        }
    }
    return true;
}

Frame draw_frame(const VideoDescription& video, int n) {
    Frame frame;
    frame.width = video.width;
    frame.height = video.height;
    // Zero in all four channels is a clear pixel, which is what remains where nothing is painted.
    frame.rgba.assign(std::size_t(video.width) * std::size_t(video.height) * 4, 0.0f);
    const float time = float(n) / float(video.fps);
    const auto pixel = [&](int x, int y) { return &frame.rgba[(std::size_t(y) * std::size_t(video.width) + x) * 4]; };
    if (video.has_gradient)
        for (int y = 0; y < video.height; ++y) {
            // Runs from 0 on the top row to exactly 1 on the bottom row.
            const float f = video.height > 1 ? float(y) / float(video.height - 1) : 0;
            for (int x = 0; x < video.width; ++x) {
                float* p = pixel(x, y);
                for (int c = 0; c < 3; ++c) p[c] = video.gradient_top[c] + (video.gradient_bottom[c] - video.gradient_top[c]) * f;
                p[3] = 1;
            }
        }
    // Whole cycles in the video's length: the last frame leads into the first.
    const float phase = 6.2831853f * time / video.seconds;
    for (const Stars& s : video.stars) {
        // Restarting from the seed in every frame keeps each star in its place. A star takes four
        // numbers in a fixed order, for x, y, phase and brightness; adding or moving a draw would
        // rearrange the stars of existing videos.
        Random random{s.seed};
        for (int i = 0; i < s.count; ++i) {
            const float sx = random.next() * float(video.width);
            const float sy = (s.top + random.next() * (s.bottom - s.top)) * float(video.height);
            const float offset = random.next() * 6.2831853f;
            const float bright = 0.55f + 0.45f * random.next();
            // The wave swings between 0.2 and 1 of the star's brightness. Rounding twinkle to
            // whole cycles keeps the loop seamless, and zero or less gives a steady star.
            const float a = bright * (s.twinkle > 0 ? 0.6f + 0.4f * std::sin(phase * std::round(s.twinkle) + offset) : 1);
            // The box is cut to the picture because pixel() does not check its arguments. For a
            // star wholly outside, the start passes the end and the loops do nothing.
            const int x0 = std::max(0, int(sx - s.size - 1)), x1 = std::min(video.width - 1, int(sx + s.size + 1));
            const int y0 = std::max(0, int(sy - s.size - 1)), y1 = std::min(video.height - 1, int(sy + s.size + 1));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float d = std::hypot(float(x) + 0.5f - sx, float(y) + 0.5f - sy);
                    // Full up to half a pixel inside the star's size and gone half a pixel beyond
                    // it: with size 1.2, full to 0.7 and zero from 1.7.
                    over(pixel(x, y), s.color, a * std::clamp(s.size - d + 0.5f, 0.0f, 1.0f));
                }
        }
    }
    for (const Shape& shape : video.shapes) {
        const float cx = shape.value("x", time), cy = shape.value("y", time);
        const float radius = std::max(0.0f, shape.value("radius", time));
        const float width = std::max(0.0f, shape.value("width", time));
        const float alpha = std::clamp(shape.value("alpha", time), 0.0f, 1.0f);
        const float glow = std::max(0.0f, shape.value("glow", time));
        if (alpha <= 0) continue;
        // The farthest a pixel can be touched, with one extra for the soft edge. A ring of radius
        // 50 and width 4 without glow reaches 53.
        const float reach = radius + (shape.kind == Shape::ring ? width / 2 : 0) + glow + 1;
        const int x0 = std::max(0, int(cx - reach)), x1 = std::min(video.width - 1, int(cx + reach));
        const int y0 = std::max(0, int(cy - reach)), y1 = std::min(video.height - 1, int(cy + reach));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
                // Distance outside the shape's edge (negative inside).
                const float outside = shape.kind == Shape::ring ? std::abs(d - radius) - width / 2 : d - radius;
                // The edge is smoothed over one pixel, with half cover exactly on the outline.
                float cover = std::clamp(0.5f - outside, 0.0f, 1.0f);
                if (glow > 0 && outside > 0) {
                    // The glow falls from 0.6 at the edge to 0 at the glow distance along a square
                    // curve: with glow 12, a pixel 6 outside gets 0.15. Taking the larger value
                    // keeps the smoothed edge where it is stronger.
                    const float g = std::max(0.0f, 1 - outside / glow);
                    cover = std::max(cover, 0.6f * g * g);
                }
                over(pixel(x, y), shape.color, alpha * cover);
            }
    }
    return frame;
}

} // namespace orvex::video_tools
