/*
 * Runs a ring puzzle of eight bees round a disc: a click moves a roll between the disc and the
 * bee's own place, then the disc turns one step and carries its rolls along. CircleControl holds
 * the play and works directly on the SaveableData record. click() changes the lists and starts the
 * movement, on_update() finishes first the roll and then the turn, and on_draw() derives positions
 * from lists and progress. Clicks count only once everything is placed and nothing moves; the
 * puzzle is complete when each bee has its roll and the disc has none.
 */
#include "orvex/popcap/mini_games/BeeRondoMiniGameControl.h"

#include "MiniGameLog.h"

#include <orvex/popcap/BasicStatic.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/ParamText.h>
#include <orvex/popcap_game/Renderables.h>

#include <m/stream.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvex::popcap::mini_games {

namespace {

// One eighth of a full turn, 45 degrees: both the spacing of the places and the distance the disc
// turns after a click.
constexpr float step_angle = 2.0f * std::numbers::pi_v<float> / BeeRondoMiniGameControl::bee_count;

// True for an empty list whichever value is asked for, so the lists must be filled before the
// answer means anything; the circle's constructor does that.
bool all_of(const std::vector<bool>& values, bool value) {
    return std::all_of(values.begin(), values.end(), [value](bool v) { return v == value; });
}

void write_list(io::OStream& os, const std::vector<bool>& values) {
    io::write_sequence(os, values, [](io::OStream& out, bool value) { io::write_bool(out, value); });
}

bool read_list(io::IStream& is, std::vector<bool>& values) {
    return io::read_sequence(is, values, [](io::IStream& in, bool& value) { io::read_bool(in, value); });
}

// Last value to the front: the disc turned one step.
void turn(std::vector<bool>& values) {
    // Without this check size() - 1 would wrap round on an empty list. With values 1 0 0 0 0 0 0 1
    // the result is 1 1 0 0 0 0 0 0: what stood at place i now stands at i + 1, and the last at
    // place 0.
    if (values.empty()) return;
    const bool last = values.back();
    for (std::size_t i = values.size() - 1; i > 0; --i) values[i] = values[i - 1];
    values.front() = last;
}

} // namespace

// ---- record ----------------------------------------------------------------

void BeeRondoMiniGameControl::SaveableData::write(io::OStream& os) const {
    io::write_version(os, 0);
    write_list(os, circle_rolls);
    write_list(os, bee_rolls);
    write_list(os, items_placed);
    write_list(os, bees_placed);
}

// Accepts four lists of eight, or four empty ones, which is the record of a puzzle not opened yet.
// Otherwise all four are cleared, so that the circle's constructor takes its first-opening path
// instead of mixing saved and default lists.
bool BeeRondoMiniGameControl::SaveableData::read(io::IStream& is) {
    io::read_version(is, 0, "BeeRondoMiniGameControl::SaveableData");
    std::vector<bool>* lists[] = {&circle_rolls, &bee_rolls, &items_placed, &bees_placed};
    bool ok = true;
    // The order must match write(). After the first failure the remaining lists are not read.
    for (std::vector<bool>* list : lists) ok = ok && read_list(is, *list);
    bool empty = true, full = true;
    for (std::vector<bool>* list : lists) {
        empty = empty && list->empty();
        full = full && list->size() == bee_count;
    }
    if (ok && !empty && !full) {
        ORVEX_LOG(mini_games_warning_channel())
            << "BeeRondoMiniGameControl: saved lists of " << circle_rolls.size() << ", " << bee_rolls.size() << ", "
            << items_placed.size() << " and " << bees_placed.size()
            << " values are not of eight each; the puzzle starts afresh" << std::endl;
        ok = false;
    }
    if (!ok)
        for (std::vector<bool>* list : lists) list->clear();
    return ok;
}

// ---- board -----------------------------------------------------------------

BeeRondoMiniGameControl::BeeRondoMiniGameControl() = default;
BeeRondoMiniGameControl::~BeeRondoMiniGameControl() = default;

