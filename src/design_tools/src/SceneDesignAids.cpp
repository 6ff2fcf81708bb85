#include "orvex/brisvale/SceneDesignAids.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/DarknessSceneObject.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <m/file_system.h>
#include <m/log.h>
#include <m/text.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap/xml/XmlText.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <orvex/properties/Properties.h>
#include <orvex/properties/ValueText.h>
#include <sexy/MemoryImage.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>

namespace orvex::brisvale {

namespace fs = std::filesystem;

namespace {

// HTML takes the XML character references.
std::string escape_html(const std::string& text) { return popcap::xml::escape_xml(text); }

} // namespace

void write_scene_objects_html(const std::string& file, const SceneObjectsHtmlReport& report) {
    std::ofstream out(file, std::ios::trunc);
    if (!out) return;
    const char quote = '"';
    out << "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\"></HEAD>"
        << "<BODY BGCOLOR=EEEEFF>";
    for (const auto& [title, entries] : report) {
        out << "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>" << '\n';
        out << "<TR> <TD colspan=" << quote << "3" << quote << "><b align=" << quote << "center" << quote << "> "
            << escape_html(title) << ": </b></TD></TR>";
        out << "<TR>" << '\n';
        out << "<TD> Object Image </TD>" << "<TD> Object Name </TD>" << "<TD> XML key </TD>" << "</TR>";
        for (const SceneObjectsHtmlEntry& entry : entries) {
            out << "<TR>" << '\n';
            out << "<TD><IMG SRC=" << quote << escape_html(entry.image) << quote << "></TD>";
            out << "<TD>" << escape_html(narrow(entry.text, code_page_utf8)) << "</TD>";
            out << "<TD>" << escape_html(entry.key) << "</TD>";
            out << "</TR>";
        }
        out << "</TABLE>";
    }
    out << "</BODY></HTML>";
}

bool PictureBackup::keep(const std::string& file) {
    std::error_code error;
    if (file.empty() || !fs::is_regular_file(file, error)) return false;
    if (std::find(kept_.begin(), kept_.end(), file) != kept_.end()) return true;
    if (folder_.empty()) {
        const fs::path root = fs::path("glue_backup") / scene_;
        // The runs so far are the folders named by a number; a name beyond a
        // billion is no run (its next would not fit).
        constexpr unsigned long long most_runs = 1000000000;
        unsigned long long run = 0;
        for (const auto& item : fs::directory_iterator(root, error)) {
            const std::string name = item.path().filename().string();
            unsigned long long number = 0;
            const char* end = name.data() + name.size();
            const auto read = std::from_chars(name.data(), end, number);
            if (!name.empty() && read.ec == std::errc() && read.ptr == end && number < most_runs)
                run = std::max(run, number);
        }
        folder_ = (root / std::to_string(run + 1)).string() + "/";
    }
    const fs::path target = fs::path(folder_) / fs::path(file).relative_path();
    fs::create_directories(target.parent_path(), error);
    if (!fs::copy_file(file, target, fs::copy_options::overwrite_existing, error)) return false;
    kept_.push_back(file);
    return true;
}

bool clip_picture_to_rect(math::Point2<int>& position, std::shared_ptr<Sexy::Image>& picture,
                          const math::Rect2& clip) {
    if (!picture) return false;
    // A picture whose far edge lies beyond an int (a damaged position) is left as it is.
    if (std::int64_t{position.x} + picture->GetWidth() > std::numeric_limits<int>::max() ||
        std::int64_t{position.y} + picture->GetHeight() > std::numeric_limits<int>::max())
        return false;
    const math::Rect2 own(position, {picture->GetWidth(), picture->GetHeight()});
    math::Rect2 cut(std::max(own.left, clip.left), std::max(own.top, clip.top), std::min(own.right, clip.right),
                    std::min(own.bottom, clip.bottom));
    if (cut.right < cut.left) cut.right = cut.left;
    if (cut.bottom < cut.top) cut.bottom = cut.top;
    if (cut.left == own.left && cut.top == own.top && cut.right == own.right && cut.bottom == own.bottom)
        return false;
    auto clipped = std::make_shared<Sexy::MemoryImage>(cut.right - cut.left, cut.bottom - cut.top);
    clipped->Clear();
    // The pixels are copied as they are (no blending), read through the
    // picture's read lock: a link view reads its rectangle of the picture it
    // is cut from, a purged picture stays purged, a render target is read
    // back. A picture whose pixels cannot be read is left as it is.
    const int width = clipped->GetWidth(), height = clipped->GetHeight();
    if (width > 0 && height > 0) {
        const Sexy::Image::Lock source(picture.get(),
                                       Sexy::Rect(cut.left - own.left, cut.top - own.top, width, height), 1);
        std::uint32_t* to = clipped->GetBits();
        if (!source.mBits || !to) {
            ORVEX_LOG(general_error_channel()) << "cannot read a picture of " << picture->GetWidth() << " x "
                                               << picture->GetHeight() << " to cut it: left as it is" << std::endl;
            return false;
        }
        for (int row = 0; row < height; ++row)
            std::copy_n(reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(source.mBits) +
                                                               static_cast<std::size_t>(row) * source.mPitch),
                        width, to + static_cast<std::size_t>(row) * width);
        clipped->BitsChanged();
    }
    position = {cut.left, cut.top};
    picture = std::move(clipped);
    return true;
}

