/*
 * Turns the texture names of a map into pictures: stills through a shared weak cache, frame lists
 * as a row of cached pictures, videos through makers registered by file extension.
 * Map::load_texture chooses between the three and gives a video the controller that carries its
 * time. The two frame sources read and write their own data and turn a time into a frame index,
 * the kind of number Map::set_frame takes. The cache and the table of makers are shared by the
 * whole process, each behind its own mutex. Names that lead out of the data folder are refused
 * before they reach the loader.
 */
#include "orvex/popcap/a3d/Textures.h"

#include "orvex/popcap/a3d/Animation.h"
#include "orvex/popcap/a3d/Controllers.h"
#include "Support.h"

#include <d3d/framework/VideoImage.h>
#include <orvex/popcap/DesignMode.h>
#include <paklib/PakInterface.h>

#include <m/log.h>

#include <win/user.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

namespace orvex::popcap::a3d {

namespace {

// Weak entries: the cache never keeps a picture alive.
struct TextureCache {
    std::mutex lock;
    // Keys come from texture_cache_key, so spellings that differ only in case, slash direction or
    // extension share one entry.
    std::map<std::string, std::weak_ptr<Sexy::Image>> entries;
};

TextureCache& texture_cache() {
    static TextureCache cache;
    return cache;
}

struct VideoMakers {
    std::mutex lock;
    std::map<std::string, VideoImageMaker> makers;
    // Extensions whose missing maker was already logged. Registering or removing a maker takes its
    // extension out again, so a later miss is logged anew.
    std::set<std::string> reported;
};

VideoMakers& video_makers() {
    static VideoMakers makers;
    return makers;
}

// Gives one spelling for names and extensions: "Maps\Wood.PNG" becomes "maps/wood.png".
std::string normalised(std::string text) {
    for (char& c : text)
        c = c == '\\' ? '/' : lower_char(c);
    return text;
}

// Mode 1 shows a blocking message box, but only in design mode; otherwise the text goes to the
// log.
void report_missing(const std::string& key, int report_mode) {
    const std::string text = "File :" + key + " not found!";
    if (report_mode == 1 && debug_design_mode()) {
        MessageBoxA(nullptr, text.c_str(), "Error", MB_OK);
        return;
    }
    if (LogRecord line = general_info_channel().line("animationA3d"))
        *line << text << std::endl;
}

} // namespace

// ---- Frame sources ---------------------------------------------------------------

void TextureSequence::write(io::OStream& os) const {
    // The version comes first, and the fields must keep the same order here and in read.
    io::write_value(os, std::uint32_t{0});
    io::write_value(os, frame_time);
    io::write_value(os, start);
    io::write_value(os, count);
}

void TextureSequence::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    io::read_value(is, frame_time);
    io::read_value(is, start);
    io::read_value(is, count);
}

// The frames do not wrap around: past the end the result stays at count - 1. A count of 0 or 1
// returns before the division.
int TextureSequence::frame_at(float time) const {
    if (count <= 1)
        return 0;
    const float frames = std::trunc((time - start) / frame_time);
    // A time before start counts by its distance: with start 2, frame_time 0.5 and time 1 the
    // quotient -2 gives frame 2.
    const float index = std::fabs(frames);
    // Also keeps a huge or undefined quotient inside the frames.
    if (!(index < static_cast<float>(count)))
        return count - 1;
    return static_cast<int>(index);
}

void TextureSwitcher::write(io::OStream& os) const {
    io::write_value(os, std::uint8_t{1});
    io::write_value(os, end_time);
    io::write_string_vector(os, texture_names);
    keys.write(os);
    io::write_value(os, count);
    io::write_value(os, begin_time);
}

void TextureSwitcher::read(io::IStream& is) {
    std::uint8_t version = 0;
    io::read_value(is, version);
    io::read_value(is, end_time);
    io::read_string_vector(is, texture_names);
    keys.read(is);
    io::read_value(is, count);
    // Version 0 data ends after count; reading begin_time there would eat the bytes that follow.
    if (version >= 1)
        io::read_value(is, begin_time);
    else
        begin_time = 0.0f;
}

