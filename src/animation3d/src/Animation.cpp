/*
 * Loads an animation from the pak files with its textures and sound list, moves it to a time, and
 * derives play time, looping, named points and link depths from its controllers. A load reads the
 * model first, then the textures that its maps name, then the sounds. set_time brings the objects,
 * the active camera and the fog to one moment, and last_time lets a repeated call return early.
 * Matrices that go through the camera use the state the last set_time left, so set_time has to
 * come before them. clear and reset_render_cache put last_time and the chunk times back to -1.
 */
#include "orvex/popcap/a3d/Animation.h"

#include "orvex/popcap/a3d/Reader.h"
#include "orvex/popcap/a3d/Textures.h"
#include "Support.h"

#include <orvex/popcap/PakIFStream.h>
#include <orvex/popcap/ResourceSound.h>
#include <paklib/PakInterface.h>

#include <m/clock.h>
#include <m/file_system.h>
#include <m/log.h>

#include <sexy/SexyAppBase.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace orvex::popcap::a3d {

// ---- Boxes and loaders -------------------------------------------------------------

void Box::extend(float x, float y) {
    // The box can grow but not shrink, so the first point of a set has to be stored in all four
    // sides before this is called, as AnimationRender::out_box does.
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
}

Box::operator Sexy::Rect() const {
    // Rounds outwards so that the rectangle covers the whole box: left 1.2 and right 3.1 become 1
    // and 4, a width of 3. The sides are held in 64 bits because the difference of two extreme int
    // values does not fit in an int.
    const std::int64_t l = saturated_int(std::floor(left));
    const std::int64_t t = saturated_int(std::floor(top));
    const std::int64_t r = saturated_int(std::ceil(right));
    const std::int64_t b = saturated_int(std::ceil(bottom));
    // An inverted box gets size 0 instead of a negative one, and a span above the int range is cut
    // to 2147483647.
    auto size = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, 2147483647)); };
    return Sexy::Rect(static_cast<int>(l), static_cast<int>(t), size(r - l), size(b - t));
}

std::shared_ptr<Sexy::Image> DefaultAnimationLoader::load_image(const std::string& path) {
    return Sexy::gSexyAppBase ? Sexy::gSexyAppBase->GetImage(path) : nullptr;
}

// ---- Loading -----------------------------------------------------------------------

bool Animation::load(const std::string& path, int report_mode, AnimationLoaderBase& loader) {
    // False means that the file is missing, cannot be opened or is damaged. In the damaged case
    // the objects read so far stay in this animation, so a caller has to drop or clear it. Missing
    // sounds do not make the load fail.
    if (!pak_file_exists(path.c_str()))
        return false;
    PakIFStream is(path);
    if (is.fail())
        return false;
    const PathParts parts = split_path(path);
    const std::string folder(parts.folder);
    const std::string stem(parts.name);
    read_animation(is, *this);
    if (is.fail()) {
        ORVEX_LOG(a3d_warning_channel()) << "damaged animation " << path << ": " << objects.size()
                                         << " objects read" << std::endl;
        return false;
    }
    // The separator is added here because textures and sounds are found by plain joining of folder
    // and name; an empty folder stays empty so that no name begins with '/'.
    const std::string texture_folder = folder.empty() ? std::string() : folder + "/";
    load_textures(loader, texture_folder, report_mode);
    is.close();
    load_sounds(texture_folder, stem);
    return true;
}

bool Animation::load_with_default_loader(const std::string& path, int report_mode) {
    DefaultAnimationLoader loader;
    return load(path, report_mode, loader);
}

