// Action ids: event names interned into small numbers by the process-wide
// registry. Numbers follow the order in which names are first seen, so they
// differ between runs; streams carry the name.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace orvex::io {
class IStream;
class OStream;
} // namespace orvex::io

namespace orvex::popcap_game::logic {

class ActionIdRegistry {
public:
    ActionIdRegistry() = default;
    ActionIdRegistry(const ActionIdRegistry&) = delete;
    ActionIdRegistry& operator=(const ActionIdRegistry&) = delete;

    // The number of the name, registering it when new. Any thread may intern
    // (scene preparers do): the maps are guarded, and names are never removed,
    // so a name handed out stays valid.
    std::uint32_t intern(const std::string& name);
    // The name of a number; empty for a number never handed out.
    const std::string& name_of(std::uint32_t number) const;
    std::uint32_t next_number() const;

private:
    mutable std::shared_mutex lock_;
    std::map<std::string, std::uint32_t> by_name_;
    std::map<std::uint32_t, std::string> by_number_;
    std::uint32_t next_ = 0;
};

// The process-wide registry, made on first use (during static initialisation
// by the event-name constants) and destroyed at exit.
ActionIdRegistry& action_id_registry();

class ActionId {
public:
    // The empty name "" is a name like any other.
    ActionId() : ActionId(std::string()) {}
    explicit ActionId(const std::string& name) : number_(action_id_registry().intern(name)) {}
    explicit ActionId(const char* name) : ActionId(std::string(name ? name : "")) {}

    const std::string& name() const { return action_id_registry().name_of(number_); }
    std::uint32_t number() const { return number_; }

    friend bool operator==(ActionId a, ActionId b) { return a.number_ == b.number_; }
    friend bool operator!=(ActionId a, ActionId b) { return a.number_ != b.number_; }
    friend bool operator<(ActionId a, ActionId b) { return a.number_ < b.number_; }

private:
    std::uint32_t number_;
};

static_assert(sizeof(ActionId) == 4);

// u32 version 0, then the name as a string.
void write_action_id(io::OStream& os, ActionId id);
// Accepts any version; the name read is interned, so an unseen name gets a
// fresh number. On a failed read the id holds the name read so far (the
// empty name when nothing was read).
bool read_action_id(io::IStream& is, ActionId& id);
// A list of ids: u32 count, then the ids; the reader accepts the count marker.
void write_action_ids(io::OStream& os, const std::vector<ActionId>& ids);
bool read_action_ids(io::IStream& is, std::vector<ActionId>& ids);

} // namespace orvex::popcap_game::logic
