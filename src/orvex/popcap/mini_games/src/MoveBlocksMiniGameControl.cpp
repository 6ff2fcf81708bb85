/*
 * Runs a sliding-block puzzle: blocks move along their own line on a grid until the user block
 * stands on the target and slides out. init() takes the items from the saved record or, if it has
 * none, from the configuration; BoardControl::build() then derives pictures, cell size and exit
 * direction from them. Cursor events drag a block, changing the record cell by cell, and
 * try_exit() starts the slide once the record is solved. on_update() reports completion when that
 * slide has ended. blocks_ runs parallel to the record's items, so the same index serves both.
 */
#include "orvex/popcap/mini_games/MoveBlocksMiniGameControl.h"

#include "orvex/popcap/mini_games/BlocksRenderable.h"
#include "MiniGameLog.h"

#include <orvex/popcap/BasicStatic.h>
#include <orvex/popcap/utils.h>
#include <orvex/properties/PropertyView.h>
#include <orvex/properties/ValueText.h>

#include <m/stream.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace orvex::popcap::mini_games {

namespace {

// Gives -1, 0 or 1.
int sign(int value) { return (value > 0) - (value < 0); }

// A record's ints travel as u32.
void write_int(io::OStream& os, int value) { io::write_value(os, static_cast<std::uint32_t>(value)); }
// Negative values survive the trip: -1 is stored as 4294967295 and converts back to -1.
void read_int(io::IStream& is, int& value) {
    std::uint32_t stored = 0;
    io::read_value(is, stored);
    value = static_cast<int>(stored);
}

// Keeps a side from a save or the configuration between 0 and the maximum. Negative sides become 0
// without a warning; a grid with such a side has no cell to move into.
int clamp_table_side(int side, const char* what) {
    if (side < 0) return 0;
    if (side > MoveBlocksMiniGameControl::max_table_side) {
        ORVEX_LOG(mini_games_warning_channel()) << "MoveBlocksMiniGameControl: " << what << " " << side
                                                << " is cut to " << MoveBlocksMiniGameControl::max_table_side
                                                << std::endl;
        return MoveBlocksMiniGameControl::max_table_side;
    }
    return side;
}

} // namespace

// ---- record ----------------------------------------------------------------

bool MoveBlocksMiniGameControl::SaveableData::solved() const {
    for (const Item& item : items)
        if (item.name == user_block && item.x == target.x && item.y == target.y) return true;
    return false;
}

void MoveBlocksMiniGameControl::SaveableData::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_sequence(os, items, [](io::OStream& out, const Item& item) {
        io::write_version(out, 0);
        out.write_string(item.name);
        write_int(out, item.length);
        out.write_string(item.dir);
        write_int(out, item.x);
        write_int(out, item.y);
    });
    write_int(os, table_dim.width);
    write_int(os, table_dim.height);
    os.write_string(user_block);
    write_int(os, target.x);
    write_int(os, target.y);
}

bool MoveBlocksMiniGameControl::SaveableData::read(io::IStream& is) {
    items.clear();
    io::read_version(is, 0, "MoveBlocksMiniGameControl::SaveableData");
    // An item is at least its version, two text counts and three numbers.
    io::read_sequence(
        is, items,
        [](io::IStream& in, Item& item) {
            // The version is read to get past it; its value is not used.
            std::uint32_t version = 0;
            io::read_value(in, version);
            in.read_string(item.name);
            read_int(in, item.length);
            in.read_string(item.dir);
            read_int(in, item.x);
            read_int(in, item.y);
        },
        true, 24);
    read_int(is, table_dim.width);
    read_int(is, table_dim.height);
    is.read_string(user_block);
    read_int(is, target.x);
    read_int(is, target.y);
    // The stream is checked once, at the end. Clearing the items is enough to discard the record,
    // since init() reads the configuration whenever there are none.
    if (is.fail()) {
        items.clear();
        return false;
    }
    return true;
}

