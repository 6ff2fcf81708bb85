/*
 * Turns an XML description into an in-memory animation. Control starts in build_animation, which
 * parses the text and finds the root element, then goes to build, which hands each object, camera
 * and transformation element to its own filler function. Those fillers share a small set of
 * attribute readers that supply a default for a missing attribute and throw on a malformed one.
 * Keyframe lists become interpolator tracks whose range must be set after the last key is
 * inserted, and controllers compute their own range after that. A thrown error unwinds to
 * build_animation, which turns it into false plus a message.
 */
#include "A3dDescription.h"

#include <orvex/popcap/a3d/Controllers.h>
#include <orvex/popcap/a3d/Geometry.h>

#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace orvex::a3d_tools {

namespace {

namespace a3d = popcap::a3d;

// A type of its own lets build_animation catch malformed descriptions by themselves, while other
// exceptions such as a failed allocation still reach the caller.
struct DescriptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Gives the element name for error messages. It does not tell apart several elements of the same
// name.
std::string where(const pugi::xml_node& node) { return "<" + std::string(node.name()) + ">"; }

// Numbers separated by blanks, in the C locale.
std::vector<float> floats(const char* text, const pugi::xml_node& node) {
    std::vector<float> values;
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end) {
        // Commas are skipped like blanks, so "1, 2,3" yields three values.
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ','))
            ++p;
        // Trailing blanks end here. Without this test from_chars would get an empty range and
        // report a bad number for "1 2 ".
        if (p >= end)
            break;
        float value = 0.0f;
        const auto result = std::from_chars(p, end, value);
        if (result.ec != std::errc())
            throw DescriptionError("bad number \"" + std::string(p, end) + "\" in " + where(node));
        values.push_back(value);
        // from_chars stops at the first character that cannot belong to the number, and the scan
        // resumes there. No separator is needed when the next character can start a number: "1-2"
        // gives 1 and -2, while "1x" fails on the x in the next round.
        p = result.ptr;
    }
    return values;
}

// Reads an attribute that must hold exactly count numbers. An empty fallback marks the attribute
// as required, so leaving it out throws. A fallback that is given is returned without a length
// check, so callers must pass one of count values, because they index the result directly.
std::vector<float> floats_of(const pugi::xml_node& node, const char* name, std::size_t count,
                             std::vector<float> fallback = {}) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        if (fallback.empty())
            throw DescriptionError(where(node) + " needs " + name);
        return fallback;
    }
    std::vector<float> values = floats(attribute.value(), node);
    if (values.size() != count)
        throw DescriptionError(where(node) + " " + name + " needs " + std::to_string(count) + " numbers");
    return values;
}

// The fallback covers a missing attribute alone. One that is present but empty parses to zero
// values and throws, as does one holding two numbers.
float number(const pugi::xml_node& node, const char* name, float fallback) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    const std::vector<float> values = floats(attribute.value(), node);
    if (values.size() != 1)
        throw DescriptionError(where(node) + " " + name + " needs one number");
    return values[0];
}

// Goes through float, so fractions are cut toward zero ("2.9" gives 2) and whole numbers are exact
// up to 16777216. The fallback takes the same route.
int integer(const pugi::xml_node& node, const char* name, int fallback) {
    return static_cast<int>(number(node, name, static_cast<float>(fallback)));
}

bool flag(const pugi::xml_node& node, const char* name, bool fallback) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    const std::string text = attribute.value();
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    throw DescriptionError(where(node) + " " + name + " is true or false");
}

// Reads bare hexadecimal digits. Any prefix is refused: in "0xFF" the parse stops after the 0 and
// the leftover x raises the error. An empty value or one too large for 32 bits fails through the
// error code.
std::uint32_t colour_word(const pugi::xml_node& node, const char* name, std::uint32_t fallback) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    const char* text = attribute.value();
    std::uint32_t value = 0;
    const auto result = std::from_chars(text, text + std::strlen(text), value, 16);
    if (result.ec != std::errc() || *result.ptr)
        throw DescriptionError(where(node) + " " + name + " is a hexadecimal colour word");
    return value;
}

// A missing indices child reads as empty text and so gives an empty list, not an error. The values
// are parsed as floats and then narrowed to 16 bits, which holds vertex numbers up to 65535.
std::vector<std::uint16_t> indices_of(const pugi::xml_node& node) {
    std::vector<std::uint16_t> indices;
    for (float v : floats(node.child_value("indices"), node))
        indices.push_back(static_cast<std::uint16_t>(v));
    return indices;
}

