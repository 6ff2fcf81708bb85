/*
 * Runs a game in which items have to be placed: it owns the item list, the board control and the
 * fades, and reports to its base class when the game is complete or left. Attaching either gives a
 * new board the items already held or reads their number from properties and makes them. From then
 * on on_update drives the game, advancing the board and turning each fade that has ended into a
 * change of state. In play, completing and leaving both run a fade first and are reported after
 * it.
 */
#include "orvex/brisvale/ShyupMiniGameSceneObject.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/MiniGameSceneHost.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/ShyupMiniGameControl.h"

#include <m/log.h>
#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>
#include <sexy/MemoryImage.h>

#include <stdexcept>

namespace orvex::brisvale {

namespace {

LogChannel& shyup_channel() {
    static LogChannel channel("shyup", log_warning);
    return channel;
}

// A negative value survives the round trip: -1 is written as 4294967295 and read_u32 casts it back
// to -1.
void write_u32(io::OStream& os, int value) { io::write_value(os, static_cast<std::uint32_t>(value)); }
int read_u32(io::IStream& is) {
    std::uint32_t value = 0;
    io::read_value(is, value);
    return static_cast<int>(value);
}

// A null fader is not gone, so false means either that there is no fade or that it is still being
// drawn.
bool gone(const boost::shared_ptr<AlphaFaderImageRenderable>& fader) { return fader && fader->is_removed(); }

} // namespace

// ---- Item ----------------------------------------------------------------------------------

void ShyupMiniGameSceneObject::Item::write(io::OStream& os) const {
    // Nothing written here names the fields, so read has to take them in exactly this order.
    io::write_version(os, 0);
    os.write_string(name_);
    write_u32(os, value_);
    io::write_bool(os, placed_);
    os.write_string(image_id_);
    write_u32(os, position_.x);
    write_u32(os, position_.y);
    write_u32(os, size_.width);
    write_u32(os, size_.height);
}

void ShyupMiniGameSceneObject::Item::read(io::IStream& is) {
    io::read_version(is, 0, "ShyupMiniGameSceneObject::Item");
    is.read_string(name_);
    value_ = read_u32(is);
    io::read_bool(is, placed_);
    is.read_string(image_id_);
    position_.x = read_u32(is);
    position_.y = read_u32(is);
    size_.width = read_u32(is);
    size_.height = read_u32(is);
}

// The right and bottom edges are outside: with x = 10 and width = 20 the item covers 10 to 29. An
// item of zero width or height contains no point.
bool ShyupMiniGameSceneObject::Item::contains(math::Point2<int> point) const {
    return point.x >= position_.x && point.y >= position_.y && point.x < position_.x + size_.width &&
           point.y < position_.y + size_.height;
}

// ---- The host ------------------------------------------------------------------------------

ShyupMiniGameSceneObject::ShyupMiniGameSceneObject() = default;
ShyupMiniGameSceneObject::ShyupMiniGameSceneObject(std::string name) : BaseMiniGameSceneObject(std::move(name)) {}
ShyupMiniGameSceneObject::~ShyupMiniGameSceneObject() {
    board_.reset();
    game_holder_.reset();
}

void ShyupMiniGameSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    BaseMiniGameSceneObject::write(os);
    io::write_bool(os, items_ready_);
    io::write_bool(os, left_);
    io::write_sequence(os, items_, [](io::OStream& o, const Item& item) { item.write(o); });
    // A save made during the closing fade already counts as finished, because the fade itself is
    // not stored and could not set the flag after loading.
    io::write_bool(os, finished_ || (closing_fader_ != nullptr));
}

void ShyupMiniGameSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "ShyupMiniGameSceneObject");
    BaseMiniGameSceneObject::read(is);
    io::read_bool(is, items_ready_);
    io::read_bool(is, left_);
    // An item record is at least its version, four counts and a flag.
    io::read_sequence(is, items_, [](io::IStream& s, Item& item) { item.read(s); }, true, 4 * 8 + 1);
    io::read_bool(is, finished_);
    restored_ = true;
}

