/*
 * Works out where the items of a group go and moves them there. An arranger asks each item for its
 * size, groups the items into rows, and gives each its top left corner through place. A simple
 * item jumps to that place until its first update and afterwards glides there, a little with each
 * update. Sizes and positions pass through callbacks, so the items own no widgets. The setup
 * methods only store values, which take effect when do_arrange runs.
 */
#include "orvex/popcap_game/gui/Arrangers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace orvex::popcap_game::gui {

namespace {

// A run of neighbouring items, given by the index of its first one. The column arranger leaves
// width at 0, because its cells have a fixed width.
struct Row {
    std::size_t first = 0, count = 0;
    int width = 0, height = 0;
};

int frame_width(const math::Rect2& frame) { return frame.right - frame.left; }
int frame_height(const math::Rect2& frame) { return frame.bottom - frame.top; }

// The rows' heights with a row gap between neighbours.
int block_height(const std::vector<Row>& rows, int row_gap) {
    // Heights 10 and 20 with a gap of 5 give 35; no rows give 0.
    int total = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) total += rows[r].height + (r > 0 ? row_gap : 0);
    return total;
}

} // namespace

// ---------------------------------------------------------------- simple item

SimpleArrangerItem::SimpleArrangerItem(SetPosition set_position, GetPosition get_position,
                                       GetDimensions get_dimensions)
    : set_position_(std::move(set_position)), get_position_(std::move(get_position)),
      get_dimensions_(std::move(get_dimensions)) {}

// The target is always stored, but the item jumps only before its first update. Later calls leave
// the move to update.
void SimpleArrangerItem::place(math::Point2<int> position) {
    target_ = position;
    if (first_place_ && set_position_) set_position_(position);
}

math::Point2<int> SimpleArrangerItem::position() { return get_position_ ? get_position_() : math::Point2<int>{0, 0}; }

math::Dimensions2<int> SimpleArrangerItem::dimensions() {
    return get_dimensions_ ? get_dimensions_() : math::Dimensions2<int>{0, 0};
}

// Covers a tenth of the remaining way per call. The time is ignored, so the speed depends on how
// often this is called.
void SimpleArrangerItem::update(float) {
    first_place_ = false;
    const math::Point2<int> current = position();
    if (current == target_) return;
    float dx = static_cast<float>(target_.x - current.x) * 0.1f;
    float dy = static_cast<float>(target_.y - current.y) * 0.1f;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A step shorter than one pixel is stretched to length 1, or rounding could stop the item
    // short of its target: 4 pixels away the step would be 0.4, which rounds to 0. The length is
    // not zero here, as equal positions have already returned.
    if (length < 1.0f) {
        dx /= length;
        dy /= length;
    }
    if (set_position_)
        set_position_({static_cast<int>(std::round(static_cast<float>(current.x) + dx)),
                       static_cast<int>(std::round(static_cast<float>(current.y) + dy))});
}

// ---------------------------------------------------------------- arranger

const ArrangerItemPtr& Arranger::item(int index) const {
    // The index is signed, so negative values are refused as well as those past the end.
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return items_[static_cast<std::size_t>(index)];
}

void Arranger::update(float seconds) {
    for (const ArrangerItemPtr& item : items_) item->update(seconds);
}

// ---------------------------------------------------------------- columns

void ColumnArranger::setup(const math::Rect2& frame, math::Point2<int> gap, std::uint32_t columns,
                           bool center_last_row, std::int32_t v_align) {
    frame_ = frame;
    gap_ = gap;
    columns_ = columns;
    center_last_row_ = center_last_row;
    v_align_ = v_align;
}

