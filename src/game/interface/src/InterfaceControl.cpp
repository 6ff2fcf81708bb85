/*
 * Draws the game's interface background and holds the menu and inventory buttons, which send
 * actions when clicked or hovered. set_game() drives it: it drops the cached picture and calls
 * rebuild(), which creates the buttons or, with a null game, takes them down. The background is
 * fetched on the first draw after that. MenuRenderable stands apart and loads a picture or an
 * animation by name on demand.
 */
#include "orvex/brisvale/InterfaceControl.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/ScenarioPaths.h"

#include <orvex/popcap/BasicButton.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Objects.h>
#include <orvex/properties/ValueUpdater.h>

#include <sexy/Graphics.h>
#include <sexy/Image.h>

namespace orvex::brisvale {

namespace {

constexpr const char* interface_node = "root/gui/interface";

// On a wide screen background becomes background_wide; otherwise the key is unchanged.
std::string wide(const std::string& key) { return is_wide_screen() ? key + "_wide" : key; }

} // namespace

InterfaceControl::InterfaceControl() : holder_(interface_node, popcap::common_property_manager_id) {
    // The value returned is the starting one, and the updater overwrites it on later changes. Wide
    // or normal is decided once, here.
    background_name_ = holder_.property(wide("background"), wide("interface/background"),
                                        properties::make_property_value_updater<const std::string&>(
                                            [this](const std::string& name) { background_name_ = name; }));
    background_offset_ = holder_.point_property(
        wide("background_offset"), {0, 0},
        properties::make_property_value_updater<const math::Point2<int>&>(
            [this](const math::Point2<int>& offset) { background_offset_ = offset; }));
}

InterfaceControl::~InterfaceControl() {
    // The holder was given a raw pointer to the button, so it goes first.
    menu_button_holder_.reset();
    menu_button_.reset();
}

// Returns a borrowed pointer that may be null; fetch it anew for each use and do not store it.
popcap_game::GameResources* InterfaceControl::resources() const {
    return game_ ? get_game_resources(*game_).get() : nullptr;
}

void InterfaceControl::dispatch(const char* action) const {
    if (popcap_game::logic::ActionDispatcher* dispatcher = game_ ? game_->action_dispatcher() : nullptr)
        dispatcher->dispatch(popcap_game::logic::BaseAction(popcap_game::logic::ActionId(action)));
}

// The picture came from the previous game's resources, so it is dropped; on_draw() fetches it
// again from the new ones.
void InterfaceControl::set_game(popcap_game::logic::BaseGame* game) {
    game_ = game;
    background_picture_.reset();
    rebuild();
}

void InterfaceControl::add_panel(popcap::Control* control) {
    if (control) add_child(control);
}

void InterfaceControl::rebuild() {
    if (!game_) {
        menu_button_holder_.reset();
        menu_button_.reset();
        return;
    }
    // create_menu_button() replaces the holder before this assignment releases the old button, so
    // the holder never outlives its button. The result is used without a null check, so it must
    // not be null.
    menu_button_ = create_menu_button();
    menu_button_->set_on_click([this] { dispatch("want_game_menu"); });
    add_panel(menu_button_.get());
}

std::shared_ptr<popcap::ImagePushButton> InterfaceControl::create_menu_button() {
    auto button = std::make_shared<popcap::ImagePushButton>(this, std::string(), popcap::lang_property_manager_id);
    menu_button_holder_ = std::make_unique<popcap::PropertyControlHolder>(button.get(), popcap::common_property_manager_id,
                                                                          wide("root/gui/interface/menu"));
    if (popcap_game::GameResources* res = resources()) {
        button->set_normal_image(res->get_image("buttons/menu_button_normal"));
        button->set_active_image(res->get_image("buttons/menu_button_active"));
        button->set_selected_image(res->get_image("buttons/menu_button_selected"));
        button->set_disabled_image(res->get_image("buttons/menu_button_disabled"));
    }
    button->enable_hand_cursor();
    button->set_sound(default_button_sounds());
    if (const auto& normal = button->normal_image())
        menu_button_holder_->set_dimensions({normal->GetWidth(), normal->GetHeight()});
    return button;
}

void InterfaceControl::on_draw(Sexy::Graphics* g) {
    // Tried again on each draw until a picture is found, then kept.
    if (!background_picture_ && game_)
        if (popcap_game::GameResources* res = resources()) background_picture_ = res->get_image(background_name_);
    if (g && background_picture_) g->DrawImage(background_picture_.get(), background_offset_.x, background_offset_.y);
}

BVInterfaceControl::BVInterfaceControl()
    : inventory_button_holder_(&inventory_button_, popcap::common_property_manager_id,
                               "root/gui/interface/inventory/button") {}

BVInterfaceControl::~BVInterfaceControl() = default;

// Runs after the base part, which handles the menu button. Without a game or resources the
// inventory button loses its pictures and handlers and leaves its parent, because it points at
// pictures it does not own.
void BVInterfaceControl::rebuild() {
    InterfaceControl::rebuild();
    popcap_game::GameResources* res = resources();
    if (!game() || !res) {
        inventory_button_.set_normal_image(nullptr);
        inventory_button_.set_hover_image(nullptr);
        inventory_button_.set_on_cursor_enter({});
        inventory_button_.set_on_cursor_leave({});
        inventory_button_.remove_from_parent();
        return;
    }
    // The resources keep the pictures; the button only points at them.
    const popcap_game::ImagePtr normal = res->get_image("buttons/inventory_button_normal");
    const popcap_game::ImagePtr hover = res->get_image("buttons/inventory_button_active");
    inventory_button_.set_normal_image(normal.get());
    inventory_button_.set_hover_image(hover.get());
    if (normal) inventory_button_holder_.set_dimensions({normal->GetWidth(), normal->GetHeight()});
    inventory_button_.set_on_cursor_enter([this] { dispatch("activate_inventory"); });
    inventory_button_.set_on_cursor_leave([] {});
    add_panel(&inventory_button_);
}

MenuRenderable::MenuRenderable(std::string name, boost::weak_ptr<popcap_game::GameResources> resources)
    : name_(std::move(name)), resources_(std::move(resources)) {}

MenuRenderable::~MenuRenderable() = default;

void MenuRenderable::on_update(float seconds) {
    if (animation_) animation_->update(seconds);
}

void MenuRenderable::on_draw(Sexy::Graphics& g) {
    // The picture wins; load() never sets both.
    if (picture_)
        g.DrawImage(picture_.get(), 0, 0);
    else if (animation_)
        animation_->render(g);
}

// Looks up the name once after each unload(), first as a picture and then, if there is none, as an
// animation. A failed lookup counts too: unloaded_ is already cleared, so later calls return false
// until unload() is called. The result tells whether there is something to draw.
bool MenuRenderable::load() {
    if (unloaded_) {
        unloaded_ = false;
        picture_.reset();
        animation_.reset();
        if (const boost::shared_ptr<popcap_game::GameResources> resources = resources_.lock()) {
            picture_ = resources->get_image(name_);
            if (!picture_)
                if (popcap_game::AnimationPtr animation = resources->get_animation(name_)) {
                    animation_ = std::make_shared<popcap::a3d::AnimationRender>();
                    animation_->set_animation(std::move(animation));
                }
        }
    }
    return picture_ || animation_;
}

// The object's own references are dropped before unload_image(), so it no longer holds the picture
// when the resources are told to release it. A second call does nothing.
void MenuRenderable::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    picture_.reset();
    animation_.reset();
    if (const boost::shared_ptr<popcap_game::GameResources> resources = resources_.lock()) resources->unload_image(name_);
}

} // namespace orvex::brisvale
