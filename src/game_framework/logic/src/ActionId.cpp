/*
 * Gives action names their numbers through one registry, and moves ids to and from streams.
 * Lookups in both directions take a shared lock, so threads can resolve names together while an
 * insertion runs alone. Streams carry the name, since a number depends on the order in which names
 * were first interned.
 */
#include "orvex/popcap_game/logic/ActionId.h"

#include <m/stream.h>

namespace orvex::popcap_game::logic {

std::uint32_t ActionIdRegistry::intern(const std::string& name) {
    {
        std::shared_lock<std::shared_mutex> reading(lock_);
        auto found = by_name_.find(name);
        if (found != by_name_.end())
            return found->second;
    }
    // The shared lock was released in between, so another thread may have added the name; without
    // a second lookup one name could get two numbers.
    std::unique_lock<std::shared_mutex> writing(lock_);
    auto found = by_name_.find(name);
    if (found != by_name_.end())
        return found->second;
    const std::uint32_t number = next_++;
    by_name_.emplace(name, number);
    by_number_.emplace(number, name);
    return number;
}

// The reference is used after the lock is gone: no entry is erased here, and the fallback for an
// unknown number is static.
const std::string& ActionIdRegistry::name_of(std::uint32_t number) const {
    static const std::string none;
    std::shared_lock<std::shared_mutex> reading(lock_);
    auto found = by_number_.find(number);
    return found != by_number_.end() ? found->second : none;
}

std::uint32_t ActionIdRegistry::next_number() const {
    std::shared_lock<std::shared_mutex> reading(lock_);
    return next_;
}

ActionIdRegistry& action_id_registry() {
    static ActionIdRegistry registry;
    return registry;
}

void write_action_id(io::OStream& os, ActionId id) {
    io::write_version(os, 0);
    os.write_string(id.name());
}

// On failure id is still overwritten, so the result must be checked before id is used.
bool read_action_id(io::IStream& is, ActionId& id) {
    std::uint32_t version = 0;
    std::string name;
    const bool ok = io::read_value(is, version) && is.read_string(name);
    id = ActionId(name);
    return ok;
}

void write_action_ids(io::OStream& os, const std::vector<ActionId>& ids) {
    io::write_sequence(os, ids, [](io::OStream& o, ActionId id) { write_action_id(o, id); });
}

bool read_action_ids(io::IStream& is, std::vector<ActionId>& ids) {
    // A version and a name count: 8 bytes at least per id.
    return io::read_sequence(
        is, ids, [](io::IStream& i, ActionId& id) { read_action_id(i, id); }, true, 8);
}

} // namespace orvex::popcap_game::logic
