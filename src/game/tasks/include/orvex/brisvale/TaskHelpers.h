// Helpers the task and inventory objects share: the stream forms of their
// lists of shared objects, the picture of an object as an image and skin
// texts.
#pragma once

#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap_game/Renderables.h>

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>
#include <utility>

namespace orvex::brisvale {

class RenderableSceneObject;

// u32 count, then each element as a shared-object reference.
template <class Container>
void write_shared_list(io::OStream& os, const Container& items) {
    io::write_sequence(os, items, [](io::OStream& o, const auto& item) { io::write_shared(o, item); });
}

// Reads what write_shared_list wrote (the count marker accepted); empty
// references are dropped.
template <class Container>
bool read_shared_list(io::IStream& is, Container& items) {
    const bool ok = io::read_sequence(
        is, items, [](io::IStream& i, auto& item) { io::read_shared(i, item); }, true, 4);
    for (auto it = items.begin(); it != items.end();)
        it = *it ? std::next(it) : items.erase(it);
    return ok;
}

// u32 count, then per entry the key as a reference and the flag as a byte.
template <class Key>
void write_flights(io::OStream& os, const std::map<Key, bool>& flights) {
    io::write_value(os, static_cast<std::uint32_t>(flights.size()));
    for (const auto& [item, flag] : flights) {
        io::write_shared(os, item);
        io::write_bool(os, flag);
        if (os.fail()) return;
    }
}

template <class Key>
bool read_flights(io::IStream& is, std::map<Key, bool>& flights) {
    flights.clear();
    std::uint32_t count = 0;
    if (!io::read_count(is, count, true, 5)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        Key item;
        bool flag = false;
        io::read_shared(is, item);
        io::read_bool(is, flag);
        if (is.fail()) return false;
        if (item) flights[item] = flag;
    }
    return true;
}

// Per entry in key order: the name, a u32 0, the task list and the queue.
template <class Map>
void write_stored_contexts(io::OStream& os, const Map& contexts) {
    io::write_value(os, static_cast<std::uint32_t>(contexts.size()));
    for (const auto& [name, lists] : contexts) {
        os.write_string(name);
        io::write_value(os, std::uint32_t(0));
        write_shared_list(os, lists.first);
        write_shared_list(os, lists.second);
        if (os.fail()) return;
    }
}

template <class Map>
bool read_stored_contexts(io::IStream& is, Map& contexts) {
    contexts.clear();
    std::uint32_t count = 0;
    if (!io::read_count(is, count, true, 12)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        std::uint32_t reserved = 0;
        typename Map::mapped_type lists;
        is.read_string(name);
        io::read_value(is, reserved);
        read_shared_list(is, lists.first);
        read_shared_list(is, lists.second);
        if (is.fail()) return false;
        contexts[name] = std::move(lists);
    }
    return true;
}

// The image of the object's picture: a plain picture's image, else the
// picture drawn into a new image; empty without a picture.
popcap_game::ImagePtr object_picture(const RenderableSceneObject& object);

// The skin's text of the key (the key itself without a skin).
std::wstring skin_text(const std::string& key);

} // namespace orvex::brisvale
