/*
 * Merges neighbouring still pictures of a scene into single pictures, so that fewer objects remain
 * while the scene looks the same. join_image_objects() sorts the objects by deep level, and
 * Join::sink() moves pictures below objects they do not overlap, which brings more of them side by
 * side. Join::glue_runs() then paints each run into one image, saved under the file of its first
 * object, and the deep levels are numbered anew. GlueEntries remembers the picture of each object
 * for all of these steps. Files go into the backup before any of them is deleted or replaced.
 */
#include "orvex/brisvale/JoinImageObjects.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/ScenarioNames.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneDesignAids.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <m/file_system.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/a3d/AnimationRender.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <orvex/properties/Properties.h>
#include <orvex/properties/ValueText.h>
#include <sexy/MemoryImage.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace orvex::brisvale {

namespace {

int round_away(float v) { return static_cast<int>(std::lround(v)); }

// The result may be the image in use and not a copy, so it is meant for reading. A null image
// gives null.
std::shared_ptr<Sexy::MemoryImage> memory_picture(const popcap_game::ImagePtr& image) {
    if (!image) return {};
    // A view has no pixels of its own: it is drawn into a copy like any other picture.
    if (auto memory = std::dynamic_pointer_cast<Sexy::MemoryImage>(image); memory && !memory->mParent) return memory;
    return popcap::copy_to_memory_image(image.get());
}

// Negative sizes are raised to 0, as the bounds of an animation may give an empty rectangle.
std::shared_ptr<Sexy::MemoryImage> opaque(math::Dimensions2<int> size) {
    auto image = std::make_shared<Sexy::MemoryImage>(std::max(size.width, 0), std::max(size.height, 0));
    image->Fill(0xFF000000u);
    return image;
}

// A rectangle entry as an opaque picture of its size.
GlueEntry as_pictures(const GlueEntry& e) {
    if (!e.is_rectangle) return e;
    GlueEntry out = e;
    out.picture = opaque(e.size);
    return out;
}

bool intersect(const std::shared_ptr<Sexy::MemoryImage>& a, math::Point2<int> pa,
               const std::shared_ptr<Sexy::MemoryImage>& b, math::Point2<int> pb) {
    return a && b && popcap_game::images_intersect(*a, pa, *b, pb, 1, 8);
}

properties::Properties* level_set(const RenderableSceneObject& object) {
    popcap::PopCapPropertyHolder* holder = object.property_holder();
    return holder ? holder->properties() : nullptr;
}

// Changes a property that is already there; a missing set or property is left missing.
void set_existing(const RenderableSceneObject& object, const char* name, const std::string& value) {
    if (properties::Properties* set = level_set(object))
        if (properties::Property* property = set->property(name)) property->set_value(value);
}

// Paints the picture over the target at the offset (non-premultiplied over).
void paint_over(Sexy::MemoryImage& target, Sexy::MemoryImage& picture, math::Point2<int> at) {
    const int tw = target.GetWidth(), th = target.GetHeight();
    const int pw = picture.GetWidth(), ph = picture.GetHeight();
    std::uint32_t* to = target.GetBits();
    const std::uint32_t* from = picture.GetBits();
    if (!to || !from) return;
    // The loops start at the first pixel that falls on the target and stop at its edge. With an
    // offset of -3 the first three columns are skipped.
    for (int y = std::max(0, -at.y); y < ph && at.y + y < th; ++y)
        for (int x = std::max(0, -at.x); x < pw && at.x + x < tw; ++x) {
            const std::uint32_t s = from[static_cast<std::size_t>(y) * pw + x];
            std::uint32_t& d = to[static_cast<std::size_t>(at.y + y) * tw + at.x + x];
            const float sa = static_cast<float>(s >> 24) / 255.0f;
            const float da = static_cast<float>(d >> 24) / 255.0f;
            const float oa = sa + da * (1.0f - sa);
            // Two fully transparent pixels would otherwise lead to a division by zero below.
            if (oa <= 0.0f) {
                d = 0;
                continue;
            }
            std::uint32_t out = static_cast<std::uint32_t>(std::lround(oa * 255.0f)) << 24;
            for (int shift : {16, 8, 0}) {
                const float sc = static_cast<float>((s >> shift) & 0xFF);
                const float dc = static_cast<float>((d >> shift) & 0xFF);
                // Each colour is weighted by its share of the resulting alpha. A colour of 200
                // with alpha 128 over an opaque 100 gives about 200 * 0.502 + 100 * 0.498, so 150,
                // with alpha 255.
                const float c = (sc * sa + dc * da * (1.0f - sa)) / oa;
                out |= static_cast<std::uint32_t>(std::clamp(std::lround(c), 0L, 255L)) << shift;
            }
            d = out;
        }
    // The pixels were written directly, so the image has to be told that they changed.
    target.BitsChanged();
}

// Holds what one joining pass needs: sink() reorders the list and glue_runs() then joins what has
// come to stand together. Both go by the same cached entries.
class Join {
public:
    Join(BrisvaleScene& scene, PictureBackup& backup)
        : backup_(backup), referenced_(collect_referenced_names(scene.name())),
          screen_(design_screen_size()) {}