// The position is required, while uv falls back to 0 0 and the colour to FFFFFFFF. The braces fill
// the vertex by position, so their order must match its fields.
a3d::Vertex vertex_of(const pugi::xml_node& node) {
    const auto pos = floats_of(node, "pos", 3);
    const auto uv = floats_of(node, "uv", 2, {0, 0});
    return {pos[0], pos[1], pos[2], uv[0], uv[1], colour_word(node, "color", 0xFFFFFFFFu)};
}

std::vector<a3d::Vertex> vertices_of(const pugi::xml_node& node) {
    std::vector<a3d::Vertex> vertices;
    for (const pugi::xml_node& v : node.children("vertex"))
        vertices.push_back(vertex_of(v));
    return vertices;
}

void controller_settings(const pugi::xml_node& node, g::Controller& controller) {
    controller.set_loop_mode(integer(node, "loop", 0));
}

// Builds a track from the children of parent that carry the given name. With no such child the
// result is a null pointer, not an empty track, so setters receive null for a channel without
// keys. Each key must have a value of count numbers, which keeps the indexing inside value_of
// within bounds; a missing time means 0.
template <class Track, class Value>
Ptr<Track> linear_track(const pugi::xml_node& parent, const char* child, Value (*value_of)(const std::vector<float>&),
                        std::size_t count) {
    Ptr<Track> track;
    for (const pugi::xml_node& key : parent.children(child)) {
        if (!track)
            track.reset(new Track());
        const float time = number(key, "time", 0.0f);
        track->insert({value_of(floats_of(key, "value", count)), time});
    }
    // The range is taken from the first and last stored key, so this has to follow the loop. Keys
    // at 0 and 0.4 give the range 0 to 0.4.
    if (track && !track->empty())
        track->set_range(track->keys().front().time, track->keys().back().time);
    return track;
}

// These converters index without checking and rely on floats_of having enforced the length, or on
// a fallback of the right size.
math::Vector3 vector_value(const std::vector<float>& v) { return {v[0], v[1], v[2]}; }
math::Quaternion quaternion_value(const std::vector<float>& v) { return {v[0], v[1], v[2], v[3]}; }
float float_value(const std::vector<float>& v) { return v[0]; }
a3d::RgbaF colour_value(const std::vector<float>& v) { return {v[0], v[1], v[2], v[3]}; }

// Sprites stand up by a quarter turn about x unless told otherwise.
const std::vector<float> unit_rotation{0, 0, 0, 1};
// A rotation holds the sine and cosine of half its angle: for 90 degrees, sin 45 and cos 45 are
// both 0.70710677, placed in x and w.
const std::vector<float> sprite_rotation{0.70710677f, 0, 0, 0.70710677f};

// The same name serves two purposes here: the position, rotation and scale attributes give the
// fixed values, while child elements of those names are the keys. default_rotation replaces a
// missing rotation attribute and has no effect on rotation keys.
void transformation_of(const pugi::xml_node& node, g::TransformationController& transformation,
                       const std::vector<float>& default_rotation = unit_rotation) {
    controller_settings(node, transformation);
    const auto p = floats_of(node, "position", 3, {0, 0, 0});
    const auto r = floats_of(node, "rotation", 4, default_rotation);
    const auto s = floats_of(node, "scale", 3, {1, 1, 1});
    transformation.set_position(vector_value(p));
    transformation.set_rotation(quaternion_value(r));
    transformation.set_scale(vector_value(s));
    // Tested first because the matrix has no default: when the attribute is absent, the controller
    // keeps the initial matrix it was constructed with.
    if (node.attribute("initial")) {
        const auto m = floats_of(node, "initial", 16);
        math::Matrix4 initial;
        // The sixteen numbers are read row by row: number 6, counting from 0, lands in m[1][2].
        for (int i = 0; i < 16; ++i)
            initial.m[i / 4][i % 4] = m[static_cast<std::size_t>(i)];
        transformation.set_initial(initial);
    }
    transformation.set_position_keys(
        linear_track<g::LinearVectorInterpolator>(node, "position", &vector_value, 3));
    transformation.set_rotation_keys(
        linear_track<g::LinearQuaternionInterpolator>(node, "rotation", &quaternion_value, 4));
    transformation.set_scale_keys(linear_track<g::LinearVectorInterpolator>(node, "scale", &vector_value, 3));
    // Comes last, once the key tracks it depends on are in place.
    transformation.compute_range();
}

