// The blinks of a scene: one-shot "small" blinks taking turns over the
// scene's objects after random pauses, permanent blinks looping over the
// objects of other blink types while they are visible, and "enable_blink",
// which switches the blinking of named objects.
#pragma once

#include "orvex/brisvale/BVSceneObject.h"

#include <orvex/popcap_game/logic/ActionDispatcher.h>

#include <boost/smart_ptr/owner_less.hpp>
#include <boost/weak_ptr.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
namespace a3d {
class Animation;
}
} // namespace orvex::popcap
namespace orvex::popcap_game {
class Animation3DRenderable;
}

namespace orvex::brisvale {

class BrisvaleGame;
class MaterialSceneObject;
class PacketRenderables;

// Whether the game makes "small" blinks: always without a game or rules,
// else at the normal difficulty only.
bool difficulty_allows_small_blinks(const BrisvaleGame* game);
// The pause before the next one-shot blink: min + (max - min) x (R mod 101)
// / 100, or min when max is not above it; 1 second with "debug/@always_blink".
float blink_pause(float min, float max);

class BlinksSceneObject : public BVSceneObject {
public:
    using BlinkAnimationPtr = boost::shared_ptr<popcap_game::Animation3DRenderable>;
    using PermanentBlinks =
        std::map<boost::weak_ptr<MaterialSceneObject>, BlinkAnimationPtr, boost::owner_less<boost::weak_ptr<MaterialSceneObject>>>;

    BlinksSceneObject() = default;
    BlinksSceneObject(const BlinksSceneObject& other);
    ~BlinksSceneObject() override;

    // u32 version 1, then the base record; the version read is not checked.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // The one-shot blink, the permanent set-up on the second update after an
    // attach, then the permanent blinks.
    void on_update(float seconds) override;
    void on_game_attached() override;
    void on_game_detached() override;
    // "enable_blink" with "object_name" (a list) and "enable": "true" on,
    // anything else off; ignored unless both are present.
    void on_action(const popcap_game::logic::BaseAction& action);

    // The blink animation for the object, handed to the game screen; empty
    // when its type has no animation or "small" blinks are not allowed.
    BlinkAnimationPtr make_blink(const MaterialSceneObject& object);

    // The scene draws a visible object of that name with blink settings.
    static bool is_object_blinking(const popcap_game::logic::BaseScene& scene, const std::string& name);

    float blink_countdown() const { return blink_countdown_; }
    float blink_delay_min() const { return blink_delay_min_; }
    float blink_delay_max() const { return blink_delay_max_; }
    const PermanentBlinks& permanent_blinks() const { return permanent_blinks_; }

protected:
    // The a3d animation "blinks/" + type of the game's resources.
    virtual std::shared_ptr<popcap::a3d::Animation> find_blink_animation(const std::string& type);

private:
    void one_shot_blink(float seconds);
    void set_up_permanent_blinks();
    void update_permanent_blinks();

    float blink_delay_min_ = 5.0f;
    float blink_delay_max_ = 10.0f;
    float blink_countdown_ = 10.0f;
    std::shared_ptr<popcap::PopCapPropertyHolder> blink_props_;
    int next_candidate_ = 0;
    std::vector<boost::weak_ptr<MaterialSceneObject>> candidates_;
    PermanentBlinks permanent_blinks_;
    bool candidates_dirty_ = true;
    int permanent_init_countdown_ = 2;
    popcap_game::logic::PacketActionRegistratorPtr registrator_;
    boost::shared_ptr<PacketRenderables> blink_renderables_;
};

} // namespace orvex::brisvale
