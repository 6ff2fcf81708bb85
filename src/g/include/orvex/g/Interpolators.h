// Keyed value tracks: a sorted set of keys, each a value at a time, looked up
// by blending the two keys around a time (linear) or holding the last key
// reached (discrete). Stored as object records of the object streams.
#pragma once

#include <m/matrix.h>
#include <m/stream.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvex::g {

// Keys: the value first, then the time in seconds.
template <class T>
struct LinearKey {
    T value{};
    float time = 0.0f;
};

template <class T>
struct DiscreteKey {
    T value{};
    float time = 0.0f;
};

// Float keys of their own type (a class key of its own in files).
struct LinearFloatKey {
    float value = 0.0f;
    float time = 0.0f;
};

struct DiscreteFloatKey {
    float value = 0.0f;
    float time = 0.0f;
};

// The blend of two key values; types of other namespaces add overloads that
// argument-dependent lookup finds.
inline float interpolate(float a, float b, float f) { return a + (b - a) * f; }
inline math::Vector3 interpolate(const math::Vector3& a, const math::Vector3& b, float f) {
    return math::lerp(a, b, f);
}
inline math::Quaternion interpolate(const math::Quaternion& a, const math::Quaternion& b, float f) {
    return math::slerp(a, b, f);
}

// Stored form of a key value: the little-endian image of a plain value, a
// string as its byte count and bytes.
template <class T>
bool read_key_value(io::IStream& is, T& value) {
    return io::read_value(is, value);
}
inline bool read_key_value(io::IStream& is, std::string& value) { return is.read_string(value); }
template <class T>
void write_key_value(io::OStream& os, const T& value) {
    io::write_value(os, value);
}
inline void write_key_value(io::OStream& os, const std::string& value) { os.write_string(value); }

template <class T>
constexpr std::size_t stored_value_size() {
    if constexpr (std::is_same_v<T, std::string>)
        return 4;
    else
        return sizeof(T);
}

// The keys and range both families share.
template <class Key>
class KeyTrack : public io::Object {
public:
    using key_type = Key;
    using value_type = decltype(Key::value);

    // The range as the file stores it; never recomputed from the keys.
    float begin_time() const { return begin_time_; }
    float end_time() const { return end_time_; }
    void set_range(float begin, float end) {
        begin_time_ = begin;
        end_time_ = end;
    }

    const std::vector<Key>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    void clear() { keys_.clear(); }
    // Inserted by time; a key at a time already present is dropped (the
    // first one wins). True when inserted.
    bool insert(const Key& key) {
        auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                                   [](const Key& k, float t) { return k.time < t; });
        if (at != keys_.end() && at->time == key.time)
            return false;
        keys_.insert(at, key);
        return true;
    }

    // The first key whose time is greater than t; end() when none.
    typename std::vector<Key>::const_iterator upper_bound(float t) const {
        return std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Key& k) { return v < k.time; });
    }

protected:
    // begin, end, count and the keys, inserted one by one.
    void read_range_and_keys(io::IStream& is) {
        io::read_value(is, begin_time_);
        io::read_value(is, end_time_);
        std::uint32_t count = 0;
        if (!io::read_count(is, count, false, stored_value_size<value_type>() + 4))
            return;
        for (std::uint32_t i = 0; i < count; ++i) {
            Key key;
            read_key_value(is, key.value);
            io::read_value(is, key.time);
            if (is.fail())
                return;
            insert(key);
        }
    }
    void write_range_and_keys(io::OStream& os) const {
        io::write_value(os, begin_time_);
        io::write_value(os, end_time_);
        io::write_value(os, static_cast<std::uint32_t>(keys_.size()));
        for (const Key& key : keys_) {
            write_key_value(os, key.value);
            io::write_value(os, key.time);
        }
    }

    float begin_time_ = FLT_MAX;
    float end_time_ = FLT_MIN;
    std::vector<Key> keys_;
};

inline constexpr std::uint32_t linear_interpolator_version = 0xFFFFFF01;
inline constexpr std::uint32_t linear_interpolator_first_version = 0xFFFFFF00;

// Blends the two keys around a time. Lookups need at least one key.
template <class Key>
class LinearInterpolator : public KeyTrack<Key> {
public:
    using typename KeyTrack<Key>::value_type;

    void write(io::OStream& os) const override {
        io::write_value(os, linear_interpolator_version);
        this->write_range_and_keys(os);
    }
    // A first word that is not a version belongs to a record written without
    // one (the oldest form): the reader steps back over it.
    void read(io::IStream& is) override {
        std::uint32_t version = 0;
        if (!io::read_value(is, version))
            return;
        if (version != linear_interpolator_first_version && version != linear_interpolator_version) {
            is.step_back(4);
            version = linear_interpolator_first_version;
        }
        if (version == linear_interpolator_version)
            this->keys_.clear();
        this->read_range_and_keys(is);
    }

    // Before the first key its value, at or after the last key its value,
    // between two keys their blend.
    value_type value_at(float t) const
        requires(!std::is_same_v<value_type, int>)
    {
        const auto next = this->upper_bound(t);
        if (next == this->keys_.begin())
            return next->value;
        if (next == this->keys_.end())
            return this->keys_.back().value;
        const Key& prev = *(next - 1);
        const float f = (t - prev.time) / (next->time - prev.time);
        return interpolate(prev.value, next->value, f);
    }

    // The key at or before t and the key after it (null when t is at or
    // after the last key); before the first key, the first key alone.
    std::pair<const Key*, const Key*> bracket(float t) const {
        const auto next = this->upper_bound(t);
        if (next == this->keys_.begin())
            return {&*next, nullptr};
        if (next == this->keys_.end())
            return {&this->keys_.back(), nullptr};
        return {&*(next - 1), &*next};
    }
};

// Holds the value of the last key at or before a time (the first key before
// them all). Lookups need at least one key.
template <class Key>
class DiscreteInterpolator : public KeyTrack<Key> {
public:
    using typename KeyTrack<Key>::value_type;

    void write(io::OStream& os) const override {
        io::write_value(os, std::uint8_t{0});
        this->write_range_and_keys(os);
    }
    void read(io::IStream& is) override {
        std::uint8_t version = 0;
        if (!io::read_value(is, version))
            return;
        this->keys_.clear();
        this->read_range_and_keys(is);
    }

    value_type value_at(float t) const {
        const auto next = this->upper_bound(t);
        if (next == this->keys_.begin())
            return next->value;
        return (next - 1)->value;
    }

    // The n-th key counted from the first; stepping stops at the last.
    Key key_at(std::size_t n) const { return this->keys_[std::min(n, this->keys_.size() - 1)]; }
};

} // namespace orvex::g
