// The popup on which the player picks a profile, makes a new one or deletes
// one. Every profile is a slot: a line of text with its name, placed by the
// slot nodes "root/gui/select_player/slots/slot_" n. A click selects a slot,
// a double click selects and accepts; "ok" accepts, "new" opens the
// new-player screen over this one, "delete" deletes the selected profile.
#pragma once

#include "orvex/brisvale/MenuSupport.h"

#include <orvex/popcap/BasicScreen.h>
#include <orvex/popcap/Control.h>

#include <sexy/Color.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Sexy {
class Font;
class Image;
} // namespace Sexy

namespace orvex::popcap {
class PopCapPropertyHolder;
class PropertySpotHolder;
class ScreenEffect;
class TextSpot;
class TextSpotProp;
} // namespace orvex::popcap

namespace orvex::popcap_game::gui {
class FaderPushScreenEffect;
class GameScreenSystem;
class StringPushButtonProp;
} // namespace orvex::popcap_game::gui

namespace orvex::brisvale {

class NewPlayerScreen;

class SelectPlayerScreen : public popcap::BasicScreen {
public:
    static constexpr const char* node_path = "root/gui/select_player";

    struct Slot {
        std::shared_ptr<popcap::TextSpot> spot;
        std::shared_ptr<popcap::PropertySpotHolder> holder;
    };
    using SlotPtr = std::shared_ptr<Slot>;
    struct NameOrder {
        bool operator()(const std::wstring& a, const std::wstring& b) const { return utf16_less(a, b); }
    };
    using Slots = std::map<std::wstring, SlotPtr, NameOrder>;

    // Covers the screen and hands cursor moves, presses and double clicks
    // that no other control took, relative to itself, to its callbacks.
    class InputHandler : public popcap::Control {
    public:
        using Callback = std::function<void(math::Point2<int>)>;
        InputHandler(Callback moved, Callback pressed, Callback double_clicked);
        popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
        popcap::EventProcessResult process_event(const popcap::events::Event& event) override;

    private:
        Callback moved_, pressed_, double_clicked_;
    };

    SelectPlayerScreen(popcap_game::gui::GameScreenSystem* system, bool fade);
    ~SelectPlayerScreen() override;

    // Closes this screen too when the new-player screen it opened made a user.
    void on_activate() override;
    // Rebuilds the slots from the profiles.
    void calculate() override;
    void on_draw(Sexy::Graphics* g) override;
    popcap::ScreenEffect* show_effect() override;

    void accept();
    void open_new_player();
    void delete_selected();
    void on_cursor_move(math::Point2<int> point);
    void on_press(math::Point2<int> point);
    void on_double_click(math::Point2<int> point);
    // The name of the first slot containing the point (root coordinates).
    std::wstring slot_at(math::Point2<int> point) const;
    void read_slots();

    const Slots& slots() const { return slots_; }
    const std::wstring& selected() const { return selected_; }
    const std::wstring& hovered() const { return hovered_; }
    bool fades() const { return fade_; }
    int max_slots() const { return max_slots_; }
    popcap_game::gui::StringPushButtonProp& ok_button() { return *ok_; }
    popcap_game::gui::StringPushButtonProp& new_button() { return *new_; }
    popcap_game::gui::StringPushButtonProp& delete_button() { return *delete_; }
    InputHandler& input_handler() { return *input_; }
    const std::shared_ptr<NewPlayerScreen>& new_player_screen() const { return new_player_; }
    static std::string slot_node(int number);

private:
    SlotPtr make_slot(const std::wstring& name, int number);
    void set_font(const std::string& name);
    void set_normal_color(const Sexy::Color& colour);
    void set_background(const std::string& name);
    bool over_buttons(math::Point2<int> point) const;

    popcap_game::gui::GameScreenSystem* system_;
    bool fade_;
    std::unique_ptr<popcap::TextSpotProp> title_;
    Slots slots_;
    std::wstring selected_;
    std::wstring hovered_;
    int max_slots_ = 4;
    std::shared_ptr<Sexy::Font> font_;
    Sexy::Color normal_color_{255, 255, 255, 255};
    Sexy::Color selected_color_{255, 255, 255, 255};
    Sexy::Color hovered_color_{255, 255, 255, 255};
    std::unique_ptr<popcap::PopCapPropertyHolder> common_;
    std::unique_ptr<popcap::PopCapPropertyHolder> lang_;
    std::unique_ptr<popcap_game::gui::StringPushButtonProp> ok_;
    std::unique_ptr<popcap_game::gui::StringPushButtonProp> new_;
    std::unique_ptr<popcap_game::gui::StringPushButtonProp> delete_;
    std::shared_ptr<Sexy::Image> background_;
    std::shared_ptr<NewPlayerScreen> new_player_;
    std::shared_ptr<InputHandler> input_;
    std::unique_ptr<popcap_game::gui::FaderPushScreenEffect> effect_;
};

} // namespace orvex::brisvale