// Reads the optional list beside the animation and fills each entry with its variants, from which
// AnimationRender picks one at random. If the list is damaged, the entries read before the damage
// are still loaded.
void Animation::load_sounds(const std::string& folder, const std::string& stem) {
    PakIFStream is(folder + stem + ".snd");
    if (is.fail())
        return;
    read_animation_sounds(is);
    if (is.fail())
        ORVEX_LOG(a3d_warning_channel()) << "damaged sound list " << folder << stem << ".snd: " << sounds.size()
                                         << " sounds read" << std::endl;
    // A sound without a valid id is dropped here, so an entry's list holds playable sounds or is
    // empty.
    auto load = [](const std::string& name, std::vector<SoundPtr>& into) {
        SoundPtr sound = load_resource_sound(name, false);
        if (sound && sound->id() != -1)
            into.push_back(std::move(sound));
    };
    for (const SoundInfoPtr& sound : sounds) {
        // A name with "loop" in it, in any letter case, turns on looping and fade-in. Other names
        // leave both flags as they were read.
        if (lower(sound->name).find("loop") != std::string::npos)
            sound->fade_in = sound->loop = true;
        // A refused name keeps its entry with no sounds, and AnimationRender skips such entries.
        if (!is_safe_data_name(sound->name))
            continue;
        // Variants are numbered from 0 and the first gap ends the search: with step_0, step_1 and
        // step_3 present, step_3 is not reached. The extension serves just for the existence test;
        // the loader gets the name without it.
        for (int n = 0;; ++n) {
            const std::string base = folder + sound->name + "_" + std::to_string(n);
            static const char* const extensions[] = {".wav", ".ogg", ".mp3", ".au"};
            const bool exists = std::any_of(std::begin(extensions), std::end(extensions), [&](const char* ext) {
                return pak_file_exists((base + ext).c_str());
            });
            if (!exists)
                break;
            load(base, sound->sounds);
        }
        // The plain name is the fallback, both when there is no numbered file and when none of
        // them could be loaded.
        if (sound->sounds.empty())
            load(folder + sound->name, sound->sounds);
    }
}

void Animation::clear() {
    cameras.clear();
    // camera points at an object owned by the cameras map, so it must not outlive the entries
    // cleared above.
    camera = nullptr;
    camera_name.clear();
    camera_switch.reset();
    objects.clear();
    named_transformations.clear();
    sounds.clear();
    reset_render_cache();
}

void Animation::load_textures(AnimationLoaderBase& loader, const std::string& folder, int report_mode) {
    ORVEX_PROFILE("Animation::load_textures");
    for (const ObjectPtr& object : objects)
        object->material.load_textures(loader, folder, report_mode);
}

bool Animation::set_texture(const std::string& name, const std::shared_ptr<Sexy::Image>& image) {
    // The former pictures are dropped with this local list, so the replacement lasts. Use the
    // other overload to be able to put them back.
    std::vector<std::pair<Map*, std::shared_ptr<Sexy::Image>>> replaced;
    return set_texture(name, image, replaced);
}

// Puts the image in each diffuse map that matches the name and appends the map with its former
// picture to replaced. The map pointers hold as long as the objects live. After several calls with
// one list, restore from the back, since a map can be in it twice.
bool Animation::set_texture(const std::string& name, const std::shared_ptr<Sexy::Image>& image,
                            std::vector<std::pair<Map*, std::shared_ptr<Sexy::Image>>>& replaced) {
    ORVEX_PROFILE("Animation::set_texture()");
    bool any = false;
    for (const ObjectPtr& object : objects) {
        Map& map = object->material.diffuse_map;
        if (!map.matches_texture_name(name))
            continue;
        replaced.emplace_back(&map, map.texture);
        map.texture = image;
        any = true;
    }
    return any;
}

// An estimate from fixed amounts and name lengths; mesh and picture data are not measured. One
// object with a four-letter name and no other names adds 1030 + 4 + 480 + 2 * 218 = 1950, which
// gives 2222 with the base.
std::uint32_t Animation::memory_size() const {
    std::uint32_t size = 272;
    for (const ObjectPtr& object : objects) {
        size += 1030 + static_cast<std::uint32_t>(object->link_name.size() + object->name.size()) + 480;
        for (const Map* map : {&object->material.diffuse_map, &object->material.second_map})
            size += 218 + static_cast<std::uint32_t>(map->texture_name.size() + map->video_name.size());
    }
    return size;
}

