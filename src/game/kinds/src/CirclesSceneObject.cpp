#include "orvex/brisvale/CirclesSceneObject.h"

#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>

#include <algorithm>
#include <utility>

namespace orvex::brisvale {

void CirclesSceneObject::write(io::OStream& os) const {
    io::write_version(os, 1);
    MaterialSceneObject::write(os);
    io::write_sequence(os, taken_, [](io::OStream& o, const auto& entry) {
        o.write_string(entry.first);
        io::write_shared(o, entry.second);
    });
    io::write_sequence(os, to_remove_, [](io::OStream& o, const auto& object) { io::write_shared(o, object); });
    io::write_sequence(os, flying_, [](io::OStream& o, const auto& object) { io::write_shared(o, object); });
    io::write_bool(os, enabled_);
    io::write_bool(os, complete_);
    io::write_bool(os, finished_);
}

void CirclesSceneObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, 1, "CirclesSceneObject");
    MaterialSceneObject::read(is);
    std::vector<std::pair<std::string, MaterialSceneObjectPtr>> taken;
    io::read_sequence(
        is, taken,
        [](io::IStream& i, auto& entry) {
            i.read_string(entry.first);
            io::read_shared(i, entry.second);
        },
        false, 8);
    taken_.clear();
    taken_.insert(taken.begin(), taken.end());
    io::read_sequence(is, to_remove_, [](io::IStream& i, auto& object) { io::read_shared(i, object); }, true, 4);
    std::vector<MaterialSceneObjectPtr> flying;
    io::read_sequence(is, flying, [](io::IStream& i, auto& object) { io::read_shared(i, object); }, false, 4);
    flying_.clear();
    flying_.insert(flying.begin(), flying.end());
    io::read_bool(is, enabled_);
    io::read_bool(is, complete_);
    finished_ = false;
    if (version >= 1) io::read_bool(is, finished_);
}

void CirclesSceneObject::on_game_attached() {
    MaterialSceneObject::on_game_attached();
    const popcap::PopCapPropertyHolder* own = property_holder();
    if (!own) return;
    circles_holder_ =
        std::make_shared<popcap::PopCapPropertyHolder>(own->properties_name() + "/circles", own->property_manager_id());
    circles_holder_->set_base_holder("root/gui/circles", popcap::common_property_manager_id);
    on_items_changed(circles_holder_->property(
        "items", "", properties::make_property_value_updater<std::string>([this](const std::string& text) {
            on_items_changed(text);
        })));
}

void CirclesSceneObject::on_game_detached() {
    MaterialSceneObject::on_game_detached();
    circles_holder_.reset();
}

void CirclesSceneObject::on_items_changed(const std::string& text) { items_ = properties::split_list(text); }

bool CirclesSceneObject::has_item(const std::string& name) const {
    return std::find(items_.begin(), items_.end(), name) != items_.end();
}

MaterialSceneObjectPtr CirclesSceneObject::find_item(const std::string& name) const {
    const auto found = taken_.find(name);
    return found == taken_.end() ? MaterialSceneObjectPtr() : found->second;
}

void CirclesSceneObject::take_item(const MaterialSceneObjectPtr& object, bool instantly) {
    if (!object || !enabled_ || complete_ || finished_) return;
    // No circles control flies the item yet: it leaves the scene's view
    // and arrives at once.
    if (!instantly) object->hide();
    taken_[object->name()] = object;
    to_remove_.push_back(object);
    complete_ = std::all_of(items_.begin(), items_.end(), [this](const std::string& item) { return find_item(item); });
}

void CirclesSceneObject::on_update(float seconds) {
    MaterialSceneObject::on_update(seconds);
    if (!to_remove_.empty()) {
        const auto objects = std::move(to_remove_);
        to_remove_.clear();
        if (popcap_game::logic::BaseScene* owner = scene())
            for (const auto& object : objects) owner->remove_object(object.get());
    }
    if (complete_ && !finished_) {
        complete_ = false;
        enabled_ = false;
        finished_ = true;
    }
}

} // namespace orvex::brisvale
