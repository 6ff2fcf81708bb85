/*
 * Ties several mini-game boards to the scene objects that host them. A host with a state record
 * shares it with its board through create_board, so writing the host also saves what the board has
 * put there. These boards are created when the resources are loaded, while the default one is
 * created on attachment. Each board gets a MiniGameCallback that leads back to its host. Items
 * used from the hand go through place_from_hand, which asks the board first and then updates the
 * inventory and runs the item's actions.
 */
#include "orvex/brisvale/LibraryMiniGameSceneObjects.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/MiniGameCallback.h"
#include "orvex/brisvale/MiniGameSceneHost.h"

#include <m/log.h>
#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/a3d/AnimationRender.h>

namespace orvex::brisvale {

namespace {

// The placing of an item from the hand on a board: a placed item leaves the
// inventory and runs its actions under the node's suffix + item name.
template <class Place>
bool place_from_hand(BaseMiniGameSceneObject& host, bool has_board,
                     const boost::shared_ptr<InventorySlotGameObject>& item, const char* suffix, Place place) {
    // Each path returns true, which tells the caller that the use was handled, even when the board
    // refuses the item. A refused item stays in the inventory and runs no actions.
    if (!has_board || !item) return true;
    const std::string& name = item->item_name();
    if (!place(name)) return true;
    if (const auto* game = host.scene() ? host.scene()->game() : nullptr)
        if (const auto inventory = find_game_object<InventoryGameObject>(*game)) inventory->remove_item(name);
    const popcap::PopCapPropertyHolder* node = host.property_holder();
    BrisvaleScene* scene = host.brisvale_scene();
    if (!node || !scene) return true;
    // With the node "root/a/lock", the suffix "/on_place_item/" and the item "key", the actions
    // are read from "root/a/lock/on_place_item/key".
    popcap::PopCapPropertyHolder actions(node->properties_name() + suffix + name, node->property_manager_id());
    ActionVector list;
    enum_actions(actions.property("actions", ""), actions.properties_name(), actions.property_manager_id(), list);
    if (!list.empty()) dispatch_custom_actions(list, *scene);
    return true;
}

} // namespace

// ---- Hosts with a state record -------------------------------------------------------------

template <class Board>
BoardMiniGameSceneObject<Board>::BoardMiniGameSceneObject() = default;
template <class Board>
BoardMiniGameSceneObject<Board>::BoardMiniGameSceneObject(std::string name)
    : BaseMiniGameSceneObject(std::move(name)) {}
template <class Board>
BoardMiniGameSceneObject<Board>::~BoardMiniGameSceneObject() = default;

// state_ is used without a check here and in read, so it must be set before the object is saved or
// loaded.
template <class Board>
void BoardMiniGameSceneObject<Board>::write(io::OStream& os) const {
    io::write_version(os, 0);
    BaseMiniGameSceneObject::write(os);
    state_->write(os);
}

template <class Board>
void BoardMiniGameSceneObject<Board>::read(io::IStream& is) {
    io::read_version(is, 0, "BoardMiniGameSceneObject");
    BaseMiniGameSceneObject::read(is);
    state_->read(is);
}

// The base class detaches first, while the board still exists.
template <class Board>
void BoardMiniGameSceneObject<Board>::on_game_detached() {
    BaseMiniGameSceneObject::on_game_detached();
    board_.reset();
}

// Host and board hold the same state record, so it must be loaded before this call. Replacing
// state_ later would leave the board working on the old record.
template <class Board>
void BoardMiniGameSceneObject<Board>::create_board() {
    board_ = std::make_shared<Board>();
    board_->set_saveable_data(state_);
    board_->set_callback(std::make_shared<MiniGameCallback>(this));
}

// The template's members are defined in this source file, so each board type used elsewhere needs
// its instantiation here. A new board type without one fails at link time.
template class BoardMiniGameSceneObject<popcap::mini_games::BeeRondoMiniGameControl>;
template class BoardMiniGameSceneObject<popcap::mini_games::InventoryItemLockMiniGameControl>;
template class BoardMiniGameSceneObject<popcap::mini_games::MoveBlocksMiniGameControl>;
template class BoardMiniGameSceneObject<popcap::mini_games::SwapBlocksMiniGameControl>;

// ---- Bee rondo -----------------------------------------------------------------------------

void BeeRondoMiniGameSceneObject::write(io::OStream& os) const {
    io::write_version(os, save_version);
    BaseMiniGameSceneObject::write(os);
    state_->write(os);
}

// Reads its own version and then the base part directly, matching write, without the version that
// BoardMiniGameSceneObject would add. A version 0 record brings no state, so the board starts from
// a fresh one.
void BeeRondoMiniGameSceneObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, save_version, "BeeRondoMiniGameSceneObject");
    BaseMiniGameSceneObject::read(is);
    state_ = std::make_shared<State>();
    if (version > 0) state_->read(is);
}

