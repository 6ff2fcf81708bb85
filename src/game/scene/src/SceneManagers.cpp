// The scene's member managers for fades, drops, skipable blocks, sub-scenes,
// close-ups and the script wrapper's state.
#include "orvex/brisvale/SkipableBlocksManager.h"
#include "orvex/brisvale/SubScenesManager.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/GameDifficultRules.h"

#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>

#include <algorithm>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

// ---- Skipable blocks ------------------------------------------------------------------------

SkipableBlockAction::SkipableBlockAction(std::string n)
    : BaseAction(logic::events::skipable_block_skipped), name(std::move(n)) {}

// Entering a block that is already entered changes nothing. A block that was left earlier resumes
// with its stored time and elapsed value, and the time argument is ignored: left at 12 of 30
// seconds, it continues from 12.
void SkipableBlocksManager::enter(const std::string& name, float time) {
    if (std::find(entered_.begin(), entered_.end(), name) != entered_.end()) return;
    entered_.push_back(name);
    const auto it = blocks_.find(name);
    if (it != blocks_.end()) {
        it->second.active = true;
        return;
    }
    BlockData& block = blocks_[name];
    // The difficulty factor is applied once, when the block is created, so a later change of
    // difficulty does not alter a block that exists.
    block.time = time * difficulty_time_factor(scene_ ? scene_->brisvale_game() : nullptr);
    block.active = true;
    bind_block(name, block);
}

// Stops the clock but keeps the block, so its progress survives until the next enter. Names that
// are not entered are ignored.
void SkipableBlocksManager::leave(const std::string& name) {
    const auto it = std::find(entered_.begin(), entered_.end(), name);
    if (it == entered_.end()) return;
    entered_.erase(it);
    blocks_[name].active = false;
}

void SkipableBlocksManager::close(const std::string& name) {
    // leave has to run before the erase: it writes through blocks_[name], which would create the
    // block again if it were already gone.
    leave(name);
    blocks_.erase(name);
}

void SkipableBlocksManager::skip(const std::string& name) {
    const auto it = blocks_.find(name);
    if (it == blocks_.end()) return;
    // Copied because close erases the block that owns the actions. Closing first also means that
    // an action entering the same block again starts it from zero.
    const auto actions = it->second.actions;
    close(name);
    // Without a scene the block is still closed, but no actions run and no event is sent.
    if (!scene_) return;
    dispatch_custom_actions(actions, *scene_);
    if (logic::ActionDispatcher* dispatcher = scene_->action_dispatcher())
        dispatcher->dispatch(SkipableBlockAction(name));
}

void SkipableBlocksManager::update(float seconds) {
    // Clamping makes elapsed end exactly on time: at 9.95 of 10 seconds, a step of 0.1 gives 10.
    // progress then divides two equal values, and is_ready depends on that for its exact
    // comparison with 1.0.
    for (auto& [name, block] : blocks_)
        if (block.active && block.elapsed != block.time) block.elapsed = std::min(block.time, block.elapsed + seconds);
}

bool SkipableBlocksManager::is_entered(const std::string& name) const {
    const auto it = blocks_.find(name);
    return it != blocks_.end() && it->second.active;
}

// An unknown block reports 0 even when the debug setting is on. A known block with no positive
// time is complete at once, which also avoids dividing by zero.
float SkipableBlocksManager::progress(const std::string& name) const {
    const auto it = blocks_.find(name);
    if (it == blocks_.end()) return 0.0f;
    if (it->second.time <= 0.0f || popcap::config_values::debug_unlimit_hint.value()) return 1.0f;
    return it->second.elapsed / it->second.time;
}

bool SkipableBlocksManager::is_ready(const std::string& name) const { return progress(name) == 1.0f; }

// Blocks may have been loaded or entered while no scene was attached, so all of them are bound
// here.
void SkipableBlocksManager::attach(BrisvaleScene* scene) {
    if (scene_) detach();
    scene_ = scene;
    for (auto& [name, block] : blocks_) bind_block(name, block);
}

// Drops what depends on the scene, the actions and their property holders, while times and entered
// names stay for the next attach.
void SkipableBlocksManager::detach() {
    for (auto& [name, block] : blocks_) {
        block.actions.clear();
        block.holder.reset();
    }
    scene_ = nullptr;
}

void SkipableBlocksManager::bind_block(const std::string& name, BlockData& block) {
    if (!scene_) return;
    const std::string scene_name = scene_->name();
    block.holder = std::make_shared<popcap::PopCapPropertyHolder>(
        scene_stored_actions_path(scene_name) + "/skipable_blocks/" + name, scene_name);
    // The updater keeps a raw pointer to the block, so the block must be the element stored in
    // blocks_ and not a local about to be moved. The holder is captured raw as well, because a
    // shared pointer inside its own updater would keep it alive forever.
    BlockData* target = &block;
    popcap::PopCapPropertyHolder* holder = block.holder.get();
    block.holder->property("actions", "",
                           properties::make_property_value_updater<const std::string&>(
                               [target, holder, scene_name](const std::string& value) {
                                   enum_actions(value, holder->properties_name(), scene_name, target->actions);
                               }));
}

