/*
 * Runs a menu screen that lists the session's player names as text slots and lets one be chosen,
 * created or deleted. An input handler laid over the root turns cursor events into local points,
 * which are matched against the slot rectangles to set the hovered and selected names. read_slots
 * rebuilds the slot map from the session, at construction and again on calculate, and also
 * corrects stale names and button states. Accepting loads the selected player into the session and
 * pops the screen; creating pushes a popup whose outcome is examined in on_activate.
 */
#include "orvex/brisvale/SelectPlayerScreen.h"

#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/NewPlayerScreen.h"

#include <orvex/popcap/BasicSpot.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/TextSpot.h>
#include <orvex/popcap/TextSpotProp.h>
#include <orvex/popcap_game/gui/FaderPushScreenEffect.h>
#include <orvex/popcap_game/gui/GameScreenSystem.h>
#include <orvex/popcap_game/gui/StringPushButtonProp.h>
#include <orvex/properties/PropertyView.h>
#include <orvex/properties/ValueUpdater.h>

#include <sexy/Graphics.h>
#include <sexy/Image.h>
#include <sexy/SexyAppBase.h>

namespace orvex::brisvale {

namespace props = orvex::properties;
using popcap_game::gui::StringPushButtonProp;

SelectPlayerScreen::InputHandler::InputHandler(Callback moved, Callback pressed, Callback double_clicked)
    : moved_(std::move(moved)), pressed_(std::move(pressed)), double_clicked_(std::move(double_clicked)) {}

popcap::EventFilterResult SelectPlayerScreen::InputHandler::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::events::CursorEvent*>(&event) != nullptr;
}

// Returns an empty result on each path, so the callbacks are a side effect and the handler never
// reports an event as handled. An event that already carries a processing control is left alone.
popcap::EventProcessResult SelectPlayerScreen::InputHandler::process_event(const popcap::events::Event& event) {
    const auto* cursor = dynamic_cast<const popcap::CursorEvent*>(&event);
    if (!cursor || event.processing_control()) return {};
    const math::Point2<int> at = cursor->position();
    const math::Point2<int> origin = absolute_position();
    const math::Dimensions2<int> size = dimensions();
    // The rectangle is half open: with an origin x of 100 and a width of 50, x from 100 to 149 is
    // inside and 150 is outside.
    if (at.x < origin.x || at.y < origin.y || at.x >= origin.x + size.width || at.y >= origin.y + size.height)
        return {};
    // The callbacks get points relative to this control; over_buttons adds the origin back when it
    // needs absolute ones.
    const math::Point2<int> local{at.x - origin.x, at.y - origin.y};
    const Callback* callback = nullptr;
    if (dynamic_cast<const popcap::PositionEvent*>(&event)) callback = &moved_;
    else if (dynamic_cast<const popcap::SelectPressEvent*>(&event)) callback = &pressed_;
    else if (dynamic_cast<const popcap::OpenEventA*>(&event)) callback = &double_clicked_;
    if (callback && *callback) (*callback)(local);
    return {};
}

std::string SelectPlayerScreen::slot_node(int number) {
    return std::string(node_path) + "/slots/slot_" + std::to_string(number);
}

SelectPlayerScreen::SelectPlayerScreen(popcap_game::gui::GameScreenSystem* system, bool fade)
    : system_(system), fade_(fade) {
    const std::string node(node_path);
    // The log name is the last path segment. Without a slash, rfind gives npos, and npos + 1 wraps
    // to 0, so the whole path is used.
    set_log_name(node.substr(node.rfind('/') + 1));
    popcap::Control& root = *control();
    title_ = make_menu_text(&root, node + "/title", "root/screens/select_player/@title", system);
    common_ = std::make_unique<popcap::PopCapPropertyHolder>(node, popcap::common_property_manager_id);
    lang_ = std::make_unique<popcap::PopCapPropertyHolder>(node, popcap::lang_property_manager_id);
    const std::string style = StringPushButtonProp::select_player_style;
    ok_ = make_menu_button(&root, node + "/ok", style, system);
    new_ = make_menu_button(&root, node + "/new", style, system);
    delete_ = make_menu_button(&root, node + "/delete", style, system);
    effect_ = std::make_unique<popcap_game::gui::FaderPushScreenEffect>(this, system, 0.25f);

    // The returned value sets the limit now, and the updater replaces it on later edits;
    // read_slots picks up the new limit on its next run.
    max_slots_ = common_->int_property("max_slots", 4, props::make_property_value_updater<int>([this](int n) {
        max_slots_ = n;
    }));
    bind_screen_size_and_background(*common_, root, system,
                                    [this](std::shared_ptr<Sexy::Image> picture) { background_ = std::move(picture); });

    input_ = std::make_shared<InputHandler>([this](math::Point2<int> p) { on_cursor_move(p); },
                                            [this](math::Point2<int> p) { on_press(p); },
                                            [this](math::Point2<int> p) { on_double_click(p); });
    root.add_child(input_.get());
    input_->move({0, 0});
    input_->resize(root.dimensions());

    // The returned value is not used here: the font reaches font_ only through the updater.
    lang_->property("font", "", props::make_property_value_updater<std::string>([this](std::string name) {
        set_font(name);
    }));
    // The normal colour has to be read first, because its value is the default passed for the
    // selected and hovered colours below.
    set_normal_color(lang_->color_property(
        "normal_color", Sexy::Color(255, 255, 255, 255),
        props::make_property_value_updater<Sexy::Color>([this](Sexy::Color c) { set_normal_color(c); })));
    selected_color_ = lang_->color_property(
        "selected_color", normal_color_,
        props::make_property_value_updater<Sexy::Color>([this](Sexy::Color c) { selected_color_ = c; }));
    hovered_color_ = lang_->color_property(
        "overed_color", normal_color_,
        props::make_property_value_updater<Sexy::Color>([this](Sexy::Color c) { hovered_color_ = c; }));

    ok_->set_on_click([this] { accept(); });
    new_->set_on_click([this] { open_new_player(); });
    delete_->set_on_click([this] { delete_selected(); });
    // Preselects the last logged user. This must precede read_slots, which clears the name again
    // if no slot carries it.
    if (BrisvaleGameSession* session = menu_session(system_)) selected_ = session->users().last_logged_user();
    // Comes last because it uses the three buttons, the slot limit, the font and the normal colour
    // set up above.
    read_slots();
}