// Makes a controller with a single track of "key" children. The type of value_of is derived from
// what the controller's value() returns, so a converter of the wrong type fails to compile.
// Controller must be default constructible, and count must match the number of elements value_of
// reads.
template <class Controller>
boost::shared_ptr<Controller> value_controller(const pugi::xml_node& node, std::size_t count,
                                               std::decay_t<decltype(Controller().value())> (*value_of)(const std::vector<float>&)) {
    auto controller = boost::make_shared<Controller>();
    controller_settings(node, *controller);
    controller->set_keys(linear_track<typename Controller::track_type>(node, "key", value_of, count));
    controller->compute_range();
    return controller;
}

// Fixed offset, scale and angle come from attributes, their animation from child elements named
// after each channel. The finished controller is added to the map, so several texture_transform
// elements add several controllers, in document order.
void texture_transform_of(const pugi::xml_node& node, a3d::Map& map) {
    auto controller = boost::make_shared<a3d::TextureTransformationController>();
    controller_settings(node, *controller);
    const auto offset = floats_of(node, "offset", 2, {0, 0});
    const auto scale = floats_of(node, "scale", 2, {1, 1});
    controller->offset_u = offset[0];
    controller->offset_v = offset[1];
    controller->scale_u = scale[0];
    controller->scale_v = scale[1];
    controller->angle = number(node, "angle", 0.0f);
    // The table points at tracks stored inside the controller, which the local shared pointer
    // keeps alive throughout the loop. The strings are the child element names to look for.
    const std::pair<const char*, g::LinearInterpolator<g::LinearKey<float>>*> channels[] = {
        {"offset_u", &controller->offset_u_keys}, {"offset_v", &controller->offset_v_keys},
        {"scale_u", &controller->scale_u_keys},   {"scale_v", &controller->scale_v_keys},
        {"angle", &controller->angle_keys}};
    for (const auto& [name, track] : channels) {
        // Value and time both default to 0 here, so an empty <angle/> still inserts a key of 0 at
        // time 0. A channel without children keeps its track empty and its range unset.
        for (const pugi::xml_node& key : node.children(name))
            track->insert({number(key, "value", 0.0f), number(key, "time", 0.0f)});
        if (!track->empty())
            track->set_range(track->keys().front().time, track->keys().back().time);
    }
    controller->compute_range();
    map.add_controller(controller);
}

