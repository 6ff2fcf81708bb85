// Showing and hiding scene objects with fades; hidden objects can leave
// the scene at the next update.
#pragma once

#include "orvex/brisvale/RenderableControllers.h"
#include "orvex/brisvale/RenderableSceneObject.h"

#include <boost/smart_ptr/owner_less.hpp>
#include <boost/weak_ptr.hpp>

#include <list>
#include <map>

namespace orvex::brisvale {

class FadeObjectsManager {
public:
    using ObjectKey = boost::weak_ptr<RenderableSceneObject>;
    using KeyOrder = boost::owner_less<ObjectKey>;
    using Fades = std::map<ObjectKey, boost::weak_ptr<RenderableSceneObjectFadeController>, KeyOrder>;

    FadeObjectsManager() = default;
    // Running fades go on without telling this manager.
    ~FadeObjectsManager();
    FadeObjectsManager(const FadeObjectsManager&) = delete;
    FadeObjectsManager& operator=(const FadeObjectsManager&) = delete;

    // Fades the object in to its own alpha; ignored while a hide that
    // removes it runs, and a plain hide is turned back from where it is.
    void show_object(const RenderableSceneObjectPtr& object, float time);
    // Fades the object out and hides it, stopping a show; ignored while a
    // hide runs.
    void hide_object(const RenderableSceneObjectPtr& object, float time, bool remove_on_hide);
    // Takes the objects whose removing hide ended out of their scenes.
    void update(float seconds);
    bool is_fading(const RenderableSceneObject* object) const;
    bool removes_on_hide(const RenderableSceneObject* object) const;
    // Ends every hide at once.
    void finish_hides();
    void on_object_removed(popcap_game::logic::BaseSceneObject* object);

    // u32 1, the running hides (u32 count, then object, u32 0, u8 remove
    // flag), the objects to remove (u32 count, then objects). Reading
    // completes the hides; version 0 lists the hides' objects only.
    void write(io::OStream& os) const;
    void read(io::IStream& is);

    const Fades& shows() const { return shows_; }
    const Fades& hides() const { return hides_; }
    const std::list<ObjectKey>& to_remove() const { return to_remove_; }

private:
    void on_show_finished(const RenderableSceneObjectPtr& object);
    void on_hide_finished(const RenderableSceneObjectPtr& object);
    // Marks the object for removal when its flag says so, and hides it.
    void complete_hide(const RenderableSceneObjectPtr& object, bool remove);

    Fades shows_;
    Fades hides_;
    std::map<ObjectKey, bool, KeyOrder> remove_on_hide_;
    std::list<ObjectKey> to_remove_;
};

} // namespace orvex::brisvale
