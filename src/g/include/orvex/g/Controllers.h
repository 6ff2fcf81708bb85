// Controllers drive one property of one object over time: each maps the
// animation time to a local time of its own (offset, speed, a range that is
// clamped, repeated or run back and forth) and writes the value it finds
// there into its target. Controlled objects keep a list of them.
#pragma once

#include "orvex/g/Interpolators.h"

#include <m/matrix.h>
#include <m/ptr.h>
#include <m/stream.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <limits>
#include <vector>

namespace orvex::g {

class ControlledObj;

inline constexpr std::uint16_t controller_version = 0xFF02;
inline constexpr std::uint16_t controller_first_version = 0xFF00;

class Controller : public io::Object {
public:
    Controller() = default;
    Controller(const Controller&) = default;
    Controller& operator=(const Controller&) = default;

    // The base record: version, enabled, to_remove, a null target reference,
    // loop mode and the range, offset and speed.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // Writes the controller's value at the animation time into its target.
    virtual void update(float time) = 0;
    // False for every controller here.
    virtual bool is_paused() const { return false; }

    // The local time at an animation time; kept in current().
    float local_time(float time);

    ControlledObj* target() const { return target_; }
    void set_target(ControlledObj* target) { target_ = target; }
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled) { enabled_ = enabled; }
    bool to_remove() const { return to_remove_; }
    void set_to_remove(bool remove) { to_remove_ = remove; }
    // 0 clamp, 1 repeat, any other value back and forth.
    int loop_mode() const { return loop_mode_; }
    void set_loop_mode(int mode) { loop_mode_ = mode; }
    float begin() const { return begin_; }
    void set_begin(float begin) { begin_ = begin; }
    float end() const { return end_; }
    void set_end(float end) { end_ = end; }
    float offset() const { return offset_; }
    void set_offset(float offset) { offset_ = offset; }
    float speed() const { return speed_; }
    void set_speed(float speed) { speed_ = speed; }
    float start() const { return start_; }
    void set_start(float start) { start_ = start; }
    float current() const { return current_; }
    bool fixed() const { return fixed_; }
    float fixed_time() const { return fixed_time_; }
    void set_fixed(bool fixed, float time) {
        fixed_ = fixed;
        fixed_time_ = time;
    }

private:
    ControlledObj* target_ = nullptr;
    bool enabled_ = true;
    bool to_remove_ = false;
    std::int32_t loop_mode_ = 1;
    float begin_ = 0.0f;
    float end_ = std::numeric_limits<float>::infinity();
    float offset_ = 0.0f;
    float speed_ = 1.0f;
    float start_ = 0.0f;
    float current_ = 0.0f;
    bool fixed_ = false;
    float fixed_time_ = 0.0f;
};

using ControllerPtr = boost::shared_ptr<Controller>;

// A list of controllers in insertion order; entries may be empty (a stored
// controller of an unknown class).
class ControlledObjMixin {
public:
    ControlledObjMixin() = default;
    ControlledObjMixin(const ControlledObjMixin&) = default;
    ControlledObjMixin& operator=(const ControlledObjMixin&) = default;
    // Removes the first entry that holds the controller.
    virtual void remove_controller(const Controller* controller);
    virtual ~ControlledObjMixin() = default;

    const std::vector<ControllerPtr>& controllers() const { return controllers_; }
    std::size_t controller_count() const { return controllers_.size(); }

protected:
    std::vector<ControllerPtr> controllers_;
};

class ControlledObj : public io::Object, public ControlledObjMixin {
public:
    ControlledObj() = default;
    // Copies clone every controller through the factory of its class; the
    // clones target the new object.
    ControlledObj(const ControlledObj& other);
    ControlledObj& operator=(const ControlledObj& other);

    // The controller list: a u32 count and one object record per controller.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // Targets the controller at this object and appends it; its position.
    virtual std::size_t add_controller(const ControllerPtr& controller);
    // Runs the list once: empty entries are skipped, controllers flagged for
    // removal are dropped without an update, every other one is updated.
    virtual void set_time(float time);

private:
    void clone_controllers(const ControlledObj& other);
};

