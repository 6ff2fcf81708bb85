/*
 * Connects a board and its spots to property holders, which supply their geometry from the host's
 * properties.
 */
#include "orvex/brisvale/MiniGameBoardHost.h"

#include <orvex/popcap/BasicSpot.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/utils.h>

namespace orvex::brisvale {

// The board first covers the whole application area from (0, 0), and the holder is created on top
// of that rectangle. The caller owns the holder.
std::unique_ptr<popcap::ControlPropertyHolder> bind_board_rectangle(popcap::Control& board,
                                                                    const MiniGameBoardHost& host) {
    board.move({0, 0});
    board.resize(popcap::application_dimensions());
    return std::make_unique<popcap::PropertyControlHolder>(&board, host.board_property_manager_id(),
                                                           host.board_properties_name());
}

std::shared_ptr<popcap::PropertySpotHolder> bind_board_spot(popcap::BasicSpot& spot, popcap::Control* owner,
                                                            const std::string& manager, const std::string& set) {
    // The holder works with the spot's address, so the spot must stay in place while the holder
    // lives.
    auto holder = std::make_shared<popcap::PropertySpotHolder>(&spot, owner, manager, false, set);
    spot.set_position(holder->position());
    spot.set_dimensions(holder->dimensions());
    return holder;
}

} // namespace orvex::brisvale
