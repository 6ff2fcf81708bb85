// How a library board reaches its host scene object: the host's flags, the
// game's cursors and sounds, the mini-game's pictures in the scene's
// resources, and the exit rectangle through which the player leaves.
#pragma once

#include <m/geometry.h>
#include <orvex/popcap/mini_games/BaseMiniGameControl.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <memory>
#include <string>

namespace orvex::popcap {
class CursorEvent;
} // namespace orvex::popcap

namespace orvex::popcap_game {
class GameResources;
namespace logic {
class BaseScene;
}
} // namespace orvex::popcap_game

namespace orvex::brisvale {

class BaseMiniGameSceneObject;
class BrisvaleSceneInputHandler;
class SceneResourcesObject;

// Plays the sound once: the scene's of that name, else the common one.
void play_mini_game_sound(const popcap_game::logic::BaseScene* scene, const std::string& name);

// A board's pictures and animations under "mini_games/" + the host's name +
// "/" in the scene's resources; fonts and common pictures by plain name in
// the game's resources. Null once the resources are gone.
class MiniGameSceneResources : public popcap::mini_games::BaseMiniGameResources {
public:
    MiniGameSceneResources(std::string prefix, boost::weak_ptr<popcap_game::GameResources> game_resources,
                           boost::weak_ptr<SceneResourcesObject> scene_resources);

    popcap::mini_games::ImagePtr common_image(const std::string& name) override;
    std::shared_ptr<Sexy::Font> font(const std::string& name) override;
    popcap::mini_games::ImagePtr image(const std::string& name) override;
    popcap::a3d::AnimationPtr animation(const std::string& name) override;

    const std::string& prefix() const { return prefix_; }

private:
    std::string prefix_;
    boost::weak_ptr<popcap_game::GameResources> game_resources_;
    boost::weak_ptr<SceneResourcesObject> scene_resources_;
};

class MiniGameCallback : public popcap::mini_games::BaseMiniGameCallback {
public:
    // The host outlives the callback's use: its board holds the callback
    // and the host releases the board on detach.
    explicit MiniGameCallback(BaseMiniGameSceneObject* host);
    ~MiniGameCallback() override;

    void set_complete(bool complete) override;
    void set_leave(bool leave) override;
    void set_ready(bool ready) override;
    // "set_cursor" only for a name other than the last one sent.
    void set_cursor(const std::string& name) override;
    // Once: the scene's sound, else the common one.
    void play_sound(const std::string& name) override;
    const popcap::mini_games::BaseMiniGameResourcesPtr& resources() override { return resources_; }
    popcap::PopCapPropertyHolder* properties() override;
    std::string name() override;
    bool is_complete() override;
    bool is_leave() override;
    bool is_ready() override;
    bool is_design_mode() override;
    // Processed but over the inventory's open panel, which the board lies
    // above: cursors over the exit, items used on the board, the exit click
    // and the not-ready actions.
    popcap::EventProcessResult on_event(const popcap::events::Event& event) override;

    math::Point2<int> exit_rect_pos() const { return exit_rect_pos_; }
    math::Dimensions2<int> exit_rect_dim() const { return exit_rect_dim_; }
    const std::string& exit_rect_cursor() const { return exit_rect_cursor_; }
    const std::string& current_cursor() const { return current_cursor_; }

private:
    // Left and top inclusive, right and bottom exclusive.
    bool in_exit(math::Point2<int> point) const;
    bool holds_item() const;
    // The event belongs to the inventory's panel on screen: inside it, or a
    // move while it is open.
    bool inventorys(const popcap::CursorEvent& event) const;

    BaseMiniGameSceneObject* host_;
    popcap::mini_games::BaseMiniGameResourcesPtr resources_;
    boost::shared_ptr<BrisvaleSceneInputHandler> input_handler_;
    math::Point2<int> exit_rect_pos_{0, 0};
    math::Dimensions2<int> exit_rect_dim_{0, 0};
    std::string exit_rect_cursor_ = "leave_mini_game";
    std::string current_cursor_;
    // The bound exit settings of the host's node (the common node's in design mode).
    std::shared_ptr<popcap::PopCapPropertyHolder> exit_holder_;
};

} // namespace orvex::brisvale
