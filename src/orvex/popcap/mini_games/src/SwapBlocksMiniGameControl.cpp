/*
 * Runs a puzzle board on which the player first fills the empty cells and then swaps neighbouring
 * blocks until the type in each cell equals its need_type. The cells live in one record,
 * SaveableData, which the field changes in place, so a save holds the current layout. init takes a
 * restored table or reads a new one from properties, and both paths end in BoardControl::build,
 * which derives the pictures, the cell size and the ready flag from the cells. Pointer moves then
 * choose a candidate pair, a press swaps it, and on_update runs the slide and reports completion
 * after it.
 */
#include "orvex/popcap/mini_games/SwapBlocksMiniGameControl.h"

#include "orvex/popcap/mini_games/BlocksRenderable.h"
#include "MiniGameLog.h"

#include <orvex/popcap/BasicStatic.h>
#include <orvex/popcap/utils.h>

#include <m/stream.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>

#include <algorithm>
#include <utility>

namespace orvex::popcap::mini_games {

namespace {

using Cells = std::vector<std::vector<SwapBlocksMiniGameControl::Cell>>;

// A side of "table_dim" taken unsigned: 0 becomes 1, above 20 (a negative
// value too) becomes 20.
unsigned clamp_side(int side) {
    const unsigned value = static_cast<unsigned>(side);
    if (value == 0) return 1;
    return std::min(value, SwapBlocksMiniGameControl::max_table_side);
}

// Accepts only rectangular tables, because build keeps a single row count for the whole board. A
// table without columns passes, but a column without rows does not.
bool table_fits(const Cells& cells) {
    if (cells.size() > SwapBlocksMiniGameControl::max_table_side) return false;
    for (const auto& column : cells)
        if (column.empty() || column.size() != cells.front().size() ||
            column.size() > SwapBlocksMiniGameControl::max_table_side)
            return false;
    return true;
}

} // namespace

// ---- record ----------------------------------------------------------------

void SwapBlocksMiniGameControl::SaveableData::write(io::OStream& os) const {
    // The order and width of these fields must match read, which has no field names to go by. Each
    // cell carries its own version besides the one of the record.
    io::write_version(os, 0);
    io::write_sequence(os, cells, [](io::OStream& out, const std::vector<Cell>& column) {
        io::write_sequence(out, column, [](io::OStream& o, const Cell& cell) {
            io::write_version(o, 0);
            o.write_string(cell.type);
            o.write_string(cell.need_type);
            io::write_bool(o, cell.placed);
        });
    });
}

bool SwapBlocksMiniGameControl::SaveableData::read(io::IStream& is) {
    // Cleared before anything can fail, so a false return leaves no cells, and init takes an empty
    // table as the sign to start from the properties.
    cells.clear();
    io::read_version(is, 0, "SwapBlocksMiniGameControl::SaveableData");
    Cells read;
    // A cell is at least its version, two text counts and its byte.
    const bool ok = io::read_sequence(
        is, read,
        [](io::IStream& in, std::vector<Cell>& column) {
            io::read_sequence(
                in, column,
                [](io::IStream& i, Cell& cell) {
                    std::uint32_t version = 0;
                    io::read_value(i, version);
                    i.read_string(cell.type);
                    i.read_string(cell.need_type);
                    io::read_bool(i, cell.placed);
                },
                true, 13);
        },
        true, 4);
    if (!ok) return false;
    // An empty saved table is not an error: it is accepted and init lays out a new one.
    if (!read.empty() && !table_fits(read)) {
        ORVEX_LOG(mini_games_warning_channel())
            << "SwapBlocksMiniGameControl: a saved table of " << read.size()
            << " columns is ragged or larger than 20 x 20; the puzzle starts afresh" << std::endl;
        return false;
    }
    cells = std::move(read);
    return true;
}

// ---- board -----------------------------------------------------------------

SwapBlocksMiniGameControl::SwapBlocksMiniGameControl() = default;
SwapBlocksMiniGameControl::~SwapBlocksMiniGameControl() = default;

void SwapBlocksMiniGameControl::init() {
    // A record that is already there is kept, since it may hold a restored table.
    if (!saveable_data_) saveable_data_ = std::make_shared<SaveableData>();
    lay_out_picture_board(this, background_, board_, foreground_);
    if (saveable_data_->cells.empty()) {
        if (PopCapPropertyHolder* properties = callback()->properties())
            properties->dimensions_property(
                "table_dim", {3, 3},
                updater<const math::Dimensions2<int>&>([this](const math::Dimensions2<int>& d) { read_table(d); }));
        else
            read_table({3, 3});
    } else {
        // A restored table gets no property holders, so its cells do not follow the "table"
        // properties.
        board_->build();
    }
}

void SwapBlocksMiniGameControl::read_table(math::Dimensions2<int> dimensions) {
    cell_holders_.clear();
    Cells& cells = saveable_data_->cells;
    cells.clear();
    const unsigned columns = clamp_side(dimensions.width);
    const unsigned rows = clamp_side(dimensions.height);
    cells.assign(columns, std::vector<Cell>(rows));
    const std::string set = set_name();
    const std::string manager = manager_id();
    for (unsigned c = 0; c < columns; ++c)
        for (unsigned r = 0; r < rows; ++r) {
            // The property path names the row first and counts from 1, while cells is indexed by
            // column first and from 0. For c = 2 and r = 0 the path ends in "/table/y_1/x_3".
            auto holder = std::make_shared<PopCapPropertyHolder>(
                set + "/table/y_" + std::to_string(r + 1) + "/x_" + std::to_string(c + 1), manager);
            cell_holders_.push_back(holder);
            // The cells are looked up again on each change: a later table
            // drops these holders before it replaces the cells.
            auto cell = [data = saveable_data_.get(), c, r]() -> Cell* {
                if (c >= data->cells.size() || r >= data->cells[c].size()) return nullptr;
                return &data->cells[c][r];
            };
            holder->property("type", "block_1", properties::make_property_value_updater<const std::string&>(
                                                    [cell](const std::string& v) {
                                                        if (Cell* p = cell()) p->type = v;
                                                    }));
            holder->property("need_type", "", properties::make_property_value_updater<const std::string&>(
                                                  [cell](const std::string& v) {
                                                      if (Cell* p = cell()) p->need_type = v;
                                                  }));
            // A cell is filled unless its property says otherwise, so a table that never sets
            // "placed" to false is ready for swapping at once.
            holder->bool_property("placed", true, properties::make_property_value_updater<bool>([cell](bool v) {
                                      if (Cell* p = cell()) p->placed = v;
                                  }));
        }
    // Must follow the loop, because build takes each picture from the cell's type at that moment.
    board_->build();
}

// The point is in absolute coordinates, as cell_at subtracts the field's own position. Before the
// board exists the item is refused.
bool SwapBlocksMiniGameControl::place_block(const std::string& item_name, math::Point2<int> point) {
    return board_ ? board_->place_block(item_name, point) : false;
}

void SwapBlocksMiniGameControl::on_draw(Sexy::Graphics* g) { draw_image(background_, g, 0, 0); }

// ---- field -----------------------------------------------------------------

SwapBlocksMiniGameControl::BoardControl::BoardControl(SwapBlocksMiniGameControl* owner) : BaseMiniGameField(owner) {}
SwapBlocksMiniGameControl::BoardControl::~BoardControl() = default;

// The cast holds because the constructor accepts only a SwapBlocksMiniGameControl as owner.
SwapBlocksMiniGameControl* SwapBlocksMiniGameControl::BoardControl::board() const {
    return static_cast<SwapBlocksMiniGameControl*>(owner());
}

Cells& SwapBlocksMiniGameControl::BoardControl::cells() const { return board()->saveable_data()->cells; }

bool SwapBlocksMiniGameControl::BoardControl::all_placed() const {
    for (const auto& column : cells())
        for (const Cell& cell : column)
            if (!cell.placed) return false;
    return true;
}

void SwapBlocksMiniGameControl::BoardControl::build() {
    holder_ = std::make_shared<PropertyControlHolder>(this, board()->manager_id(), board()->set_name() + "/board");
    // Zeroed so that a rebuild measures the new pictures instead of keeping the old cell size.
    cell_width_ = cell_height_ = 0;
    blocks_.clear();
    const Cells& table = cells();
    columns_ = static_cast<unsigned>(table.size());
    rows_ = 0;
    blocks_.resize(columns_);
    for (unsigned c = 0; c < columns_; ++c) {
        rows_ = static_cast<unsigned>(table[c].size());
        blocks_[c].resize(rows_);
        for (unsigned r = 0; r < rows_; ++r) {
            ImagePtr picture = board()->image(table[c][r].type);
            // The first picture found, going down the columns, sets the size of all cells. With 60
            // x 50 pictures a 3 x 3 table measures 180 x 150.
            if (picture && cell_width_ == 0 && cell_height_ == 0) {
                cell_width_ = static_cast<unsigned>(picture->GetWidth());
                cell_height_ = static_cast<unsigned>(picture->GetHeight());
            }
            blocks_[c][r].picture = std::move(picture);
        }
    }
    if (board()->is_design_mode())
        holder_->set_dimensions({static_cast<int>(columns_ * cell_width_), static_cast<int>(rows_ * cell_height_)});
    ready_ = all_placed();
    if (ready_ && board()->callback()) board()->callback()->set_ready(true);
    // A restored table may already be solved, so the next update compares it once without waiting
    // for a swap.
    check_solved_ = true;
}

bool SwapBlocksMiniGameControl::BoardControl::cell_at(math::Point2<int> point, unsigned& column,
                                                      unsigned& row) const {
    const math::Point2<int> origin = absolute_position();
    // A point left of or above the field wraps to a huge unsigned value, so the upper bound test
    // below rejects it too: an offset of -1 becomes 4294967295.
    const unsigned x = static_cast<unsigned>(point.x - origin.x);
    const unsigned y = static_cast<unsigned>(point.y - origin.y);
    // Also guards the divisions: while no picture has set the cell size, the limit is 0 and every
    // point is refused. With 60 x 50 cells the offset (130, 70) gives column 2, row 1.
    if (x >= cell_width_ * columns_ || y >= rows_ * cell_height_) return false;
    column = x / cell_width_;
    row = y / cell_height_;
    return true;
}

bool SwapBlocksMiniGameControl::BoardControl::place_block(const std::string& item_name, math::Point2<int> point) {
    unsigned c = 0, r = 0;
    if (!inside(point) || ready_ || !cell_at(point, c, r)) return false;
    Cell& cell = cells()[c][r];
    // The item must match the cell's own type, not its need_type: placing restores the starting
    // layout, and swapping solves it.
    if (cell.placed || cell.type != item_name) return false;
    cell.placed = true;
    // Filling the last gap ends the placing phase; from then on place_block refuses items and
    // offer_swap starts to answer.
    ready_ = all_placed();
    if (ready_ && board()->callback()) board()->callback()->set_ready(true);
    return true;
}

// Picks the neighbour across the cell edge nearest the pointer. The caller must have reset
// candidate_ to -1 first, since any other value is read here as a pair found.
bool SwapBlocksMiniGameControl::BoardControl::offer_swap(math::Point2<int> point) {
    unsigned c = 0, r = 0;
    if (!ready_ || is_moving() || !cell_at(point, c, r)) return false;
    const math::Point2<int> origin = absolute_position();
    const int bx = point.x - origin.x - static_cast<int>(c * cell_width_);
    const int by = point.y - origin.y - static_cast<int>(r * cell_height_);
    const int w = static_cast<int>(cell_width_), h = static_cast<int>(cell_height_);
    const int quarter_w = w >> 2, quarter_h = h >> 2;
    const int ci = static_cast<int>(c), ri = static_cast<int>(r);
    // Side neighbours need the pointer at least 11 pixels from the top and bottom edges and within
    // a quarter of the width from a side. In a 60 x 50 cell, (10, 25) offers the left neighbour
    // because 10 is below 15.
    if (by >= 11 && h - by >= 11) {
        if (c > 0 && bx < quarter_w)
            candidate_ = {ci, ri, ci - 1, ri};
        else if (c + 1 < columns_ && w - bx < quarter_w)
            candidate_ = {ci, ri, ci + 1, ri};
        if (candidate_[0] != -1) return show_cursor("swap_blocks_hor");
    }
    // Reached only when no side neighbour fits, so a horizontal swap wins where both bands
    // overlap, as at (12, 11) in a 60 x 50 cell that has neighbours to the left and above.
    if (bx >= 11 && w - bx >= 11) {
        if (r > 0 && by < quarter_h)
            candidate_ = {ci, ri, ci, ri - 1};
        else if (r + 1 < rows_ && h - by < quarter_h)
            candidate_ = {ci, ri, ci, ri + 1};
        if (candidate_[0] != -1) return show_cursor("swap_blocks_ver");
    }
    return false;
}

void SwapBlocksMiniGameControl::BoardControl::start_swap() {
    // With no candidate the -1 turns into the largest unsigned value, and the range test below
    // ends the call.
    const unsigned c1 = static_cast<unsigned>(candidate_[0]), r1 = static_cast<unsigned>(candidate_[1]);
    const unsigned c2 = static_cast<unsigned>(candidate_[2]), r2 = static_cast<unsigned>(candidate_[3]);
    if (c1 >= columns_ || c2 >= columns_ || r1 >= rows_ || r2 >= rows_) return;
    Cells& table = cells();
    if (c1 >= table.size() || c2 >= table.size() || r1 >= table[c1].size() || r2 >= table[c2].size()) return;
    const math::Point2<int> from{static_cast<int>(cell_width_ * c1), static_cast<int>(cell_height_ * r1)};
    const math::Point2<int> to{static_cast<int>(cell_width_ * c2), static_cast<int>(cell_height_ * r2)};
    const float seconds = holder_->float_property("time", 1.0f);
    Block& a = blocks_[c1][r1];
    Block& b = blocks_[c2][r2];
    move_a_ = std::make_shared<detail::BlocksRenderable>(from, to, seconds, a.picture);
    move_b_ = std::make_shared<detail::BlocksRenderable>(to, from, seconds, b.picture);
    // Each block takes its mover along in the exchange below, so the block now stored at the
    // second cell slides from the first cell towards it.
    a.mover = move_a_;
    b.mover = move_b_;
    std::swap(a, b);
    if (board()->callback()) board()->callback()->play_sound("swap_blocks");
    // The cells change at once while the pictures still slide, so a save made meanwhile holds the
    // final layout. need_type stays behind, as it belongs to the place and not to the block.
    std::swap(table[c1][r1].type, table[c2][r2].type);
    std::swap(table[c1][r1].placed, table[c2][r2].placed);
    check_solved_ = true;
}

bool SwapBlocksMiniGameControl::BoardControl::on_field_event(const events::Event& event) {
    if (const auto* move = dynamic_cast<const PositionEvent*>(&event)) {
        // Every move drops the old pair, so a press cannot swap cells the pointer has left. During
        // a slide none is offered, and a pointer moved then must move again afterwards.
        candidate_ = {-1, -1, -1, -1};
        if (offer_swap(move->position())) return true;
        show_cursor({});
        return false;
    }
    // The pair outlives the swap: a second press after the slide, with no move between, swaps the
    // same cells back.
    if (dynamic_cast<const SelectPressEvent*>(&event) && ready_ && !is_moving()) start_swap();
    return false;
}

void SwapBlocksMiniGameControl::BoardControl::on_update(float seconds) {
    for (std::shared_ptr<detail::BlocksRenderable>* mover : {&move_a_, &move_b_}) {
        if (!*mover) continue;
        (*mover)->update(seconds);
        // Dropping the mover here expires the weak reference in its block, and on_draw then paints
        // that block at its cell.
        if ((*mover)->is_finished()) mover->reset();
    }
    // Completion waits for the slide to end. The flag limits the comparison to once after each
    // build or swap.
    if (!check_solved_ || is_moving()) return;
    check_solved_ = false;
    for (const auto& column : cells())
        for (const Cell& cell : column)
            if (cell.type != cell.need_type) return;
    if (board()->callback()) board()->callback()->set_complete(true);
}

void SwapBlocksMiniGameControl::BoardControl::on_draw(Sexy::Graphics* g) {
    const Cells& table = cells();
    // Both bounds are tested because read_table replaces the cells before build renews blocks_.
    for (unsigned c = 0; c < blocks_.size() && c < table.size(); ++c)
        for (unsigned r = 0; r < blocks_[c].size() && r < table[c].size(); ++r) {
            if (!table[c][r].placed) continue;
            if (const auto mover = blocks_[c][r].mover.lock())
                draw_image(mover->picture, g, mover->position.x, mover->position.y);
            else
                draw_image(blocks_[c][r].picture, g, static_cast<int>(cell_width_ * c),
                           static_cast<int>(cell_height_ * r));
        }
}

} // namespace orvex::popcap::mini_games
