// The scene's bookkeeping objects without a picture: its marks (named flags
// that scenario conditions test) and the two lantern switches that the
// darkness and ultra-violet objects read.
#pragma once

#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <set>
#include <string>

namespace orvex::brisvale {

class KeyHolderSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    // u32 version 0, the marks in ascending byte order.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // Subscribes on_action to "custom_action" while attached.
    void on_game_attached() override;
    void on_game_detached() override;

    bool has_mark(const std::string& name) const { return marks_.count(name) != 0; }
    void set_mark(const std::string& name) { marks_.insert(name); }
    void reset_mark(const std::string& name) { marks_.erase(name); }
    const std::set<std::string>& marks() const { return marks_; }
    const std::string& name() const;

    // "set_mark" / "reset_mark" over the ';'-separated "name".
    void on_action(const popcap_game::logic::BaseAction& action);

private:
    std::set<std::string> marks_;
    boost::shared_ptr<popcap_game::logic::PacketActionRegistrator> registrator_;
};

// A lantern switch: one flag that scenario actions turn on and off. The two
// switches share its record and differ only in their action types.
class LanternSwitchSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    // u32 version 0, one byte: the switch.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // Subscribes on_action to "custom_action" while attached.
    void on_game_attached() override;
    void on_game_detached() override;

    bool is_on() const { return on_; }
    void on_action(const popcap_game::logic::BaseAction& action);

protected:
    LanternSwitchSceneObject(const char* on_type, const char* off_type) : on_type_(on_type), off_type_(off_type) {}

private:
    const char* on_type_;
    const char* off_type_;
    bool on_ = false;
    boost::shared_ptr<popcap_game::logic::PacketActionRegistrator> registrator_;
};

// Whether the player's lantern is on in the scene ("lantern_on", "lantern_off").
class LanternSceneObject : public LanternSwitchSceneObject {
public:
    LanternSceneObject() : LanternSwitchSceneObject("lantern_on", "lantern_off") {}
};

// The ultra-violet lantern's switch ("ultra_violet_on", "ultra_violet_off").
class UltraVioletLanternSceneObject : public LanternSwitchSceneObject {
public:
    UltraVioletLanternSceneObject() : LanternSwitchSceneObject("ultra_violet_on", "ultra_violet_off") {}
};

} // namespace orvex::brisvale