    // A picture can be joined if it is visible, is of type "image" and its name occurs in no
    // property value. A name that is mentioned somewhere may be addressed on its own, which would
    // fail once the object is part of another picture. Animations are excluded through
    // is_rectangle.
    bool is_glueable(const RenderableSceneObject& object) {
        if (!object.is_visible() || referenced_.count(object.name())) return false;
        const GlueEntry& entry = entries_.of(object);
        if (!entry.picture || entry.is_rectangle) return false;
        const properties::Properties* set = level_set(object);
        const properties::Property* type = set ? set->property("object_type") : nullptr;
        return type && type->value() == "image";
    }

    bool overlaps_none(const std::vector<const RenderableSceneObject*>& group, const RenderableSceneObject& object) {
        const GlueEntry& entry = entries_.of(object);
        return std::none_of(group.begin(), group.end(), [&](const RenderableSceneObject* member) {
            return glue_entries_overlap(entries_.of(*member), entry);
        });
    }

    // Moves pictures down past each object X that cannot be joined. The group holds X and whatever
    // had to stay above it, and a picture may pass if it overlaps none of them, so the drawn
    // result does not change. For X, A, Y, B, where A overlaps X and B overlaps nothing, B moves
    // to the front: B, X, A, Y.
    void sink(std::vector<boost::shared_ptr<RenderableSceneObject>>& list) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (is_glueable(*list[i])) continue;
            std::size_t at = i; // where X stands
            std::vector<const RenderableSceneObject*> group{list[i].get()};
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                if (is_glueable(*list[j]) && overlaps_none(group, *list[j])) {
                    // The copy keeps the object alive between the erase and the insert. As the
                    // insert is before j, the next unseen object is still at j + 1.
                    auto moved = list[j];
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
                    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), moved);
                    ++at;
                } else {
                    // Later pictures would have to pass this object too, so it joins the group
                    // they are tested against.
                    group.push_back(list[j].get());
                }
            }
            // X has moved up by the number of pictures put before it; the loop goes on with the
            // object after it.
            i = at;
        }
    }

    // Joins each longest stretch of neighbouring pictures. In A, B, X, C the run A, B is joined,
    // while C stands alone and stays as it is. The result tells whether at least one run was
    // joined.
    bool glue_runs(const std::vector<boost::shared_ptr<RenderableSceneObject>>& list) {
        bool glued = false;
        for (std::size_t i = 0; i < list.size();) {
            if (!is_glueable(*list[i])) {
                ++i;
                continue;
            }
            std::size_t end = i + 1;
            while (end < list.size() && is_glueable(*list[end])) ++end;
            std::vector<RenderableSceneObject*> run;
            for (std::size_t k = i; k < end; ++k) run.push_back(list[k].get());
            if (glue_run(run)) glued = true;
            i = end;
        }
        return glued;
    }

