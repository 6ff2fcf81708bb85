// A curve through keyed values: cubic Hermite segments with
// Kochanek-Bartels tangents (bias, tension, continuity), prepared lazily.
// Tangents are in value units per segment.
#pragma once

#include <m/stream.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orvex::g {

template <class T>
class CubicInterpolator : public io::Object {
public:
    struct Key {
        T value{};
        T time{};
        T out_tangent{}; // leaving the key
        T in_tangent{};  // arriving at the key
    };

    void add_key(T value, T time) {
        keys_.push_back(Key{value, time, T(0), T(0)});
        prepared_ = false;
    }
    void set_start_tangent(T tangent) {
        start_tangent_ = tangent;
        start_tangent_set_ = true;
        prepared_ = false;
    }
    void set_end_tangent(T tangent) {
        end_tangent_ = tangent;
        end_tangent_set_ = true;
        prepared_ = false;
    }
    void set_parameters(T bias, T tension, T continuity) {
        bias_ = bias;
        tension_ = tension;
        continuity_ = continuity;
        prepared_ = false;
    }

    // Sorts the keys by time and computes their tangents.
    void prepare() {
        std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
        const std::size_t n = keys_.size();
        for (std::size_t k = 0; k < n; ++k) {
            Key& key = keys_[k];
            if (k == 0) {
                // A lone key has no neighbour: its curve is flat.
                key.out_tangent = start_tangent_set_ ? start_tangent_
                                  : n > 1           ? T(keys_[1].value - key.value)
                                                    : T(0);
            }
            if (k + 1 == n) {
                key.in_tangent = end_tangent_set_ ? end_tangent_
                                 : n > 1          ? T(key.value - keys_[k - 1].value)
                                                  : T(0);
            }
            if (k > 0 && k + 1 < n) {
                const T d0 = key.value - keys_[k - 1].value;
                const T d1 = keys_[k + 1].value - key.value;
                const T c = T(d0 * (T(1) + bias_));
                const T d1b = T(d1 * (T(1) - bias_));
                const T h = T(d1b - c) / T(2);
                key.out_tangent = (c + h * (T(1) + continuity_)) * (T(1) - tension_);
                key.in_tangent = (c + h * (T(1) - continuity_)) * (T(1) - tension_);
            }
        }
        prepared_ = true;
    }

    // The first value before the first key, the last after the last; 0 without keys.
    T value(T t) {
        if (!prepared_)
            prepare();
        if (keys_.empty())
            return T(0);
        if (t < keys_.front().time)
            return keys_.front().value;
        std::size_t i = 1;
        while (i < keys_.size() && !(keys_[i].time > t))
            ++i;
        if (i >= keys_.size())
            return keys_.back().value;
        const Key& k = keys_[i - 1];
        const Key& e = keys_[i];
        const T s = T((t - k.time) / (e.time - k.time));
        const T s2 = T(s * s);
        const T s3 = T(s * s2);
        return (s3 - T(2) * s2 + s) * k.out_tangent + (T(2) * s3 - T(3) * s2 + T(1)) * k.value +
               (T(3) * s2 - T(2) * s3) * e.value + (s3 - s2) * e.in_tangent;
    }

    const std::vector<Key>& keys() const { return keys_; }
    bool is_prepared() const { return prepared_; }

    // u32 1; bias, tension, continuity; the keys (u32 count, four values
    // each); prepared, start-set, end-set (1 byte each); start and end tangent.
    void write(io::OStream& os) const override {
        io::write_version(os, 1);
        io::write_value(os, bias_);
        io::write_value(os, tension_);
        io::write_value(os, continuity_);
        io::write_sequence(os, keys_, [](io::OStream& o, const Key& key) {
            io::write_value(o, key.value);
            io::write_value(o, key.time);
            io::write_value(o, key.out_tangent);
            io::write_value(o, key.in_tangent);
        });
        io::write_bool(os, prepared_);
        io::write_bool(os, start_tangent_set_);
        io::write_bool(os, end_tangent_set_);
        io::write_value(os, start_tangent_);
        io::write_value(os, end_tangent_);
    }

    // Any version; the key count may carry the count marker.
    void read(io::IStream& is) override {
        std::uint32_t version = 0;
        io::read_value(is, version);
        io::read_value(is, bias_);
        io::read_value(is, tension_);
        io::read_value(is, continuity_);
        io::read_sequence(
            is, keys_,
            [](io::IStream& i, Key& key) {
                io::read_value(i, key.value);
                io::read_value(i, key.time);
                io::read_value(i, key.out_tangent);
                io::read_value(i, key.in_tangent);
            },
            true, 4 * sizeof(T));
        io::read_bool(is, prepared_);
        io::read_bool(is, start_tangent_set_);
        io::read_bool(is, end_tangent_set_);
        io::read_value(is, start_tangent_);
        io::read_value(is, end_tangent_);
    }

private:
    std::vector<Key> keys_;
    T bias_{}, tension_{}, continuity_{};
    bool prepared_ = false;
    bool start_tangent_set_ = false;
    bool end_tangent_set_ = false;
    T start_tangent_{}, end_tangent_{};
};

} // namespace orvex::g