// Without a property node, or without need_attach_effect on it, the board is attached plainly.
// That call gets a plain pointer, so board_ has to keep the control alive.
void BeeRondoMiniGameSceneObject::on_resources_loaded() {
    create_board();
    const bool effect = property_holder() && property_holder()->bool_property("need_attach_effect", false);
    if (effect)
        attach_control_with_effect(board_);
    else
        attach_control(board_.get(), -1);
}

bool BeeRondoMiniGameSceneObject::use_item(const boost::shared_ptr<InventorySlotGameObject>& item, math::Point2<int>) {
    return place_from_hand(*this, board_ != nullptr, item, "/on_place_item/",
                           [this](const std::string& name) { return board_->place(name); });
}

// ---- Default -------------------------------------------------------------------------------

DefaultMiniGameSceneObject::DefaultMiniGameSceneObject() = default;
DefaultMiniGameSceneObject::DefaultMiniGameSceneObject(std::string name) : BaseMiniGameSceneObject(std::move(name)) {}
DefaultMiniGameSceneObject::~DefaultMiniGameSceneObject() = default;

void DefaultMiniGameSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    BaseMiniGameSceneObject::write(os);
}

void DefaultMiniGameSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "DefaultMiniGameSceneObject");
    BaseMiniGameSceneObject::read(is);
}

// Needs no loaded state, as the board is built from the name alone. The callback is set before
// attaching, so the board can already reach its host when it is shown.
void DefaultMiniGameSceneObject::on_game_attached() {
    BaseMiniGameSceneObject::on_game_attached();
    board_ = std::make_shared<Board>(name());
    board_->set_callback(std::make_shared<MiniGameCallback>(this));
    attach_control_with_effect(board_);
}

void DefaultMiniGameSceneObject::on_game_detached() {
    BaseMiniGameSceneObject::on_game_detached();
    board_.reset();
}

// ---- Inventory-item lock -------------------------------------------------------------------

void InventoryItemLockMiniGameSceneObject::CompleteRenderable::on_update(float seconds) {
    const auto board = board_.lock();
    const auto& render = board ? board->render() : nullptr;
    if (!render || !render->animation()) {
        remove();
        return;
    }
    render->update(seconds);
    if (render->time() >= render->animation()->play_time()) remove();
}

void InventoryItemLockMiniGameSceneObject::CompleteRenderable::on_draw(Sexy::Graphics& g) {
    if (const auto board = board_.lock(); board && board->render()) board->draw(g);
}

void InventoryItemLockMiniGameSceneObject::on_resources_loaded() {
    create_board();
    // The sockets are named points of the lock's animation.
    if (board_->render() && board_->render()->animation())
        for (const std::string& socket : state_->needed) {
            // The points are only logged here. Placing an item goes through place_item with the
            // cursor's point.
            const math::Point2<int> at = board_->socket_point(socket);
            log_mini_game_spot(name(), socket, at.x, at.y);
        }
    attach_control_with_effect(board_);
}

bool InventoryItemLockMiniGameSceneObject::use_item(const boost::shared_ptr<InventorySlotGameObject>& item,
                                                    math::Point2<int> point) {
    return place_from_hand(*this, board_ != nullptr, item, "/on_place_item/",
                           [this, point](const std::string& name) { return board_->place_item(name, point); });
}

// Only a completed lock closes with its animation. Leaving it unsolved, or having no board, falls
// back to the base class's closing.
popcap_game::BaseRenderablePtr InventoryItemLockMiniGameSceneObject::make_close_renderable(popcap::Control& board) {
    if (is_complete() && board_) return boost::make_shared<CompleteRenderable>(board_);
    return BaseMiniGameSceneObject::make_close_renderable(board);
}

// ---- Move blocks ---------------------------------------------------------------------------

void MoveBlocksMiniGameSceneObject::on_resources_loaded() {
    create_board();
    attach_control_with_effect(board_);
}

// ---- Swap blocks ---------------------------------------------------------------------------

void SwapBlocksMiniGameSceneObject::on_resources_loaded() {
    // Must be read before create_board, because the board receives the same record and may fill
    // its cells.
    const bool first = state_->cells.empty();
    create_board();
    // A new game is ready only if each cell already has its block, so a single cell with placed
    // false makes it not ready. A restored game skips this and keeps the readiness it was loaded
    // with.
    if (first) {
        bool all = true;
        for (const auto& column : state_->cells)
            for (const auto& cell : column) all = all && cell.placed;
        set_ready(all);
    }
    attach_control_with_effect(board_);
}

// The board gets the point along with the name, so it can judge where the block was dropped. The
// block's actions lie under "/on_place_block/" instead of the suffix the other boards use.
bool SwapBlocksMiniGameSceneObject::use_item(const boost::shared_ptr<InventorySlotGameObject>& item,
                                             math::Point2<int> point) {
    return place_from_hand(*this, board_ != nullptr, item, "/on_place_block/",
                           [this, point](const std::string& name) { return board_->place_block(name, point); });
}

} // namespace orvex::brisvale
