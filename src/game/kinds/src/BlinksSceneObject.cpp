/*
 * Plays blink animations over the scene's material objects along two paths. Objects of type
 * "small" take turns at a one-shot blink whenever a random pause runs out; objects with another
 * type keep a lasting animation while they are visible. Both paths end in make_blink, which needs
 * the renderables packet made in on_game_attached and otherwise gives nothing. An "enable_blink"
 * custom action switches objects on or off, and later updates pick the change up.
 */
#include "orvex/brisvale/BlinksSceneObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameDifficultRules.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/PacketRenderables.h"

#include <m/clock.h>
#include <m/stream.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/Renderables.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>
#include <win/crt.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

const char* const small_type = "small";

bool is_small(const MaterialSceneObject& object) {
    const auto& data = object.blink_data();
    return data && data->blink_type == small_type;
}

// An object without blink data is neither small nor permanent, so this is not the plain opposite
// of is_small.
bool is_permanent(const MaterialSceneObject& object) {
    const auto& data = object.blink_data();
    return data && data->blink_type != small_type;
}

template <class F>
void for_each_material(const logic::BaseScene& scene, F f) {
    for (const auto& object : scene.objects())
        if (auto material = boost::dynamic_pointer_cast<MaterialSceneObject>(object)) f(material);
}

} // namespace

bool difficulty_allows_small_blinks(const BrisvaleGame* game) { return difficulty_is_normal(game); }

// With the debug switch on, the range is ignored and the pause is one second.
float blink_pause(float min, float max) {
    if (popcap::config_values::debug_always_blink.value()) return 1.0f;
    return popcap::random_in_range(min, max);
}

// The candidate list, running animations, property holder and registration are not copied: they
// belong to the original's attachment, and the copy builds its own when it is attached.
BlinksSceneObject::BlinksSceneObject(const BlinksSceneObject& other)
    : BVSceneObject(other), blink_delay_min_(other.blink_delay_min_), blink_delay_max_(other.blink_delay_max_),
      blink_countdown_(other.blink_countdown_) {}

BlinksSceneObject::~BlinksSceneObject() = default;

void BlinksSceneObject::write(io::OStream& os) const {
    io::write_version(os, 1);
    BVSceneObject::write(os);
}

// The version is read only to move past it: the base record follows whatever its value, and no
// blink state is restored.
void BlinksSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    BVSceneObject::read(is);
}

void BlinksSceneObject::on_game_attached() {
    BVSceneObject::on_game_attached();
    blink_props_ = std::make_shared<popcap::PopCapPropertyHolder>("root/common/blink", popcap::common_property_manager_id);
    blink_props_->float_property("blink_delay_min", 5.0f, properties::make_value_updater(&blink_delay_min_));
    blink_props_->float_property("blink_delay_max", 10.0f, properties::make_value_updater(&blink_delay_max_));
    blink_countdown_ = blink_pause(blink_delay_min_, blink_delay_max_);
    // The handler holds a bare this, so the registration must not outlive the object;
    // on_game_detached drops it.
    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    registrator_->register_action(logic::events::custom_action,
                                  [this](const logic::BaseAction& action) { on_action(action); });
    blink_renderables_ = boost::make_shared<PacketRenderables>(action_dispatcher());
}

void BlinksSceneObject::on_game_detached() {
    BVSceneObject::on_game_detached();
    // Puts the scan state back so that a later attach searches its scene afresh. The animations
    // are told to go while the packet that shows them still exists.
    candidates_dirty_ = true;
    permanent_init_countdown_ = 2;
    candidates_.clear();
    for (auto& [object, animation] : permanent_blinks_)
        if (animation) animation->remove();
    permanent_blinks_.clear();
    blink_renderables_.reset();
    registrator_.reset();
    blink_props_.reset();
}

void BlinksSceneObject::on_update(float seconds) {
    BVSceneObject::on_update(seconds);
    {
        ProfileScope scope("BlinksSceneObject::on_update::blink");
        one_shot_blink(seconds);
    }
    {
        ProfileScope scope("BlinksSceneObject::on_update::init_permanent_blink");
        // Counts updates, not seconds: from 2, the first update leaves 1 and the second reaches 0
        // and scans the scene. At 0 the test fails, so the scan is not repeated until a detach
        // sets the count again.
        if (permanent_init_countdown_ > 0 && --permanent_init_countdown_ == 0) set_up_permanent_blinks();
    }
    {
        ProfileScope scope("BlinksSceneObject::on_update::update permanent blink");
        update_permanent_blinks();
    }
    if (blink_renderables_) blink_renderables_->remove_finished();
}

void BlinksSceneObject::one_shot_blink(float seconds) {
    blink_countdown_ -= seconds;
    if (blink_countdown_ > 0.0f) return;
    blink_countdown_ = blink_pause(blink_delay_min_, blink_delay_max_);
    const logic::BaseScene* owner = scene();
    // The scan waits until a blink is due, so several changes before then cost one pass. Without a
    // scene the flag stays set for the next try.
    if (candidates_dirty_ && owner) {
        candidates_dirty_ = false;
        candidates_.clear();
        for_each_material(*owner, [this](const boost::shared_ptr<MaterialSceneObject>& object) {
            if (is_small(*object)) candidates_.push_back(object);
        });
    }
    if (candidates_.empty()) return;
    // The index survives a rebuild of the list, so it may lie past a shorter one. After the last
    // of 3 candidates it is 3, which wraps to 0 here.
    if (next_candidate_ >= int(candidates_.size()) || next_candidate_ < 0) next_candidate_ = 0;
    const auto candidate = candidates_[std::size_t(next_candidate_++)].lock();
    if (candidate && candidate->is_visible())
        make_blink(*candidate);
    else
        blink_countdown_ = 0.0f;
}