// ---- board -----------------------------------------------------------------

MoveBlocksMiniGameControl::MoveBlocksMiniGameControl() = default;
MoveBlocksMiniGameControl::~MoveBlocksMiniGameControl() = default;

void MoveBlocksMiniGameControl::init() {
    if (!saveable_data_) saveable_data_ = std::make_shared<SaveableData>();
    lay_out_picture_board(this, background_, board_, foreground_);
    PopCapPropertyHolder* properties = callback() ? callback()->properties() : nullptr;
    // A record with items is a game in progress, and the configuration must not overwrite it. For
    // such a record these updaters are not bound either.
    if (saveable_data_->items.empty() && properties) {
        SaveableData* data = saveable_data_.get();
        properties->property("user_block", "", value_updater(&data->user_block));
        properties->point_property("target", {0, 0}, value_updater(&data->target));
        properties->dimensions_property("table_dim", {3, 3}, value_updater(&data->table_dim, [this] { dirty_ = true; }));
        properties->property("items", "",
                             updater<const std::string&>([this](const std::string& text) { read_items(text); }));
    }
    board_->build();
    // The build just done covers the changes noted so far; left set, the flag would cause a second
    // build at the next update.
    dirty_ = false;
}

// Replaces the item list with the names in the text and binds each item's settings to a property
// set of its own, such as "<set>/items/a" for item "a". The old holders go first, because their
// updaters address items by index in the list being replaced.
void MoveBlocksMiniGameControl::read_items(const std::string& text) {
    item_holders_.clear();
    std::vector<Item>& items = saveable_data_->items;
    items.clear();
    for (const std::string& name : properties::split_list(text))
        if (!name.empty()) items.push_back(Item{name});
    const std::string set = set_name();
    const std::string manager = manager_id();
    SaveableData* data = saveable_data_.get();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string item_set = set + "/items/" + items[i].name;
        auto holder = std::make_shared<PopCapPropertyHolder>(item_set, manager);
        item_holders_.push_back(holder);
        // Looks the item up by index on each call. A pointer would dangle once the vector is
        // refilled, whereas an index past the end gives null and the update is ignored.
        auto item = [data, i]() -> Item* { return i < data->items.size() ? &data->items[i] : nullptr; };
        holder->int_property("length", 2, properties::make_property_value_updater<int>([this, item](int v) {
                                 // The length is part of the picture's name, which build()
                                 // resolves, so a new length needs a rebuild.
                                 if (Item* p = item()) p->length = v;
                                 dirty_ = true;
                             }));
        holder->property("dir", "hor", properties::make_property_value_updater<const std::string&>(
                                           [item](const std::string& v) {
                                               if (Item* p = item()) p->dir = v;
                                           }));
        holder->int_property("ix", 0, properties::make_property_value_updater<int>([item](int v) {
                                 if (Item* p = item()) p->x = v;
                             }));
        holder->int_property("iy", 0, properties::make_property_value_updater<int>([item](int v) {
                                 if (Item* p = item()) p->y = v;
                             }));
        if (is_design_mode())
            if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters())
                selecters->set(item_set, "dir", properties::make_strings_selecter("hor; ver", false, false, false));
    }
    dirty_ = true;
}

// Changes only set a flag, so several of them between two updates cost a single rebuild.
void MoveBlocksMiniGameControl::on_update(float) {
    if (!dirty_) return;
    dirty_ = false;
    if (board_) board_->build();
}

void MoveBlocksMiniGameControl::on_draw(Sexy::Graphics* g) {
    draw_image(background_, g, 0, 0);
    // The sliding user block is drawn here and not by the field, since its mover counts in this
    // control's coordinates; the field leaves it out meanwhile.
    if (!board_ || !board_->exit_mover()) return;
    const detail::BlocksRenderable& mover = *board_->exit_mover();
    const std::vector<Item>& items = saveable_data_->items;
    const int index = board_->exit_block();
    if (index >= 0 && static_cast<std::size_t>(index) < items.size())
        board_->draw_block(g, items[index], mover.picture.get(), static_cast<float>(mover.position.x),
                           static_cast<float>(mover.position.y));
}

