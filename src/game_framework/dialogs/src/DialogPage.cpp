/*
 * Runs one page of a dialog: builds its spots, sounds and timed actions from property nodes,
 * advances them on a clock and decides when the page is complete. Property updaters fill spots_,
 * spot_actions_, sounds_ and actions_; update() then uses up the timed actions and sounds as time
 * passes. Drawing goes through layers_, while input walks a separate list of spots_ sorted by
 * depth. On a page change, take_over() on the new page picks up surviving spots, and leave() on
 * the old page has to follow before the new page's first update, which empties carried_spots_.
 */
#include "orvex/popcap_game/gui/DialogPage.h"

#include "orvex/popcap_game/gui/DialogControl.h"
#include "orvex/popcap_game/gui/DialogPageSpot.h"
#include "DialogSupport.h"

#include <m/log.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/resources/Sounds.h>
#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/popcap_game/ParamText.h>
#include <orvex/properties/PropertyView.h>
#include <orvex/properties/ValueText.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <set>

namespace orvex::popcap_game::gui {

namespace {

LogChannel& page_warnings() {
    static LogChannel channel("dialogs", log_warning);
    return channel;
}

properties::PropertyValueUpdaterPtr text_updater(std::function<void(const std::string&)> f) {
    return properties::make_property_value_updater<const std::string&>(std::move(f));
}

} // namespace

namespace detail {

// Node names carry a number to stay unique within a list, so "show1" and "show2" both have the
// kind "show".
std::string kind_of(const std::string& name) {
    std::string kind = name;
    remove_trailing_number(kind);
    return kind;
}

// Does nothing when no selecter registry exists, so callers need no check of their own.
void register_choices(const std::string& path, const std::string& key, const std::string& choices, bool f1, bool f2,
                      bool f3) {
    if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters())
        selecters->set(path, key, properties::make_strings_selecter(choices, f1, f2, f3));
}

} // namespace detail

using detail::kind_of;
using detail::register_choices;

// One set of sound functions shared by the whole program. The reference is mutable and an entry
// may be empty, so callers test a function before calling it.
DialogSoundService& dialog_sound_service() {
    static DialogSoundService service{[](std::int32_t handle) { return popcap::is_sound_playing(handle); },
                                      [](std::int32_t handle) { popcap::stop_sound(handle); },
                                      [](const std::string& name) {
                                          return static_cast<std::int32_t>(popcap::load_and_play_sound(name, false, true));
                                      }};
    return service;
}

DialogPage::DialogPage(DialogControl* control, boost::shared_ptr<DialogResources> resources,
                       DialogSpotExtensionPtr spot_extension,
                       boost::shared_ptr<DialogPageActionDispatcher> action_dispatcher, const std::string& path,
                       const std::string& property_manager_id, ReadPageActions read_page_actions,
                       PlayPageSound play_page_sound, bool design_mode)
    : control_(control), resources_(std::move(resources)), spot_extension_(std::move(spot_extension)),
      action_dispatcher_(std::move(action_dispatcher)), path_(path), manager_id_(property_manager_id),
      read_page_actions_(std::move(read_page_actions)), play_page_sound_(std::move(play_page_sound)),
      design_mode_(design_mode) {
    // Spots are bound before sounds because read_sounds() looks up spots_ for its default ids. The
    // updaters capture this, so the page must stay at one address while the holders live.
    page_holder_ = std::make_unique<popcap::PopCapPropertyHolder>(path_, manager_id_);
    page_holder_->property("spots", "", text_updater([this](const std::string& list) { read_spots(list); }));
    page_holder_->float_property("duration", 0, properties::make_value_updater(&duration_));
    page_holder_->bool_property("can_skip", true, properties::make_value_updater(&can_skip_));
    // Any word other than the two named ones, including a misspelt one, gives input_unset.
    page_holder_->property("input_transparancy", "unset", text_updater([this](const std::string& mode) {
        input_mode_ = mode == "transparent" ? input_transparent
                      : mode == "non_transparent" ? input_non_transparent
                                                  : input_unset;
    }));
    sounds_holder_ = std::make_unique<popcap::PopCapPropertyHolder>(path_ + "/sounds", manager_id_);
    sounds_holder_->property("sounds", "", text_updater([this](const std::string& list) { read_sounds(list); }));
    actions_holder_ = std::make_unique<popcap::PopCapPropertyHolder>(path_ + "/actions", manager_id_);
    actions_holder_->property("actions", "", text_updater([this](const std::string& list) { read_actions(list); }));
    if (design_mode_) {
        std::string kinds;
        for (const std::string& kind : dialog_spot_kinds()) kinds += (kinds.empty() ? "" : "; ") + kind;
        if (spot_extension_)
            if (const std::string more = spot_extension_->spot_kinds(); !more.empty()) kinds += "; " + more;
        register_choices(path_, "spots", kinds, false, true, true);
        register_choices(path_, "input_transparancy", "unset; transparent; non_transparent", false, false, false);
    }
}

