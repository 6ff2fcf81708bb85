// The list work the find-by-name and the contour managers share: the
// random refill, working off taken items and the queue, finishing takes
// after a load, switching task contexts, and finding items by name.
#pragma once

#include <orvex/popcap_game/TextHelpers.h>
#include <orvex/popcap_game/logic/Objects.h>
#include <orvex/properties/ValueText.h>
#include <win/crt.h>

#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvex::brisvale::task_lists {

template <class Item>
bool is_entry(const std::vector<boost::shared_ptr<Item>>& list, const popcap_game::logic::BaseSceneObject* object) {
    return std::any_of(list.begin(), list.end(), [object](const auto& entry) { return entry.get() == object; });
}

// The first object of the scene, in scene order, of that class and name.
template <class Item>
boost::shared_ptr<Item> find_item(const popcap_game::logic::BaseScene& scene, const std::string& name) {
    for (const auto& object : scene.objects())
        if (auto item = boost::dynamic_pointer_cast<Item>(object); item && item->name() == name) return item;
    return {};
}

template <class Item>
using StoredContexts =
    std::map<std::string, std::pair<std::vector<boost::shared_ptr<Item>>, std::list<boost::shared_ptr<Item>>>>;

// Erases the taken items from the list (calling removed with each erased
// entry) and removes them from the scene; true when the list changed.
// They also leave the queue and the lists of the stored contexts, where an
// item taken by an action would otherwise come back as an entry that is no
// longer in the scene.
template <class Item, class Removed>
bool work_off_taken(popcap_game::logic::BaseScene& scene, std::vector<boost::shared_ptr<Item>>& list,
                    std::list<boost::shared_ptr<Item>>& queue, StoredContexts<Item>& stored,
                    std::list<boost::shared_ptr<Item>>& taken, Removed removed) {
    bool changed = false;
    const std::list<boost::shared_ptr<Item>> items = std::move(taken);
    taken.clear();
    for (const auto& item : items) {
        if (const auto at = std::find(list.begin(), list.end(), item); at != list.end()) {
            removed(*at);
            list.erase(at);
            changed = true;
        }
        queue.remove(item);
        for (auto& [name, lists] : stored) {
            std::erase(lists.first, item);
            lists.second.remove(item);
        }
        scene.remove_object(item.get());
    }
    return changed;
}

// Moves queued items into the list while it is short; true when any moved.
template <class Item>
bool take_from_queue(std::vector<boost::shared_ptr<Item>>& list, std::list<boost::shared_ptr<Item>>& queue,
                     std::size_t size) {
    bool changed = false;
    while (list.size() < size && !queue.empty()) {
        list.push_back(queue.front());
        queue.pop_front();
        changed = true;
    }
    return changed;
}

// Draws the scene's objects of the class at random (index rand() % n, the
// last candidate moved into the drawn place) and appends those accepted
// and not yet listed until the list is full or every one was looked at.
template <class Item, class Accept>
void refill(const popcap_game::logic::BaseScene& scene, std::vector<boost::shared_ptr<Item>>& list,
            std::size_t size, Accept accept) {
    std::vector<boost::shared_ptr<Item>> candidates;
    for (const auto& object : scene.objects())
        if (auto item = boost::dynamic_pointer_cast<Item>(object)) candidates.push_back(std::move(item));
    std::size_t n = candidates.size();
    while (n > 0 && list.size() < size) {
        const std::size_t i = static_cast<std::size_t>(win::crt::rand()) % n;
        const auto& candidate = candidates[i];
        if (!is_entry(list, candidate.get()) && accept(*candidate)) list.push_back(candidate);
        candidates[i] = candidates[n - 1];
        --n;
    }
}

// Finishes, in map order, every take whose finished flag is set.
// Flights end with their renderables when the owner leaves the game: each
// one's take is then worked off at an update after attaching again.
template <class Key>
void land_flights(std::map<Key, bool>& flights) {
    for (auto& [item, landed] : flights) landed = true;
}

template <class Item, class Finish>
void finish_loaded_takes(std::map<boost::shared_ptr<Item>, bool>& flights, Finish finish) {
    for (auto it = flights.begin(); it != flights.end();) {
        if (!it->second) {
            ++it;
            continue;
        }
        const boost::shared_ptr<Item> item = it->first;
        it = flights.erase(it);
        finish(item);
    }
}

// Whether the item's take is under way or finished and not yet worked off.
template <class Item>
bool take_started(const std::map<boost::shared_ptr<Item>, bool>& flights,
                  const std::list<boost::shared_ptr<Item>>& taken, const boost::shared_ptr<Item>& item) {
    return flights.count(item) != 0 || std::find(taken.begin(), taken.end(), item) != taken.end();
}

// Stores the list and queue under the current context and brings back
// those of the new one (or empty ones); false when the name is current.
template <class Item>
bool switch_context(const std::string& name, std::string& context, StoredContexts<Item>& stored,
                    std::vector<boost::shared_ptr<Item>>& list, std::list<boost::shared_ptr<Item>>& queue) {
    if (name == context) return false;
    stored[context] = {list, queue};
    context = name;
    if (const auto it = stored.find(name); it != stored.end()) {
        list = std::move(it->second.first);
        queue = std::move(it->second.second);
        stored.erase(it);
    } else {
        list.clear();
        queue.clear();
    }
    return true;
}

// "push_item_in_task": each named item of the class that is takeable and
// not listed joins the queue (again when already queued).
template <class Item>
void push_items(const popcap_game::logic::BaseScene& scene, const std::string& names,
                const std::vector<boost::shared_ptr<Item>>& list, std::list<boost::shared_ptr<Item>>& queue) {
    for (const std::string& name : properties::split_list(names))
        if (const auto item = find_item<Item>(scene, name); item && item->takeable() && !is_entry(list, item.get()))
            queue.push_back(item);
}

// "take_object": each named item of the class whose take has not started
// is finished at once when unlisted or taken instantly, else clicked.
template <class Item, class Finish, class Click>
void take_named(const popcap_game::logic::BaseScene& scene, const std::string& names, bool instantly,
                const std::vector<boost::shared_ptr<Item>>& list,
                const std::map<boost::shared_ptr<Item>, bool>& flights,
                const std::list<boost::shared_ptr<Item>>& taken, Finish finish, Click click) {
    for (const std::string& name : properties::split_list(names)) {
        const auto item = find_item<Item>(scene, name);
        if (!item || take_started(flights, taken, item)) continue;
        if (!is_entry(list, item.get()) || instantly)
            finish(item);
        else
            click(item);
    }
}

// "switch_interface_mode" for a panel shown under that mode name: out of
// the list, an attached panel leaves its parent; in it, a detached one is
// invalidated and attached.
template <class Control, class Attach>
void switch_panel(Control& control, bool& detached, const std::string& mode, const std::string& modes_text,
                  Attach attach) {
    std::set<std::string> modes;
    popcap_game::assign_list_to_set(modes, modes_text);
    if (!modes.count(mode) && !detached) {
        control.remove_from_parent();
        detached = true;
    } else if (modes.count(mode) && detached) {
        control.invalidate();
        attach();
        detached = false;
    }
}

} // namespace orvex::brisvale::task_lists