// ---- field -----------------------------------------------------------------

MoveBlocksMiniGameControl::BoardControl::BoardControl(MoveBlocksMiniGameControl* owner) : BaseMiniGameField(owner) {}
MoveBlocksMiniGameControl::BoardControl::~BoardControl() = default;

// The cast holds because the constructor accepts no other kind of owner.
MoveBlocksMiniGameControl* MoveBlocksMiniGameControl::BoardControl::board() const {
    return static_cast<MoveBlocksMiniGameControl*>(owner());
}

// A reference into the record itself: a step during a drag is in the saved state at once, with no
// separate commit.
std::vector<MoveBlocksMiniGameControl::Item>& MoveBlocksMiniGameControl::BoardControl::items() const {
    return board()->saveable_data()->items;
}

// Rebuilds what follows from the record: grid size, pictures, cell side and exit offset. Must run
// again when the items, a length or the table size change. A drag in progress is dropped, as its
// index may no longer fit.
void MoveBlocksMiniGameControl::BoardControl::build() {
    const SaveableData& data = *board()->saveable_data();
    holder_ = std::make_shared<PropertyControlHolder>(this, board()->manager_id(), board()->set_name() + "/board");
    cell_width_ = cell_height_ = 0;
    blocks_.clear();
    columns_ = clamp_table_side(data.table_dim.width, "columns");
    rows_ = clamp_table_side(data.table_dim.height, "rows");
    blocks_.resize(data.items.size());
    bool sized = false;
    for (std::size_t i = 0; i < data.items.size(); ++i) {
        const Item& item = data.items[i];
        Block& block = blocks_[i];
        // Block "a" of length 3 uses the picture "a_3". A block without a picture is neither drawn
        // nor found under the cursor, but it still occupies its cells.
        block.picture = board()->image(item.name + "_" + std::to_string(item.length));
        block.offset = 0;
        if (!block.picture) continue;
        const int w = block.picture->GetWidth(), h = block.picture->GetHeight();
        // Pictures show the block lying, one cell high, so the height of the first one found is
        // the side of a cell for the whole grid.
        if (!sized) {
            sized = true;
            cell_width_ = cell_height_ = static_cast<unsigned>(std::max(h, 0));
        }
        if (item.name == data.user_block) {
            // The exit goes on in the direction from the block's present place to the target: from
            // x 0 to a target at x 4 it leaves to the right.
            int dc = sign(data.target.x - item.x), dr = sign(data.target.y - item.y);
            if (dc == 0 && dr == 0) {
                // Already on the target (saved during its exit): out over the
                // nearer end of its line.
                const std::int64_t first = item.horizontal() ? item.x : item.y;
                // Counts the free cells beyond the block. At x 4 with length 2 in 6 columns there
                // are 4 before and 0 after, so it leaves forward; a tie goes forward too. The wide
                // type keeps extreme saved values from overflowing.
                const std::int64_t after = std::int64_t(item.horizontal() ? columns_ : rows_) - first - item.length;
                (item.horizontal() ? dc : dr) = first < after ? -1 : 1;
            }
            // The block slides by its own length. An upright block uses the same lying picture
            // turned, so the picture's width is its extent downwards: 80 x 40 moving down gives an
            // offset of 0, 80.
            exit_offset_ = item.horizontal() ? math::Point2<int>{dc * w, dr * h} : math::Point2<int>{dc * h, dr * w};
        }
    }
    if (board()->is_design_mode())
        holder_->set_dimensions({static_cast<int>(cell_width_) * columns_, static_cast<int>(cell_height_) * rows_});
    check_solved_ = true;
    dragged_ = -1;
    occupancy_.clear();
    // A record saved while the user block slid out continues its exit.
    if (!exit_mover_ && data.solved()) try_exit(0);
}