void BlinksSceneObject::set_up_permanent_blinks() {
    permanent_blinks_.clear();
    if (const logic::BaseScene* owner = scene())
        for_each_material(*owner, [this](const boost::shared_ptr<MaterialSceneObject>& object) {
            // The subscript only creates an empty entry; update_permanent_blinks, which runs later
            // in the same on_update, makes the animation.
            if (is_permanent(*object)) permanent_blinks_[object];
        });
}

// Brings each entry in line with its object. A hidden object, or one without blink data, loses its
// animation but keeps its entry, so the blink returns once it is wanted again. An entry that
// make_blink could not serve is retried on the next update.
void BlinksSceneObject::update_permanent_blinks() {
    for (auto it = permanent_blinks_.begin(); it != permanent_blinks_.end();) {
        const auto object = it->first.lock();
        BlinkAnimationPtr& animation = it->second;
        if (!object) {
            if (animation) animation->remove();
            // Erasing yields the next entry, so the loop must skip its own increment.
            it = permanent_blinks_.erase(it);
            continue;
        }
        // Forgets an animation that was removed elsewhere, so that the steps below can replace it
        // in the same pass.
        if (animation && animation->is_removed()) animation.reset();
        const bool wanted = object->is_visible() && object->blink_data();
        if (animation && !wanted) {
            animation->remove();
            animation.reset();
        } else if (!animation && wanted) {
            animation = make_blink(*object);
        }
        ++it;
    }
}

BlinksSceneObject::BlinkAnimationPtr BlinksSceneObject::make_blink(const MaterialSceneObject& object) {
    const auto& data = object.blink_data();
    if (!data || !blink_renderables_) return {};
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    if (!owner) return {};
    const bool small = data->blink_type == small_type;
    // Difficulty holds back small blinks only; permanent ones play regardless.
    if (small && !difficulty_allows_small_blinks(owner->brisvale_game())) return {};
    auto animation = find_blink_animation(data->blink_type);
    if (!animation) return {};
    auto blink = boost::make_shared<popcap_game::Animation3DRenderable>();
    blink->set_animation(std::move(animation));
    // A small blink ends by itself after playing, while a permanent one stays until
    // update_permanent_blinks or a detach removes it.
    if (small) blink->set_remove_when_played();
    blink->set_depth(object.deep_level() + 1);
    math::Point2<int> at = object.position();
    at.x += data->offset.x;
    at.y += data->offset.y;
    // Scatters the blink over the area: an offset of 10 and a width of 20 give 10 to 29 from the
    // object's x. The size test also keeps the remainder from dividing by zero.
    if (data->area_dim.width > 0) at.x += win::crt::rand() % data->area_dim.width;
    if (data->area_dim.height > 0) at.y += win::crt::rand() % data->area_dim.height;
    blink->set_position(at);
    blink_renderables_->add(blink, object.render_layer(), owner->layer_index(), "");
    return blink;
}

void BlinksSceneObject::on_action(const logic::BaseAction& action) {
    if (action.id != logic::events::custom_action) return;
    // The cast is unchecked and relies on the id test above.
    const auto& record = static_cast<const logic::CustomActionEvent&>(action).properties;
    std::string names, enable;
    if (record.name() != "enable_blink" || !record.get_param("object_name", names) || !record.get_param("enable", enable))
        return;
    const auto* owner = dynamic_cast<const BrisvaleScene*>(scene());
    if (!owner) return;
    for (const std::string& name : properties::split_list(names)) {
        const auto object = find_scene_object_by_name(*owner, name);
        if (!object) continue;
        // Any value other than "true" disables the blink.
        if (enable == "true") {
            object->enable_blink();
            // Before the first scan no entry is needed, as the scan will find the object. An entry
            // that already exists keeps its animation.
            if (is_permanent(*object) && permanent_init_countdown_ == 0) permanent_blinks_[object];
        } else {
            object->disable_blink();
        }
        candidates_dirty_ = true;
    }
}

std::shared_ptr<popcap::a3d::Animation> BlinksSceneObject::find_blink_animation(const std::string& type) {
    const auto resources = get_scene_object_game_resources(*this);
    return resources ? resources->get_animation("blinks/" + type) : nullptr;
}

// Tells whether the object may blink, not whether an animation is playing now: a visible small
// object between two blinks counts as well.
bool BlinksSceneObject::is_object_blinking(const logic::BaseScene& scene, const std::string& name) {
    const auto* brisvale = dynamic_cast<const BrisvaleScene*>(&scene);
    const auto object = brisvale ? find_scene_object_by_name(*brisvale, name) : nullptr;
    return object && object->is_visible() && object->blink_data();
}

} // namespace orvex::brisvale