// Drops the slots in the destructor body, while the root control their holders were given and the
// other members still exist.
SelectPlayerScreen::~SelectPlayerScreen() { slots_.clear(); }

void SelectPlayerScreen::set_font(const std::string& name) {
    font_ = menu_font(system_, name);
    for (auto& [unused, slot] : slots_) slot->spot->set_font(font_);
}

void SelectPlayerScreen::set_normal_color(const Sexy::Color& colour) {
    normal_color_ = colour;
    for (auto& [unused, slot] : slots_) slot->spot->set_color(colour);
}

// Builds the text spot first and then a property holder on the slot's node, whose position and
// dimensions are copied back to the spot. The holder gets a raw pointer to the spot, so the slot
// has to keep both together.
SelectPlayerScreen::SlotPtr SelectPlayerScreen::make_slot(const std::wstring& name, int number) {
    auto slot = std::make_shared<Slot>();
    slot->spot = std::make_shared<popcap::TextSpot>();
    slot->spot->set_rect_alignment_ver(1);
    slot->spot->set_font(font_);
    slot->spot->set_color(normal_color_);
    slot->spot->set_text(name);
    slot->spot->set_dimensions({50, 50});
    slot->holder = std::make_shared<popcap::PropertySpotHolder>(slot->spot.get(), control(),
                                                                popcap::common_property_manager_id, false,
                                                                slot_node(number));
    slot->spot->set_position(slot->holder->position());
    slot->spot->set_dimensions(slot->holder->dimensions());
    // The updater is handed to a holder that the slot itself owns; capturing the slot strongly
    // could form a cycle that keeps it alive. Once the slot is gone, the lock fails and the update
    // does nothing.
    std::weak_ptr<Slot> weak = slot;
    slot->holder->property("h_align", "left", props::make_property_value_updater<std::string>([weak](std::string v) {
        // "center" gives 1, "right" gives 2, and any other text, "left" included, gives 0.
        if (SlotPtr alive = weak.lock()) alive->spot->set_rect_alignment_hor(v == "center" ? 1 : v == "right" ? 2 : 0);
    }));
    if (popcap::debug_design_mode())
        if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters())
            selecters->set(slot->holder->properties_name(), "h_align",
                           std::make_shared<properties::StringsContainerPropertyValueSelecter>(
                               std::vector<std::string>{"left", "center", "right"}, false, false, false));
    return slot;
}

// Moves the old slots aside and refills the map, reusing the slot of a name that is still present;
// whatever remains in the old map is released on return. Without a session the map ends up empty,
// which also clears the selection and the hover.
void SelectPlayerScreen::read_slots() {
    Slots previous;
    previous.swap(slots_);
    if (BrisvaleGameSession* session = menu_session(system_)) {
        int number = 0;
        for (const std::wstring& name : utf16_ordered(session->users().names())) {
            // Numbers start at 1 and follow the order of the names, so removing the second of
            // three players makes the third number 2 and its node changes from slot_3 to slot_2.
            ++number;
            const std::string node = slot_node(number);
            SlotPtr slot;
            if (auto found = previous.find(name); found != previous.end()) {
                slot = found->second;
                previous.erase(found);
                if (slot->holder->properties_name() != node) {
                    slot->holder = std::make_shared<popcap::PropertySpotHolder>(
                        slot->spot.get(), control(), popcap::common_property_manager_id, false, node);
                    slot->spot->set_position(slot->holder->position());
                    slot->spot->set_dimensions(slot->holder->dimensions());
                }
            } else {
                slot = make_slot(name, number);
            }
            slots_.emplace(name, std::move(slot));
        }
    }
    // A selected or hovered name may belong to a player who has since been removed, so both are
    // checked against the new map before the buttons are set.
    if (!selected_.empty() && !slots_.count(selected_)) selected_.clear();
    if (!hovered_.empty() && !slots_.count(hovered_)) hovered_.clear();
    // With a limit of 4, three players leave the button enabled and four disable it. The cast
    // keeps the comparison signed, so a negative limit disables it too.
    new_->set_enabled(static_cast<int>(slots_.size()) < max_slots_);
    ok_->set_enabled(!selected_.empty());
    delete_->set_enabled(!selected_.empty());
}

