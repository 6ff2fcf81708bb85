// The swap-blocks board: a table of cells, each holding a block of a named
// type; the player swaps neighbouring blocks until every cell holds the type
// it wants. Blocks missing at first are placed from the inventory; until the
// table is full the puzzle is not ready.
#pragma once

#include "orvex/popcap/mini_games/BaseMiniGameControl.h"

#include <m/geometry.h>

#include <array>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace orvex::io {
class IStream;
class OStream;
} // namespace orvex::io

namespace orvex::popcap::mini_games {

namespace detail {
class BlocksRenderable;
}

class SwapBlocksMiniGameControl : public BaseMiniGameControl {
public:
    struct Cell {
        std::string type;      // the block now here: its picture and inventory item
        std::string need_type; // the block this position wants
        bool placed = false;   // the block is present
    };

    // The puzzle's state, kept by the host between openings and in saves.
    struct SaveableData {
        // Columns, each a vector of rows.
        std::vector<std::vector<Cell>> cells;

        // u32 version 0; the columns (u32 count), each a u32 row count and per
        // cell u32 version 0, type, need_type, placed (one byte).
        void write(io::OStream& os) const;
        // Clears first; a table with columns of unequal or zero length or
        // more than 20 x 20 cells is refused with a warning and read as
        // empty. False when the stream failed or the table was refused.
        bool read(io::IStream& is);
    };
    using SaveableDataPtr = std::shared_ptr<SaveableData>;

    static constexpr unsigned max_table_side = 20;

    class BoardControl : public BaseMiniGameField {
    public:
        // The board's cell, not the control base's.
        using Cell = SwapBlocksMiniGameControl::Cell;

        struct Block {
            ImagePtr picture;
            std::weak_ptr<detail::BlocksRenderable> mover;
        };

        explicit BoardControl(SwapBlocksMiniGameControl* owner);
        ~BoardControl() override;

        void on_update(float seconds) override;
        void on_draw(Sexy::Graphics* g) override;

        // Binds the rectangle, loads the block pictures, reports ready.
        void build();
        bool place_block(const std::string& item_name, math::Point2<int> point);

        bool is_ready() const { return ready_; }
        unsigned columns() const { return columns_; }
        unsigned rows() const { return rows_; }
        unsigned cell_width() const { return cell_width_; }
        unsigned cell_height() const { return cell_height_; }
        // First column, first row, second column, second row; all -1 without one.
        const std::array<int, 4>& candidate() const { return candidate_; }
        bool is_moving() const { return move_a_ || move_b_; }
        const std::vector<std::vector<Block>>& blocks() const { return blocks_; }
        const std::shared_ptr<PropertyControlHolder>& holder() const { return holder_; }

    protected:
        bool on_field_event(const events::Event& event) override;

    private:
        SwapBlocksMiniGameControl* board() const;
        std::vector<std::vector<Cell>>& cells() const;
        bool all_placed() const;
        // The cell under an absolute point; false when none.
        bool cell_at(math::Point2<int> point, unsigned& column, unsigned& row) const;
        bool offer_swap(math::Point2<int> point);
        void start_swap();

        bool ready_ = false;
        unsigned columns_ = 0, rows_ = 0;
        unsigned cell_width_ = 0, cell_height_ = 0;
        std::array<int, 4> candidate_{-1, -1, -1, -1};
        std::vector<std::vector<Block>> blocks_;
        std::shared_ptr<detail::BlocksRenderable> move_a_, move_b_;
        std::shared_ptr<PropertyControlHolder> holder_;
        bool check_solved_ = true;
    };

    SwapBlocksMiniGameControl();
    ~SwapBlocksMiniGameControl() override;

    void on_draw(Sexy::Graphics* g) override;
    void init() override;

    void set_saveable_data(SaveableDataPtr data) { saveable_data_ = std::move(data); }
    const SaveableDataPtr& saveable_data() const { return saveable_data_; }
    // The host's placing of an inventory item at an absolute point.
    bool place_block(const std::string& item_name, math::Point2<int> point);

    const std::shared_ptr<BoardControl>& board() const { return board_; }
    const std::shared_ptr<StaticImage>& foreground() const { return foreground_; }

private:
    // Refills the cells from the configuration ("table_dim" sides clamped to
    // 1..20), then builds the field.
    void read_table(math::Dimensions2<int> dimensions);

    ImagePtr background_;
    SaveableDataPtr saveable_data_;
    std::shared_ptr<BoardControl> board_;
    std::shared_ptr<StaticImage> foreground_;
    std::list<std::shared_ptr<PopCapPropertyHolder>> cell_holders_;
};

} // namespace orvex::popcap::mini_games