// Index of the first block whose picture covers the point, or -1. The test uses the picture's size
// and not the item's length, with width and height exchanged for upright blocks.
int MoveBlocksMiniGameControl::BoardControl::block_at(math::Point2<int> local) const {
    const std::vector<Item>& list = items();
    for (std::size_t i = 0; i < blocks_.size() && i < list.size(); ++i) {
        const Sexy::Image* picture = blocks_[i].picture.get();
        if (!picture) continue;
        const Item& item = list[i];
        const std::int64_t left = std::int64_t(item.x) * cell_width_, top = std::int64_t(item.y) * cell_height_;
        const int across = item.horizontal() ? picture->GetWidth() : picture->GetHeight();
        const int down = item.horizontal() ? picture->GetHeight() : picture->GetWidth();
        if (local.x >= left && local.x < left + across && local.y >= top && local.y < top + down)
            return static_cast<int>(i);
    }
    return -1;
}

// Marks the cells covered by blocks as occupancy_[column][row]. The dragged block is marked too,
// which does no harm: can_move() asks only about the cell just beyond its end.
void MoveBlocksMiniGameControl::BoardControl::build_occupancy() {
    occupancy_.assign(static_cast<std::size_t>(columns_), std::vector<bool>(static_cast<std::size_t>(rows_), false));
    for (const Item& item : items()) {
        // The block's cells, clipped to the grid.
        const std::int64_t first = item.horizontal() ? item.x : item.y;
        // A block at x -1 with length 3 has its last cell at 1, so the loop below marks cells 0
        // and 1.
        const std::int64_t last = first + std::int64_t(item.length) - 1;
        const int line = item.horizontal() ? item.y : item.x;
        const int cross = item.horizontal() ? rows_ : columns_;
        const int along = item.horizontal() ? columns_ : rows_;
        // A block whose line lies outside the grid covers none of its cells.
        if (line < 0 || line >= cross) continue;
        for (std::int64_t cell = std::max<std::int64_t>(first, 0); cell <= std::min<std::int64_t>(last, along - 1);
             ++cell) {
            if (item.horizontal())
                occupancy_[cell][line] = true;
            else
                occupancy_[line][cell] = true;
        }
    }
}

// Cells outside the table count as free, as do all cells while the table is cleared. can_move()
// therefore checks the grid's edges itself, and build_occupancy() must have run before it is
// asked.
bool MoveBlocksMiniGameControl::BoardControl::occupied(int column, int row) const {
    if (column < 0 || static_cast<std::size_t>(column) >= occupancy_.size()) return false;
    const std::vector<bool>& rows = occupancy_[column];
    return row >= 0 && static_cast<std::size_t>(row) < rows.size() && rows[row];
}

bool MoveBlocksMiniGameControl::BoardControl::can_move(int index, bool forward) const {
    const Item& item = items()[index];
    const std::int64_t first = item.horizontal() ? item.x : item.y;
    // A block at 1 with length 2 covers 1 and 2: forward it enters 3, backward 0. One cell is
    // enough to test, because blocks move one cell at a time.
    const std::int64_t entered = forward ? first + item.length : first - 1;
    const int line = item.horizontal() ? item.y : item.x;
    const int along = item.horizontal() ? columns_ : rows_;
    const int cross = item.horizontal() ? rows_ : columns_;
    // The entered cell must lie in the grid, also across the block's line.
    if (entered < 0 || entered >= along || line < 0 || line >= cross) return false;
    const int cell = static_cast<int>(entered);
    return item.horizontal() ? !occupied(cell, line) : !occupied(line, cell);
}

void MoveBlocksMiniGameControl::BoardControl::step(int index, bool forward) {
    Item& item = items()[index];
    int& coordinate = item.horizontal() ? item.x : item.y;
    coordinate += forward ? 1 : -1;
}

