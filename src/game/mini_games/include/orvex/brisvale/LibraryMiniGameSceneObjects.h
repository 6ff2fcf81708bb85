// The hosts of the reusable boards: each creates its board with a callback,
// hands it the puzzle's state record, attaches it, and turns items placed on
// it into inventory changes and scenario actions.
#pragma once

#include "orvex/brisvale/BaseMiniGameSceneObject.h"

#include <orvex/popcap/mini_games/BeeRondoMiniGameControl.h>
#include <orvex/popcap/mini_games/DefaultMiniGameControl.h>
#include <orvex/popcap/mini_games/InventoryItemLockMiniGameControl.h>
#include <orvex/popcap/mini_games/MoveBlocksMiniGameControl.h>
#include <orvex/popcap/mini_games/SwapBlocksMiniGameControl.h>

#include <memory>
#include <string>

namespace orvex::brisvale {

// The shared part of the hosts whose board keeps a state record: the board
// and the record, written after the host record, the board released on
// detach while the record stays with the host.
template <class Board>
class BoardMiniGameSceneObject : public BaseMiniGameSceneObject {
public:
    using BoardType = Board;
    using State = typename Board::SaveableData;
    using StatePtr = typename Board::SaveableDataPtr;

    BoardMiniGameSceneObject();
    explicit BoardMiniGameSceneObject(std::string name);
    ~BoardMiniGameSceneObject() override;

    // u32 version 0, the host record, the state record.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    void on_game_detached() override;

    const std::shared_ptr<Board>& board() const { return board_; }
    const StatePtr& state() const { return state_; }

protected:
    // A new board with the record and a callback (which runs its set-up).
    void create_board();

    std::shared_ptr<Board> board_;
    StatePtr state_ = std::make_shared<State>();
};

extern template class BoardMiniGameSceneObject<popcap::mini_games::BeeRondoMiniGameControl>;
extern template class BoardMiniGameSceneObject<popcap::mini_games::InventoryItemLockMiniGameControl>;
extern template class BoardMiniGameSceneObject<popcap::mini_games::MoveBlocksMiniGameControl>;
extern template class BoardMiniGameSceneObject<popcap::mini_games::SwapBlocksMiniGameControl>;

// A bee rondo. Its record is kept across starts and saved with the host,
// so an unfinished rondo goes on where it was left.
class BeeRondoMiniGameSceneObject : public BoardMiniGameSceneObject<popcap::mini_games::BeeRondoMiniGameControl> {
public:
    static constexpr std::uint32_t save_version = 1;

    using BoardMiniGameSceneObject::BoardMiniGameSceneObject;

    // u32 version 1, the host record, the board's record (version 0 has
    // none and reads an empty one).
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // Creates the board; attached plainly at -1 unless "need_attach_effect".
    void on_resources_loaded() override;
    // Places the item (its "/on_place_item/" actions); always true.
    bool use_item(const boost::shared_ptr<InventorySlotGameObject>& item, math::Point2<int> point) override;
};

// The placeholder board for any type the factory does not know.
class DefaultMiniGameSceneObject : public BaseMiniGameSceneObject {
public:
    using Board = popcap::mini_games::DefaultMiniGameControl;

    DefaultMiniGameSceneObject();
    explicit DefaultMiniGameSceneObject(std::string name);
    ~DefaultMiniGameSceneObject() override;

    // u32 version 0, the host record.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // The host's attach, then the board.
    void on_game_attached() override;
    void on_game_detached() override;

    const std::shared_ptr<Board>& board() const { return board_; }

private:
    std::shared_ptr<Board> board_;
};

class InventoryItemLockMiniGameSceneObject
    : public BoardMiniGameSceneObject<popcap::mini_games::InventoryItemLockMiniGameControl> {
public:
    // Plays a solved lock's animation to its end, drawn by the board.
    class CompleteRenderable : public popcap_game::BaseRenderable {
    public:
        explicit CompleteRenderable(std::weak_ptr<BoardType> board) : board_(std::move(board)) {}
        void on_update(float seconds) override;
        void on_draw(Sexy::Graphics& g) override;

    private:
        std::weak_ptr<BoardType> board_;
    };

    using BoardMiniGameSceneObject::BoardMiniGameSceneObject;

    void on_resources_loaded() override;
    bool use_item(const boost::shared_ptr<InventorySlotGameObject>& item, math::Point2<int> point) override;
    // A solved lock closes with its animation; otherwise the host's fade.
    popcap_game::BaseRenderablePtr make_close_renderable(popcap::Control& board) override;
};

class MoveBlocksMiniGameSceneObject : public BoardMiniGameSceneObject<popcap::mini_games::MoveBlocksMiniGameControl> {
public:
    using BoardMiniGameSceneObject::BoardMiniGameSceneObject;

    void on_resources_loaded() override;
};

class SwapBlocksMiniGameSceneObject : public BoardMiniGameSceneObject<popcap::mini_games::SwapBlocksMiniGameControl> {
public:
    using BoardMiniGameSceneObject::BoardMiniGameSceneObject;

    // Creates the board; on the puzzle's first creation ready is whether
    // every cell is placed.
    void on_resources_loaded() override;
    // Places the block (its "/on_place_block/" actions); always true.
    bool use_item(const boost::shared_ptr<InventorySlotGameObject>& item, math::Point2<int> point) override;
};

} // namespace orvex::brisvale
