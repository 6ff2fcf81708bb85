// Helpers of the a3d tests: a per-process scratch folder, byte builders for
// hand-made stream fixtures, a canonical text of a model, fake loaders and
// sound services, and small models built in code.
#pragma once

#include "A3dWriter.h"

#include <orvex/popcap/a3d/AnimationRender.h>
#include <orvex/popcap/a3d/Controllers.h>
#include <orvex/popcap/a3d/Reader.h>

#include <m/factory.h>
#include <m/stream.h>
#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace a3dtest {

namespace a3d = orvex::popcap::a3d;
namespace g = orvex::g;
namespace io = orvex::io;
namespace math = orvex::math;

// A scratch folder of the test process, current while it lives.
class Scratch {
public:
    Scratch() {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose.
        char pattern[] = "/tmp/a3d_test_XXXXXX";
        if (::mkdtemp(pattern))
            path_ = pattern;
        // The working directory belongs to the whole process, so relative paths in any code under
        // test resolve here. Scratch objects that overlap must end in reverse order to restore it
        // properly.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~Scratch() {
        // The overloads taking an error code do not report failures by throwing, which a
        // destructor must not do.
        std::error_code error;
        // The process leaves the folder before it is removed.
        std::filesystem::current_path(previous_, error);
        std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
    const std::filesystem::path p(path);
    // A bare file name has no parent, and there is then no folder to create.
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // function returns. Binary mode keeps the bytes unchanged.
    std::ofstream(p, std::ios::binary) << bytes;
}

// Bytes of a stream written field by field, little-endian. Object records
// are spelled out (tag, key, reserved word, factory name or id, data
// length); a builder and the bodies made inside it share the factory ids.
class Bytes {
public:
    // A fresh builder starts its own numbering of factory names; nested() makes one that continues
    // an existing numbering.
    Bytes() : names_(std::make_shared<std::map<std::string, std::uint32_t>>()) {}

    Bytes& u8(std::uint8_t v) { return put(&v, 1); }
    Bytes& u16(std::uint16_t v) { return put(&v, 2); }
    Bytes& u32(std::uint32_t v) { return put(&v, 4); }
    Bytes& i32(std::int32_t v) { return put(&v, 4); }
    Bytes& f32(float v) { return put(&v, 4); }
    // Writes the values alone, without a count in front.
    Bytes& floats(std::initializer_list<float> values) {
        for (float v : values)
            f32(v);
        return *this;
    }
    // Writes a four-byte length and then the characters without a terminator: "ab" becomes 2, 0,
    // 0, 0, 'a', 'b'.
    Bytes& str(const std::string& s) {
        u32(static_cast<std::uint32_t>(s.size()));
        data_ += s;
        return *this;
    }
    // Adds the bytes as they are with no length, for parts that were built elsewhere or are broken
    // on purpose.
    Bytes& raw(const std::string& s) {
        data_ += s;
        return *this;
    }
    // The 17-byte header and the flags (2: objects carry their data length).
    Bytes& header(std::uint32_t flags = 2) {
        // The name goes in without a length or terminator, so the whole header takes 17 + 4 = 21
        // bytes.
        data_ += "orvex::io::Stream";
        return u32(flags);
    }
    // Tag, key and reserved word, 12 bytes in all. A key of 0 marks null, so real objects need
    // another key.
    Bytes& null_record() { return u32(0xFFFFFF01).u32(0).u32(0); }
    // The same three words with the key of an object, and no factory name, length or body after
    // them.
    Bytes& reference(std::uint32_t key) { return u32(0xFFFFFF01).u32(key).u32(0); }
    // A new object record of the class with the body the function writes.
    Bytes& object(std::uint32_t key, const std::string& class_name, const std::function<void(Bytes&)>& body) {
        u32(0xFFFFFF01).u32(key).u32(0);
        // Must come before the body is built. If the body names further classes, the outer class
        // then gets the lower id, matching the order of the names in the finished stream.
        factory(class_name);
        // The body is built apart because its length has to be written in front of it.
        Bytes inner = nested();
        body(inner);
        // Counts only the body, not the tag, key or factory name before it. Objects nested in the
        // body are counted in full.
        u32(static_cast<std::uint32_t>(inner.data_.size()));
        data_ += inner.data_;
        return *this;
    }
    // The count record of a pointer ("long", always 0).
    Bytes& count(std::uint32_t key) {
        u32(0xFFFFFF01).u32(key).u32(0);
        factory("long");
        // The first value is the data length of 4 bytes, the second the count itself.
        return u32(4).i32(0);
    }
    // A pointer takes two records, the object's and its count's, so a null one needs both as null.
    Bytes& null_pointer() { return null_record().null_record(); }
    Bytes& identity() {
        return floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    }
    // The base record of a controller (current form).
    Bytes& controller_base(int loop_mode = 0, float begin = 0, float end = 0, bool enabled = true) {
        // The two flag bytes and the version word are followed by a zero word and the loop mode: 2
        // + 1 + 1 + 4 + 4 = 12 bytes, then 16 bytes of floats.
        u16(0xFF02).u8(enabled ? 1 : 0).u8(0).u32(0).i32(loop_mode);
        return floats({begin, end, 0.0f, 1.0f});
    }
    // Starts with no data but shares the id table, so a class named outside is written by id
    // inside, and the other way round.
    Bytes nested() const {
        Bytes b;
        b.names_ = names_;
        return b;
    }
    const std::string& str() const { return data_; }
    std::size_t size() const { return data_.size(); }

private:
    // Copies the value as it lies in memory, so the little-endian layout relies on the tests
    // running on a little-endian machine.
    Bytes& put(const void* p, std::size_t n) {
        data_.append(static_cast<const char*>(p), n);
        return *this;
    }
    // The first use of a class writes 0 and its name, later uses write only its id. In a new
    // builder "long" first gives 0, 4, "long", and the second time just 1.
    void factory(const std::string& name) {
        auto it = names_->find(name);
        if (it != names_->end()) {
            u32(it->second);
            return;
        }
        // Taken before the insertion, so ids start at 1 and 0 stays free as the mark of a new
        // name.
        const auto id = static_cast<std::uint32_t>(names_->size() + 1);
        names_->emplace(name, id);
        u32(0).str(name);
    }

