// The host of one mini-game board in a scene: it reads the mini-game's level
// node, shows the board over the scene with a short fade, watches the ready,
// complete and leave flags the board sets through its callback, fades the
// board out and leaves the completion or leave actions to the scene.
//
// Virtual operations, in slot order: write, read, the destructor, on_start,
// on_update, on_added, on_removed, on_game_attached, on_game_detached,
// on_resources_loaded (the scene-object family), then use_item,
// run_not_ready_actions and make_close_renderable.
#pragma once

#include "orvex/brisvale/BVSceneObject.h"

#include <m/geometry.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap_game/NamedPropertiesStream.h>
#include <orvex/popcap_game/Renderables.h>

#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class BrisvaleScene;
class InventorySlotGameObject;

class BaseMiniGameSceneObject : public BVSceneObject {
public:
    static constexpr std::uint32_t save_version = 4;
    static constexpr float fade_seconds = 0.5f;

    using ActionVector = std::vector<popcap_game::NamedPropertiesPtr>;

    // A picture standing in the game screen's control layers like a board;
    // it swallows every event while it plays.
    class ControlRenderable : public popcap::Control {
    public:
        explicit ControlRenderable(popcap_game::BaseRenderablePtr renderable);
        ~ControlRenderable() override;

        popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
        popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
        void on_update(float seconds) override;
        void on_draw(Sexy::Graphics* g) override;

        const popcap_game::BaseRenderablePtr& renderable() const { return renderable_; }

    private:
        popcap_game::BaseRenderablePtr renderable_;
    };

    BaseMiniGameSceneObject();
    explicit BaseMiniGameSceneObject(std::string name);
    ~BaseMiniGameSceneObject() override;

    // u32 version 4, the base record, the name, leave, complete, ready and
    // shown. Older versions: the base record above 1, leave and complete
    // above 0, ready above 2, shown above 3.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Completion turns into leaving; a leaving board is replaced by its
    // closing picture, and once that has played the host is no longer
    // closing.
    void on_update(float seconds) override;
    // Reads the level node and its four action lists, kept current on edits.
    void on_game_attached() override;
    void on_game_detached() override;

    // The board was clicked with an item in hand; true drops the item.
    virtual bool use_item(const boost::shared_ptr<InventorySlotGameObject>& item, math::Point2<int> point);
    virtual void run_not_ready_actions();
    // The board's snapshot fading out over 0.5 s; null without a snapshot.
    virtual popcap_game::BaseRenderablePtr make_close_renderable(popcap::Control& board);

    const std::string& name() const { return name_; }
    void set_complete(bool complete) { complete_ = complete; }
    void set_leave(bool leave) { leave_ = leave; }
    void set_ready(bool ready) { ready_ = ready; }
    bool is_complete() const { return complete_; }
    bool is_leave() const { return leave_; }
    bool is_ready() const { return ready_; }
    bool is_shown() const { return shown_; }
    float time_to_skip() const { return time_to_skip_; }
    const ActionVector& on_complete_actions() const { return on_complete_actions_; }
    const ActionVector& on_begin_leave_actions() const { return on_begin_leave_actions_; }
    const ActionVector& on_leave_actions() const { return on_leave_actions_; }
    const ActionVector& not_ready_actions() const { return not_ready_actions_; }
    bool is_closing() const { return control_renderable_ != nullptr; }
    popcap::PopCapPropertyHolder* property_holder() const { return holder_.get(); }
    const std::string& attached_mini_game_type() const { return attached_mini_game_type_; }
    const std::string& attached_mini_game_name() const { return attached_mini_game_name_; }
    const std::string& overed_objects() const { return overed_objects_; }
    const std::shared_ptr<ControlRenderable>& control_renderable() const { return control_renderable_; }
    std::shared_ptr<popcap::Control> control() const { return control_.lock(); }

    // The owning scene as the game's scene; null outside one.
    BrisvaleScene* brisvale_scene() const;
    // This host is its scene's active mini-game.
    bool is_active_mini_game() const;

protected:
    // Shows a newly made board: "show_object" of the covered objects, the
    // board attached at -1 (active) or -2, faded in on its first showing.
    void attach_control_with_effect(const std::weak_ptr<popcap::Control>& board);
    // "attach_control" on layer 1.
    void attach_control(popcap::Control* control, int priority) const;
    // Runs the records on behalf of the scene; nothing outside one.
    void run_actions(const ActionVector& actions) const;

private:
    void bind_action_list(std::shared_ptr<popcap::PopCapPropertyHolder>& holder, const std::string& suffix,
                          ActionVector* out);
    void run_show_hide(const char* type, const char* time_key) const;

    std::string name_;
    bool leave_ = false;
    bool complete_ = false;
    bool ready_ = true;
    float time_to_skip_ = 120.0f;
    std::string attached_mini_game_type_;
    std::string attached_mini_game_name_;
    bool shown_ = false;
    std::string overed_objects_;
    ActionVector on_complete_actions_;
    ActionVector on_begin_leave_actions_;
    ActionVector on_leave_actions_;
    ActionVector not_ready_actions_;
    std::weak_ptr<popcap::Control> control_;
    std::shared_ptr<ControlRenderable> control_renderable_;
    std::shared_ptr<popcap::PopCapPropertyHolder> holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> on_complete_holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> on_begin_leave_holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> on_leave_holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> not_ready_holder_;
};

using BaseMiniGameSceneObjectPtr = boost::shared_ptr<BaseMiniGameSceneObject>;

} // namespace orvex::brisvale
