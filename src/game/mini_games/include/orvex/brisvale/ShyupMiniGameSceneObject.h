// The shyup mini-game: a host whose own board lets the player drag items
// onto their targets. The host keeps every item's record, so the puzzle
// survives leaving and saving, and plays its own opening (1.0 s), leaving
// (0.5 s) and closing (2.0 s) fades before it sets its leave or complete flag.
#pragma once

#include "orvex/brisvale/BaseMiniGameSceneObject.h"

#include <m/geometry.h>

#include <memory>
#include <string>
#include <vector>

namespace orvex::brisvale {

class AlphaFaderImageRenderable;
class ShyupMiniGameControl;

class ShyupMiniGameSceneObject : public BaseMiniGameSceneObject {
public:
    static constexpr float opening_seconds = 1.0f;
    static constexpr float leaving_seconds = 0.5f;
    static constexpr float closing_seconds = 2.0f;
    // A puzzle never has more items than this ("items_count" is cut to it).
    static constexpr int max_items = 256;

    // One item's state, changed by the board.
    class Item {
    public:
        // u32 version 0, name, value, placed, image_id, position, size.
        void write(io::OStream& os) const;
        void read(io::IStream& is);

        const std::string& name() const { return name_; }
        void set_name(std::string name) { name_ = std::move(name); }
        const std::string& image_id() const { return image_id_; }
        void set_image_id(std::string id) { image_id_ = std::move(id); }
        int value() const { return value_; }
        void set_value(int value) { value_ = value; }
        bool is_placed() const { return placed_; }
        void set_placed(bool placed) { placed_ = placed; }
        math::Point2<int> position() const { return position_; }
        void set_position(math::Point2<int> position) { position_ = position; }
        math::Dimensions2<int> size() const { return size_; }
        void set_size(math::Dimensions2<int> size) { size_ = size; }
        // Right and bottom exclusive.
        bool contains(math::Point2<int> point) const;

    private:
        std::string name_;
        std::string image_id_;
        int value_ = 0;
        bool placed_ = false;
        math::Point2<int> position_{0, 0};
        math::Dimensions2<int> size_{50, 50};
    };

    ShyupMiniGameSceneObject();
    explicit ShyupMiniGameSceneObject(std::string name);
    ~ShyupMiniGameSceneObject() override;

    // u32 version 0, the host record, items_ready, left, the items, and one
    // byte: finished or closing.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    // Makes the board, builds the items from the data on the first attach,
    // fades in unless restored and not left; scene input off, hints free.
    void on_game_attached() override;
    void on_game_detached() override;

    std::size_t item_count() const { return items_.size(); }
    // std::out_of_range "invalid vector<T> subscript" past the count.
    Item& item(std::size_t index);
    // At least one item and every one placed.
    bool all_placed() const;

    const std::shared_ptr<ShyupMiniGameControl>& board() const { return board_; }
    bool is_finished() const { return finished_; }
    bool is_left() const { return left_; }
    bool items_ready() const { return items_ready_; }
    const boost::shared_ptr<AlphaFaderImageRenderable>& opening_fader() const { return opening_fader_; }
    const boost::shared_ptr<AlphaFaderImageRenderable>& closing_fader() const { return closing_fader_; }
    const boost::shared_ptr<AlphaFaderImageRenderable>& leave_fader() const { return leave_fader_; }

private:
    void read_items(int count);
    // The board's snapshot fading, added to layer 0, sub-layer 2; the board is hidden.
    boost::shared_ptr<AlphaFaderImageRenderable> fade_board(float from, float to, float seconds);

    std::vector<Item> items_;
    bool finished_ = false;
    boost::shared_ptr<AlphaFaderImageRenderable> opening_fader_;
    boost::shared_ptr<AlphaFaderImageRenderable> closing_fader_;
    boost::shared_ptr<AlphaFaderImageRenderable> leave_fader_;
    std::shared_ptr<ShyupMiniGameControl> board_;
    std::shared_ptr<popcap::PopCapPropertyHolder> game_holder_;
    bool restored_ = false;
    bool items_ready_ = false;
    bool left_ = false;
};

} // namespace orvex::brisvale