// Follows the cursor along the block's line. The anchor is the cursor position at which the block
// would sit exactly on its current cell, so the offset is the part of the drag not yet turned into
// steps. Needs a valid dragged_ and a built occupancy table.
void MoveBlocksMiniGameControl::BoardControl::drag_to(math::Point2<int> cursor) {
    const Item& item = items()[dragged_];
    Block& block = blocks_[dragged_];
    const bool horizontal = item.horizontal();
    block.offset = horizontal ? cursor.x - anchor_.x : cursor.y - anchor_.y;
    if (block.offset == 0) return;
    const bool forward = block.offset > 0;
    // Blocked: the block stays on its cell but the anchor is kept, so it moves again only when the
    // cursor comes back past the anchor.
    if (!can_move(dragged_, forward)) {
        block.offset = 0;
        return;
    }
    const int side = static_cast<int>(cell_width_);
    bool stepped = false;
    // A side of 0 never steps.
    while (side > 0 && static_cast<unsigned>(std::abs(block.offset)) >= cell_width_) {
        // With a side of 40 and an offset of 95 the loop steps twice, to 55 and then 15, and moves
        // the anchor by 80. Each pass rebuilds the occupancy, so the next test sees the block in
        // its new cell.
        step(dragged_, forward);
        block.offset += forward ? -side : side;
        (horizontal ? anchor_.x : anchor_.y) += forward ? side : -side;
        build_occupancy();
        stepped = true;
        // Ends the loop at an obstacle. It also ensures that an offset left over points into a
        // free cell, which end_drag() relies on.
        if (block.offset != 0 && !can_move(dragged_, forward)) block.offset = 0;
    }
    if (stepped) try_exit(dragged_);
}

// Snaps the block to the nearer cell and forgets the drag. From half a side on it takes the step,
// so with 40 an offset of 20 moves on and 19 falls back. No new test is needed, as drag_to()
// leaves an offset only towards a free cell.
void MoveBlocksMiniGameControl::BoardControl::end_drag() {
    if (dragged_ != -1 && !exit_mover_) {
        Block& block = blocks_[dragged_];
        // Without a cell side there is no cell to snap to.
        if (cell_width_ > 0 && block.offset != 0 &&
            static_cast<unsigned>(std::abs(block.offset)) >= (cell_width_ >> 1))
            step(dragged_, block.offset > 0);
        block.offset = 0;
    }
    dragged_ = -1;
    occupancy_.clear();
}

// Starts the final slide if the record is solved. The index serves only to rule out -1; the block
// that leaves is looked up by name and place, so build() can pass 0 and a drag can pass its own
// block.
void MoveBlocksMiniGameControl::BoardControl::try_exit(int index) {
    const SaveableData& data = *board()->saveable_data();
    if (index == -1 || !data.solved()) return;
    // The block that slides out is the user block standing on the target.
    int user = -1;
    for (std::size_t i = 0; i < data.items.size() && i < blocks_.size(); ++i)
        if (data.items[i].name == data.user_block && data.items[i].x == data.target.x &&
            data.items[i].y == data.target.y) {
            user = static_cast<int>(i);
            break;
        }
    if (user == -1) return;
    check_solved_ = true;
    const Item& item = data.items[user];
    // position() is added because the owner draws the slide in its own coordinates. With the field
    // at 50 and cells of 40, column 4 starts at 210.
    const math::Point2<int> from{position().x + item.x * static_cast<int>(cell_width_),
                                 position().y + item.y * static_cast<int>(cell_height_)};
    const math::Point2<int> to{from.x + exit_offset_.x, from.y + exit_offset_.y};
    end_drag();
    PopCapPropertyHolder* properties = board()->callback() ? board()->callback()->properties() : nullptr;
    const float seconds = properties ? properties->float_property("time", 1.0f) : 1.0f;
    exit_mover_ = std::make_shared<detail::BlocksRenderable>(from, to, seconds, blocks_[user].picture);
    exit_block_ = user;
    // While this mover lives, the field's on_draw() skips the block, which would otherwise appear
    // twice.
    blocks_[user].mover = exit_mover_;
}

