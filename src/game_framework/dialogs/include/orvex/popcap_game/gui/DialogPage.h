// One page of a dialog: named spots drawn by depth, a clock driving the
// spots' timed show and hide actions, timed sounds, a duration, and the
// scenario actions run when the page is left. Spots may live on into later
// pages, which take them over with their state.
#pragma once

#include "orvex/popcap_game/gui/DialogResources.h"

#include <orvex/popcap_game/Renderables.h>

#include <m/geometry.h>

#include <boost/weak_ptr.hpp>

#include <list>
#include <map>
#include <vector>

namespace orvex::popcap_game::gui {

class DialogControl;

class DialogPage {
public:
    enum InputMode : std::int32_t { input_unset = 0, input_transparent = 1, input_non_transparent = 2 };

    struct PageSound {
        std::string name;
        std::string res_id;
        bool page_complete_on_play_over = false;
        bool common = false;
        bool stop_on_page_complete = true;
        // Seconds until it starts; -1 once started.
        float delay = 0;
        std::int32_t handle = 0;
    };

    using Spots = std::map<std::string, DialogPageSpotPtr>;

    DialogPage(DialogControl* control, boost::shared_ptr<DialogResources> resources,
               DialogSpotExtensionPtr spot_extension, boost::shared_ptr<DialogPageActionDispatcher> action_dispatcher,
               const std::string& path, const std::string& property_manager_id, ReadPageActions read_page_actions,
               PlayPageSound play_page_sound, bool design_mode);
    DialogPage(const DialogPage&) = delete;
    DialogPage& operator=(const DialogPage&) = delete;
    // Stops the sounds marked "stop_on_page_complete".
    virtual ~DialogPage();

    virtual void on_position(math::Point2<int> point);
    // Offered to the spots from the top; always true.
    virtual bool on_select_press(math::Point2<int> point);
    virtual bool on_context_press(math::Point2<int> point);

    void update(float seconds);
    void draw(Sexy::Graphics& g);
    // The topmost spot with alpha above 0 whose hit test holds.
    DialogPageSpotPtr hit_spot(math::Point2<int> point);

    // Called on the page becoming the front page at index k, given the page left.
    void take_over(DialogPage& previous, std::int32_t page_index);
    // Called on the page left: its spots that the next page does not carry die.
    void leave(DialogPage* next);

    bool is_complete() const { return complete_; }
    // Every timed spot action has run and no spot is fading.
    bool is_shown() const;
    bool can_skip() const { return can_skip_; }
    std::int32_t input_mode() const { return input_mode_; }
    float duration() const { return duration_; }
    float clock() const { return clock_; }
    const ActionRecords& actions() const { return actions_; }
    const Spots& spots() const { return spots_; }
    const std::list<PageSound>& sounds() const { return sounds_; }
    const std::map<std::string, ActionRecords>& spot_actions() const { return spot_actions_; }
    const std::map<std::string, DialogPageSpotPtr>& carried_spots() const { return carried_spots_; }
    const std::string& path() const { return path_; }
    // "show; hide" and the extension's names for the kind.
    std::string action_names(const std::string& kind) const;
    // The front page's spots drop their pictures and place themselves again.
    void reset_layout();

private:
    void read_spots(const std::string& list);
    void read_spot_actions(const std::string& list, const std::string& spot_name, const std::string& owner_path);
    void bind_spot_actions(const std::string& holder_path, const std::string& spot_name, const std::string& kind);
    void read_sounds(const std::string& list);
    void read_actions(const std::string& list);
    void apply_action(const NamedProperties& action);
    const std::vector<boost::weak_ptr<DialogPageSpot>>& input_order();
    // To the spots with alpha above 0 from the top, until one takes it.
    template <class Offer>
    void offer_from_top(Offer offer);

    DialogControl* control_;
    boost::shared_ptr<DialogResources> resources_;
    DialogSpotExtensionPtr spot_extension_;
    boost::shared_ptr<DialogPageActionDispatcher> action_dispatcher_;
    std::string path_;
    std::string manager_id_;
    ReadPageActions read_page_actions_;
    PlayPageSound play_page_sound_;
    bool design_mode_;

    ActionRecords actions_;
    float clock_ = 0;
    float duration_ = 0;
    bool can_skip_ = true;
    bool complete_ = false;
    std::int32_t input_mode_ = input_unset;
    std::map<std::string, ActionRecords> spot_actions_;
    Spots spots_;
    std::vector<boost::weak_ptr<DialogPageSpot>> input_order_;
    bool input_order_valid_ = false;
    std::map<std::string, DialogPageSpotPtr> carried_spots_;
    std::list<std::shared_ptr<popcap::PopCapPropertyHolder>> kept_holders_;
    std::list<std::shared_ptr<popcap::PopCapPropertyHolder>> kept_carried_holders_;
    RenderLayers layers_;
    std::list<PageSound> sounds_;
    std::unique_ptr<popcap::PopCapPropertyHolder> page_holder_;
    std::unique_ptr<popcap::PopCapPropertyHolder> sounds_holder_;
    std::unique_ptr<popcap::PopCapPropertyHolder> actions_holder_;
};

// The built-in spot kinds, in the order they are compared.
const std::vector<std::string>& dialog_spot_kinds();

// A spot of the kind (the built-in kinds, compared whole and case-sensitively,
// then the extension's); empty for an unknown kind.
DialogPageSpotPtr create_dialog_page_spot(const std::string& kind, const std::string& path,
                                          const std::string& manager_id, DialogControl* control,
                                          DialogResources* resources, const DialogSpotExtensionPtr& extension,
                                          const boost::shared_ptr<DialogPageActionDispatcher>& dispatcher,
                                          const ReadPageActions& read_page_actions, bool design_mode);

} // namespace orvex::popcap_game::gui
