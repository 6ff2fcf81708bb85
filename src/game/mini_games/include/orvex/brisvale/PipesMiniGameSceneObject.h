// The pipes puzzle in a scene: reads the grid, the cells' connectors and the
// target chains from the level, fills the tile pictures, puts the board on
// the screen with an opening fade, answers submits, owns the hint button
// while attached and, once solved, fades the board out, runs its actions
// and leaves the scene.
#pragma once

#include "orvex/brisvale/MiniGameSceneHost.h"
#include "orvex/brisvale/PipesBoard.h"
#include "orvex/brisvale/PipesMiniGameControl.h"

#include <memory>
#include <string>
#include <vector>

namespace orvex::brisvale {

class AlphaFaderImageRenderable;

// The picture a quarter turn clockwise: pixel (x, y) lands at (h - 1 - y, x)
// turned; a picture that is not square gives a transparent one of its size.
std::shared_ptr<Sexy::MemoryImage> turn_picture_clockwise(Sexy::Image& picture);
// The table from the "/lr", "/rb", "/lrb" and "/ltrb" pictures and their
// quarter turns; a missing picture leaves its side sets without one.
void fill_pipe_pictures(PipePictureTable& table, const std::function<popcap_game::ImagePtr(const std::string&)>& find);

class PipesMiniGameSceneObject : public BoardSceneObject<PipesBoardHost> {
public:
    static constexpr float fade_seconds = 2.0f;

    PipesMiniGameSceneObject();
    explicit PipesMiniGameSceneObject(std::string name);
    ~PipesMiniGameSceneObject() override;

    // u32 version 0, the name, the board's record, complete.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    void on_game_attached() override;
    void on_game_detached() override;

    PipesBoard& pipes_board() override { return board_; }
    const PipePictureTable& pipe_pictures() const override { return tiles_; }
    void submit() override;

    bool is_complete() const { return complete_; }
    bool is_closed() const { return closed_; }
    bool is_restored() const { return restored_; }
    float hint_price() const { return hint_price_; }
    const std::shared_ptr<PipesMiniGameControl>& control() const { return control_; }
    const boost::shared_ptr<AlphaFaderImageRenderable>& opening_fade() const { return opening_fade_; }
    const boost::shared_ptr<AlphaFaderImageRenderable>& closing_fade() const { return closing_fade_; }
    std::size_t cell_holder_count() const { return cell_holders_.size(); }
    const MiniGameActions& start_actions() const { return start_actions_; }

private:
    void set_board_size(math::Dimensions2<int> size);
    void set_connectors(const std::string& text, std::uint32_t column, std::uint32_t row);
    void set_chain_count(int count);
    void create_board();
    float show_hint();
    void release_board();

    bool complete_ = false;
    float hint_price_ = 0.0f;
    bool closed_ = false;
    bool restored_ = false;
    // The board holds the player's cells: read from the level once, or from a save.
    bool board_ready_ = false;
    bool start_pending_ = true;
    bool closing_made_ = false;
    PipesBoard board_;
    PipePictureTable tiles_;
    std::shared_ptr<PipesMiniGameControl> control_;
    std::shared_ptr<popcap::PopCapPropertyHolder> board_holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> target_chains_holder_;
    boost::shared_ptr<AlphaFaderImageRenderable> opening_fade_;
    boost::shared_ptr<AlphaFaderImageRenderable> closing_fade_;
    std::vector<std::shared_ptr<popcap::PopCapPropertyHolder>> cell_holders_;
    MiniGameActions start_actions_, actions_, wrong_submit_actions_;
    std::shared_ptr<popcap::PopCapPropertyHolder> start_actions_holder_, actions_holder_, wrong_submit_actions_holder_;
};

} // namespace orvex::brisvale