ShyupMiniGameSceneObject::Item& ShyupMiniGameSceneObject::item(std::size_t index) {
    if (index >= items_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return items_[index];
}

// An empty list is not "all placed"; otherwise a board without items would start its closing fade
// at the first update.
bool ShyupMiniGameSceneObject::all_placed() const {
    if (items_.empty()) return false;
    for (const Item& item : items_)
        if (!item.is_placed()) return false;
    return true;
}

void ShyupMiniGameSceneObject::read_items(int count) {
    if (count <= 0)
        ORVEX_LOG(shyup_channel()) << "data warning: " << game_holder_->properties_name()
                                   << " has no items; the puzzle cannot be solved by placing" << std::endl;
    if (count > max_items) {
        ORVEX_LOG(shyup_channel()) << "data warning: " << game_holder_->properties_name() << " asks for " << count
                                   << " items; " << max_items << " are made" << std::endl;
        // Clamped after the warning, so the log shows the number that was asked for.
        count = max_items;
    }
    items_.clear();
    for (int n = 1; n <= count; ++n) {
        Item item;
        // Numbering starts at 1: a count of 3 gives names ending in /item_1, /item_2 and /item_3.
        item.set_name(game_holder_->properties_name() + "/item_" + std::to_string(n));
        items_.push_back(std::move(item));
    }
    if (board_) board_->load_items(true);
}

boost::shared_ptr<AlphaFaderImageRenderable> ShyupMiniGameSceneObject::fade_board(float from, float to, float seconds) {
    return fade_board_snapshot(*this, *board_, from, to, seconds, {});
}

void ShyupMiniGameSceneObject::on_game_attached() {
    BaseMiniGameSceneObject::on_game_attached();
    board_ = std::make_shared<ShyupMiniGameControl>(this);
    attach_control(board_.get(), -1);
    // Items that were restored, or made by an earlier attach, are kept with their placed state;
    // the count is read only for a game that has none yet.
    if (items_ready_) {
        board_->load_items(false);
    } else {
        const std::string scene_name = scene() ? scene()->name() : std::string();
        // The holder has to be assigned before items_count is asked for, since read_items uses
        // game_holder_ to build the item names.
        game_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(
            (property_holder() ? property_holder()->properties_name() : std::string()) + "/game", scene_name);
        game_holder_->int_property("items_count", 0,
                                   properties::make_property_value_updater<int>([this](int count) { read_items(count); }));
    }
    opening_fader_.reset();
    // A restored game opens without a fade unless it was left through the leaving fade, which had
    // faded the board out.
    if (!restored_ || left_) {
        left_ = false;
        board_->update(0.0f);
        opening_fader_ = fade_board_in(*this, board_, opening_seconds, name());
    }
    take_scene_input(*this, true, [](const popcap_game::logic::BaseAction&) { return 0.0f; });
    // Stays set after a detach, so the next attach takes the branch that keeps the items.
    items_ready_ = true;
}

void ShyupMiniGameSceneObject::on_game_detached() {
    BaseMiniGameSceneObject::on_game_detached();
    board_.reset();
    game_holder_.reset();
    drop_board_fades(opening_fader_, closing_fader_, finished_);
    take_scene_input(*this, false, {});
}

void ShyupMiniGameSceneObject::on_update(float seconds) {
    BaseMiniGameSceneObject::on_update(seconds);
    if (board_) board_->update(seconds);
    if (gone(opening_fader_)) opening_fader_.reset();
    if (gone(closing_fader_)) {
        closing_fader_.reset();
        finished_ = true;
    }
    // Leaving is reported only now that its fade has ended, and the return keeps completion from
    // being handled in the same update.
    if (gone(leave_fader_)) {
        leave_fader_.reset();
        set_leave(true);
        return;
    }
    // While a leave is requested this branch returns on both paths, so no closing fade can start
    // beside the leaving one.
    if (board_ && board_->leave_requested()) {
        if (leave_fader_) return;
        left_ = true;
        leave_fader_ = fade_board(1.0f, 0.0f, leaving_seconds);
        return;
    }
    if (!closing_fader_ && all_placed()) {
        if (finished_) {
            set_complete(true);
            return;
        }
        // Its end is seen above, which sets finished.
        if (board_) closing_fader_ = fade_board(1.0f, 0.0f, closing_seconds);
    }
    // Covers a game loaded as finished whose items are not all placed, which the branch above does
    // not reach.
    if (finished_) set_complete(true);
}

} // namespace orvex::brisvale