AnimationPtr load_animation_with_loader(const std::string& path, int report_mode, AnimationLoaderBase& loader) {
    auto animation = std::make_shared<Animation>();
    // A partly read animation is discarded here, so callers get a complete model or null.
    if (!animation->load(path, report_mode, loader))
        return nullptr;
    return animation;
}

AnimationPtr load_animation(const std::string& path, int report_mode) {
    DefaultAnimationLoader loader;
    return load_animation_with_loader(path, report_mode, loader);
}

AnimationPtr load_animation(const std::string& path) { return load_animation(path, 1); }

// ---- Time --------------------------------------------------------------------------

void Animation::set_time(float time) {
    ORVEX_PROFILE("a3d::Animation::set_time");
    // An exact comparison: the same time again costs nothing, but changes made to the model in
    // between are not picked up until reset_render_cache has run.
    if (time == last_time)
        return;
    for (const ObjectPtr& object : objects) {
        // The object's own controllers run before visibility is tested, and the material before
        // its alpha, so that each test sees the values for this time.
        object->g::ControlledObj::set_time(time);
        if (object->visibility > 0.0f) {
            object->material.set_time(time);
            // An invisible object, a transparent material or a map without
            // texture keeps its pose from the last time it was drawn.
            if (object->material.alpha > 0.0f && object->material.diffuse_map.texture) {
                object->transformation.update(time);
                object->morph.set_time(time);
            }
        }
    }
    // The switch comes before the camera update because just the chosen camera is moved. A name
    // that is not in cameras gives a null camera; it is remembered all the same, so the lookup is
    // not repeated while the name stays.
    if (camera_switch && !camera_switch->empty()) {
        const std::string name = camera_switch->value_at(time);
        if (name != camera_name) {
            auto it = cameras.find(name);
            camera = it != cameras.end() ? it->second.get() : nullptr;
            camera_name = name;
        }
    }
    if (camera)
        camera->set_time(time);
    if (fog.enabled)
        fog.set_time(time);
    last_time = time;
}

namespace {

// Every controller that counts for the play time and the loop test, in
// their order.
template <class Visit>
void visit_controllers(const Animation& animation, Visit&& visit) {
    // Empty controller slots are skipped. Cameras are not visited here: play_time and is_looped
    // add the one from final_camera themselves.
    auto list = [&](const g::ControlledObj& owner) {
        for (const g::ControllerPtr& controller : owner.controllers())
            if (controller)
                visit(*controller);
    };
    for (const ObjectPtr& object : animation.objects) {
        visit(object->transformation);
        list(object->material);
        list(object->material.diffuse_map);
        list(object->material.second_map);
        list(*object);
        list(object->morph);
    }
    list(animation.fog);
    for (const auto& [name, transformation] : animation.named_transformations)
        visit(transformation);
}

// The camera the switch ends on, or null.
const Camera* final_camera(const Animation& animation) {
    if (!animation.camera_switch || animation.camera_switch->empty())
        return nullptr;
    // The empty test above is what makes size() - 1 a valid index.
    const std::string name = animation.camera_switch->key_at(animation.camera_switch->size() - 1).value;
    auto it = animation.cameras.find(name);
    return it != animation.cameras.end() ? it->second.get() : nullptr;
}

} // namespace

// Gives the latest end among the controllers, not the length of the span: ranges 2 to 5 and 3 to 8
// give 8. Controllers with equal begin and end are constant and do not count.
float Animation::play_time() {
    ORVEX_PROFILE("Animation::play_time()");
    float lo = FLT_MAX;
    // FLT_MIN is the smallest positive normal float, so ends at or below zero leave hi unchanged
    // and the result is then 0.
    float hi = FLT_MIN;
    auto range = [&](float begin, float end) {
        if (begin == end)
            return;
        lo = std::min(lo, begin);
        hi = std::max(hi, end);
    };
    auto controller = [&](const g::Controller& c) { range(c.begin(), c.end()); };
    visit_controllers(*this, controller);
    if (camera_switch) {
        range(camera_switch->begin_time(), camera_switch->end_time());
        if (const Camera* last = final_camera(*this)) {
            controller(last->transformation);
            for (const g::ControllerPtr& c : last->controllers())
                if (c)
                    controller(*c);
        }
    }
    if (hi == FLT_MIN || lo == FLT_MAX)
        return 0.0f;
    return hi;
}

