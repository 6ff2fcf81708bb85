/*
 * Fades scene objects in and out, and can remove an object from its scene once it is hidden.
 * show_object() and hide_object() attach a fade controller to the object and keep weak references
 * to both in shows_ or hides_, and starting one direction cancels the other. The controller's
 * finish callback leads back into the manager, which tidies its maps and queues removals in
 * to_remove_. Those are carried out later by update(), and a fade that has to end early goes
 * through stop_fade() so that its callback does not run.
 */
#include "orvex/brisvale/FadeObjectsManager.h"

#include "orvex/brisvale/SceneObjectRenderables.h"

#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap_game/logic/Objects.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

// A raw pointer cannot serve as a key in a map of weak references, so the entries are searched one
// by one. An expired key yields null and does not match a live object.
template <class Map>
typename Map::iterator find_object(Map& map, const RenderableSceneObject* object) {
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->first.lock().get() == object) return it;
    return map.end();
}

template <class Map>
typename Map::const_iterator find_object(const Map& map, const RenderableSceneObject* object) {
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->first.lock().get() == object) return it;
    return map.end();
}

// Ends a fade without its finish callback.
void stop_fade(const boost::weak_ptr<RenderableSceneObjectFadeController>& fade) {
    if (const auto controller = fade.lock()) {
        // The callback would erase entries from shows_ or hides_, which callers may be looping
        // over or holding an iterator into.
        controller->set_on_finish({});
        controller->finish();
    }
}

} // namespace

// The callbacks capture this manager, while the controllers belong to the objects and may outlive
// it.
FadeObjectsManager::~FadeObjectsManager() {
    for (const auto& entry : shows_) stop_fade(entry.second);
    for (const auto& entry : hides_) stop_fade(entry.second);
}

void FadeObjectsManager::show_object(const RenderableSceneObjectPtr& object, float time) {
    // An object on its way out for removal cannot be brought back by a show.
    if (!object || removes_on_hide(object.get())) return;
    const SceneObjectRenderablePtr& picture = object->renderable();
    // Must be taken before the object is made visible below. A hidden object starts from 0, while
    // one caught halfway through a hide at 0.4 rises from 0.4 and does not jump.
    const float start = picture && object->is_visible() ? picture->alpha() : 0.0f;
    if (const auto hide = hides_.find(object); hide != hides_.end()) {
        stop_fade(hide->second);
        hides_.erase(hide);
        remove_on_hide_.erase(object);
    }
    object->set_visible(true);
    if (!picture) return;
    if (time > 0.0f && shows_.find(object) == shows_.end()) {
        auto fade = boost::make_shared<RenderableSceneObjectFadeController>(start, object->alpha(), time);
        // The callback keeps a weak key. The object owns the controller, so a strong reference
        // here would make a cycle that keeps both alive.
        fade->set_on_finish([this, key = ObjectKey(object)] {
            if (const auto shown = key.lock()) on_show_finished(shown);
        });
        shows_[object] = fade;
        object->add_controller(fade);
    } else {
        picture->set_alpha(object->alpha());
    }
}

void FadeObjectsManager::on_show_finished(const RenderableSceneObjectPtr& object) { shows_.erase(object); }

void FadeObjectsManager::hide_object(const RenderableSceneObjectPtr& object, float time, bool remove_on_hide) {
    if (!object) return;
    if (const auto show = shows_.find(object); show != shows_.end()) {
        stop_fade(show->second);
        shows_.erase(show);
    }
    // A hide already under way goes on with its own time and its own removal flag; those of the
    // new call are ignored.
    if (hides_.count(object)) return;
    const SceneObjectRenderablePtr& picture = object->renderable();
    if (time > 0.0f && picture) {
        auto fade = boost::make_shared<RenderableSceneObjectFadeController>(picture->alpha(), 0.0f, time);
        fade->set_on_finish([this, key = ObjectKey(object)] {
            if (const auto hidden = key.lock()) on_hide_finished(hidden);
        });
        hides_[object] = fade;
        remove_on_hide_[object] = remove_on_hide;
        object->add_controller(fade);
        return;
    }
    // With no time or no picture there is nothing to fade, so the object is hidden in this call.
    complete_hide(object, remove_on_hide);
}

void FadeObjectsManager::on_hide_finished(const RenderableSceneObjectPtr& object) {
    hides_.erase(object);
    const auto flag = remove_on_hide_.find(object);
    // The object is queued and not removed here, because this runs from a controller that the
    // object itself owns. The flag has to be read before its entry is erased below.
    if (flag != remove_on_hide_.end() && flag->second) to_remove_.push_back(object);
    // The fade left the picture at 0, so the object's own alpha is put back for the next time it
    // is shown.
    if (const SceneObjectRenderablePtr& picture = object->renderable()) picture->set_alpha(object->alpha());
    object->hide();
    remove_on_hide_.erase(object);
}

