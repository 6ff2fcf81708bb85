/*
 * Groups renderables into named packets so that they can be taken off the screen together. Adding
 * dispatches each one to a layer and lists it here; clearing or destroying the object removes
 * those that are still shown.
 */
#include "orvex/brisvale/PacketRenderables.h"

#include <orvex/popcap_game/logic/Events.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

PacketRenderables::~PacketRenderables() { clear(); }

std::size_t PacketRenderables::add(const popcap_game::BaseRenderablePtr& renderable, std::int32_t layer_group,
                                   std::int32_t layer_index, const std::string& packet) {
    // Without a dispatcher the renderable is still listed, just not sent to a layer.
    if (dispatcher_) dispatcher_->dispatch(logic::AddRenderableAction(renderable, layer_group, layer_index));
    Packet& list = packets_[packet];
    list.push_back(renderable);
    // The index holds only until remove_finished() drops an earlier entry.
    return list.size() - 1;
}

void PacketRenderables::remove_finished() {
    for (auto packet = packets_.begin(); packet != packets_.end();) {
        packet->second.remove_if([](const auto& r) { return !r || r->is_removed(); });
        // erase() returns the next packet, so the loop must not advance again after it.
        packet = packet->second.empty() ? packets_.erase(packet) : std::next(packet);
    }
}

void PacketRenderables::clear() {
    for (auto& [name, list] : packets_)
        for (const auto& renderable : list)
            if (renderable && !renderable->is_removed()) renderable->remove();
    packets_.clear();
}

void PacketRenderables::collect_all(std::list<popcap_game::BaseRenderablePtr>& out) const {
    out.clear();
    for (const auto& [name, list] : packets_) out.insert(out.end(), list.begin(), list.end());
}

} // namespace orvex::brisvale