// An absent element leaves the map as constructed, which is how callers can pass the result of
// child() without testing it. Frames are read before the switcher and sequence because both use
// the number of frames as their default count.
void map_of(const pugi::xml_node& node, a3d::Map& map) {
    if (!node)
        return;
    map.texture_name = node.attribute("texture").value();
    // Both directions are read as numbers and any value other than zero turns wrapping on: "1 0"
    // wraps u but not v.
    const auto wrap = floats_of(node, "wrap", 2, {1, 1});
    map.wrap_u = wrap[0] != 0.0f;
    map.wrap_v = wrap[1] != 0.0f;
    for (const pugi::xml_node& f : node.children("frame")) {
        a3d::MapFrame frame;
        frame.name = f.attribute("name").value();
        const auto uv = floats_of(f, "uv", 4, {0, 0, 1, 1});
        const auto size = floats_of(f, "size", 2, {0, 0});
        const auto offset = floats_of(f, "offset", 2, {0, 0});
        frame.uv_left = uv[0];
        frame.uv_top = uv[1];
        frame.uv_right = uv[2];
        frame.uv_bottom = uv[3];
        // Sizes and offsets are parsed as floats and cut to whole numbers.
        frame.width = static_cast<std::int32_t>(size[0]);
        frame.height = static_cast<std::int32_t>(size[1]);
        frame.offset_x = static_cast<std::int32_t>(offset[0]);
        frame.offset_y = static_cast<std::int32_t>(offset[1]);
        map.frames.push_back(frame);
    }
    if (const pugi::xml_node s = node.child("switcher")) {
        auto* switcher = new a3d::TextureSwitcher();
        // owner takes over the new object at once, so it is released if a later attribute throws.
        // The raw pointer stays for access to the members of the derived type.
        Ptr<a3d::TextureAnimation> owner(switcher);
        for (const pugi::xml_node& key : s.children("key"))
            switcher->keys.insert({integer(key, "frame", 0), number(key, "time", 0.0f)});
        if (!switcher->keys.empty()) {
            switcher->keys.set_range(switcher->keys.keys().front().time, switcher->keys.keys().back().time);
            switcher->end_time = switcher->keys.keys().back().time;
            switcher->begin_time = switcher->keys.keys().front().time;
        }
        // The fallback is the current value, so an omitted attribute keeps the time set from the
        // keys, or the constructed one if there are none. Keys at 0 and 0.4 with end="0.5" give
        // begin 0 and end 0.5.
        switcher->begin_time = number(s, "begin", switcher->begin_time);
        switcher->end_time = number(s, "end", switcher->end_time);
        switcher->count = integer(s, "count", static_cast<int>(map.frames.size()));
        auto controller = boost::make_shared<a3d::TextureAnimationController>();
        controller_settings(s, *controller);
        controller->set_texture_animation(owner);
        // Copied into the controller after the attributes have had their say; reading begin() and
        // end() earlier would miss the overrides.
        controller->set_begin(switcher->begin());
        controller->set_end(switcher->end());
        map.add_controller(controller);
    }
    if (const pugi::xml_node s = node.child("sequence")) {
        auto* sequence = new a3d::TextureSequence();
        Ptr<a3d::TextureAnimation> owner(sequence);
        // Count, frame time and start are set before begin() and end() are asked for below, so the
        // controller's range reflects the description.
        sequence->count = integer(s, "count", static_cast<int>(map.frames.size()));
        sequence->frame_time = number(s, "frame_time", sequence->frame_time);
        sequence->start = number(s, "start", 0.0f);
        auto controller = boost::make_shared<a3d::TextureAnimationController>();
        controller_settings(s, *controller);
        controller->set_texture_animation(owner);
        controller->set_begin(sequence->begin());
        controller->set_end(sequence->end());
        map.add_controller(controller);
    }
    for (const pugi::xml_node& t : node.children("texture_transform"))
        texture_transform_of(t, map);
}

// Also works on a null node, when an object has no material element: every lookup then finds
// nothing and the defaults apply, giving alpha 1, white and two-sided.
void material_of(const pugi::xml_node& node, a3d::Material& material) {
    material.alpha = number(node, "alpha", 1.0f);
    material.blend_mode = integer(node, "blend", 0);
    const auto colour = floats_of(node, "color", 3, {255, 255, 255});
    material.diffuse =
        Sexy::Color(static_cast<int>(colour[0]), static_cast<int>(colour[1]), static_cast<int>(colour[2]), 255);
    material.two_sided = flag(node, "two_sided", true);
    map_of(node.child("diffuse"), material.diffuse_map);
    map_of(node.child("second"), material.second_map);
    // The alpha and color children are separate from the attributes of the same names: attributes
    // set the fixed value, children add a controller. The color attribute takes three numbers with
    // 255 as its default, whereas each color key takes four floats.
    if (const pugi::xml_node alpha = node.child("alpha"))
        material.add_controller(value_controller<a3d::MaterialAlphaController>(alpha, 1, &float_value));
    if (const pugi::xml_node colour_keys = node.child("color"))
        material.add_controller(value_controller<a3d::MaterialColorController>(colour_keys, 4, &colour_value));
}

// Shared by the smooth and the discrete form, which differ in controller and key types. Unlike
// linear_track, it hands over a track even when there are no keys, and a key without a value
// counts as 1.
template <class Controller, class Keys>
void add_visibility(const pugi::xml_node& node, a3d::Object& object) {
    auto controller = boost::make_shared<Controller>();
    controller_settings(node, *controller);
    Ptr<Keys> keys(new Keys());
    for (const pugi::xml_node& key : node.children("key"))
        keys->insert({number(key, "value", 1.0f), number(key, "time", 0.0f)});
    if (!keys->empty())
        keys->set_range(keys->keys().front().time, keys->keys().back().time);
    controller->set_keys(keys);
    controller->compute_range();
    object.add_controller(controller);
}

