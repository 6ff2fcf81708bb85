// The heads-up panel of the game screen: a control as large as the screen
// drawing the interface background and carrying the menu button (and, in
// the game's panel, the inventory button); their use reaches the game as
// actions. MenuRenderable shows a named picture or animation on demand.
#pragma once

#include "orvex/brisvale/InventoryButton.h"

#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/Renderables.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <memory>
#include <string>

namespace orvex::popcap {
class ImagePushButton;
}

namespace orvex::popcap_game {
class GameResources;
namespace logic {
class BaseGame;
}
} // namespace orvex::popcap_game

namespace orvex::brisvale {

class InterfaceControl : public popcap::Control {
public:
    // Reads "background" and "background_offset" of "root/gui/interface"
    // ("_wide" appended on a wide screen).
    InterfaceControl();
    ~InterfaceControl() override;

    // The background is looked up again at the next draw; then rebuild.
    void set_game(popcap_game::logic::BaseGame* game);
    popcap_game::logic::BaseGame* game() const { return game_; }

    virtual std::shared_ptr<popcap::ImagePushButton> create_menu_button();
    // Makes the control a child of the panel.
    virtual void add_panel(popcap::Control* control);
    // With a game, a new menu button; without one, none.
    virtual void rebuild();
    void on_draw(Sexy::Graphics* g) override;

    const std::string& background_name() const { return background_name_; }
    math::Point2<int> background_offset() const { return background_offset_; }
    const std::shared_ptr<Sexy::Image>& background_picture() const { return background_picture_; }
    const std::shared_ptr<popcap::ImagePushButton>& menu_button() const { return menu_button_; }
    popcap::PropertyControlHolder* menu_button_holder() const { return menu_button_holder_.get(); }

protected:
    // The game's resources; null without a game.
    popcap_game::GameResources* resources() const;
    // Dispatched on the game's dispatcher.
    void dispatch(const char* action) const;

private:
    popcap_game::logic::BaseGame* game_ = nullptr;
    std::shared_ptr<Sexy::Image> background_picture_;
    std::string background_name_;
    math::Point2<int> background_offset_{0, 0};
    popcap::PopCapPropertyHolder holder_;
    std::shared_ptr<popcap::ImagePushButton> menu_button_;
    std::unique_ptr<popcap::PropertyControlHolder> menu_button_holder_;
};

// The panel of the game screen: with the inventory button.
class BVInterfaceControl : public InterfaceControl {
public:
    BVInterfaceControl();
    ~BVInterfaceControl() override;

    void rebuild() override;

    InventoryButton& inventory_button() { return inventory_button_; }
    popcap::PropertyControlHolder& inventory_button_holder() { return inventory_button_holder_; }

private:
    InventoryButton inventory_button_;
    popcap::PropertyControlHolder inventory_button_holder_;
};

// A named picture of the game resources, else its a3d animation, loaded on
// demand and released again.
class MenuRenderable : public popcap_game::BaseRenderable {
public:
    MenuRenderable(std::string name, boost::weak_ptr<popcap_game::GameResources> resources);
    ~MenuRenderable() override;

    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override;

    // The first call after an unload looks the content up; true when a
    // picture or an animation is there.
    bool load();
    void unload();

    const std::string& name() const { return name_; }
    const std::shared_ptr<Sexy::Image>& picture() const { return picture_; }
    const std::shared_ptr<popcap::a3d::AnimationRender>& animation() const { return animation_; }
    bool is_unloaded() const { return unloaded_; }

private:
    std::string name_;
    boost::weak_ptr<popcap_game::GameResources> resources_;
    std::shared_ptr<Sexy::Image> picture_;
    std::shared_ptr<popcap::a3d::AnimationRender> animation_;
    bool unloaded_ = true;
};

} // namespace orvex::brisvale