// Stops the sounds that are tied to the page; one with stop_on_page_complete off plays on after
// the page is gone. A handle of 0 stands for no sound.
DialogPage::~DialogPage() {
    for (const PageSound& sound : sounds_)
        if (sound.handle != 0 && sound.stop_on_page_complete && dialog_sound_service().stop)
            dialog_sound_service().stop(sound.handle);
    // Edits must not reach a page being destroyed.
    kept_holders_.clear();
    kept_carried_holders_.clear();
    page_holder_.reset();
    sounds_holder_.reset();
    actions_holder_.reset();
    layers_.clear();
}

// Builds the "; " separated choice list for a spot's actions: the two built-in ones, then whatever
// the extension adds for this kind.
std::string DialogPage::action_names(const std::string& kind) const {
    std::string names = "show; hide";
    if (spot_extension_)
        if (const std::string more = spot_extension_->action_names(kind); !more.empty()) names += "; " + more;
    return names;
}

// Rebuilds spots_ from the list but reuses the object of a name that was already there, so an edit
// of the list does not reset the alpha or state of unchanged spots. A name whose kind yields no
// spot is skipped.
void DialogPage::read_spots(const std::string& list) {
    kept_holders_.clear();
    Spots old;
    old.swap(spots_);
    input_order_valid_ = false;
    for (const std::string& name : properties::split_list(list)) {
        if (auto kept = old.find(name); kept != old.end()) {
            spots_[name] = kept->second;
            old.erase(kept);
            continue;
        }
        const std::string kind = kind_of(name);
        DialogPageSpotPtr spot = create_dialog_page_spot(kind, path_ + "/" + name, manager_id_, control_,
                                                         resources_.get(), spot_extension_, action_dispatcher_,
                                                         read_page_actions_, design_mode_);
        if (!spot) continue;
        // A new spot starts invisible; its "show" action brings it in. Input skips it as well
        // while alpha is 0.
        spot->set_alpha(0);
        layers_.add(spot, 0);
        spots_[name] = spot;
        bind_spot_actions(path_ + "/" + name, name, kind);
    }
    // Kept spots were taken out of old above, so what remains here is no longer in the list.
    for (auto& [name, spot] : old) spot->remove();
}

// Reads the timed actions below a spot's node. Outside design mode the holder dies at the end of
// this method, so the list is read just once, during the property call; design mode keeps the
// holder so that later edits arrive too. The lambda copies both strings because it can outlive the
// arguments.
void DialogPage::bind_spot_actions(const std::string& holder_path, const std::string& spot_name,
                                   const std::string& kind) {
    auto holder = std::make_shared<popcap::PopCapPropertyHolder>(holder_path, manager_id_);
    holder->property("actions", "", text_updater([this, spot_name, holder_path](const std::string& list) {
        read_spot_actions(list, spot_name, holder_path);
    }));
    if (design_mode_) {
        register_choices(holder_path, "actions", action_names(kind), false, true, true);
        kept_holders_.push_back(holder);
    }
}

