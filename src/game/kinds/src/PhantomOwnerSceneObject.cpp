/*
 * A scene object that shows nothing itself but keeps track of other objects, its phantoms, through
 * weak references. Its renderable reports the owner's position and alpha without drawing, and when
 * the owner leaves the scene the phantoms still there are scheduled for removal too.
 */
#include "orvex/brisvale/PhantomOwnerSceneObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <m/ptr.h>
#include <m/stream.h>

namespace orvex::brisvale {

namespace {

// The owner's stand-in picture: its place and alpha, no pixels, no hits.
class PhantomRenderable : public SceneObjectRenderableInterface {
public:
    // The pointer is not owning, so the renderable must not be queried after its owner is
    // destroyed.
    explicit PhantomRenderable(const PhantomOwnerSceneObject* owner) : owner_(owner) {}

    void on_draw(Sexy::Graphics& /*g*/) override {}
    // The setters can be empty because position and alpha are read from the owner at each query,
    // leaving no copy here to update.
    void set_position(math::Point2<int> /*position*/) override {}
    void set_position_f(popcap_game::FloatPoint /*position*/) override {}
    void set_alpha(float /*alpha*/) override {}
    void set_scale(float /*scale*/) override {}
    void set_rotation(float /*angle*/, float /*centre_x*/, float /*centre_y*/) override {}
    void set_draw_mode(int /*mode*/) override {}
    math::Point2<int> position() const override { return owner_->position(); }
    popcap_game::FloatPoint position_f() const override { return owner_->exact_position(); }
    math::Dimensions2<int> dimensions() override { return {1, 1}; }
    float alpha() const override { return owner_->alpha(); }
    float scale() const override { return 1.0f; }
    bool has_picture() const override { return true; }
    bool inside(math::Point2<int> /*point*/) override { return false; }

private:
    const PhantomOwnerSceneObject* owner_;
};

} // namespace

void PhantomOwnerSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    RenderableSceneObject::write(os);
    // Only weak references are saved, so the list does not keep phantoms alive. read must take the
    // version, the base state and this list in the same order.
    io::write_sequence(os, phantoms_, [](io::OStream& o, const auto& phantom) { io::write_weak(o, phantom); });
}

void PhantomOwnerSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    RenderableSceneObject::read(is);
    io::read_sequence(is, phantoms_, [](io::IStream& i, auto& phantom) { io::read_weak(i, phantom); }, true, 4);
}

// The index counts from zero but the name from one: owner "lamp" with index 0 gives
// "lamp_phantom_1".
std::string PhantomOwnerSceneObject::phantom_name(const std::string& owner, std::size_t index) {
    return owner + "_phantom_" + std::to_string(index + 1);
}

void PhantomOwnerSceneObject::on_removed() {
    RenderableSceneObject::on_removed();
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    // Also covers an owner with no scene, since dynamic_cast of a null pointer gives null.
    if (!owner) return;
    for (const auto& entry : phantoms_)
        if (const auto phantom = entry.lock(); phantom && phantom->scene()) owner->schedule_removal(phantom);
}

SceneObjectRenderablePtr PhantomOwnerSceneObject::create_renderable(SceneResourcesObject* /*resources*/) {
    return boost::make_shared<PhantomRenderable>(this);
}

} // namespace orvex::brisvale