// The record is made first because the circle works on it through a reference to *saveable_data()
// and has no check for null.
void BeeRondoMiniGameControl::init() {
    if (!saveable_data_) saveable_data_ = std::make_shared<SaveableData>();
    if (PopCapPropertyHolder* properties = callback()->properties())
        leave_on_transparent_pixel_click_ = properties->bool_property(
            "leave_on_transparent_pixel_click", false, value_updater(&leave_on_transparent_pixel_click_));
    lay_out_picture_board(this, background_, circle_, foreground_);
    callback()->set_ready(circle_->everything_placed());
}

bool BeeRondoMiniGameControl::place(const std::string& item_name) {
    return circle_ ? circle_->place(item_name) : false;
}

// A press on a see-through pixel of the background asks the host to leave, if the configuration
// allows it. Whether another control took the press is noted before the event is forwarded, so the
// host's own handling does not affect the decision.
EventProcessResult BeeRondoMiniGameControl::process_event(const events::Event& event) {
    const bool processed_before = event.processing_control() != nullptr;
    const EventProcessResult result = BaseMiniGameControl::process_event(event);
    const auto* press = dynamic_cast<const SelectPressEvent*>(&event);
    if (!processed_before && press && leave_on_transparent_pixel_click_ && background_ && callback()) {
        const math::Point2<int> origin = absolute_position();
        const math::Point2<int> point = press->position();
        // The pixel is looked up in picture coordinates: with the board at 100, 50 a press at 130,
        // 70 tests pixel 30, 20.
        if (popcap_game::is_image_pixel_not_solid(background_.get(), {point.x - origin.x, point.y - origin.y}))
            callback()->set_leave(true);
    }
    return result;
}

void BeeRondoMiniGameControl::on_draw(Sexy::Graphics* g) { draw_image(background_, g, 0, 0); }

// ---- circle ----------------------------------------------------------------

EventProcessResult BeeRondoMiniGameControl::CircleControl::BeeButton::process_event(const events::Event& event) {
    // The button does its normal work, click included, but the event is reported as not processed,
    // so it goes on as if the button had not taken it.
    ImagePushButton::process_event(event);
    return false;
}

// Loads pictures and settings, completes the record and builds the eight buttons. Lists that
// already have eight values are kept, so a reopened puzzle continues where it stood; the
// configured placement counts only at the first opening.
BeeRondoMiniGameControl::CircleControl::CircleControl(BeeRondoMiniGameControl* owner) : owner_(owner) {
    resize(owner->dimensions());
    circle_picture_ = owner->image("circle");
    roll_picture_ = owner->image("roll");
    decor_picture_ = owner->image("circle_decor");
    if (PopCapPropertyHolder* properties = owner->callback()->properties()) {
        circle_pos_ = properties->point_property("circle_pos", {0, 0}, owner->value_updater(&circle_pos_));
        decor_pos_ = properties->point_property("decor_pos", {0, 0}, owner->value_updater(&decor_pos_));
        rotate_speed_ = properties->float_property("rotate_speed", 1.0f, owner->value_updater(&rotate_speed_));
        roll_speed_ = properties->float_property("roll_speed", 1.0f, owner->value_updater(&roll_speed_));
        closed_distance_ = properties->int_property("closed_roll_from_center_distance", 100,
                                                    owner->value_updater(&closed_distance_));
        opened_distance_ = properties->int_property("opened_roll_from_center_distance", 120,
                                                    owner->value_updater(&opened_distance_));
        roll_angle_offset_ =
            properties->float_property("roll_angle_offset", 0.0f, owner->value_updater(&roll_angle_offset_));
    }
    SaveableData& data = record();
    const bool first_opening = data.items_placed.size() != bee_count;
    // The lists get their full size here because the loop below writes into them by index.
    if (first_opening) {
        data.items_placed.assign(bee_count, true);
        data.bees_placed.assign(bee_count, true);
    }
    const std::string set = owner->set_name();
    const std::string manager = owner->manager_id();
    for (int n = 1; n <= bee_count; ++n) {
        const int index = n - 1;
        BeeButtonData bee;
        bee.button = std::make_shared<BeeButton>();
        bee.holder = std::make_shared<PropertyControlHolder>(bee.button.get(), manager,
                                                             set + "/bee_buttons/button_" + std::to_string(n));
        if (first_opening) {
            data.items_placed[index] = bee.holder->bool_property("item_placed", true);
            data.bees_placed[index] = bee.holder->bool_property("button_placed", true);
        }
        if (!data.bees_placed[index]) bee.button->hide();
        const std::string prefix = "bee_" + std::to_string(n);
        ImagePtr normal = owner->image(prefix + "_normal");
        ImagePtr active = owner->image(prefix + "_active");
        // Missing pictures fall back step by step: active to normal, selected to active. A bee
        // with only a normal picture thus shows it in all its states.
        if (!active) active = normal;
        ImagePtr selected = owner->image(prefix + "_selected");
        if (!selected) selected = active;
        if (owner->is_design_mode() && normal)
            bee.holder->set_dimensions({normal->GetWidth(), normal->GetHeight()});
        bee.button->set_normal_image(normal);
        bee.button->set_active_image(active);
        bee.button->set_selected_image(selected);
        bee.button->set_disabled_image(normal);
        bee.button->set_on_click([this, index] { click(index); });
        // The child is added by bare pointer while bees_ owns the button. Moving the entry into
        // bees_ moves the shared pointer and not the button, so the address stays valid.
        add_child(bee.button.get());
        bees_.push_back(std::move(bee));
    }
    // A fresh puzzle starts with all rolls on the disc and none at the bees, the exact reverse of
    // the solved state.
    if (data.circle_rolls.size() != bee_count) data.circle_rolls.assign(bee_count, true);
    if (data.bee_rolls.size() != bee_count) data.bee_rolls.assign(bee_count, false);
}