private:
    // Paints a run into one picture the size of its common bounds, cut to the screen. The first
    // object takes over the result, and the others are marked as unsaved. Returns false with no
    // file deleted or changed if the run is too short or a file cannot be kept.
    bool glue_run(const std::vector<RenderableSceneObject*>& run) {
        if (run.size() < 2) return false;
        // Starting from the opposite extremes lets the first picture set all four edges.
        int left = std::numeric_limits<int>::max(), top = left;
        int right = std::numeric_limits<int>::min(), bottom = right;
        const auto extend = [&](const std::shared_ptr<Sexy::MemoryImage>& image, math::Point2<int> at) {
            if (!image) return;
            left = std::min(left, at.x);
            top = std::min(top, at.y);
            right = std::max(right, at.x + image->GetWidth());
            bottom = std::max(bottom, at.y + image->GetHeight());
        };
        for (RenderableSceneObject* object : run) {
            const GlueEntry& e = entries_.of(*object);
            extend(e.picture, e.position);
            extend(e.shadow, e.shadow_position);
        }
        int width = right - left, height = bottom - top;
        // The right and bottom edges are cut first and the part left of or above 0 afterwards. On
        // a screen 800 wide, bounds from -10 to 900 give a width of 910, then 810, and finally 800
        // with the origin at 0.
        if (left + width > screen_.width) width = screen_.width - left;
        if (top + height > screen_.height) height = screen_.height - top;
        const math::Dimensions2<int> size{std::max(left < 0 ? width + left : width, 0),
                                          std::max(top < 0 ? height + top : height, 0)};
        const math::Point2<int> origin{std::max(left, 0), std::max(top, 0)};
        const std::string target_file = object_picture_file(*run.front());
        // Every file of the run is kept before any is touched: a run with a
        // file that cannot be kept is left as it is.
        for (RenderableSceneObject* object : run) {
            if (!keep_file(object_picture_file(*object))) return false;
            if (entries_.of(*object).shadow && !keep_file(object_shadow_file(*object))) return false;
        }

        auto joined = std::make_shared<Sexy::MemoryImage>(size.width, size.height);
        joined->Clear();
        // The list runs from the bottom up, so later objects are painted over earlier ones, and
        // each shadow goes under its own picture.
        for (std::size_t k = 0; k < run.size(); ++k) {
            RenderableSceneObject& object = *run[k];
            const GlueEntry& e = entries_.of(object);
            if (e.shadow)
                paint_over(*joined, *e.shadow, {e.shadow_position.x - origin.x, e.shadow_position.y - origin.y});
            paint_over(*joined, *e.picture, {e.position.x - origin.x, e.position.y - origin.y});
            // The pictures are already in memory through entries_, so their files can go. This
            // includes the first object's file, which is why the joined picture is saved after the
            // loop.
            remove_file(object_picture_file(object));
            if (e.shadow) remove_file(object_shadow_file(object));
            if (k == 0) {
                set_existing(object, "position", properties::point_to_string(origin.x, origin.y));
                set_existing(object, "dimensions", properties::point_to_string(size.width, size.height));
            } else if (properties::Properties* set = level_set(object)) {
                // The mark also makes join_image_objects() leave this object out when it numbers
                // the deep levels.
                set->set_unsaved();
            }
        }
        popcap_game::save_image_as_png(target_file, *joined);
        return true;
    }

    // True when the file is kept in the backup or there is no such file.
    bool keep_file(const std::string& file) {
        std::error_code error;
        // The error code form reports a path that cannot be examined as no regular file instead of
        // throwing.
        return file.empty() || !std::filesystem::is_regular_file(file, error) || backup_.keep(file);
    }

    // A file that cannot be kept in the backup is not deleted.
    void remove_file(const std::string& file) {
        std::error_code error;
        if (file.empty() || !std::filesystem::is_regular_file(file, error)) return;
        if (backup_.keep(file)) delete_file(file);
    }

    // A reference, so the backup has to outlive this object.
    PictureBackup& backup_;
    std::set<std::string> referenced_;
    math::Dimensions2<int> screen_;
    GlueEntries entries_;
};

} // namespace

// Gathers every item of every property value in the scene and in the common scene, whatever the
// property means. This errs towards too many names, which at worst keeps a picture from being
// joined. A scene without a property manager adds nothing.
std::set<std::string> collect_referenced_names(const std::string& scene) {
    std::set<std::string> names;
    for (const std::string& id : {scene, common_scene_name()})
        if (properties::PropertyManager* manager = popcap::property_manager(id))
            for (const auto& set : manager->sets())
                for (const auto& property : set->property_list())
                    for (std::string& item : properties::split_list(property->value())) names.insert(std::move(item));
    return names;
}