// A missing attribute reads as empty text and means mesh. Any other unknown word throws, so a
// misspelt kind is not silently drawn as a mesh.
int kind_of(const pugi::xml_node& node) {
    const std::string kind = node.attribute("kind").value();
    if (kind.empty() || kind == "mesh")
        return a3d::Object::static_mesh;
    if (kind == "morph")
        return a3d::Object::morph_mesh;
    if (kind == "sprite")
        return a3d::Object::sprite;
    if (kind == "none")
        return a3d::Object::nothing;
    throw DescriptionError(where(node) + " kind is mesh, morph, sprite or none");
}

// Fills one object in place. Quads and the mesh element append to the same vertex and index lists,
// quads first, and the centre is computed after both. The kind must be set before the transform is
// read, since it selects the default rotation.
void object_of(const pugi::xml_node& node, a3d::Object& object) {
    object.name = node.attribute("name").value();
    object.kind = kind_of(node);
    object.visibility = number(node, "visibility", 1.0f);
    object.depth_bias = integer(node, "depth_bias", 0);
    object.link_name = node.attribute("link").value();
    material_of(node.child("material"), object.material);
    for (const pugi::xml_node& quad : node.children("quad")) {
        const auto box = floats_of(quad, "box", 4);
        const auto uv = floats_of(quad, "uv", 4, {0, 0, 1, 1});
        const std::uint32_t colour = colour_word(quad, "color", 0xFFFFFFFFu);
        std::vector<Sexy::TriVertex> corners;
        a3d::make_quad(box[0], box[1], box[2], box[3], uv[0], uv[1], uv[2], uv[3], corners);
        // Taken before the four corners are appended, so it is the index of this quad's first
        // vertex: 0 for the first quad, 4 for the second.
        const auto base = static_cast<std::uint16_t>(object.mesh.vertices.size());
        for (int i : {0, 1, 2, 3})
            object.mesh.vertices.push_back(
                {corners[i].x, corners[i].y, 0.0f, corners[i].u, corners[i].v, colour});
        // Two triangles that share the edge between corners 1 and 2. For the second quad the
        // indices are 4 5 6 and 7 6 5.
        for (int i : {0, 1, 2, 3, 2, 1})
            object.mesh.indices.push_back(static_cast<std::uint16_t>(base + i));
    }
    if (const pugi::xml_node mesh = node.child("mesh")) {
        for (const a3d::Vertex& v : vertices_of(mesh))
            object.mesh.vertices.push_back(v);
        // Mesh indices are appended as written and count over the whole vertex list, quads
        // included: after one quad, the mesh's own first vertex is number 4.
        for (std::uint16_t i : indices_of(mesh))
            object.mesh.indices.push_back(i);
    }
    if (!object.mesh.vertices.empty()) {
        // The limits start out reversed so that the first vertex replaces both. The centre is the
        // middle of the bounding box, not the average of the vertices: x values 0, 1 and 10 give
        // 5. The emptiness test keeps the reversed limits from being used as a result.
        math::Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (const a3d::Vertex& v : object.mesh.vertices) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        object.mesh.centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    }
    if (const pugi::xml_node morph = node.child("morph")) {
        for (const pugi::xml_node& frame : morph.children("frame")) {
            object.morph.frames.push_back(vertices_of(frame));
            // One default centre per frame keeps the two lists the same length.
            object.morph.centres.push_back({});
        }
        for (const pugi::xml_node& key : morph.children("key"))
            object.morph.keys.insert({integer(key, "frame", 0), number(key, "time", 0.0f)});
        if (!object.morph.keys.empty())
            object.morph.keys.set_range(object.morph.keys.keys().front().time, object.morph.keys.keys().back().time);
        object.morph.indices = indices_of(morph);
        // The keys above pair frames with times; this optional child adds a controller that
        // animates the morph's time value itself.
        if (const pugi::xml_node time = morph.child("time"))
            object.morph.add_controller(value_controller<a3d::MorphTimeController>(time, 1, &float_value));
    }
    const std::vector<float>& rotation = object.kind == a3d::Object::sprite ? sprite_rotation : unit_rotation;
    if (const pugi::xml_node transform = node.child("transform")) {
        transformation_of(transform, object.transformation, rotation);
    } else {
        // Without a transform element the default rotation still has to be applied, or a sprite
        // would lose its quarter turn.
        object.transformation.set_rotation(quaternion_value(rotation));
        object.transformation.compute_range();
    }
    if (const pugi::xml_node visibility = node.child("visibility")) {
        if (flag(visibility, "discrete", false))
            add_visibility<a3d::DiscreteVisibilityController, a3d::DiscreteVisibilityKeys>(visibility, object);
        else
            add_visibility<a3d::VisibilityController, a3d::VisibilityKeys>(visibility, object);
    }
}

