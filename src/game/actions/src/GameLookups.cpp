/*
 * Finds scenes, resources and objects by following the links from application to session, game and
 * scene, and answers questions about how objects' pictures lie over each other. The lookups return
 * null or an empty list when a link is missing or has another type, so callers test only the final
 * result. The picture tests first reduce each object to a shape, its input mask or its picture,
 * and then compare the shapes. On top of these sit the choice of an item by type and a check of
 * item dependencies.
 */
#include "orvex/brisvale/GameLookups.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <orvex/popcap_game/gui/App.h>
#include <orvex/popcap_game/gui/GameScreenSystem.h>
#include <orvex/popcap/a3d/Animation.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>
#include <win/crt.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

// A BrisvaleScene hands over the resources object it holds; for other scene types the objects are
// searched by type.
boost::shared_ptr<SceneResourcesObject> get_scene_resources(const logic::BaseScene& scene) {
    if (const auto* brisvale = dynamic_cast<const BrisvaleScene*>(&scene)) return brisvale->scene_resources();
    return find_scene_object<SceneResourcesObject>(scene);
}

boost::shared_ptr<SceneResourcesObject> get_object_scene_resources(const logic::BaseSceneObject& object) {
    return object.scene() ? get_scene_resources(*object.scene()) : nullptr;
}

boost::shared_ptr<popcap_game::GameResources> get_game_resources(const logic::BaseGame& game) {
    return game.session() ? game.session()->resources() : nullptr;
}

boost::shared_ptr<popcap_game::GameResources> get_game_resources_of(const logic::BaseGameObject& object) {
    return object.game() ? get_game_resources(*object.game()) : nullptr;
}

// Goes from object to scene to game to session; a missing link gives null.
boost::shared_ptr<popcap_game::GameResources> get_scene_object_game_resources(const logic::BaseSceneObject& object) {
    return object.scene() ? get_game_resources_of(*object.scene()) : nullptr;
}

boost::shared_ptr<popcap_game::GameResources> get_scene_object_game_resources_via(
    const boost::shared_ptr<logic::BaseSceneObject>& object) {
    return object ? get_scene_object_game_resources(*object) : nullptr;
}

// Null both when the game is not a BrisvaleGame and when its current scene is not a BrisvaleScene.
boost::shared_ptr<BrisvaleScene> get_current_scene(const logic::BaseGame& game) {
    const auto* brisvale = dynamic_cast<const BrisvaleGame*>(&game);
    return brisvale ? boost::dynamic_pointer_cast<BrisvaleScene>(brisvale->current_scene()) : nullptr;
}

boost::shared_ptr<SceneResourcesObject> get_current_scene_resources(const logic::BaseGame& game) {
    const auto scene = get_current_scene(game);
    return scene ? get_scene_resources(*scene) : nullptr;
}

boost::shared_ptr<BrisvaleGameSession> get_game_session(popcap_game::gui::GameScreenSystem& screens) {
    return boost::dynamic_pointer_cast<BrisvaleGameSession>(screens.session());
}

// For callers that have no game or scene at hand: it starts from the global application object,
// and gives null before a screen system, session or game exists.
boost::shared_ptr<BrisvaleScene> current_scene() {
    auto* app = dynamic_cast<popcap_game::gui::App*>(Sexy::gSexyAppBase);
    popcap_game::gui::GameScreenSystem* screens = app ? app->game_screen_system() : nullptr;
    if (!screens) return nullptr;
    const auto& session = screens->session();
    return session && session->game() ? get_current_scene(*session->game()) : nullptr;
}

bool is_wide_screen() {
    const Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
    if (!app || app->mWidth <= 0 || app->mHeight <= 0) return false;
    // Cross-multiplied to stay in whole numbers: 1024x768 gives 3072 on both sides and is not
    // wide, 1280x720 gives 3840 against 2880 and is. Every ratio other than 4:3 counts.
    return app->mWidth * 3 != app->mHeight * 4;
}

const std::string& user_defined_name() {
    static const std::string name = "user_defined";
    return name;
}

