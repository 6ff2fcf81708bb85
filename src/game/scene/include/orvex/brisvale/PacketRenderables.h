// Renderables handed to the game screen on behalf of one owner, grouped in
// named packets, so that the owner can forget finished ones, remove a whole
// group or list what is still shown.
#pragma once

#include <orvex/popcap_game/Renderables.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace orvex::brisvale {

class PacketRenderables {
public:
    using Packet = std::list<popcap_game::BaseRenderablePtr>;

    explicit PacketRenderables(popcap_game::logic::ActionDispatcher* dispatcher) : dispatcher_(dispatcher) {}
    PacketRenderables(const PacketRenderables&) = delete;
    PacketRenderables& operator=(const PacketRenderables&) = delete;
    // Removes everything it handed out.
    ~PacketRenderables();

    // Dispatches "add_renderable", then appends the renderable to the named
    // packet; its position in that packet.
    std::size_t add(const popcap_game::BaseRenderablePtr& renderable, std::int32_t layer_group,
                    std::int32_t layer_index, const std::string& packet);
    // Forgets removed renderables and emptied packets.
    void remove_finished();
    // Removes every renderable and forgets every packet.
    void clear();
    // Replaces the list's content with every renderable, packets in name order.
    void collect_all(std::list<popcap_game::BaseRenderablePtr>& out) const;

    const std::map<std::string, Packet>& packets() const { return packets_; }

private:
    popcap_game::logic::ActionDispatcher* dispatcher_;
    std::map<std::string, Packet> packets_;
};

using PacketRenderablesPtr = boost::shared_ptr<PacketRenderables>;

} // namespace orvex::brisvale