BeeRondoMiniGameControl::CircleControl::~CircleControl() = default;

BeeRondoMiniGameControl::SaveableData& BeeRondoMiniGameControl::CircleControl::record() const {
    return *owner_->saveable_data();
}

bool BeeRondoMiniGameControl::CircleControl::everything_placed() const {
    const SaveableData& data = record();
    return all_of(data.items_placed, true) && all_of(data.bees_placed, true);
}

// Places a named item or bee from its number, counted from 1. For a puzzle named "rondo",
// "rondo_item3" fills items_placed[2] and "rondo_button3" fills bees_placed[2] and shows that
// button. False when the name belongs to neither kind, the number is out of range or the place is
// already filled; the last missing piece makes the puzzle ready.
bool BeeRondoMiniGameControl::CircleControl::place(const std::string& item_name) {
    unsigned number = 0;
    if (!popcap_game::parse_trailing_number(item_name, &number)) number = 0;
    std::string rest = item_name;
    popcap_game::remove_trailing_number(rest);
    const std::string name = owner_->callback() ? owner_->callback()->name() : std::string();
    // Number 0, which also stands for a name without a number, wraps to the largest unsigned value
    // and is refused by the range check below.
    const unsigned index = number - 1;
    SaveableData& data = record();
    const bool item = rest == name + "_item";
    if (!item && rest != name + "_button") return false;
    std::vector<bool>& placed = item ? data.items_placed : data.bees_placed;
    if (index >= placed.size() || placed[index]) return false;
    placed[index] = true;
    if (!item && index < bees_.size()) bees_[index].button->set_visible(true);
    if (everything_placed() && owner_->callback()) owner_->callback()->set_ready(true);
    return true;
}

// Starts a move by swapping the two entries of this bee's place. The lists change at once, and the
// roll and the turn that follow only catch up with them on screen.
void BeeRondoMiniGameControl::CircleControl::click(int bee) {
    SaveableData& data = record();
    if (bee < 0 || bee >= bee_count || !everything_placed()) return;
    if (!owner_->callback() || owner_->callback()->is_complete()) return;
    // The exact comparison of floats works because on_update() assigns the target to the angle on
    // arrival. Until then a further click would act on places that are about to shift.
    if (angle_ != target_angle_ || rolling_ != -1) return;
    // Equal entries mean that both places are full or both empty, so there is no roll to move or
    // nowhere to put it.
    if (data.circle_rolls[bee] == data.bee_rolls[bee]) return;
    data.circle_rolls[bee] = !data.circle_rolls[bee];
    data.bee_rolls[bee] = !data.bee_rolls[bee];
    rolling_ = bee;
    roll_progress_ = 0.0f;
    // The target is set now, but the disc waits: on_update() does not turn it while a roll is
    // moving.
    target_angle_ += step_angle;
}

