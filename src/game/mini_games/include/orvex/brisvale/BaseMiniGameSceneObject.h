// The host of one mini-game in a scene: the flags, the skip time, the
// successor and the action lists that the scene drives.
#pragma once

#include "orvex/brisvale/BVSceneObject.h"

#include <orvex/popcap_game/NamedPropertiesStream.h>
#include <orvex/popcap_game/Renderables.h>

#include <list>
#include <string>

namespace orvex::brisvale {

class BaseMiniGameSceneObject : public BVSceneObject {
public:
    using ActionList = std::list<popcap_game::NamedPropertiesPtr>;

    BaseMiniGameSceneObject() = default;
    explicit BaseMiniGameSceneObject(std::string name) : name_(std::move(name)) {}

    // u32 version 0, the base record, the name, the three flags, the skip
    // time and the successor's type and name.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // A complete mini-game turns into leaving.
    void on_update(float seconds) override;

    const std::string& name() const { return name_; }
    bool is_leaving() const { return leave_; }
    void set_leave(bool leave) { leave_ = leave; }
    bool is_complete() const { return complete_; }
    void set_complete(bool complete) { complete_ = complete; }
    bool is_ready() const { return ready_; }
    void set_ready(bool ready) { ready_ = ready; }
    float time_to_skip() const { return time_to_skip_; }
    void set_time_to_skip(float seconds) { time_to_skip_ = seconds; }
    // The mini-game that follows this one when it completes.
    const std::string& attached_type() const { return attached_type_; }
    const std::string& attached_name() const { return attached_name_; }
    void set_attached(std::string type, std::string name);
    const ActionList& on_complete_actions() const { return on_complete_; }
    const ActionList& on_leave_actions() const { return on_leave_; }
    void set_on_complete_actions(ActionList actions) { on_complete_ = std::move(actions); }
    void set_on_leave_actions(ActionList actions) { on_leave_ = std::move(actions); }
    // The board's picture, held while it is shown or closing.
    const popcap_game::BaseRenderablePtr& board() const { return board_; }
    void set_board(popcap_game::BaseRenderablePtr board) { board_ = std::move(board); }
    bool holds_board() const { return board_ != nullptr; }

private:
    std::string name_;
    bool leave_ = false;
    bool complete_ = false;
    bool ready_ = true;
    float time_to_skip_ = 120.0f;
    std::string attached_type_;
    std::string attached_name_;
    ActionList on_complete_;
    ActionList on_leave_;
    popcap_game::BaseRenderablePtr board_;
};

using BaseMiniGameSceneObjectPtr = boost::shared_ptr<BaseMiniGameSceneObject>;

} // namespace orvex::brisvale
