#include "orvex/g/Controllers.h"

#include <m/copy_context.h>
#include <m/factory.h>

#include <cmath>

namespace orvex::g {

void Controller::write(io::OStream& os) const {
    io::write_value(os, controller_version);
    io::write_bool(os, enabled_);
    io::write_bool(os, to_remove_);
    io::write_value(os, std::uint32_t{0}); // the target is never stored
    io::write_value(os, loop_mode_);
    io::write_value(os, begin_);
    io::write_value(os, end_);
    io::write_value(os, offset_);
    io::write_value(os, speed_);
}

void Controller::read(io::IStream& is) {
    std::uint16_t version = 0;
    if (!io::read_value(is, version))
        return;
    if (version < controller_first_version) {
        is.step_back(2);
        version = controller_first_version;
    }
    if (version == controller_first_version) {
        std::uint32_t enabled = 0;
        if (io::read_value(is, enabled))
            enabled_ = enabled != 0;
    } else {
        io::read_bool(is, enabled_);
        if (version >= controller_version)
            io::read_bool(is, to_remove_);
        else
            to_remove_ = false;
    }
    // The stored target is read and dropped; an object it brings along stays
    // with the stream until the stream is done.
    if (io::Object* stored = is.read_object_or_skip(); stored && is.last_object_was_new()) {
        Ptr<io::Object> owner(stored);
        is.keep_block(owner.refs());
    }
    target_ = nullptr;
    if (version == controller_first_version)
        return;
    io::read_value(is, loop_mode_);
    io::read_value(is, begin_);
    io::read_value(is, end_);
    io::read_value(is, offset_);
    io::read_value(is, speed_);
}

float Controller::local_time(float time) {
    if (!enabled_)
        return current_;
    current_ = fixed_ ? fixed_time_ : (time - start_) * speed_ + offset_;
    if (loop_mode_ != 0 && end_ != std::numeric_limits<float>::infinity()) {
        const float length = end_ - begin_;
        if (length <= 0.0f) {
            current_ = begin_;
        } else {
            const float p = (current_ - begin_) / length;
            const float n = std::floor(p);
            const float f = p - n;
            // fmod: any float, also one beyond the integers, tells its parity.
            const bool odd = std::fabs(std::fmod(n, 2.0f)) == 1.0f;
            if (loop_mode_ == 1 || !odd)
                current_ = begin_ + f * length;
            else
                current_ = end_ - f * length;
        }
    } else {
        current_ = std::min(std::max(current_, begin_), end_);
    }
    return current_;
}

void ControlledObjMixin::remove_controller(const Controller* controller) {
    for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
        if (it->get() == controller) {
            controllers_.erase(it);
            return;
        }
}

ControlledObj::ControlledObj(const ControlledObj& other) : io::Object(other), ControlledObjMixin() {
    clone_controllers(other);
}

ControlledObj& ControlledObj::operator=(const ControlledObj& other) {
    if (this != &other)
        clone_controllers(other);
    return *this;
}

void ControlledObj::clone_controllers(const ControlledObj& other) {
    controllers_.clear();
    controllers_.reserve(other.controllers_.size());
    for (const ControllerPtr& controller : other.controllers_) {
        if (!controller) {
            controllers_.emplace_back();
            continue;
        }
        const CopyTypeName type_name = [](const void* source) {
            return stored_class_name(typeid(*static_cast<const Controller*>(source)));
        };
        auto* copy = static_cast<Controller*>(
            copy_in_new_context(complete_object_address(controller.get()), type_name));
        ControllerPtr clone(copy);
        clone->set_target(this);
        controllers_.push_back(std::move(clone));
    }
}

void write_controller_list(io::OStream& os, const std::vector<ControllerPtr>& controllers) {
    io::write_value(os, static_cast<std::uint32_t>(controllers.size()));
    for (const ControllerPtr& controller : controllers)
        os.write_object(controller.get());
}

namespace {

// Lists inside records inside lists: a damaged file could nest them until
// the stack runs out; files of this system nest a few levels at most.
constexpr int max_list_depth = 32;
thread_local int list_depth = 0;

} // namespace

void read_controller_list(io::IStream& is, ControlledObj& owner) {
    if (list_depth >= max_list_depth) {
        const TextualErrorInfo info("Controller lists nested too deeply.");
        is.setstate(io::Stream::failbit, &info);
        return;
    }
    struct Nesting {
        Nesting() { ++list_depth; }
        ~Nesting() { --list_depth; }
    } nesting;
    std::uint32_t count = 0;
    if (!io::read_count(is, count, false, 4))
        return;
    for (std::uint32_t i = 0; i < count && !is.fail(); ++i) {
        io::Object* stored = is.read_object_or_skip();
        // A new object is owned at once, also when its data failed: through a
        // count block the stream knows (so no later pointer record takes it a
        // second time), held by the list's shared pointer.
        boost::shared_ptr<io::Object> shared;
        if (stored && is.last_object_was_new()) {
            Ptr<io::Object> block(stored);
            is.keep_block(block.refs());
            shared.reset(stored, [block](io::Object*) mutable { block.reset(); });
        }
        if (is.fail())
            return;
        // A skipped class, an object read before (owned elsewhere) or one that
        // is no controller leaves an empty entry.
        owner.add_controller(boost::dynamic_pointer_cast<Controller>(shared));
    }
}

void ControlledObj::write(io::OStream& os) const { write_controller_list(os, controllers_); }

void ControlledObj::read(io::IStream& is) { read_controller_list(is, *this); }

std::size_t ControlledObj::add_controller(const ControllerPtr& controller) {
    if (controller)
        controller->set_target(this);
    controllers_.push_back(controller);
    return controllers_.size() - 1;
}

void ControlledObj::set_time(float time) {
    for (auto it = controllers_.begin(); it != controllers_.end();) {
        Controller* controller = it->get();
        if (!controller) {
            ++it;
            continue;
        }
        if (controller->to_remove()) {
            it = controllers_.erase(it);
            continue;
        }
        controller->set_target(this);
        controller->update(time);
        ++it;
    }
}

} // namespace orvex::g