// Actions are not saved, as bind_block fetches them again from the properties. The field order
// must match read.
void SkipableBlocksManager::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_sequence(os, blocks_, [](io::OStream& o, const auto& item) {
        o.write_string(item.first);
        io::write_version(o, 0);
        io::write_value(o, item.second.time);
        io::write_value(o, item.second.elapsed);
        io::write_bool(o, item.second.active);
    });
    io::write_sequence(os, entered_, [](io::OStream& o, const std::string& name) { o.write_string(name); });
}

void SkipableBlocksManager::read(io::IStream& is) {
    std::uint32_t version = 0, count = 0;
    io::read_value(is, version);
    blocks_.clear();
    if (!io::read_count(is, count, false, 17)) return;
    for (std::uint32_t i = 0; i < count && !is.fail(); ++i) {
        std::string name;
        std::uint32_t block_version = 0;
        BlockData block;
        is.read_string(name);
        io::read_value(is, block_version);
        io::read_value(is, block.time);
        io::read_value(is, block.elapsed);
        io::read_bool(is, block.active);
        // A block cut short by a stream failure is not stored.
        if (!is.fail()) blocks_[name] = std::move(block);
    }
    io::read_sequence(is, entered_, [](io::IStream& i, std::string& name) { i.read_string(name); }, true, 4);
    // Binding waits until the blocks sit in the map, since the updaters point at them. If no scene
    // is attached yet, attach does this later.
    if (scene_)
        for (auto& [name, block] : blocks_) bind_block(name, block);
}

// ---- Sub-scenes -----------------------------------------------------------------------------

void SubScenesManager::build_groups() {
    // Existing groups, such as those restored by read, are kept, so the remembered visibility is
    // not overwritten.
    if (!groups_.empty() || !scene_) return;
    for (const auto& object : collect_renderable_scene_objects(*scene_)) {
        // Visibility is recorded before the object is hidden; in the other order, objects of the
        // other sub-scenes would be remembered as invisible and never shown on entry.
        groups_[object->sub_scene()].push_back({object, object->is_visible()});
        if (object->sub_scene() != current_) object->hide();
    }
}

void SubScenesManager::show_sub_scene(const std::string& name) {
    if (name == current_) return;
    const auto switch_group = [this](const std::string& group, bool leaving) {
        const auto it = groups_.find(group);
        if (it == groups_.end()) return;
        for (auto entry = it->second.begin(); entry != it->second.end();) {
            const auto object = entry->object.lock();
            // Objects that have been destroyed or no longer belong to a scene are dropped from the
            // group during the walk; erase returns the next entry, so the iterator is not advanced
            // as well.
            if (!object || !object->scene()) {
                entry = it->second.erase(entry);
                continue;
            }
            if (leaving) {
                // Remembering the state on leaving lets the return show just what was visible: an
                // object hidden during play stays hidden when the player comes back.
                entry->was_visible = object->is_visible();
                object->hide();
            } else if (entry->was_visible) {
                object->set_visible(true);
            }
            ++entry;
        }
    };
    // The old group is hidden before the new one is shown, and current_ changes last because it
    // still names the group being left. A name without a group shows nothing but becomes current
    // all the same.
    switch_group(current_, true);
    switch_group(name, false);
    current_ = name;
}

void SubScenesManager::write(io::OStream& os) const {
    io::write_version(os, 0);
    os.write_string(current_);
    io::write_value(os, static_cast<std::uint32_t>(groups_.size()));
    for (const auto& [name, entries] : groups_) {
        if (os.fail()) return;
        os.write_string(name);
        io::write_sequence(os, entries, [](io::OStream& o, const SubSceneEntry& e) {
            io::write_version(o, 0);
            // Objects are saved as weak references, so the group does not own them after loading
            // either.
            io::write_weak(o, e.object);
            io::write_bool(o, e.was_visible);
        });
    }
}

// Restores the name and the groups without touching the visibility of any object.
void SubScenesManager::read(io::IStream& is) {
    std::uint32_t version = 0, count = 0;
    io::read_value(is, version);
    is.read_string(current_);
    groups_.clear();
    if (!io::read_count(is, count, false, 8)) return;
    for (std::uint32_t i = 0; i < count && !is.fail(); ++i) {
        std::string name;
        std::list<SubSceneEntry> entries;
        is.read_string(name);
        io::read_sequence(
            is, entries,
            [](io::IStream& in, SubSceneEntry& e) {
                std::uint32_t entry_version = 0;
                io::read_value(in, entry_version);
                io::read_weak(in, e.object);
                io::read_bool(in, e.was_visible);
            },
            true, 9);
        if (!is.fail()) groups_[name] = std::move(entries);
    }
}

} // namespace orvex::brisvale
