// Showing and hiding scene objects with fades; hidden objects can leave
// the scene at the next update.
#pragma once

#include "orvex/brisvale/RenderableSceneObject.h"

#include <list>

namespace orvex::brisvale {

class FadeObjectsManager {
public:
    void show_object(const RenderableSceneObjectPtr& object, float time);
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
    // completes the hides.
    void write(io::OStream& os) const;
    void read(io::IStream& is);

    const std::list<RenderableSceneObjectPtr>& to_remove() const { return to_remove_; }

private:
    std::list<RenderableSceneObjectPtr> to_remove_;
};

} // namespace orvex::brisvale
