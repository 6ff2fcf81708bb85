// Aids for scene designers: the HTML report of a scene's named objects, and
// the cropping of scene pictures to the window, which keeps a copy of every
// picture file it rewrites.
#pragma once

#include <m/geometry.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class Image;
}

namespace orvex::brisvale {

class BrisvaleScene;

struct SceneObjectsHtmlEntry {
    // Relative to the report file.
    std::string image;
    std::string object_name;
    std::string key;
    std::wstring text;
};
// Sections by title, in title order.
using SceneObjectsHtmlReport = std::map<std::string, std::vector<SceneObjectsHtmlEntry>>;

// Writes the report as UTF-8 with every text escaped; nothing when the file
// cannot be opened.
void write_scene_objects_html(const std::string& file, const SceneObjectsHtmlReport& report);

// Copies each picture file into "glue_backup/<scene>/<run>/" (its own path
// below that folder) before it is rewritten or deleted; the run number is
// one above the highest run already there, chosen at the first copy.
class PictureBackup {
public:
    explicit PictureBackup(std::string scene) : scene_(std::move(scene)) {}
    // True when the file is saved there (or was already); false when it is
    // missing or cannot be copied.
    bool keep(const std::string& file);
    // Empty until the first copy.
    const std::string& folder() const { return folder_; }

private:
    std::string scene_;
    std::string folder_;
    std::vector<std::string> kept_;
};

// Cuts the picture at the position down to the clip rectangle (left, top,
// right and bottom excluded). False, leaving both, when the picture lies
// wholly inside; otherwise the picture becomes a new one of the
// intersection's size (possibly 0 x 0) and the position its top-left corner.
bool clip_picture_to_rect(math::Point2<int>& position, std::shared_ptr<Sexy::Image>& picture,
                          const math::Rect2& clip);

// The application's size; 1024 x 768 without an application.
math::Dimensions2<int> design_screen_size();

// Crops the scene's pictures and shadows to the window, rewriting their
// files (after a copy into the backup) and the objects' placements; true
// when a picture or shadow changed.
bool glue_scene_objects(BrisvaleScene& scene, PictureBackup& backup);

} // namespace orvex::brisvale