int TextureSwitcher::frame_at(float time) const {
    // A count below 1 (from a damaged file) leaves only the first frame.
    if (keys.empty() || count <= 0)
        return 0;
    // The key's value is the frame number, clamped to the frames: with count 4, a value of 9 gives
    // 3 and -1 gives 0.
    int frame = keys.value_at(time);
    if (frame >= count)
        frame = count - 1;
    if (frame < 0)
        frame = 0;
    return frame;
}

// ---- The cache -------------------------------------------------------------------

std::string texture_cache_key(const std::string& name, const std::string& folder) {
    // The key is also the path handed to the loader: folder "Maps" and name "Wood.png" give
    // "maps/wood".
    std::string folder_key = normalised(folder);
    if (!folder_key.empty() && folder_key.back() != '/')
        folder_key += '/';
    // without_extension returns a view into the temporary string; the copy is made in the same
    // expression, while that temporary still lives.
    return folder_key + std::string(without_extension(normalised(name)));
}

// The caller has to hold the result: once the last owner drops a picture, the next call loads it
// again.
std::shared_ptr<Sexy::Image> load_map_texture_cached(const std::string& name, const std::string& folder,
                                                     AnimationLoaderBase& loader, int report_mode) {
    if (name.empty())
        return nullptr;
    const std::string key = texture_cache_key(name, folder);
    TextureCache& cache = texture_cache();
    {
        std::lock_guard lock(cache.lock);
        auto it = cache.entries.find(key);
        // A dead entry locks to null and falls through to a fresh load, which replaces it.
        if (it != cache.entries.end())
            if (std::shared_ptr<Sexy::Image> picture = it->second.lock())
                return picture;
    }
    // Loaded without the lock; two threads may load one picture at once.
    std::shared_ptr<Sexy::Image> picture = loader.load_image(key);
    if (!picture) {
        // Modes 0 and 1 report the miss and leave the cache alone. Other modes go on silently,
        // store an empty entry and return null, so the next call tries the loader again.
        if (report_mode == 0 || report_mode == 1) {
            report_missing(key, report_mode);
            return nullptr;
        }
    }
    std::lock_guard lock(cache.lock);
    cache.entries[key] = picture;
    return picture;
}

void texture_cache_clear() {
    TextureCache& cache = texture_cache();
    std::lock_guard lock(cache.lock);
    cache.entries.clear();
}

// ---- Videos and names ------------------------------------------------------------

void register_video_image_maker(const std::string& extension, VideoImageMaker maker) {
    VideoMakers& makers = video_makers();
    std::lock_guard lock(makers.lock);
    // Extensions are kept with their dot, since load_texture asks for ".ogv" and ".ivf".
    const std::string key = normalised(extension);
    if (maker)
        makers.makers[key] = std::move(maker);
    else
        makers.makers.erase(key);
    makers.reported.erase(key);
}

// Returns a copy, so the caller runs the maker after the lock is released.
VideoImageMaker video_image_maker(const std::string& extension) {
    VideoMakers& makers = video_makers();
    std::lock_guard lock(makers.lock);
    const std::string key = normalised(extension);
    auto it = makers.makers.find(key);
    if (it != makers.makers.end())
        return it->second;
    if (makers.reported.insert(key).second)
        ORVEX_LOG(a3d_warning_channel()) << "no video image for \"" << key << "\" files: video maps stay empty"
                                         << std::endl;
    return nullptr;
}

// Refuses a leading slash of either kind, a colon in second place and a ".." component: "a/../b"
// fails, "a..b" passes. An empty name passes too.
bool is_safe_data_name(const std::string& name) {
    bool safe = true;
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        safe = false;
    if (name.size() >= 2 && name[1] == ':')
        safe = false;
    // start may equal the size once, after a trailing slash or for an empty name; the component
    // compared is then empty.
    for (std::size_t start = 0; safe && start <= name.size();) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            safe = false;
        start = end + 1;
    }
    if (!safe)
        ORVEX_LOG(a3d_warning_channel()) << "refused the name \"" << name << "\": it leaves the data folder"
                                         << std::endl;
    return safe;
}

// ---- Maps ------------------------------------------------------------------------

void Map::set_frame(int index) {
    // The index is kept even when it is out of range; the texture changes only for an index inside
    // frame_images.
    frame_index = index;
    if (!frame_images.empty() && index >= 0 && static_cast<std::size_t>(index) < frame_images.size())
        texture = frame_images[static_cast<std::size_t>(index)];
}