void FadeObjectsManager::complete_hide(const RenderableSceneObjectPtr& object, bool remove) {
    object->hide();
    if (remove) to_remove_.push_back(object);
}

// The time is unused because the fades advance as controllers of their objects; only the queued
// removals are handled here.
void FadeObjectsManager::update(float /*seconds*/) {
    while (!to_remove_.empty()) {
        const RenderableSceneObjectPtr object = to_remove_.front().lock();
        // The entry leaves the queue before the scene is called, and the local pointer keeps the
        // object alive during its removal.
        to_remove_.pop_front();
        if (object)
            if (logic::BaseScene* scene = object->scene()) scene->remove_object(object.get());
    }
}

bool FadeObjectsManager::is_fading(const RenderableSceneObject* object) const {
    return find_object(hides_, object) != hides_.end() || find_object(shows_, object) != shows_.end();
}

bool FadeObjectsManager::removes_on_hide(const RenderableSceneObject* object) const {
    const auto it = find_object(remove_on_hide_, object);
    return it != remove_on_hide_.end() && it->second;
}

// Completes the running hides at once. The maps are cleared after the loop and not inside it, and
// objects marked for removal wait in to_remove_ for the next update().
void FadeObjectsManager::finish_hides() {
    for (const auto& [key, fade] : hides_) {
        const RenderableSceneObjectPtr object = key.lock();
        if (!object || fade.expired()) continue;
        const auto flag = remove_on_hide_.find(key);
        complete_hide(object, flag != remove_on_hide_.end() && flag->second);
        stop_fade(fade);
    }
    hides_.clear();
    remove_on_hide_.clear();
}

void FadeObjectsManager::on_object_removed(logic::BaseSceneObject* object) {
    const auto* renderable = dynamic_cast<RenderableSceneObject*>(object);
    if (!renderable) return;
    if (const auto show = find_object(shows_, renderable); show != shows_.end()) {
        stop_fade(show->second);
        shows_.erase(show);
    }
    if (const auto hide = find_object(hides_, renderable); hide != hides_.end()) {
        if (const auto target = hide->first.lock()) target->hide();
        stop_fade(hide->second);
        // This has to come before the erase of the hides_ entry, which owns the key used here.
        remove_on_hide_.erase(hide->first);
        hides_.erase(hide);
    }
}

void FadeObjectsManager::write(io::OStream& os) const {
    io::write_version(os, 1);
    // remove_on_hide_ stands for the running hides, as hide_object() fills it together with
    // hides_. Running shows are not written.
    io::write_sequence(os, remove_on_hide_, [](io::OStream& o, const auto& entry) {
        io::write_shared(o, entry.first.lock());
        io::write_version(o, 0);
        io::write_bool(o, entry.second);
    });
    io::write_sequence(os, to_remove_, [](io::OStream& o, const ObjectKey& object) { io::write_shared(o, object.lock()); });
}

void FadeObjectsManager::read(io::IStream& is) {
    std::uint32_t version = 0, hides = 0;
    io::read_value(is, version);
    remove_on_hide_.clear();
    to_remove_.clear();
    std::list<std::pair<RenderableSceneObjectPtr, bool>> running;
    // An entry of version 1 takes at least 9 bytes: 4 for the reference, 4 for its version and 1
    // for the flag. Version 0 held the reference alone.
    if (!io::read_count(is, hides, false, version >= 1 ? 9 : 4)) return;
    for (std::uint32_t i = 0; i < hides && !is.fail(); ++i) {
        RenderableSceneObjectPtr object;
        bool remove = false;
        io::read_shared(is, object);
        if (version >= 1) {
            std::uint32_t entry_version = 0;
            io::read_value(is, entry_version);
            io::read_bool(is, remove);
        }
        if (!is.fail()) running.emplace_back(std::move(object), remove);
    }
    if (version >= 1) {
        std::list<RenderableSceneObjectPtr> queued;
        io::read_sequence(is, queued, [](io::IStream& in, auto& object) { io::read_shared(in, object); }, true, 4);
        for (const auto& object : queued) to_remove_.push_back(object);
    }
    // Hides that were running are completed and not resumed. They come after the saved queue, so
    // objects already waiting for removal keep their place ahead of them.
    for (const auto& [object, remove] : running)
        if (object) complete_hide(object, remove);
}

} // namespace orvex::brisvale
