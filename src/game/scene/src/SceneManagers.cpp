// The scene's member managers for fades, drops, skipable blocks, sub-scenes,
// close-ups and the script wrapper's state.
#include "orvex/brisvale/DropObjectsManager.h"
#include "orvex/brisvale/FadeObjectsManager.h"
#include "orvex/brisvale/LuaSceneWrapper.h"
#include "orvex/brisvale/SkipableBlocksManager.h"
#include "orvex/brisvale/SubScenesManager.h"
#include "orvex/brisvale/ZoomObjectsManager.h"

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

// ---- Fades ----------------------------------------------------------------------------------

void FadeObjectsManager::show_object(const RenderableSceneObjectPtr& object, float /*time*/) {
    if (!object) return;
    object->set_alpha(1.0f);
    object->set_visible(true);
}

void FadeObjectsManager::hide_object(const RenderableSceneObjectPtr& object, float /*time*/, bool remove_on_hide) {
    if (!object) return;
    object->set_visible(false);
    if (remove_on_hide && std::find(to_remove_.begin(), to_remove_.end(), object) == to_remove_.end())
        to_remove_.push_back(object);
}

void FadeObjectsManager::update(float /*seconds*/) {
    const auto objects = std::move(to_remove_);
    to_remove_.clear();
    for (const auto& object : objects)
        if (logic::BaseScene* scene = object->scene()) scene->remove_object(object.get());
}

bool FadeObjectsManager::is_fading(const RenderableSceneObject* /*object*/) const { return false; }

bool FadeObjectsManager::removes_on_hide(const RenderableSceneObject* /*object*/) const { return false; }

void FadeObjectsManager::finish_hides() {}

void FadeObjectsManager::on_object_removed(logic::BaseSceneObject* object) {
    to_remove_.remove_if([object](const auto& o) { return static_cast<logic::BaseSceneObject*>(o.get()) == object; });
}

void FadeObjectsManager::write(io::OStream& os) const {
    io::write_version(os, 1);
    io::write_value(os, std::uint32_t(0));
    io::write_sequence(os, to_remove_, [](io::OStream& o, const auto& object) { io::write_shared(o, object); });
}

void FadeObjectsManager::read(io::IStream& is) {
    std::uint32_t version = 0, hides = 0;
    io::read_value(is, version);
    if (!io::read_count(is, hides, false, 9)) return;
    for (std::uint32_t i = 0; i < hides && !is.fail(); ++i) {
        RenderableSceneObjectPtr object;
        std::uint32_t entry_version = 0;
        bool remove = false;
        io::read_shared(is, object);
        io::read_value(is, entry_version);
        io::read_bool(is, remove);
        if (!object) continue;
        object->set_visible(false);
        if (remove) to_remove_.push_back(object);
    }
    std::list<RenderableSceneObjectPtr> queued;
    if (version >= 1)
        io::read_sequence(is, queued, [](io::IStream& i, auto& object) { io::read_shared(i, object); }, true, 4);
    for (auto& object : queued)
        if (object) to_remove_.push_back(std::move(object));
}

// ---- Drops ----------------------------------------------------------------------------------

void DropObjectsManager::drop(const boost::weak_ptr<RenderableSceneObject>& object, math::Point2<int> target,
                              float /*time*/, std::optional<float>, std::optional<float>, std::optional<float>,
                              std::optional<float>, bool /*click_enabled*/) {
    const auto dropped = object.lock();
    if (!dropped) return;
    dropped->set_position_changed(true);
    dropped->set_position(target);
}

void DropObjectsManager::update(float /*seconds*/) {}
void DropObjectsManager::break_drop(const RenderableSceneObject* /*object*/) {}

bool DropObjectsManager::is_dropping(const RenderableSceneObject* /*object*/, bool* /*click_enabled*/) const {
    return false;
}

void DropObjectsManager::clear() {}

void DropObjectsManager::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_value(os, std::uint32_t(0));
}

void DropObjectsManager::read(io::IStream& is) {
    std::uint32_t version = 0, count = 0;
    io::read_value(is, version);
    if (!io::read_count(is, count, true, 16)) return;
    for (std::uint32_t i = 0; i < count && !is.fail(); ++i) {
        std::uint32_t entry_version = 0;
        RenderableSceneObjectPtr object;
        math::Point2<int> target{};
        bool click_enabled = false;
        io::read_value(is, entry_version);
        io::read_shared(is, object);
        io::read_value(is, target.x);
        io::read_value(is, target.y);
        if (entry_version >= 1) io::read_bool(is, click_enabled);
        if (object && !is.fail()) object->set_position(target);
    }
}