void Map::set_video_time(float time) {
    if (auto* video = dynamic_cast<Sexy::VideoImage*>(texture.get()))
        video->set_clock(time);
}

void Map::set_alpha_video(bool on) {
    // Kept for a video opened later, as load_texture applies it again.
    alpha_video = on;
    if (auto* video = dynamic_cast<Sexy::VideoImage*>(texture.get()))
        video->set_alpha_only(on);
}

void Map::attach_video_controller(float length, bool loop) {
    for (const g::ControllerPtr& controller : controllers_)
        if (dynamic_cast<MapVideoTextureController*>(controller.get())) {
            // The loop ends right after the removal, so it does not walk on through a changed
            // list.
            remove_controller(controller.get());
            break;
        }
    auto controller = boost::make_shared<MapVideoTextureController>();
    controller->set_begin(0.0f);
    controller->set_end(length);
    controller->set_loop_mode(loop ? 1 : 0);
    add_controller(controller);
}

void Map::load_texture(AnimationLoaderBase& loader, const std::string& folder_in, int report_mode) {
    folder = folder_in;
    const std::string::size_type dot = texture_name.rfind('.');
    if (dot != std::string::npos)
        texture_name.erase(dot);
    const bool safe_name = texture_name.empty() || is_safe_data_name(texture_name);
    if (safe_name && !texture_name.empty()) {
        // A packed video takes the place of a still with the same stem, and ".ogv" wins over
        // ".ivf". If neither exists, an earlier video_name stays.
        if (pak_file_exists((folder + texture_name + ".ogv").c_str()))
            video_name = texture_name + ".ogv";
        else if (pak_file_exists((folder + texture_name + ".ivf").c_str()))
            video_name = texture_name + ".ivf";
    }
    if (frames.empty()) {
        if (!video_name.empty()) {
            // A video_name set before this call has not been checked above.
            if (!is_safe_data_name(video_name))
                return;
            const char* extension = video_name.find(".ogv") != std::string::npos   ? ".ogv"
                                    : video_name.find(".ivf") != std::string::npos ? ".ivf"
                                                                                   : nullptr;
            const VideoImageMaker maker = extension ? video_image_maker(extension) : nullptr;
            std::shared_ptr<Sexy::VideoImage> video = maker ? maker() : nullptr;
            if (!video)
                return;
            texture = video;
            const bool loop = lower(video_name).find("_loop") != std::string::npos;
            if (loop)
                video->set_play_mode(3);
            video->set_alpha_only(alpha_video);
            float length = 0.0f;
            // A video that fails to open stays as the texture, with a controller of length 0.
            try {
                video->open(folder + video_name);
                length = video->duration();
            } catch (const std::exception& error) {
                ORVEX_LOG(a3d_warning_channel()) << "video " << folder << video_name << ": " << error.what()
                                                 << std::endl;
            }
            attach_video_controller(length, loop);
        } else if (safe_name && !texture_name.empty()) {
            texture = load_map_texture_cached(texture_name, folder, loader, report_mode);
        }
        return;
    }
    // A refused or missing frame becomes a null entry, so the indexes still match those of frames.
    frame_images.clear();
    frame_images.reserve(frames.size());
    for (const MapFrame& frame : frames)
        frame_images.push_back(is_safe_data_name(frame.name)
                                   ? load_map_texture_cached(frame.name, folder, loader, report_mode)
                                   : nullptr);
    texture = frame_images.front();
}

bool Map::matches_texture_name(const std::string& name) const {
    if (!frames.empty())
        return false;
    const std::string a = lower(name);
    const std::string b = lower(texture_name);
    if (a == b)
        return true;
    // The stored extension may be left out: "wood" matches a texture_name of "Wood.png".
    const std::string::size_type dot = b.rfind('.');
    return dot != std::string::npos && a == b.substr(0, dot);
}

bool Map::set_texture(const std::string& name, const std::shared_ptr<Sexy::Image>& image) {
    if (!matches_texture_name(name))
        return false;
    texture = image;
    return true;
}

void Material::load_textures(AnimationLoaderBase& loader, const std::string& folder, int report_mode) {
    diffuse_map.load_texture(loader, folder, report_mode);
    second_map.load_texture(loader, folder, report_mode);
}

} // namespace orvex::popcap::a3d