// Works out the picture, shadow and place of an object once and keeps them by its address, so the
// object must live as long as the cache and later moves are not noticed. An input mask is
// preferred to the drawn image. An object with none of the three sources gets an empty entry,
// which overlaps nothing. Returned references must survive further insertions, since
// Join::overlaps_none() holds one while asking for others.
const GlueEntry& GlueEntries::of(const RenderableSceneObject& object) {
    const auto found = entries_.find(&object);
    if (found != entries_.end()) return found->second;
    GlueEntry entry;
    const math::Point2<int> position = object.position();
    const auto* material = dynamic_cast<const MaterialSceneObject*>(&object);
    const SceneObjectRenderablePtr& renderable = object.renderable();
    if (material && material->input_mask()) {
        entry.picture = material->input_mask()->to_memory_image();
        entry.position = {position.x + material->input_offset().x, position.y + material->input_offset().y};
    } else if (const auto* picture = dynamic_cast<const SceneObjectRenderable*>(renderable.get());
               picture && picture->has_picture()) {
        entry.picture = memory_picture(picture->image());
        entry.position = position;
        entry.shadow = memory_picture(picture->shadow_image());
        entry.shadow_position = {position.x + picture->shadow_offset().x, position.y + picture->shadow_offset().y};
    } else if (auto* animation = dynamic_cast<Animation3dSceneObjectRenderable*>(renderable.get());
               animation && animation->has_picture()) {
        // The bounds over the whole play, sampled every 0.01 s, relative to
        // the animation's place.
        const float kept_time = animation->time();
        const popcap_game::FloatPoint at = animation->position_f();
        float min_x = std::numeric_limits<float>::max(), min_y = min_x;
        float max_x = std::numeric_limits<float>::lowest(), max_y = max_x;
        const float play = animation->play_time();
        // Step 0 is taken even when the play time is 0, so the bounds get real values. A play time
        // of 0.025 gives samples at 0, 0.01 and 0.02.
        for (int step = 0; step == 0 || static_cast<float>(step) * 0.01f < play; ++step) {
            animation->set_time(static_cast<float>(step) * 0.01f);
            const popcap::a3d::Box box = animation->out_box();
            min_x = std::min(min_x, box.left - at.x);
            min_y = std::min(min_y, box.top - at.y);
            max_x = std::max(max_x, box.right - at.x);
            max_y = std::max(max_y, box.bottom - at.y);
        }
        animation->set_time(kept_time);
        entry.is_rectangle = true;
        entry.position = {position.x + round_away(min_x), position.y + round_away(min_y)};
        // The size comes from the rounded edges, so it agrees with the rounded position: edges at
        // -2.4 and 7.6 become -2 and 8, a width of 10.
        entry.size = {round_away(max_x) - round_away(min_x), round_away(max_y) - round_away(min_y)};
    }
    return entries_.emplace(&object, std::move(entry)).first->second;
}

// Two rectangles are compared by their edges and need at least one pixel in common: with widths of
// 10 at x 0 and x 10 the shared width is 0, so they do not overlap. Otherwise pictures and shadows
// are tested in all four pairings.
bool glue_entries_overlap(const GlueEntry& a_in, const GlueEntry& b_in) {
    if (a_in.is_rectangle && b_in.is_rectangle) {
        const int w = std::min(a_in.position.x + a_in.size.width, b_in.position.x + b_in.size.width) -
                      std::max(a_in.position.x, b_in.position.x);
        const int h = std::min(a_in.position.y + a_in.size.height, b_in.position.y + b_in.size.height) -
                      std::max(a_in.position.y, b_in.position.y);
        return w >= 1 && h >= 1;
    }
    const GlueEntry a = as_pictures(a_in), b = as_pictures(b_in);
    return intersect(a.picture, a.position, b.picture, b.position) ||
           intersect(a.shadow, a.shadow_position, b.picture, b.position) ||
           intersect(a.picture, a.position, b.shadow, b.shadow_position) ||
           intersect(a.shadow, a.shadow_position, b.shadow, b.shadow_position);
}

// Returns false if nothing was joined, and then no property has been changed. The new positions
// and levels are written to the property sets and not to the live objects.
bool join_image_objects(BrisvaleScene& scene, PictureBackup& backup) {
    std::vector<boost::shared_ptr<RenderableSceneObject>> list = collect_renderable_scene_objects(scene);
    // A stable sort keeps objects of equal deep level in the order in which they were collected.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a->deep_level() < b->deep_level(); });
    Join join(scene, backup);
    join.sink(list);
    if (!join.glue_runs(list)) return false;
    int counter = 0;
    for (const auto& object : list) {
        properties::Properties* set = level_set(*object);
        // Objects absorbed into a joined picture take no number.
        if (!set || set->unsaved()) continue;
        if (properties::Property* deep = set->property("deep_level")) {
            // The levels follow the order left by sink(), which the joined pictures rely on. They
            // run 0, 10, 20 and so on, and an object without the property uses up no number.
            deep->set_value(properties::int_to_string(counter));
            counter += 10;
        }
    }
    return true;
}

} // namespace orvex::brisvale