// Replaces the pending actions of one spot. Each node becomes a record of named parameters that
// update() starts by "start_time" and apply_action() routes by "name". Records already started are
// gone from the list, so reading it again schedules them anew.
void DialogPage::read_spot_actions(const std::string& list, const std::string& spot_name,
                                   const std::string& owner_path) {
    ActionRecords& records = spot_actions_[spot_name];
    records.clear();
    for (const std::string& node : properties::split_list(list)) {
        const std::string type = kind_of(node);
        auto record = std::make_shared<NamedProperties>(type);
        popcap::PopCapPropertyHolder holder(owner_path + "/" + node, manager_id_);
        if (type == "show") {
            // The alpha defaults differ by type: 1 for "show" and 0 for "hide", so a node without
            // values is a full, immediate change.
            record->set_float_param("show_time", holder.float_property("show_time", 0));
            record->set_float_param("alpha", holder.float_property("alpha", 1));
        } else if (type == "hide") {
            record->set_float_param("hide_time", holder.float_property("hide_time", 0));
            record->set_float_param("alpha", holder.float_property("alpha", 0));
        } else if (spot_extension_) {
            spot_extension_->read_action_params(*record, holder);
        }
        // Name and start time are written for every type, after the extension has had its turn,
        // because update() and apply_action() depend on them.
        record->set_param("name", spot_name);
        record->set_float_param("start_time", holder.float_property("start_time", 0));
        records.push_back(record);
    }
    // The lookup at the top created an entry even for an empty list. It has to go, since
    // is_shown() takes an entry in spot_actions_ as work still to do.
    if (records.empty()) spot_actions_.erase(spot_name);
}

// Reads the sound list once into plain values; the holders are local, so a later change to a
// single sound's node is not followed.
void DialogPage::read_sounds(const std::string& list) {
    sounds_.clear();
    for (const std::string& name : properties::split_list(list)) {
        popcap::PopCapPropertyHolder holder(path_ + "/sounds/" + name, manager_id_);
        std::string default_id = name;
        // In design mode a sound named like a spot with a balloon text takes its default id from
        // the text key: "root/dialogs/@hello" loses the "@" and then "root/", which leaves
        // "dialogs/hello". A set res_id still wins.
        if (design_mode_)
            if (auto found = spots_.find(name); found != spots_.end())
                if (const std::string key = found->second->balloon_text_key(); !key.empty()) {
                    default_id = key;
                    std::erase(default_id, '@');
                    for (std::size_t at; (at = default_id.find("root/")) != std::string::npos;)
                        default_id.erase(at, 5);
                }
        PageSound sound;
        sound.name = name;
        sound.delay = holder.float_property("start_time", 0);
        sound.res_id = holder.property("res_id", default_id);
        sound.page_complete_on_play_over = holder.bool_property("page_complete_on_play_over", false);
        sound.common = holder.bool_property("common", false);
        sound.stop_on_page_complete = holder.bool_property("stop_on_page_complete", true);
        sounds_.push_back(sound);
    }
}

// The meaning of page actions is left to the injected reader; without one the list stays empty.
void DialogPage::read_actions(const std::string& list) {
    actions_.clear();
    if (read_page_actions_) read_page_actions_(list, path_ + "/actions", manager_id_, actions_);
}