// Returns the name of the first slot containing the point, in map order, or an empty string, which
// callers treat as no slot.
std::wstring SelectPlayerScreen::slot_at(math::Point2<int> point) const {
    for (const auto& [name, slot] : slots_) {
        const math::Point2<int> at = slot->spot->position();
        const math::Dimensions2<int> size = slot->spot->dimensions();
        if (point.x >= at.x && point.x < at.x + size.width && point.y >= at.y && point.y < at.y + size.height)
            return name;
    }
    return {};
}

bool SelectPlayerScreen::over_buttons(math::Point2<int> point) const {
    const math::Point2<int> origin = input_->absolute_position();
    const math::Point2<int> at{point.x + origin.x, point.y + origin.y};
    for (const StringPushButtonProp* button : {ok_.get(), new_.get(), delete_.get()}) {
        const math::Point2<int> corner = button->absolute_position();
        const math::Dimensions2<int> size = button->dimensions();
        if (at.x >= corner.x && at.x < corner.x + size.width && at.y >= corner.y && at.y < corner.y + size.height)
            return true;
    }
    return false;
}

// The hover is updated even over a button, but there the cursor shape is left as it is.
void SelectPlayerScreen::on_cursor_move(math::Point2<int> point) {
    hovered_ = slot_at(point);
    if (over_buttons(point)) return;
    if (Sexy::gSexyAppBase) Sexy::gSexyAppBase->SetCursor(hovered_.empty() ? Sexy::CURSOR_POINTER : Sexy::CURSOR_HAND);
}

// A press outside the slots keeps the current selection. The OK and delete buttons follow a new
// selection on the next read_slots.
void SelectPlayerScreen::on_press(math::Point2<int> point) {
    if (std::wstring name = slot_at(point); !name.empty()) selected_ = std::move(name);
}

void SelectPlayerScreen::on_double_click(math::Point2<int> point) {
    std::wstring name = slot_at(point);
    if (name.empty()) return;
    selected_ = std::move(name);
    accept();
}

// The player is loaded before anything is changed: if that yields null, the last logged user and
// the session's user stay as they were and the screen remains open.
void SelectPlayerScreen::accept() {
    if (selected_.empty()) return;
    BrisvaleGameSession* session = menu_session(system_);
    if (!session) return;
    const popcap_game::logic::UserPtr user = load_player(*session, selected_);
    if (!user) return;
    session->users().set_last_logged_user(selected_);
    session->set_user(user);
    if (screen_system()) screen_system()->pop_top();
}

// Keeping the popup in new_player_ also marks that it was opened, which on_activate tests on
// return.
void SelectPlayerScreen::open_new_player() {
    new_player_ = std::make_shared<NewPlayerScreen>(system_, true);
    if (screen_system()) screen_system()->push_popup(new_player_);
}

void SelectPlayerScreen::delete_selected() {
    if (selected_.empty()) return;
    BrisvaleGameSession* session = menu_session(system_);
    if (!session) return;
    session->users().remove_user(selected_);
    auto found = slots_.find(selected_);
    if (found == slots_.end()) {
        selected_.clear();
        return;
    }
    // The selection moves to the following slot, or to the last one if the end was removed: from
    // A, B, C, deleting B selects C, and deleting C selects B. Deleting the only slot clears it.
    found = slots_.erase(found);
    if (found != slots_.end()) selected_ = found->first;
    else if (!slots_.empty()) selected_ = slots_.rbegin()->first;
    else selected_.clear();
}

// Does nothing more than the base call unless the new player popup was opened. In that case the
// popup is released, and this screen closes too if the session now has a user; otherwise the list
// stays up.
void SelectPlayerScreen::on_activate() {
    BasicScreen::on_activate();
    if (!new_player_) return;
    new_player_.reset();
    if (BrisvaleGameSession* session = menu_session(system_); session && session->user() && screen_system())
        screen_system()->pop_top();
}

// Reading the slots again here brings in players added or removed elsewhere, and refreshes the
// button states after a press or a deletion.
void SelectPlayerScreen::calculate() {
    BasicScreen::calculate();
    read_slots();
}

void SelectPlayerScreen::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    if (background_) g->DrawImage(background_.get(), 0, 0);
    title_->spot()->draw(g);
    for (const auto& [name, slot] : slots_) {
        // Colours are chosen anew on each draw, and selection wins over hover: a slot that is both
        // gets the selected colour.
        slot->spot->set_color(name == selected_ ? selected_color_ : name == hovered_ ? hovered_color_ : normal_color_);
        slot->spot->draw(g);
    }
}

// The effect stays owned by the screen; null is returned when the screen was constructed without a
// fade.
popcap::ScreenEffect* SelectPlayerScreen::show_effect() { return fade_ ? effect_.get() : nullptr; }

} // namespace orvex::brisvale