// Each setting has a default, so a bare camera element is valid. Its transform uses the plain unit
// rotation when none is given.
void camera_of(const pugi::xml_node& node, a3d::Camera& camera) {
    const auto viewport = floats_of(node, "viewport", 4, {0, 0, 1024, 768});
    camera.viewport = {viewport[0], viewport[1], viewport[2], viewport[3]};
    camera.set_fov(number(node, "fov", 1.0f));
    camera.near = number(node, "near", 1.0f);
    camera.far = number(node, "far", 10000.0f);
    camera.orthographic = flag(node, "orthographic", false);
    if (const pugi::xml_node transform = node.child("transform"))
        transformation_of(transform, camera.transformation);
    else
        camera.transformation.compute_range();
}

// Clears the animation first, then fills it in document order within each group of elements. An
// exception partway leaves what was already added.
void build(const pugi::xml_node& root, a3d::Animation& animation) {
    animation.clear();
    animation.hardware_transform = flag(root, "hardware_transform", false);
    for (const pugi::xml_node& node : root.children("object")) {
        auto object = std::make_shared<a3d::Object>();
        object_of(node, *object);
        animation.objects.push_back(object);
    }
    for (const pugi::xml_node& node : root.children("transformation")) {
        g::TransformationController transformation;
        transformation_of(node, transformation);
        // Stored by name, so a later element with the same name replaces the earlier one, and one
        // without a name goes under the empty string. Cameras below follow the same rule, whereas
        // objects and sounds are appended and keep duplicates.
        animation.named_transformations[node.attribute("name").value()] = transformation;
    }
    for (const pugi::xml_node& node : root.children("camera")) {
        auto camera = boost::make_shared<a3d::Camera>();
        camera_of(node, *camera);
        animation.cameras[node.attribute("name").value()] = camera;
    }
    if (const pugi::xml_node node = root.child("camera_switch")) {
        // Created as soon as the element exists, even without keys; the range is then left unset.
        animation.camera_switch = boost::make_shared<a3d::Animation::CameraSwitch>();
        for (const pugi::xml_node& key : node.children("key"))
            animation.camera_switch->insert({key.attribute("camera").value(), number(key, "time", 0.0f)});
        if (!animation.camera_switch->empty())
            animation.camera_switch->set_range(animation.camera_switch->keys().front().time,
                                               animation.camera_switch->keys().back().time);
    }
    if (const pugi::xml_node node = root.child("fog")) {
        // The presence of the element is enough to turn fog on; enabled="false" keeps the settings
        // but switches it off.
        animation.fog.enabled = flag(node, "enabled", true);
        animation.fog.density = number(node, "density", 0.0f);
        animation.fog.color = Sexy::Color(colour_word(node, "color", 0xFF000000u));
    }
    if (const pugi::xml_node node = root.child("sounds")) {
        animation.loop_sounds = flag(node, "loop", false);
        for (const pugi::xml_node& s : node.children("sound")) {
            auto sound = std::make_shared<a3d::Animation::SoundInfo>();
            sound->name = s.attribute("name").value();
            // The name is the one required attribute of a sound. An empty name is treated like a
            // missing one.
            if (sound->name.empty())
                throw DescriptionError(where(s) + " needs a name");
            sound->start = number(s, "start", 0.0f);
            sound->stop = number(s, "stop", 0.0f);
            sound->loop = flag(s, "loop", false);
            sound->fade_in = flag(s, "fade_in", false);
            animation.sounds.push_back(sound);
        }
    }
}

} // namespace

// On a parse failure or a missing root element the animation is untouched. On a malformed element
// it has already been cleared and may be partly filled, so callers should not use it after false.
// error is written on failure and left alone on success.
bool build_animation(const std::string& xml, popcap::a3d::Animation& animation, std::string& error) {
    pugi::xml_document document;
    // load_buffer works on its own copy of the text, so the caller's string stays unchanged.
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        error = std::string("not XML: ") + parsed.description();
        return false;
    }
    const pugi::xml_node root = document.child("animation");
    if (!root) {
        error = "the description has no <animation>";
        return false;
    }
    try {
        build(root, animation);
    } catch (const DescriptionError& e) {
        error = e.what();
        return false;
    }
    return true;
}

} // namespace orvex::a3d_tools