// ---- Skipable blocks ------------------------------------------------------------------------

SkipableBlockAction::SkipableBlockAction(std::string n)
    : BaseAction(logic::events::skipable_block_skipped), name(std::move(n)) {}

void SkipableBlocksManager::enter(const std::string& name, float time) {
    if (std::find(entered_.begin(), entered_.end(), name) != entered_.end()) return;
    entered_.push_back(name);
    const auto it = blocks_.find(name);
    if (it != blocks_.end()) {
        it->second.active = true;
        return;
    }
    BlockData& block = blocks_[name];
    block.time = time * difficulty_time_factor(scene_ ? scene_->brisvale_game() : nullptr);
    block.active = true;
    bind_block(name, block);
}

void SkipableBlocksManager::leave(const std::string& name) {
    const auto it = std::find(entered_.begin(), entered_.end(), name);
    if (it == entered_.end()) return;
    entered_.erase(it);
    blocks_[name].active = false;
}

void SkipableBlocksManager::close(const std::string& name) {
    leave(name);
    blocks_.erase(name);
}

void SkipableBlocksManager::skip(const std::string& name) {
    const auto it = blocks_.find(name);
    if (it == blocks_.end()) return;
    const auto actions = it->second.actions;
    close(name);
    if (!scene_) return;
    dispatch_custom_actions(actions, *scene_);
    if (logic::ActionDispatcher* dispatcher = scene_->action_dispatcher())
        dispatcher->dispatch(SkipableBlockAction(name));
}

void SkipableBlocksManager::update(float seconds) {
    for (auto& [name, block] : blocks_)
        if (block.active && block.elapsed != block.time) block.elapsed = std::min(block.time, block.elapsed + seconds);
}

bool SkipableBlocksManager::is_entered(const std::string& name) const {
    const auto it = blocks_.find(name);
    return it != blocks_.end() && it->second.active;
}

float SkipableBlocksManager::progress(const std::string& name) const {
    const auto it = blocks_.find(name);
    if (it == blocks_.end()) return 0.0f;
    if (it->second.time <= 0.0f || popcap::config_values::debug_unlimit_hint.value()) return 1.0f;
    return it->second.elapsed / it->second.time;
}

bool SkipableBlocksManager::is_ready(const std::string& name) const { return progress(name) == 1.0f; }

void SkipableBlocksManager::attach(BrisvaleScene* scene) {
    if (scene_) detach();
    scene_ = scene;
    for (auto& [name, block] : blocks_) bind_block(name, block);
}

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
    BlockData* target = &block;
    popcap::PopCapPropertyHolder* holder = block.holder.get();
    block.holder->property("actions", "",
                           properties::make_property_value_updater<const std::string&>(
                               [target, holder, scene_name](const std::string& value) {
                                   enum_actions(value, holder->properties_name(), scene_name, target->actions);
                               }));
}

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
        if (!is.fail()) blocks_[name] = std::move(block);
    }
    io::read_sequence(is, entered_, [](io::IStream& i, std::string& name) { i.read_string(name); }, true, 4);
    if (scene_)
        for (auto& [name, block] : blocks_) bind_block(name, block);
}

// ---- Sub-scenes -----------------------------------------------------------------------------

void SubScenesManager::build_groups() {
    if (!groups_.empty() || !scene_) return;
    for (const auto& object : collect_renderable_scene_objects(*scene_)) {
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
            if (!object || !object->scene()) {
                entry = it->second.erase(entry);
                continue;
            }
            if (leaving) {
                entry->was_visible = object->is_visible();
                object->hide();
            } else if (entry->was_visible) {
                object->set_visible(true);
            }
            ++entry;
        }
    };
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
            io::write_weak(o, e.object);
            io::write_bool(o, e.was_visible);
        });
    }
}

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

// ---- Close-ups ------------------------------------------------------------------------------

void ZoomObjectsManager::update(float /*seconds*/) {}
void ZoomObjectsManager::clear() {}
void ZoomObjectsManager::hide_all_zoomed() {}
void ZoomObjectsManager::zoom_object(const std::string& /*path*/) {}

// ---- Script wrapper -------------------------------------------------------------------------

void write_script_wrapper_state(io::OStream& os, const LuaSceneWrapper& /*wrapper*/) { io::write_version(os, 0); }

void read_script_wrapper_state(io::IStream& is, LuaSceneWrapper& /*wrapper*/) {
    std::uint32_t version = 0;
    io::read_value(is, version);
}

} // namespace orvex::brisvale