// Advances the page by one step in a fixed order: carried spots join, layers move, due actions
// start, sounds start or end, and the duration is checked last. Once complete_ is set, later calls
// change nothing.
void DialogPage::update(float seconds) {
    if (complete_) return;
    if (!carried_spots_.empty()) {
        // Carried spots enter the layers here and not in take_over(), so this page does not draw
        // them before it runs. The removed mark is cleared first, as they come from another page's
        // layers.
        for (auto& [name, spot] : carried_spots_) {
            spot->clear_removed();
            layers_.add(spot, 0);
        }
        carried_spots_.clear();
    }
    layers_.update(seconds);
    clock_ += seconds;
    for (auto entry = spot_actions_.begin(); entry != spot_actions_.end();) {
        ActionRecords& records = entry->second;
        for (auto it = records.begin(); it != records.end();) {
            float start = std::numeric_limits<float>::max();
            (*it)->get_float_param("start_time", start);
            if (start <= clock_) {
                // The shared pointer keeps the record alive after its erase, and erasing first
                // means it cannot start twice.
                const std::shared_ptr<NamedProperties> record = *it;
                it = records.erase(it);
                apply_action(*record);
            } else {
                ++it;
            }
        }
        // Dropping an emptied entry lets is_shown() become true.
        entry = records.empty() ? spot_actions_.erase(entry) : std::next(entry);
    }
    for (auto it = sounds_.begin(); it != sounds_.end();) {
        PageSound& sound = *it;
        // A delay of 0 or more means waiting, -1 means started. With a start time of 0.5 and steps
        // of 0.2 the delay goes 0.3, 0.1, -0.1, so the sound starts in the third step. A start
        // time of 0 starts in the first.
        if (sound.delay >= 0) {
            sound.delay -= seconds;
            if (sound.delay <= 0) {
                sound.delay = -1;
                sound.handle = play_page_sound_ ? play_page_sound_(sound.res_id, sound.common) : 0;
                if (sound.handle == 0) {
                    // A sound that should end the page but cannot play ends it now:
                    // otherwise a page without a duration could never end.
                    if (sound.page_complete_on_play_over) {
                        ORVEX_LOG(page_warnings()) << "dialog page " << path_ << ": sound " << sound.name << " ("
                                                   << sound.res_id << ") cannot play; the page completes"
                                                   << std::endl;
                        complete_ = true;
                    }
                    it = sounds_.erase(it);
                    continue;
                }
            }
        } else {
            // Reached from the step after the start onwards. If the service has no is_playing
            // function, the sound counts as over.
            const bool playing = dialog_sound_service().is_playing && dialog_sound_service().is_playing(sound.handle);
            if (!playing) {
                if (sound.page_complete_on_play_over) complete_ = true;
                it = sounds_.erase(it);
                continue;
            }
        }
        ++it;
    }
    // A duration of 0 means no time limit; such a page has to end through a sound or from outside.
    if (!complete_) complete_ = duration_ != 0 && duration_ <= clock_;
}

// True once the page has settled: no timed action is pending and no spot is fading, yet the page
// has not completed.
bool DialogPage::is_shown() const {
    return !complete_ && spot_actions_.empty() &&
           std::none_of(spots_.begin(), spots_.end(), [](const auto& entry) { return entry.second->fade().has_value(); });
}

// An action for a name that is no longer in spots_ is dropped silently.
void DialogPage::apply_action(const NamedProperties& action) {
    std::string name;
    action.get_param("name", name);
    if (auto found = spots_.find(name); found != spots_.end()) found->second->apply_action(action);
}

void DialogPage::draw(Sexy::Graphics& g) { layers_.draw(g); }

// Returns the spots from lowest to highest depth, rebuilt when spots_ has changed. The sort is
// stable, so spots of equal depth keep their order in spots_. Weak pointers keep this cache from
// prolonging a spot's life.
const std::vector<boost::weak_ptr<DialogPageSpot>>& DialogPage::input_order() {
    if (!input_order_valid_) {
        input_order_.clear();
        for (const auto& [name, spot] : spots_) input_order_.push_back(spot);
        std::stable_sort(input_order_.begin(), input_order_.end(),
                         [](const boost::weak_ptr<DialogPageSpot>& a, const boost::weak_ptr<DialogPageSpot>& b) {
                             const DialogPageSpotPtr sa = a.lock(), sb = b.lock();
                             // Expired entries sort behind the live ones, which keeps the
                             // comparison consistent when a lock fails.
                             if (!sa || !sb) return sa && !sb;
                             return sa->depth() < sb->depth();
                         });
        input_order_valid_ = true;
    }
    return input_order_;
}

void DialogPage::on_position(math::Point2<int> point) {
    offer_from_top([point](DialogPageSpot& spot) { return spot.on_position(point); });
}

// Walks from the highest depth down, skips invisible spots and stops at the first one that accepts
// the offer.
template <class Offer>
void DialogPage::offer_from_top(Offer offer) {
    // A copy: a spot's handler may change the page's spots.
    const auto order = input_order();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (const DialogPageSpotPtr spot = it->lock(); spot && spot->alpha() > 0 && offer(*spot)) return;
}

