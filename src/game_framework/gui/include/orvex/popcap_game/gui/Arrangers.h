// Layout of items inside a frame rectangle: a grid of a fixed number of
// columns, or rows that wrap at the frame's width. Items report their size
// and position and are told where to go; the simple item glides there.
#pragma once

#include <m/geometry.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvex::popcap_game::gui {

class ArrangerItem {
public:
    virtual ~ArrangerItem() = default;
    // The arranger's wish: the item's top-left goes here.
    virtual void place(math::Point2<int> position) = 0;
    virtual math::Point2<int> position() = 0;
    virtual math::Dimensions2<int> dimensions() = 0;
    virtual void update(float /*seconds*/) {}
};

using ArrangerItemPtr = std::shared_ptr<ArrangerItem>;

// Moves its object at once until its first update, then a tenth of the
// remaining way (at least one pixel) per update.
class SimpleArrangerItem : public ArrangerItem {
public:
    using SetPosition = std::function<void(math::Point2<int>)>;
    using GetPosition = std::function<math::Point2<int>()>;
    using GetDimensions = std::function<math::Dimensions2<int>()>;

    // Empty functions are skipped; a missing getter answers 0 0.
    SimpleArrangerItem(SetPosition set_position, GetPosition get_position, GetDimensions get_dimensions);

    void place(math::Point2<int> position) override;
    math::Point2<int> position() override;
    math::Dimensions2<int> dimensions() override;
    void update(float seconds) override;

    math::Point2<int> target() const { return target_; }

private:
    SetPosition set_position_;
    GetPosition get_position_;
    GetDimensions get_dimensions_;
    math::Point2<int> target_{0, 0};
    bool first_place_ = true;
};

class Arranger {
public:
    virtual ~Arranger() = default;

    void add(const ArrangerItemPtr& item) { items_.push_back(item); }
    void clear() { items_.clear(); }
    int size() const { return static_cast<int>(items_.size()); }
    // std::out_of_range "invalid vector<T> subscript" at or past the size.
    const ArrangerItemPtr& item(int index) const;
    void arrange() { do_arrange(); }
    void update(float seconds);

protected:
    virtual void do_arrange() = 0;
    const std::vector<ArrangerItemPtr>& items() const { return items_; }

private:
    std::vector<ArrangerItemPtr> items_;
};

// A grid of `columns` columns, items centred in their cells, rows placed as
// a block by v_align (0 top, 1 centre, 2 bottom).
class ColumnArranger : public Arranger {
public:
    void setup(const math::Rect2& frame, math::Point2<int> gap, std::uint32_t columns, bool center_last_row,
               std::int32_t v_align);

    // The box around the items of the last arrangement.
    math::Point2<int> bounds_position() const { return {bounds_x_, bounds_y_}; }
    math::Dimensions2<int> bounds_size() const { return {bounds_width_, bounds_height_}; }

protected:
    void do_arrange() override;

private:
    math::Rect2 frame_{0, 0, 0, 0};
    math::Point2<int> gap_{0, 0};
    std::uint32_t columns_ = 1;
    bool center_last_row_ = true;
    std::int32_t v_align_ = 1;
    std::int32_t bounds_x_ = 0, bounds_y_ = 0, bounds_width_ = 0, bounds_height_ = 0;
};

// Rows of items side by side, wrapping at the frame's width when asked,
// each row placed by h_align (2 centre, 1 right, other values left), the
// block centred vertically.
class RectangleArranger : public Arranger {
public:
    void setup(const math::Rect2& frame, math::Point2<int> gap, bool wrap, std::int32_t h_align);

protected:
    void do_arrange() override;

private:
    math::Rect2 frame_{0, 0, 0, 0};
    math::Point2<int> gap_{0, 0};
    bool wrap_ = false;
    std::int32_t h_align_ = 2;
};

} // namespace orvex::popcap_game::gui