// Writes and reads a controller list (the form ControlledObj stores) into
// any list, attaching every controller read to the owner.
void write_controller_list(io::OStream& os, const std::vector<ControllerPtr>& controllers);
void read_controller_list(io::IStream& is, ControlledObj& owner);

// The transformation of a node: position, rotation and scale keys (or the
// defaults where a track is missing) composed after the inverse of the
// exported pose.
template <class VectorTrack, class RotationTrack>
class BasicTransformationController : public Controller {
public:
    using vector_track = VectorTrack;
    using rotation_track = RotationTrack;

    void update(float time) override {
        if (!enabled())
            return;
        evaluate(matrix_, local_time(time));
    }

    const math::Matrix4& matrix() const { return matrix_; }
    const math::Matrix4& initial() const { return initial_; }
    const math::Matrix4& initial_inverse() const { return initial_inverse_; }
    void set_initial(const math::Matrix4& initial) {
        initial_ = initial;
        initial_inverse_ = math::inverse(initial);
    }

    const math::Vector3& position() const { return position_; }
    void set_position(const math::Vector3& p) { position_ = p; }
    const math::Quaternion& rotation() const { return rotation_; }
    void set_rotation(const math::Quaternion& q) { rotation_ = q; }
    const math::Vector3& scale() const { return scale_; }
    math::Vector3& scale() { return scale_; }
    void set_scale(const math::Vector3& s) { scale_ = s; }

    const Ptr<VectorTrack>& position_keys() const { return position_keys_; }
    const Ptr<RotationTrack>& rotation_keys() const { return rotation_keys_; }
    const Ptr<VectorTrack>& scale_keys() const { return scale_keys_; }
    void set_position_keys(Ptr<VectorTrack> keys) { position_keys_ = std::move(keys); }
    void set_rotation_keys(Ptr<RotationTrack> keys) { rotation_keys_ = std::move(keys); }
    void set_scale_keys(Ptr<VectorTrack> keys) { scale_keys_ = std::move(keys); }

    float range_begin() const { return range_begin_; }
    float range_end() const { return range_end_; }
    // The range of the present tracks (from 100000 and 0), made the
    // controller's begin and end.
    void compute_range() {
        range_begin_ = 100000.0f;
        range_end_ = 0.0f;
        auto visit = [this](float b, float e) {
            range_begin_ = std::min(range_begin_, b);
            range_end_ = std::max(range_end_, e);
        };
        if (position_keys_)
            visit(position_keys_->begin_time(), position_keys_->end_time());
        if (rotation_keys_)
            visit(rotation_keys_->begin_time(), rotation_keys_->end_time());
        if (scale_keys_)
            visit(scale_keys_->begin_time(), scale_keys_->end_time());
        set_begin(range_begin_);
        set_end(range_end_);
    }

    // initial_inverse x scale x rotation(conjugate q) x translation, at a
    // local time; the discrete form multiplies by initial at the end.
    void evaluate(math::Matrix4& m, float local) const {
        const math::Vector3 p = has_keys(position_keys_) ? position_keys_->value_at(local) : position_;
        const math::Quaternion q =
            has_keys(rotation_keys_) ? normalized_rotation(rotation_keys_->value_at(local)) : rotation_;
        const math::Vector3 s = has_keys(scale_keys_) ? scale_keys_->value_at(local) : scale_;
        m = initial_inverse_;
        math::scale(m, s);
        math::rotate(m, math::rotation_matrix(math::conjugate(q)));
        math::translate(m, p);
        if (times_initial_)
            m *= initial_;
    }

protected:
    explicit BasicTransformationController(bool times_initial) : times_initial_(times_initial) {}

    template <class Track>
    static bool has_keys(const Ptr<Track>& track) {
        return track && !track->empty();
    }
    static math::Quaternion normalized_rotation(const math::Quaternion& q) { return math::normalized(q); }

    // The pointers, the defaults and the exported pose, as both forms store them.
    void write_fields(io::OStream& os) const {
        io::write_ptr(os, position_keys_);
        io::write_ptr(os, rotation_keys_);
        io::write_ptr(os, scale_keys_);
        write_defaults(os);
    }
    void write_defaults(io::OStream& os) const {
        io::write_value(os, position_);
        io::write_value(os, rotation_);
        io::write_value(os, scale_);
        io::write_value(os, initial_.m);
    }
    void read_defaults(io::IStream& is) {
        io::read_value(is, position_);
        io::read_value(is, rotation_);
        io::read_value(is, scale_);
        math::Matrix4 initial;
        if (io::read_value(is, initial.m))
            set_initial(initial);
    }