// Returns true whether or not a spot took the press, so the caller sees every press as handled.
bool DialogPage::on_select_press(math::Point2<int> point) {
    offer_from_top([point](DialogPageSpot& spot) { return spot.on_select_press(point); });
    return true;
}

bool DialogPage::on_context_press(math::Point2<int> point) {
    offer_from_top([point](DialogPageSpot& spot) { return spot.on_context_press(point); });
    return true;
}

// Finds the topmost visible spot under the point, or null. It works on the cached list directly,
// with no copy.
DialogPageSpotPtr DialogPage::hit_spot(math::Point2<int> point) {
    const auto& order = input_order();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (const DialogPageSpotPtr spot = it->lock(); spot && spot->alpha() > 0 && spot->hit_test(point))
            return spot;
    return {};
}

// Takes the surviving spots of the previous page into this one. Each gets a name with the number
// of its first page, so it cannot clash with a spot of the same name here: "text1" carried at
// index 1 becomes "page_1_text1". The prefix also leads back to the node that defines the spot on
// later changes.
void DialogPage::take_over(DialogPage& previous, std::int32_t page_index) {
    const std::string k = std::to_string(page_index);
    const std::string dialog = control_ ? control_->name() : path_.substr(0, path_.rfind('/'));
    for (const auto& [m, spot] : previous.spots_) {
        // The unsigned subtraction makes 0 wrap to the largest value, so a spot with die_on_page 0
        // is carried on. At page_index 2, a value of 2 gives 1 < 2 and stays behind, while 3 gives
        // 2 < 2 and is carried.
        if (spot->die_on_page() - 1u < static_cast<std::uint32_t>(page_index)) continue;
        std::string renamed, definition;
        if (m.rfind("page_", 0) != 0) {
            renamed = "page_" + k + "_" + m;
            definition = previous.path_ + "/" + m;
        } else {
            renamed = m;
            // 5 is the length of "page_". From "page_1_text1" this gets first "1" and original
            // "text1", so the definition is the dialog's "/page_1/text1", whichever page the spot
            // comes from now.
            std::size_t end = 5;
            while (end < m.size() && std::isdigit(static_cast<unsigned char>(m[end]))) ++end;
            const std::string first = end > 5 ? m.substr(5, end - 5) : "0";
            const std::string original = end < m.size() ? m.substr(end + 1) : "";
            definition = dialog + "/page_" + first + "/" + original;
        }
        // Keyed by the old name, because leave() on the previous page looks it up by the names in
        // its own spots_.
        carried_spots_[m] = spot;
        spots_[renamed] = spot;
        input_order_valid_ = false;
        // A carried spot has separate actions for each later page, under its original node: at
        // page_index 1 the node is "page_2_actions".
        const std::string holder_path = definition + "/page_" + std::to_string(page_index + 1) + "_actions";
        auto holder = std::make_shared<popcap::PopCapPropertyHolder>(holder_path, manager_id_);
        holder->property("actions", "", text_updater([this, renamed, holder_path](const std::string& list) {
            read_spot_actions(list, renamed, holder_path);
        }));
        if (design_mode_) {
            std::string kind = m;
            // The page prefix would hide the kind, so it is taken from the last part of the
            // definition path.
            if (m.rfind("page_", 0) == 0) kind = definition.substr(definition.rfind('/') + 1);
            register_choices(holder_path, "actions", action_names(kind_of(kind)), false, true, true);
            kept_carried_holders_.push_back(holder);
        }
    }
}

// Tells the spots that end with this page that they die. Carried ones are spared, which works only
// while next still holds them in carried_spots_; with a null next, all of them die.
void DialogPage::leave(DialogPage* next) {
    for (const auto& [name, spot] : spots_)
        if (!next || !next->carried_spots_.count(name)) spot->on_die();
}

void DialogPage::reset_layout() {
    for (const auto& [name, spot] : spots_) spot->reset_layout();
}

} // namespace orvex::popcap_game::gui