// The first pass collects sizes and rows, as the total height must be known before the first row
// can be placed. The second places the items and gathers their bounds.
void ColumnArranger::do_arrange() {
    bounds_x_ = frame_.left;
    bounds_y_ = frame_.top;
    bounds_width_ = bounds_height_ = 0;
    // Leaves empty bounds at the frame's corner. It also guards the division by the column count
    // and the minimum and maximum search below, which needs at least one item.
    if (columns_ == 0 || items().empty()) return;
    const std::vector<ArrangerItemPtr>& all = items();
    const auto columns = static_cast<std::size_t>(columns_);

    std::vector<Row> rows;
    std::vector<math::Dimensions2<int>> sizes;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Each size is asked for once and kept, so both passes work with the same numbers.
        sizes.push_back(all[i]->dimensions());
        // Five items in two columns make rows of 2, 2 and 1.
        if (rows.empty() || rows.back().count == columns) rows.push_back({i, 0, 0, 0});
        ++rows.back().count;
        rows.back().height = std::max(rows.back().height, sizes.back().height);
    }
    const int total = block_height(rows, gap_.y);

    // Gaps wider than the frame leave cells of no width.
    const long long spare = static_cast<long long>(frame_width(frame_)) -
                            static_cast<long long>(columns_ - 1) * gap_.x;
    // A frame 320 wide with three columns and a gap of 10 has 300 to share, so cells are 100 wide.
    // A remainder of the division stays unused at the right.
    const int cell = static_cast<int>(std::max(0LL, spare) / static_cast<long long>(columns_));

    int top = frame_.top;
    // 1 centres the rows, 2 puts them at the bottom, and any other value leaves them at the top.
    // Rows taller than the frame give a negative offset and start above it.
    if (v_align_ == 1) top += (frame_height(frame_) - total) / 2;
    else if (v_align_ == 2) top += frame_height(frame_) - total;

    int min_x = INT_MAX, min_y = INT_MAX, max_x = INT_MIN, max_y = INT_MIN;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        int shift = 0;
        // Moves a short last row by half the width of its missing columns: one item in three
        // columns with cells of 100 and a gap of 10 moves by 110 * 2 / 2 = 110, into the middle
        // column.
        if (center_last_row_ && r + 1 == rows.size() && row.count < columns)
            shift = static_cast<int>((static_cast<long long>(gap_.x + cell) * static_cast<long long>(columns - row.count)) / 2);
        for (std::size_t j = 0; j < row.count; ++j) {
            const std::size_t i = row.first + j;
            // Centres the item in its cell. An item wider than the cell sticks out on both sides
            // and does not widen it.
            const int x = frame_.left + static_cast<int>(j) * (cell + gap_.x) + (cell - cell / 2) -
                          sizes[i].width / 2 + shift;
            all[i]->place({x, top});
            min_x = std::min(min_x, x);
            min_y = std::min(min_y, top);
            max_x = std::max(max_x, x + sizes[i].width);
            max_y = std::max(max_y, top + sizes[i].height);
        }
        top += row.height + gap_.y;
    }
    // The bounds enclose the items at their assigned places, even while they are still gliding
    // there.
    bounds_x_ = min_x;
    bounds_y_ = min_y;
    bounds_width_ = max_x - min_x;
    bounds_height_ = max_y - min_y;
}

// ---------------------------------------------------------------- rectangles

void RectangleArranger::setup(const math::Rect2& frame, math::Point2<int> gap, bool wrap, std::int32_t h_align) {
    frame_ = frame;
    gap_ = gap;
    wrap_ = wrap;
    // In this arranger 1 means right and 2 centre, the other way round from the column arranger's
    // v_align.
    h_align_ = h_align;
}

void RectangleArranger::do_arrange() {
    const std::vector<ArrangerItemPtr>& all = items();
    const int width = frame_width(frame_);
    std::vector<Row> rows;
    std::vector<math::Dimensions2<int>> sizes;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const math::Dimensions2<int> size = all[i]->dimensions();
        sizes.push_back(size);
        // An item wider than the frame still gets a row of its own. With a width of 100, a gap of
        // 10 and items of 40, 40 and 30, the first two take 90; the third would need 130 and
        // starts a new row. Without wrap everything stays in one row.
        if (rows.empty() || (wrap_ && rows.back().count > 0 && size.width + gap_.x + rows.back().width > width))
            rows.push_back({i, 0, 0, 0});
        Row& row = rows.back();
        // The gap counts only between neighbours, so the row's width has none at its ends and
        // centres correctly.
        row.width += row.count > 0 ? gap_.x + size.width : size.width;
        row.height = std::max(row.height, size.height);
        ++row.count;
    }
    // The rows are always centred vertically as one block; there is no setting for it.
    int top = frame_.top + (frame_height(frame_) - block_height(rows, gap_.y)) / 2;
    for (const Row& row : rows) {
        int x = frame_.left;
        if (h_align_ == 2) x += (width - row.width) / 2;
        else if (h_align_ == 1) x += width - row.width;
        for (std::size_t j = 0; j < row.count; ++j) {
            const std::size_t i = row.first + j;
            all[i]->place({x, top});
            // Items follow each other by their own widths, not in cells, and share the top edge of
            // their row.
            x += sizes[i].width + gap_.x;
        }
        top += row.height + gap_.y;
    }
}

} // namespace orvex::popcap_game::gui