    std::string data_;
    std::shared_ptr<std::map<std::string, std::uint32_t>> names_;
};

// An input stream over bytes that begin with the stream header.
class ByteStream {
public:
    // buffer_ is declared before stream_ because the stream is built on its address and must not
    // outlive it.
    explicit ByteStream(const std::string& bytes) : buffer_(bytes), stream_(&buffer_) { stream_.open(); }
    io::IStream& operator*() { return stream_; }
    io::IStream* operator->() { return &stream_; }

private:
    std::stringbuf buffer_;
    io::IStream stream_;
};

// Record bytes after a header, read by the function.
template <class Read>
bool read_bytes(const std::string& record, Read read) {
    // Supplies the header that opening the stream expects, so the caller passes the record alone.
    ByteStream stream(Bytes().header().str() + record);
    read(*stream);
    // Only the stream's state is judged; bytes the function left unread do not make the result
    // false.
    return !stream->fail();
}

// Nine significant digits tell any two different floats apart, so equal texts mean equal finite
// values. Negative zero prints as "-0" and would differ from "0".
inline std::string text(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

inline std::string text(const math::Matrix4& m) {
    std::string s = "[";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            s += (r || c ? " " : "") + text(m.m[r][c]);
    return s + "]";
}

template <class T>
std::string value_text(const T& v) {
    // The type is chosen at compile time, so only the branch that fits T has to compile. Types not
    // listed go to the text overloads.
    if constexpr (std::is_same_v<T, std::string>)
        return "\"" + v + "\"";
    else if constexpr (std::is_same_v<T, math::Vector3>)
        return "(" + text(v.x) + " " + text(v.y) + " " + text(v.z) + ")";
    else if constexpr (std::is_same_v<T, math::Quaternion>)
        return "(" + text(v.x) + " " + text(v.y) + " " + text(v.z) + " " + text(v.w) + ")";
    else if constexpr (std::is_same_v<T, a3d::RgbaF>)
        return "(" + text(v.r) + " " + text(v.g) + " " + text(v.b) + " " + text(v.a) + ")";
    else if constexpr (std::is_same_v<T, int>)
        return std::to_string(v);
    else
        return text(v);
}

template <class Track>
std::string track_text(const Track& track) {
    // A float track over 0 to 1 with the single key 5 at time 0 reads "{0..1: 5@0}".
    std::string s = "{" + text(track.begin_time()) + ".." + text(track.end_time()) + ":";
    for (const auto& key : track.keys())
        s += " " + value_text(key.value) + "@" + text(key.time);
    return s + "}";
}

template <class Track>
std::string track_text(const orvex::Ptr<Track>& track) {
    // A missing track reads "null", which differs from a track without keys.
    return track ? track_text(*track) : std::string("null");
}

std::string controllers_text(const g::ControlledObj& owner);

inline std::string controller_text(const g::Controller& c) {
    // typeid of a reference gives the class of the actual object, so controllers held through the
    // base still show their own name.
    std::string s = orvex::stored_class_name(typeid(c)) + " on=" + std::to_string(c.enabled()) +
                    " remove=" + std::to_string(c.to_remove()) + " loop=" + std::to_string(c.loop_mode()) +
                    " range=" + text(c.begin()) + ".." + text(c.end()) + " offset=" + text(c.offset()) +
                    " speed=" + text(c.speed());
    // Generic because the two transformation classes passed to it offer the same accessors under
    // different types.
    auto transformation = [&](const auto& t) {
        s += " position=" + track_text(t.position_keys()) + " rotation=" + track_text(t.rotation_keys()) +
             " scale=" + track_text(t.scale_keys()) + " defaults=" + value_text(t.position()) +
             value_text(t.rotation()) + value_text(t.scale()) + " initial=" + text(t.initial());
    };
    // The first cast that succeeds adds the fields of that class. A class not listed here shows
    // only the common part, so a new controller needs its own branch before its keys are compared.
    if (auto* t = dynamic_cast<const g::TransformationController*>(&c))
        transformation(*t);
    else if (auto* d = dynamic_cast<const g::DiscreteTransformationController*>(&c))
        transformation(*d);
    else if (auto* f = dynamic_cast<const g::LinearController<float>*>(&c))
        s += " keys=" + track_text(f->keys()) + " value=" + text(f->value());
    else if (auto* r = dynamic_cast<const g::LinearController<a3d::RgbaF>*>(&c))
        s += " keys=" + track_text(r->keys()) + " value=" + value_text(r->value());
    else if (auto* v = dynamic_cast<const a3d::VisibilityController*>(&c))
        s += " keys=" + track_text(v->keys());
    else if (auto* dv = dynamic_cast<const a3d::DiscreteVisibilityController*>(&c))
        s += " keys=" + track_text(dv->keys());
    else if (auto* ta = dynamic_cast<const a3d::TextureAnimationController*>(&c)) {
        // A missing texture animation gives null in both casts and reads "none", as does a kind
        // not known here.
        if (auto* seq = dynamic_cast<const a3d::TextureSequence*>(ta->texture_animation().get()))
            s += " sequence=" + std::to_string(seq->count) + "/" + text(seq->frame_time) + "/" + text(seq->start);
        else if (auto* sw = dynamic_cast<const a3d::TextureSwitcher*>(ta->texture_animation().get()))
            s += " switcher=" + std::to_string(sw->count) + " " + track_text(sw->keys) + " " + text(sw->begin_time) +
                 ".." + text(sw->end_time) + " names=" + std::to_string(sw->texture_names.size());
        else
            s += " none";
    } else if (auto* tt = dynamic_cast<const a3d::TextureTransformationController*>(&c))
        s += " tracks=" + track_text(tt->offset_u_keys) + track_text(tt->offset_v_keys) +
             track_text(tt->scale_u_keys) + track_text(tt->scale_v_keys) + track_text(tt->angle_keys) +
             " defaults=" + text(tt->offset_u) + "," + text(tt->offset_v) + "," + text(tt->scale_u) + "," +
             text(tt->scale_v) + "," + text(tt->angle);
    return s;
}

inline std::string controllers_text(const g::ControlledObj& owner) {
    std::string s = "[";
    // An empty slot is written out too, so a lost controller shows as a difference and not just as
    // a shorter list.
    for (const auto& c : owner.controllers())
        s += "\n    " + (c ? controller_text(*c) : std::string("empty"));
    return s + "]";
}

inline std::string vertices_text(const std::vector<a3d::Vertex>& vertices) {
    std::string s;
    for (const a3d::Vertex& v : vertices) {
        char buf[32];
        // Eight hexadecimal digits with leading zeros, so the colour channels can be read off and
        // the width does not vary.
        std::snprintf(buf, sizeof buf, "%08X", v.color);
        s += " (" + text(v.x) + " " + text(v.y) + " " + text(v.z) + " " + text(v.u) + " " + text(v.v) + " " + buf +
             ")";
    }
    return s;
}

inline std::string indices_text(const std::vector<std::uint16_t>& indices) {
    std::string s;
    for (auto i : indices)
        s += " " + std::to_string(i);
    return s;
}

inline std::string map_text(const a3d::Map& map) {
    // The two wrap values stand side by side without a separator, so both set reads "wrap=11".
    std::string s = "map \"" + map.texture_name + "\" video=\"" + map.video_name + "\" wrap=" +
                    std::to_string(map.wrap_u) + std::to_string(map.wrap_v) + " frames:";
    for (const a3d::MapFrame& f : map.frames)
        s += " [" + f.name + " " + text(f.uv_left) + " " + text(f.uv_top) + " " + text(f.uv_right) + " " +
             text(f.uv_bottom) + " " + std::to_string(f.width) + "x" + std::to_string(f.height) + "+" +
             std::to_string(f.offset_x) + "+" + std::to_string(f.offset_y) + "]";
    return s + " " + controllers_text(map);
}

inline std::string camera_text(const a3d::Camera& c) {
    // The camera's own transformation is written separately from its list of controllers, since it
    // is not reached through that list here.
    return "camera vp=" + text(c.viewport.left) + "," + text(c.viewport.top) + "," + text(c.viewport.right) + "," +
           text(c.viewport.bottom) + " fov=" + text(c.fov) + "/" + text(c.fov_scaled) + " clip=" + text(c.near) +
           ".." + text(c.far) + " ortho=" + std::to_string(c.orthographic) + " " +
           controller_text(c.transformation) + " " + controllers_text(c);
}

// Everything the reader fills, as text, for comparisons.
inline std::string model_text(const a3d::Animation& a) {
    std::string s = "hardware=" + std::to_string(a.hardware_transform) + " reserved=" +
                    std::to_string(a.reserved[0]) + "," + std::to_string(a.reserved[1]) +
                    "\nfog on=" + std::to_string(a.fog.enabled) + " density=" + text(a.fog.density) + " colour=" +
                    std::to_string(a.fog.color.ToInt()) + " " + controllers_text(a.fog) + "\n";
    for (const auto& [name, t] : a.named_transformations)
        s += "named " + name + ": " + controller_text(t) + "\n";
    // A camera entry may be null and is then written as such. The objects and sounds further down
    // are used without a test and must exist.
    for (const auto& [name, c] : a.cameras)
        s += "camera " + name + ": " + (c ? camera_text(*c) : "null") + "\n";
    s += "switch " + (a.camera_switch ? track_text(*a.camera_switch) : std::string("none")) + "\n";
    for (const auto& o : a.objects) {
        const a3d::Material& m = o->material;
        s += "object \"" + o->name + "\" kind=" + std::to_string(o->kind) + " visibility=" + text(o->visibility) +
             " bias=" + std::to_string(o->depth_bias) + " link=\"" + o->link_name + "\"\n  mesh" +
             vertices_text(o->mesh.vertices) + " |" + indices_text(o->mesh.indices) + " | " +
             value_text(o->mesh.centre) + "\n  morph frames=" + std::to_string(o->morph.frames.size());
        // Frames are put in braces, so the same vertices split differently between frames give
        // another text.
        for (const auto& f : o->morph.frames)
            s += " {" + vertices_text(f) + " }";
        s += " keys=" + track_text(o->morph.keys) + " |" + indices_text(o->morph.indices) + " centres:";
        for (const auto& c : o->morph.centres)
            s += " " + value_text(c);
        s += " " + controllers_text(o->morph) + "\n  material alpha=" + text(m.alpha) + " blend=" +
             std::to_string(m.blend_mode) + " diffuse=" + std::to_string(m.diffuse.ToInt()) + " two_sided=" +
             std::to_string(m.two_sided) + " " + controllers_text(m) + "\n  diffuse " + map_text(m.diffuse_map) +
             "\n  second " + map_text(m.second_map) + "\n  transformation " + controller_text(o->transformation) +
             "\n  controllers " + controllers_text(*o) + "\n";
    }
    // Sounds come last, in the order they are stored, and that order counts in a comparison.
    s += "sounds loop=" + std::to_string(a.loop_sounds);
    for (const auto& sound : a.sounds)
        s += " [" + sound->name + " " + text(sound->start) + ".." + text(sound->stop) + " loop=" +
             std::to_string(sound->loop) + " fade=" + std::to_string(sound->fade_in) + "]";
    return s;
}

// Reads a whole ".a3d" byte string into an animation; false when the
// stream failed.
inline bool read_model(const std::string& bytes, a3d::Animation& animation) {
    // The bytes must include the stream header, unlike those given to read_bytes.
    ByteStream stream(bytes);
    a3d::read_animation(*stream, animation);
    // On false the animation is not cleared here and may hold whatever was read before the
    // failure.
    return !stream->fail();
}

inline std::shared_ptr<Sexy::MemoryImage> solid_image(int w, int h, std::uint32_t argb, const std::string& name = "") {
    auto image = std::make_shared<Sexy::MemoryImage>(w, h);
    // Sets every pixel to the one colour, so a test can tell from a rendered pixel which picture
    // it came from.
    image->Fill(argb);
    image->mFilePath = name;
    return image;
}

// Pictures by path; records every request.
class FakeLoader : public a3d::AnimationLoaderBase {
public:
    std::shared_ptr<Sexy::Image> load_image(const std::string& path) override {
        // Noted before the lookup, so requests for missing pictures and repeated requests appear
        // as well.
        requests.push_back(path);
        auto it = images.find(path);
        // An unknown path gives null, which lets a test play a missing file by leaving it out of
        // the map.
        return it != images.end() ? it->second : nullptr;
    }
    std::map<std::string, std::shared_ptr<Sexy::Image>> images;
    std::vector<std::string> requests;
};

// A textured rectangle (x, y)-(x + w, y + h) on screen (y down), two
// triangles, with the texture as diffuse map.
inline a3d::ObjectPtr screen_quad(std::shared_ptr<Sexy::Image> texture, float x, float y, float w, float h,
                                  const std::string& name = "quad") {
    auto object = std::make_shared<a3d::Object>();
    object->name = name;
    object->kind = a3d::Object::static_mesh;
    object->material.diffuse = Sexy::Color(255, 255, 255, 255);
    // The name and the picture are both set, so the quad has its texture without going through a
    // loader.
    object->material.diffuse_map.texture_name = name;
    object->material.diffuse_map.texture = std::move(texture);
    // 0 - y: no negative zero.
    object->mesh.vertices = {{x, 0 - y, 0, 0, 0, 0xFFFFFFFF},
                             {x + w, 0 - y, 0, 1, 0, 0xFFFFFFFF},
                             {x, 0 - (y + h), 0, 0, 1, 0xFFFFFFFF},
                             {x + w, 0 - (y + h), 0, 1, 1, 0xFFFFFFFF}};
    // Vertices 0 and 1 are the top corners, 2 and 3 the bottom ones. Both triangles run the same
    // way round and share the edge between 1 and 2.
    object->mesh.indices = {0, 1, 2, 3, 2, 1};
    // Without keys the object stays where its vertices place it until move_keys gives it a track.
    object->transformation.compute_range();
    return object;
}

// Position keys (time, x, y) on an object's transformation (screen y down).
inline void move_keys(a3d::Object& object, std::initializer_list<std::array<float, 3>> keys) {
    orvex::Ptr<g::LinearVectorInterpolator> track(new g::LinearVectorInterpolator());
    // Each entry is time first, while a track key is value first. The entry {0.5, 10, 20} becomes
    // position (10, -20, 0) at time 0.5, because y points up in the model.
    for (const auto& k : keys)
        track->insert({{k[1], -k[2], 0}, k[0]});
    // Needs at least one key, since front and back of an empty list are undefined.
    track->set_range(track->keys().front().time, track->keys().back().time);
    object.transformation.set_position_keys(track);
    object.transformation.set_loop_mode(0);
    // Comes after the new track is set, so the range is worked out from these keys and not from
    // the earlier ones.
    object.transformation.compute_range();
}

// Records the sound calls of the animation instances.
class FakeSounds : public a3d::AnimationSoundService {
public:
    int play(int id, bool looping) override {
        // Logs the instance number about to be returned, so later calls can be matched to their
        // sound. The first play of sound 3, looping, gives "play 3 loop -> 100".
        calls.push_back("play " + std::to_string(id) + (looping ? " loop" : "") + " -> " + std::to_string(next));
        return next++;
    }
    void fade_in(int instance, double speed) override {
        calls.push_back("fade_in " + std::to_string(instance) + " " + text(static_cast<float>(speed)));
    }
    void fade_out(int instance, bool stop, double speed) override {
        // Reads "fade_out 100 stop 0.5" when the sound is to stop after the fade, else "fade_out
        // 100 0.5". The speed is narrowed to float to use the common number format.
        calls.push_back("fade_out " + std::to_string(instance) + (stop ? " stop " : " ") +
                        text(static_cast<float>(speed)));
    }
    void stop(int instance) override { calls.push_back("stop " + std::to_string(instance)); }
    void set_position(int instance, float seconds) override {
        calls.push_back("position " + std::to_string(instance) + " " + text(seconds));
    }
    float length(int id) override {
        // A sound without an entry in lengths has length 0, so tests that depend on a length must
        // fill it in.
        auto it = lengths.find(id);
        return it != lengths.end() ? it->second : 0.0f;
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        // The swap empties the log, so each take gives only the calls made since the one before.
        // Instance numbers keep counting.
        out.swap(calls);
        return out;
    }
    std::vector<std::string> calls;
    std::map<int, float> lengths;
    // Starts well above the small sound ids a test would use, so an instance and a sound are not
    // mixed up in the log.
    int next = 100;
};

} // namespace a3dtest