math::Dimensions2<int> design_screen_size() {
    const math::Dimensions2<int> size = popcap::application_dimensions();
    if (size.width <= 0 || size.height <= 0) return {1024, 768};
    return size;
}

namespace {

void set_level_point(popcap::PopCapPropertyHolder* holder, const char* name, int x, int y) {
    if (!holder) return;
    const std::string text = properties::point_to_string(x, y);
    if (properties::Property* p = holder->find_or_create_property(name, text)) p->set_value(text);
}

bool file_exists(const std::string& file) {
    std::error_code error;
    return !file.empty() && fs::is_regular_file(file, error);
}

// Saves over the file through a temporary one renamed over it, once a copy
// is kept: a file that cannot be kept or written stays as it was (logged).
bool rewrite_picture(PictureBackup& backup, const std::string& file, Sexy::Image& picture) {
    if (!backup.keep(file)) {
        ORVEX_LOG(general_error_channel()) << "cannot keep a copy of \"" << file << "\": left as it is" << std::endl;
        return false;
    }
    if (!popcap_game::save_image_as_png(file, picture)) {
        ORVEX_LOG(general_error_channel()) << "cannot write the picture of \"" << file << "\"" << std::endl;
        return false;
    }
    return true;
}

} // namespace

bool glue_scene_objects(BrisvaleScene& scene, PictureBackup& backup) {
    const math::Dimensions2<int> window = design_screen_size();
    const math::Rect2 clip(0, 0, window.width, window.height);
    bool changed = false;
    for (const auto& object : collect_renderable_scene_objects(scene)) {
        if (boost::dynamic_pointer_cast<DarknessSceneObject>(object)) continue;
        auto* picture = dynamic_cast<SceneObjectRenderable*>(object->renderable().get());
        if (!picture) continue;
        popcap::PopCapPropertyHolder* holder = object->property_holder();
        const math::Point2<int> old_position = object->position();
        std::shared_ptr<Sexy::Image> image = picture->image();
        const std::string file = object_picture_file(*object);
        if (image && image->GetWidth() > 1 && image->GetHeight() > 1 && file_exists(file)) {
            math::Point2<int> position = old_position;
            if (clip_picture_to_rect(position, image, clip) && rewrite_picture(backup, file, *image)) {
                changed = true;
                set_level_point(holder, "position", position.x, position.y);
                set_level_point(holder, "dimensions", image->GetWidth(), image->GetHeight());
                picture->set_image(image);
                object->set_position(position);
                const auto material = boost::dynamic_pointer_cast<MaterialSceneObject>(object);
                if (material && material->input_mask() && (position.x > old_position.x || position.y > old_position.y)) {
                    const math::Point2<int> offset = material->input_offset();
                    set_level_point(holder, "input_offset", offset.x + old_position.x - position.x,
                                    offset.y + old_position.y - position.y);
                }
            }
        }
        std::shared_ptr<Sexy::Image> shadow = picture->shadow_image();
        const std::string shadow_file = object_shadow_file(*object);
        if (shadow && file_exists(shadow_file)) {
            const math::Vector2<int> offset = picture->shadow_offset();
            // The shadow keeps its place on the screen when the picture moved.
            math::Point2<int> at{old_position.x + offset.x, old_position.y + offset.y};
            const bool clipped = clip_picture_to_rect(at, shadow, clip);
            const math::Point2<int> now = picture->position();
            if (!clipped || rewrite_picture(backup, shadow_file, *shadow)) {
                set_level_point(holder, "shadow_offset", at.x - now.x, at.y - now.y);
                picture->set_shadow_offset({at.x - now.x, at.y - now.y});
                if (clipped) {
                    picture->set_shadow_image(shadow);
                    changed = true;
                }
            }
        }
    }
    return changed;
}

} // namespace orvex::brisvale