bool MoveBlocksMiniGameControl::BoardControl::on_field_event(const events::Event& event) {
    const auto* cursor = dynamic_cast<const CursorEvent*>(&event);
    if (!cursor) return false;
    const math::Point2<int> point = cursor->position();
    const math::Point2<int> origin = absolute_position();
    const math::Point2<int> local{point.x - origin.x, point.y - origin.y};
    if (dynamic_cast<const SelectPressEvent*>(&event)) {
        // The mover stays set after the slide has ended, so no further drag can begin on a solved
        // board.
        if (exit_mover_) return false;
        if (board()->callback()) board()->callback()->play_sound("move_blocks_click");
        dragged_ = block_at(local);
        anchor_ = point;
        // The table is needed only during a drag; end_drag() clears it again.
        if (dragged_ != -1) build_occupancy();
        return false;
    }
    if (dynamic_cast<const SelectReleaseEvent*>(&event)) {
        // Kept because end_drag() resets dragged_. The order matters: the snap on release may be
        // what puts the block on the target, so the exit is tried after it.
        const int was = dragged_;
        end_drag();
        if (was != -1) try_exit(was);
        return false;
    }
    if (dynamic_cast<const PositionEvent*>(&event)) {
        // The hand stays for the whole drag, even when the cursor runs ahead of a blocked block.
        const bool over = dragged_ != -1 || (!exit_mover_ && block_at(local) != -1);
        const bool processed = show_cursor(over ? "hand" : "");
        if (dragged_ != -1 && !exit_mover_) drag_to(point);
        return processed;
    }
    return false;
}

void MoveBlocksMiniGameControl::BoardControl::on_update(float seconds) {
    if (exit_mover_ && !exit_finished_) {
        exit_mover_->update(seconds);
        if (exit_mover_->is_finished()) exit_finished_ = true;
    }
    // Completion waits for the end of the slide, and clearing the flag makes sure it is reported
    // once and not at each later update.
    if (!check_solved_ || !exit_finished_) return;
    check_solved_ = false;
    if (board()->saveable_data()->solved() && board()->callback()) board()->callback()->set_complete(true);
}

void MoveBlocksMiniGameControl::BoardControl::draw_block(Sexy::Graphics* g, const Item& item, Sexy::Image* picture,
                                                        float x, float y) const {
    if (!picture) return;
    const Sexy::Color white(255, 255, 255, 255);
    if (item.horizontal()) {
        draw_image_f(picture, g, x, y, white, 0);
        return;
    }
    // Turned about its bottom-left corner, so it covers one column from y down.
    const float side = static_cast<float>(cell_height_);
    // For a cell at 80, 40 with a side of 40 the picture is placed at 80, 0 and turned a quarter
    // about the point 80, 40.
    draw_image_rotated(picture, g, x, y - side, white, std::numbers::pi_v<float> / 2, 0.0f, side, 0);
}

void MoveBlocksMiniGameControl::BoardControl::on_draw(Sexy::Graphics* g) {
    const std::vector<Item>& list = items();
    for (std::size_t i = 0; i < blocks_.size() && i < list.size(); ++i) {
        const Block& block = blocks_[i];
        // The owner draws the block that is sliding out.
        if (!block.mover.expired()) continue;
        const Item& item = list[i];
        const float x = static_cast<float>(std::int64_t(item.x) * cell_width_);
        const float y = static_cast<float>(std::int64_t(item.y) * cell_height_);
        // The offset is in pixels and applies along the block's own line; the record holds whole
        // cells only.
        if (item.horizontal())
            draw_block(g, item, block.picture.get(), x + static_cast<float>(block.offset), y);
        else
            draw_block(g, item, block.picture.get(), x, y + static_cast<float>(block.offset));
    }
}

} // namespace orvex::popcap::mini_games
