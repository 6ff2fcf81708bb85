/*
 * Two scene objects whose state is switched by "custom_action" events: one holds a set of named
 * marks, the other a single on/off flag. Each subscribes when attached to the game, drops its
 * registrator when detached, and saves its state behind a version number.
 */
#include "orvex/brisvale/KeyHolderSceneObject.h"

#include <m/stream.h>
#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueText.h>

#include <boost/make_shared.hpp>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

// The record of a "custom_action", or null for any other action.
const popcap_game::NamedProperties* custom_record(const logic::BaseAction& action) {
    // The id check is what makes the downcast below valid, so it must stay ahead of it.
    if (action.id != logic::events::custom_action) return nullptr;
    return &static_cast<const logic::CustomActionEvent&>(action).properties;
}

template <class Object>
boost::shared_ptr<logic::PacketActionRegistrator> subscribe_custom_action(Object& object) {
    auto registrator = boost::make_shared<logic::PacketActionRegistrator>(object.action_dispatcher());
    // The handler captures the object by reference, so the registration must not outlive it; the
    // object holds the registrator itself and resets it on detaching.
    registrator->register_action(logic::events::custom_action,
                                 [&object](const logic::BaseAction& action) { object.on_action(action); });
    return registrator;
}

} // namespace

void KeyHolderSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_string_set(os, marks_);
}

void KeyHolderSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    io::read_string_set(is, marks_);
}

const std::string& KeyHolderSceneObject::name() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string marks_name = "marks";
    return marks_name;
}

void KeyHolderSceneObject::on_game_attached() { registrator_ = subscribe_custom_action(*this); }

void KeyHolderSceneObject::on_game_detached() { registrator_.reset(); }

// One record can change several marks: "set_mark" whose "name" parameter lists two marks sets
// both, and "reset_mark" with the same list clears both. Any other record name, or a missing
// "name", changes nothing.
void KeyHolderSceneObject::on_action(const logic::BaseAction& action) {
    const popcap_game::NamedProperties* record = custom_record(action);
    if (!record) return;
    const bool set = record->name() == "set_mark";
    if (!set && record->name() != "reset_mark") return;
    std::string names;
    if (!record->get_param("name", names)) return;
    for (const std::string& mark : properties::split_list(names)) {
        if (set)
            set_mark(mark);
        else
            reset_mark(mark);
    }
}

void LanternSwitchSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_bool(os, on_);
}

void LanternSwitchSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    io::read_bool(is, on_);
}

void LanternSwitchSceneObject::on_game_attached() { registrator_ = subscribe_custom_action(*this); }

void LanternSwitchSceneObject::on_game_detached() { registrator_.reset(); }

void LanternSwitchSceneObject::on_action(const logic::BaseAction& action) {
    const popcap_game::NamedProperties* record = custom_record(action);
    if (!record) return;
    // The on name is tested first, so it wins if both names are equal. A record matching neither
    // leaves the flag as it was.
    if (record->name() == on_type_)
        on_ = true;
    else if (record->name() == off_type_)
        on_ = false;
}

} // namespace orvex::brisvale