std::list<boost::shared_ptr<CirclesSceneObject>> find_circles_objects(const logic::BaseScene& scene) {
    std::list<boost::shared_ptr<CirclesSceneObject>> circles;
    for (const auto& object : scene.objects())
        if (auto typed = boost::dynamic_pointer_cast<CirclesSceneObject>(object)) circles.push_back(std::move(typed));
    return circles;
}

boost::shared_ptr<CirclesSceneObject> find_circles_object(const logic::BaseScene& scene, const std::string& name) {
    return find_scene_object<CirclesSceneObject>(scene, name);
}

boost::shared_ptr<ContainerFaderSceneObject> find_container_fader_by_name(const logic::BaseScene& scene,
                                                                          const std::string& name) {
    return find_scene_object<ContainerFaderSceneObject>(scene, name);
}

boost::shared_ptr<ContainerFaderSceneObject> find_container_fader(const logic::BaseScene& scene) {
    return find_container_fader_by_name(scene, container_fader_name());
}

// The name is that of the item, not the container. If several containers list it, the first in the
// scene's object order is returned.
boost::shared_ptr<ContainerSceneObject> find_container_listing(const std::string& name, const logic::BaseScene& scene) {
    for (const auto& object : scene.objects())
        if (auto container = boost::dynamic_pointer_cast<ContainerSceneObject>(object);
            container && container->has_item(name))
            return container;
    return {};
}

// The set is ordered by pointer and not by scene order, so it does not suit a draw that has to be
// repeatable; pick_item_by_type gathers its own vector for that reason.
void collect_items_by_type(std::set<boost::shared_ptr<ItemByTypeSceneObject>>& out, const logic::BaseScene& scene) {
    out.clear();
    for (const auto& object : scene.objects())
        if (auto item = boost::dynamic_pointer_cast<ItemByTypeSceneObject>(object)) out.insert(item);
}

