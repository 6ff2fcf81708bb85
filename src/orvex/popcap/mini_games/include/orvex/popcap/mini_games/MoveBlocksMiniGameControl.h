// The move-blocks board: straight blocks one cell thick lie on a grid, each
// horizontal or vertical; the player drags a block along its direction into
// free cells. When the user block stands on its target cell it slides out of
// the field by its length and the puzzle is complete.
//
// Every block picture is a horizontal strip one cell high and length cells
// long; a vertical block's picture is drawn turned a quarter turn clockwise,
// so it covers the picture's height across and its width downwards. The cell
// side is the height of the first block picture found.
#pragma once

#include "orvex/popcap/mini_games/BaseMiniGameControl.h"

#include <m/geometry.h>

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

class MoveBlocksMiniGameControl : public BaseMiniGameControl {
public:
    struct Item {
        std::string name;
        int length = 2;          // cells covered
        std::string dir = "hor"; // "hor" horizontal, anything else vertical
        int x = 0, y = 0;        // column and row of the first (left or top) cell

        bool horizontal() const { return dir == "hor"; }
    };

    // The puzzle's state, kept by the host between openings and in saves.
    struct SaveableData {
        std::vector<Item> items;
        math::Dimensions2<int> table_dim{0, 0}; // columns, rows
        std::string user_block;
        math::Point2<int> target{0, 0}; // column, row

        // The user block stands on the target.
        bool solved() const;
        // u32 version 0; the items (u32 count; per item u32 version 0, name,
        // length, dir, x, y); table_dim as two u32; user_block; target as
        // two u32.
        void write(io::OStream& os) const;
        // Clears the items first; false when the stream failed.
        bool read(io::IStream& is);
    };
    using SaveableDataPtr = std::shared_ptr<SaveableData>;

    // The grid side the field works with at most; larger tables are logged
    // and cut to it.
    static constexpr int max_table_side = 100;

    class BoardControl : public BaseMiniGameField {
    public:
        struct Block {
            ImagePtr picture;
            std::weak_ptr<detail::BlocksRenderable> mover;
            int offset = 0; // drag offset in pixels along the block's direction
        };

        explicit BoardControl(MoveBlocksMiniGameControl* owner);
        ~BoardControl() override;

        void on_update(float seconds) override;
        void on_draw(Sexy::Graphics* g) override;

        void build();

        int columns() const { return columns_; }
        int rows() const { return rows_; }
        unsigned cell_side() const { return cell_width_; }
        int dragged() const { return dragged_; }
        math::Point2<int> exit_offset() const { return exit_offset_; }
        const std::vector<Block>& blocks() const { return blocks_; }
        const std::shared_ptr<detail::BlocksRenderable>& exit_mover() const { return exit_mover_; }
        bool exit_finished() const { return exit_finished_; }
        // The block sliding out, -1 before the exit.
        int exit_block() const { return exit_block_; }
        // Draws a block picture at a field point: turned for a vertical block.
        void draw_block(Sexy::Graphics* g, const Item& item, Sexy::Image* picture, float x, float y) const;

    protected:
        bool on_field_event(const events::Event& event) override;

    private:
        MoveBlocksMiniGameControl* board() const;
        std::vector<Item>& items() const;
        // The first block with a picture whose rectangle holds the field point; -1 when none.
        int block_at(math::Point2<int> local) const;
        void build_occupancy();
        bool occupied(int column, int row) const;
        bool can_move(int index, bool forward) const;
        void step(int index, bool forward);
        void drag_to(math::Point2<int> cursor);
        void end_drag();
        void try_exit(int index);

        int columns_ = 0, rows_ = 0;
        unsigned cell_width_ = 0, cell_height_ = 0;
        int dragged_ = -1;
        math::Point2<int> anchor_{0, 0};
        math::Point2<int> exit_offset_{0, 0};
        std::vector<Block> blocks_;
        std::vector<std::vector<bool>> occupancy_;
        std::shared_ptr<PropertyControlHolder> holder_;
        bool check_solved_ = true;
        bool exit_finished_ = false;
        std::shared_ptr<detail::BlocksRenderable> exit_mover_;
        int exit_block_ = -1;
    };

    MoveBlocksMiniGameControl();
    ~MoveBlocksMiniGameControl() override;

    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;
    void init() override;

    void set_saveable_data(SaveableDataPtr data) { saveable_data_ = std::move(data); }
    const SaveableDataPtr& saveable_data() const { return saveable_data_; }
    bool is_dirty() const { return dirty_; }

    const std::shared_ptr<BoardControl>& board() const { return board_; }
    const std::shared_ptr<StaticImage>& foreground() const { return foreground_; }

private:
    // The blocks named by the ';'-separated text, each with its own set.
    void read_items(const std::string& text);

    ImagePtr background_;
    SaveableDataPtr saveable_data_;
    bool dirty_ = false;
    std::shared_ptr<BoardControl> board_;
    std::shared_ptr<StaticImage> foreground_;
    std::list<std::shared_ptr<PopCapPropertyHolder>> item_holders_;
};

} // namespace orvex::popcap::mini_games
