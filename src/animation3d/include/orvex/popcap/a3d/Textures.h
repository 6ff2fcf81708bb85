// Textures of a3d maps: frame sources of texture animations, the
// process-wide texture cache and the makers of video textures.
#pragma once

#include <orvex/g/Interpolators.h>

#include <m/stream.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class Image;
class VideoImage;
} // namespace Sexy

namespace orvex::popcap::a3d {

class AnimationLoaderBase;

// A frame source: the frame shown at a time and the range it covers.
class TextureAnimation : public io::Object {
public:
    virtual int frame_at(float time) const = 0;
    virtual float begin() const = 0;
    virtual float end() const = 0;
};

// Frames at a fixed rate from start.
class TextureSequence : public TextureAnimation {
public:
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // 0 for at most one frame; else |trunc((t - start) / frame_time)|, at
    // most count - 1.
    int frame_at(float time) const override;
    float begin() const override { return start; }
    float end() const override { return static_cast<float>(count) * frame_time + start; }

    std::int32_t count = 0;
    float frame_time = 0.033f;
    float start = 0.0f;
};

using FrameKeys = g::DiscreteInterpolator<g::DiscreteKey<int>>;

// Frames chosen by keys.
class TextureSwitcher : public TextureAnimation {
public:
    void write(io::OStream& os) const override;
    // Version 0 has no begin (0).
    void read(io::IStream& is) override;
    // 0 without keys; else the key value at t kept inside 0 .. count - 1.
    int frame_at(float time) const override;
    float begin() const override { return begin_time; }
    float end() const override { return end_time; }

    std::vector<std::string> texture_names;
    std::int32_t count = 0;
    FrameKeys keys;
    float end_time = 1.0e12f;
    float begin_time = 0.0f;
};

// The picture of a map texture through the process-wide cache, keyed by the
// lower-case folder (with '/' separators, ending in '/') and file name
// without extension. Report modes for a missing picture: 1 a message box
// "Error" in design mode (else as 0), 0 a log line tagged "animationA3d",
// others silent; in modes 0 and 1 the miss is not cached.
std::shared_ptr<Sexy::Image> load_map_texture_cached(const std::string& name, const std::string& folder,
                                                     AnimationLoaderBase& loader, int report_mode);
// Empties the cache (pictures held elsewhere stay alive).
void texture_cache_clear();
inline void clear_a3d_texture_cache() { texture_cache_clear(); }

// The cache key of a name in a folder.
std::string texture_cache_key(const std::string& name, const std::string& folder);

// Makers of video textures by file extension (".ogv", ".ivf"), filled by the
// video image implementations. Without a maker a video map has no texture.
using VideoImageMaker = std::function<std::shared_ptr<Sexy::VideoImage>()>;
void register_video_image_maker(const std::string& extension, VideoImageMaker maker);
// Null when none is registered for the extension (compared in lower case).
VideoImageMaker video_image_maker(const std::string& extension);

// Names read from files must stay under the data root: no "..", no absolute
// path, no drive prefix. A refused name is logged.
bool is_safe_data_name(const std::string& name);

} // namespace orvex::popcap::a3d