namespace {

// A new image of that size, every pixel transparent black; null when no
// image that large can be made.
std::shared_ptr<Sexy::Image> cleared_image(int width, int height) {
    auto image = std::make_shared<Sexy::MemoryImage>(width, height);
    if (!image->GetBits()) return {};
    return image;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int rounded(float value) { return static_cast<int>(std::lround(value)); }

} // namespace

// A plain picture returns the image it already has, while an a3d animation or any other renderable
// is drawn into a new image. A caller should therefore keep the returned pointer for as long as it
// uses the image. Null means there is nothing to draw or no room for the image.
std::shared_ptr<Sexy::Image> renderable_image(const boost::shared_ptr<SceneObjectRenderableInterface>& renderable) {
    if (!renderable) return {};
    if (const auto* picture = dynamic_cast<const SceneObjectRenderable*>(renderable.get())) return picture->image();
    if (auto* a3d = dynamic_cast<Animation3dSceneObjectRenderable*>(renderable.get())) {
        if (!a3d->animation()) return {};
        const popcap::a3d::Box box = a3d->out_box();
        const int left = rounded(box.left), top = rounded(box.top);
        // The size is rounded from the difference, not from rounded edges: a box from 10.4 to 20.6
        // is 10 wide, where rounded edges would give 11.
        const int width = rounded(box.right - box.left), height = rounded(box.bottom - box.top);
        if (width <= 0 || height <= 0) return {};
        auto image = cleared_image(width, height);
        if (!image) return {};
        Sexy::Graphics g(image.get());
        // Shifting by the box's corner brings the animation to the image's origin: a box at (40,
        // 25) is drawn at (-40, -25).
        a3d->animation()->render_at(g, float(-left), float(-top), a3d->time(), 1.0f, Sexy::Color(255, 255, 255, 255));
        return image;
    }
    const math::Dimensions2<int> size = renderable->dimensions();
    if (size.width <= 0 || size.height <= 0) return {};
    auto image = cleared_image(size.width, size.height);
    if (!image) return {};
    const popcap_game::FloatPoint at = renderable->position_f();
    // The renderable draws at its own position, so it is moved to the origin for the draw and put
    // back afterwards. The position is saved as floats, so no fraction is lost.
    renderable->set_position_f({0.0f, 0.0f});
    {
        Sexy::Graphics g(image.get());
        renderable->draw(g);
    }
    renderable->set_position_f(at);
    return image;
}

namespace {

// The hit shape of an object: its mask at the position plus the input
// offset, else its picture where the picture is.
struct HitShape {
    // A plain pointer: a mask belongs to the material object, which must outlive the shape, while
    // a picture is held by keep.
    Sexy::Image* image = nullptr;
    popcap_game::ImagePoint at{};
    popcap_game::ImagePtr keep;
};

// An input mask takes precedence over the picture. With the object at (100, 50) and an input
// offset of (5, -3), the mask lies at (105, 47). An object with neither leaves image null, which
// objects_cross reads as no crossing.
HitShape hit_shape(const RenderableSceneObject& object) {
    HitShape shape;
    if (const auto* material = dynamic_cast<const MaterialSceneObject*>(&object); material && material->input_mask()) {
        const math::Point2<int> p = object.position();
        shape.image = material->input_mask().get();
        shape.at = {p.x + material->input_offset().x, p.y + material->input_offset().y};
        return shape;
    }
    if (const SceneObjectRenderablePtr& picture = object.renderable()) {
        // Stored in keep before the plain pointer is taken, since an image drawn just for this
        // call has no other owner.
        shape.keep = renderable_image(picture);
        shape.image = shape.keep.get();
        shape.at = picture->position();
    }
    return shape;
}

// The shape object_covers compares: the mask or image where hit_shape puts
// it, or for an a3d picture only its rectangle.
struct CoverShape {
    HitShape picture;
    Sexy::Rect rect;
    // Tells an object without a usable shape from one whose rectangle happens to be empty.
    bool present = false;
};

Sexy::Rect rect_at(const Sexy::Image& image, popcap_game::ImagePoint at) {
    return {at.x, at.y, image.GetWidth(), image.GetHeight()};
}

// A mask or a plain picture gives both an image and a rectangle. An a3d picture without a mask
// gives only its rectangle, which avoids rendering it. Other renderables leave present false, so
// they neither cover nor are covered.
CoverShape cover_shape(const RenderableSceneObject& object) {
    CoverShape shape;
    const auto* material = dynamic_cast<const MaterialSceneObject*>(&object);
    const SceneObjectRenderablePtr& renderable = object.renderable();
    if ((material && material->input_mask()) || dynamic_cast<const SceneObjectRenderable*>(renderable.get())) {
        shape.picture = hit_shape(object);
        if (!shape.picture.image) return shape;
        shape.rect = rect_at(*shape.picture.image, shape.picture.at);
        shape.present = true;
    } else if (dynamic_cast<const Animation3dSceneObjectRenderable*>(renderable.get())) {
        const math::Point2<int> at = renderable->position();
        const math::Dimensions2<int> size = renderable->dimensions();
        shape.rect = {at.x, at.y, size.width, size.height};
        shape.present = true;
    }
    return shape;
}

// Draws entries without repetition, each uniformly among those left.
template <class T>
T draw_without_repetition(std::vector<T>& pool) {
    // The pool must not be empty, or the remainder divides by zero; the callers' loops check this.
    // Each draw uses exactly one random number, and erasing keeps the order of the rest, so the
    // same sequence gives the same picks.
    const std::size_t index = static_cast<std::size_t>(win::crt::rand()) % pool.size();
    T out = std::move(pool[index]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
    return out;
}

} // namespace

bool objects_cross(const RenderableSceneObject& a, const RenderableSceneObject& b, bool precise) {
    const HitShape sa = hit_shape(a), sb = hit_shape(b);
    if (!sa.image || !sb.image) return false;
    // The last argument is the grid step: 1 compares pixel by pixel, 8 is coarser and quicker but
    // can miss a small overlap.
    return popcap_game::images_intersect(*sa.image, sa.at, *sb.image, sb.at, 1, precise ? 1 : 8);
}

// The order of arguments matters: the question is whether a hides b. Images are compared only when
// both objects have one.
bool object_covers(const RenderableSceneObject& a, const RenderableSceneObject& b) {
    const CoverShape sa = cover_shape(a), sb = cover_shape(b);
    if (!sa.present || !sb.present) return false;
    if (sa.picture.image && sb.picture.image)
        return popcap_game::image_covers(*sa.picture.image, sa.picture.at, *sb.picture.image, sb.picture.at, 1, true);
    // b is covered when cutting it with a leaves it whole. With a at (0, 0) sized 100x100, a 30x30
    // b at (20, 20) is covered; at (90, 90) the cut is only 10x10, so it is not.
    return sa.rect.Intersection(sb.rect) == sb.rect;
}

// The list must be in drawing order, later entries on top. An object not in it counts as
// uncovered. One later object has to cover it alone; two that each hide half do not count.
bool not_covered_by_later_objects(const std::vector<boost::shared_ptr<RenderableSceneObject>>& drawn,
                                  const RenderableSceneObject& object) {
    const auto at = std::find_if(drawn.begin(), drawn.end(), [&](const auto& entry) { return entry.get() == &object; });
    if (at == drawn.end()) return true;
    return std::none_of(at + 1, drawn.end(), [&](const auto& later) {
        return later && later->is_visible() && object_covers(*later, object);
    });
}

// Meant to be called for one candidate after another. A higher level wins and a tie keeps the
// earlier one, but an invisible best gives way to any candidate.
bool better_item_target(const RenderableSceneObject* best, const RenderableSceneObject& candidate) {
    return !best || !best->is_visible() || candidate.deep_level() > best->deep_level();
}

// While a mini game is active, objects on render layer 0 are no targets; on other layers they
// still are.
bool target_allowed_during_mini_game(const BrisvaleScene& scene, const RenderableSceneObject& object) {
    return !scene.active_mini_game() || object.render_layer() != 0;
}

// Picks a random takeable item of the type in up to three rounds: first among visible items, above
// the container fader if that is shown, then among items listed in a container, and last among
// whatever is left. Null when no round finds one.
boost::shared_ptr<ItemByTypeSceneObject> pick_item_by_type(const logic::BaseScene& scene, const std::string& type) {
    using ItemPtr = boost::shared_ptr<ItemByTypeSceneObject>;
    // The draws pick among the items in the scene's object order, so a
    // replayed game with the same random sequence picks the same items.
    std::vector<ItemPtr> first, second, third;
    for (const auto& object : scene.objects())
        if (auto item = boost::dynamic_pointer_cast<ItemByTypeSceneObject>(object)) first.push_back(std::move(item));
    const auto fader = find_container_fader(scene);
    const bool fader_shown = fader && fader->is_visible();
    while (!first.empty()) {
        ItemPtr item = draw_without_repetition(first);
        // Items of another type are dropped for good, but each has already used up a random
        // number, so the sequence depends on all by-type items in the scene.
        if (item->type_name() != type) continue;
        // The item must lie strictly above a shown fader: with the fader at level 10, an item at
        // 10 is passed over and one at 11 is accepted.
        if (item->is_visible() && item->takeable() && (!fader_shown || fader->deep_level() < item->deep_level()))
            return item;
        second.push_back(std::move(item));
    }
    // While the fader is shown, the later rounds are skipped, so an item hidden or beneath it is
    // never returned.
    if (fader_shown || second.empty()) return {};
    while (!second.empty()) {
        ItemPtr item = draw_without_repetition(second);
        if (item->takeable() && find_container_listing(item->name(), scene)) return item;
        // Kept even when it is not takeable; the last round tests that again.
        third.push_back(std::move(item));
    }
    while (!third.empty()) {
        ItemPtr item = draw_without_repetition(third);
        if (item->takeable()) return item;
    }
    return {};
}

// Reports the first dependency for which the scene has no takeable object. Both outputs are
// written only when it returns true. The map and sets are sorted, so the result follows the names
// and not the object order: if "axe" and "key" both lack something, "axe" is reported.
bool find_missing_dependency(const BrisvaleScene& scene, std::string& item, std::string& missing) {
    std::map<std::string, std::set<std::string>> dependencies;
    for (const auto& object : scene.objects())
        if (const auto by_name = boost::dynamic_pointer_cast<ItemByNameSceneObject>(object))
            dependencies[by_name->name()].insert(by_name->dependencies().begin(), by_name->dependencies().end());
    for (const auto& [name, needed] : dependencies)
        for (const std::string& dependency : needed)
            if (!find_scene_object<TakeableSceneObject>(scene, dependency)) {
                item = name;
                missing = dependency;
                return true;
            }
    return false;
}

} // namespace orvex::brisvale