bool Animation::is_looped() const {
    bool looped = false;
    // One controller with a loop mode other than 0 is enough to make the animation looped.
    auto controller = [&](const g::Controller& c) { looped = looped || c.loop_mode() != 0; };
    visit_controllers(*this, controller);
    if (const Camera* last = final_camera(*this)) {
        controller(last->transformation);
        for (const g::ControllerPtr& c : last->controllers())
            if (c)
                controller(*c);
    }
    return looped;
}

// Takes model space to screen space: view, flip of y, projection, then the viewport with depth 0
// to 1. The flip must stay between view and projection, and AnimationRender::hit_test undoes it
// with its negated y values. Without a camera the flip alone remains.
math::Matrix4 Animation::screen_matrix() const {
    math::Matrix4 m = math::Matrix4::identity();
    if (!camera) {
        math::scale(m, math::Vector4(1, -1, 1, 1));
        return m;
    }
    const Viewport& v = camera->viewport;
    m = camera->view;
    math::scale(m, math::Vector4(1, -1, 1, 1));
    m *= camera->projection;
    m *= math::viewport_matrix(v.left, v.top, v.right - v.left, v.bottom - v.top, 0.0f, 1.0f);
    return m;
}

// The time moves the named transformation, while the camera part is as the last set_time left it.
// An unknown name gives a default-built matrix, so callers check has_named_point first.
math::Matrix4 Animation::named_screen_matrix(const std::string& name, float time) {
    auto it = named_transformations.find(name);
    if (it == named_transformations.end())
        return math::Matrix4{};
    g::TransformationController& transformation = it->second;
    math::Matrix4 local;
    transformation.evaluate(local, transformation.local_time(time));
    return transformation.initial() * local * screen_matrix();
}

FloatPoint Animation::get_named_point(const std::string& name, float time) {
    if (!has_named_point(name))
        return {0.0f, 0.0f};
    const math::Vector4 p = math::transform({0, 0, 0, 1}, named_screen_matrix(name, time));
    // The division by w applies the perspective: x 300, y 200 and w 2 give the point 150, 100.
    return {p.x / p.w, p.y / p.w};
}

// Depth of a point after render_matrix, plus the object's bias. For an object linked to a named
// transformation, the origin of that transformation replaces the given point and matrix; if the
// link name is not found, the given ones are used.
float Animation::link_depth(Object& object, float time, const math::Vector3& point, const math::Matrix4& matrix) {
    math::Vector3 p = point;
    math::Matrix4 m = matrix;
    if (!object.link_name.empty()) {
        auto it = named_transformations.find(object.link_name);
        if (it != named_transformations.end()) {
            g::TransformationController& transformation = it->second;
            math::Matrix4 local;
            transformation.evaluate(local, transformation.local_time(time));
            p = {0, 0, 0};
            m = transformation.initial() * local;
        }
    }
    return math::transform_point(math::transform_point(p, m), render_matrix).z +
           static_cast<float>(object.depth_bias);
}

// Names need not be unique, so the callback can run several times, in list order. It must not add
// or remove objects, because the list is being walked.
void Animation::for_each_object_named(const std::string& name,
                                      const std::function<void(const ObjectPtr&)>& callback) const {
    for (const ObjectPtr& object : objects)
        if (object->name == name)
            callback(object);
}

void Animation::find_objects(const std::string& name, std::vector<ObjectPtr>& found) const {
    for_each_object_named(name, [&](const ObjectPtr& object) { found.push_back(object); });
}

void Animation::reset_render_cache() {
    chunks.clear();
    chunks_ut.clear();
    // With -1 here the next set_time for a time from 0 up is carried out even if it repeats the
    // last one.
    last_time = -1.0f;
    chunks_time = -1.0f;
    chunks_ut_time = -1.0f;
}

} // namespace orvex::popcap::a3d