    Ptr<VectorTrack> position_keys_;
    Ptr<RotationTrack> rotation_keys_;
    Ptr<VectorTrack> scale_keys_;
    math::Vector3 position_{};
    math::Quaternion rotation_{};
    math::Vector3 scale_{1.0f, 1.0f, 1.0f};
    float range_begin_ = 0.0f;
    float range_end_ = 1.0f;
    math::Matrix4 matrix_ = math::Matrix4::identity();
    math::Matrix4 initial_ = math::Matrix4::identity();
    math::Matrix4 initial_inverse_ = math::Matrix4::identity();

private:
    bool times_initial_;
};

using LinearVectorInterpolator = LinearInterpolator<LinearKey<math::Vector3>>;
using LinearQuaternionInterpolator = LinearInterpolator<LinearKey<math::Quaternion>>;
using DiscreteVectorInterpolator = DiscreteInterpolator<DiscreteKey<math::Vector3>>;
using DiscreteQuaternionInterpolator = DiscreteInterpolator<DiscreteKey<math::Quaternion>>;

inline constexpr std::uint32_t transformation_version = 0xFFFFFF02;

class TransformationController
    : public BasicTransformationController<LinearVectorInterpolator, LinearQuaternionInterpolator> {
public:
    TransformationController() : BasicTransformationController(false) {}
    void write(io::OStream& os) const override;
    // Versions 0xFFFFFF00 to 0xFFFFFF02; any other first word is the oldest
    // form without a version. 0xFFFFFF01 holds three discrete tracks more,
    // read and dropped.
    void read(io::IStream& is) override;
};

class DiscreteTransformationController
    : public BasicTransformationController<DiscreteVectorInterpolator, DiscreteQuaternionInterpolator> {
public:
    DiscreteTransformationController() : BasicTransformationController(true) {}
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
};

// A controller of one linear track of T (or a fixed value without one) that
// hands its value to apply().
template <class T>
class LinearController : public Controller {
public:
    using track_type = LinearInterpolator<LinearKey<T>>;

    void write(io::OStream& os) const override {
        Controller::write(os);
        io::write_value(os, std::uint8_t{0});
        io::write_ptr(os, keys_);
        io::write_value(os, value_);
    }
    void read(io::IStream& is) override {
        Controller::read(is);
        std::uint8_t version = 0;
        io::read_value(is, version);
        io::read_ptr(is, keys_);
        io::read_value(is, value_);
        compute_range();
    }
    void update(float time) override {
        if (!enabled())
            return;
        const float local = local_time(time);
        apply(keys_ && !keys_->empty() ? keys_->value_at(local) : value_);
    }
    virtual void apply(const T& value) = 0;

    const Ptr<track_type>& keys() const { return keys_; }
    void set_keys(Ptr<track_type> keys) { keys_ = std::move(keys); }
    const T& value() const { return value_; }
    void set_value(const T& value) { value_ = value; }
    float range_begin() const { return range_begin_; }
    float range_end() const { return range_end_; }

    // The track's range (its begin below FLT_MAX, its end above 0), made the
    // controller's begin and end.
    void compute_range() {
        range_begin_ = FLT_MAX;
        range_end_ = 0.0f;
        if (keys_) {
            if (keys_->begin_time() < FLT_MAX)
                range_begin_ = keys_->begin_time();
            if (keys_->end_time() > 0.0f)
                range_end_ = keys_->end_time();
        }
        set_begin(range_begin_);
        set_end(range_end_);
    }

private:
    Ptr<track_type> keys_;
    T value_{};
    float range_begin_ = 0.0f;
    float range_end_ = 1.0f;
};

// A linear controller that calls a setter of its target; a target of
// another class is left alone.
template <class Target, class T, void (Target::*Setter)(T)>
class MethodLinearController : public LinearController<T> {
public:
    void apply(const T& value) override {
        if (auto* target = dynamic_cast<Target*>(this->target()))
            (target->*Setter)(value);
    }
};

} // namespace orvex::g