void BeeRondoMiniGameControl::CircleControl::on_update(float seconds) {
    // A speed that would never get there (0, below, not finite) rolls or turns at once.
    if (rolling_ != -1) {
        // Progress runs from 0 to 1; at a speed of 2 the roll takes half a second.
        roll_progress_ = makes_progress(roll_speed_) ? roll_progress_ + seconds * roll_speed_ : 1.0f;
        if (roll_progress_ >= 1.0f) rolling_ = -1;
        return;
    }
    if (angle_ == target_angle_) return;
    angle_ = makes_progress(rotate_speed_) ? angle_ + seconds * rotate_speed_ : target_angle_;
    if (angle_ < target_angle_) return;
    angle_ = target_angle_;
    SaveableData& data = record();
    // circle_rolls is indexed by place beside the bees and not by a spot on the disc, so it shifts
    // once the turn is done. In the same step on_draw() drops its extra angle, and the rolls stay
    // where they were on screen.
    turn(data.circle_rolls);
    // The next click may come now.
    ORVEX_LOG(mini_games_info_channel())
        << "Mini-game at rest: " << (owner_->callback() ? owner_->callback()->name() : std::string()) << std::endl;
    if (all_of(data.bee_rolls, true) && all_of(data.circle_rolls, false) && owner_->callback())
        owner_->callback()->set_complete(true);
}

// Draws a roll whose near edge lies the given distance to the right of the disc centre, then turns
// it about that centre. With the disc at x 50 and 200 wide, the centre is 150 and a distance of
// 100 puts the roll at 250 before turning.
void BeeRondoMiniGameControl::CircleControl::draw_roll(Sexy::Graphics* g, int distance, float angle) const {
    const int disc_w = circle_picture_->GetWidth(), disc_h = circle_picture_->GetHeight();
    const int roll_h = roll_picture_->GetHeight();
    const float x = static_cast<float>(circle_pos_.x + disc_w / 2 + distance);
    const float y = static_cast<float>(circle_pos_.y + disc_h / 2 - roll_h / 2);
    // Turned about the disc centre, which is (-distance, roll height / 2) of the picture.
    draw_image_rotated(roll_picture_.get(), g, x, y, Sexy::Color(255, 255, 255, 255), angle,
                       static_cast<float>(-distance), static_cast<float>(roll_h / 2), 0);
}

void BeeRondoMiniGameControl::CircleControl::on_draw(Sexy::Graphics* g) {
    if (circle_picture_ && roll_picture_) {
        const SaveableData& data = record();
        const bool turning = angle_ != target_angle_;
        for (int i = 0; i < bee_count && static_cast<std::size_t>(i) < data.items_placed.size(); ++i) {
            // Without its item the place has no roll to show, whatever the other lists say.
            if (!data.items_placed[i]) continue;
            const float a = step_angle * static_cast<float>(i);
            if (i == rolling_) {
                // click() has already swapped the entries, so a set circle entry means the roll is
                // coming in. Going out from 100 to 120, a progress of 0.25 gives 105; coming in,
                // it gives 115.
                const float t = data.circle_rolls[i] ? 1.0f - roll_progress_ : roll_progress_;
                const float d = t * static_cast<float>(opened_distance_ - closed_distance_) +
                                static_cast<float>(closed_distance_);
                draw_roll(g, static_cast<int>(std::floor(d + 0.5f)), roll_angle_offset_ + a);
                continue;
            }
            // While the disc turns, the extra angle grows from 0 to one step. It is still 0 during
            // the roll before it, as the angle lags a whole step behind the target.
            if (data.circle_rolls[i])
                draw_roll(g, closed_distance_,
                          a + roll_angle_offset_ + (turning ? step_angle - (target_angle_ - angle_) : 0.0f));
            if (data.bee_rolls[i]) draw_roll(g, opened_distance_, roll_angle_offset_ + a);
        }
        // Drawn after the rolls, so the disc covers the part of them that reaches under it.
        draw_image_rotated_centered(circle_picture_.get(), g, static_cast<float>(circle_pos_.x),
                                    static_cast<float>(circle_pos_.y), Sexy::Color(255, 255, 255, 255), angle_, 0);
    }
    draw_image(decor_picture_, g, decor_pos_.x, decor_pos_.y);
}

} // namespace orvex::popcap::mini_games
