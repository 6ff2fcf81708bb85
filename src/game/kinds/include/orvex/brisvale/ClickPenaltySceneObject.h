// The click penalty of a hidden-object scene: presses that do nothing useful
// are counted, the count decays with time and with useful presses, and at the
// maximum a fog covers the scene, the cursor disappears and the scene's input
// is blocked until the fog has played once or the scene changes.
#pragma once

#include "orvex/brisvale/BVSceneObject.h"

#include <orvex/popcap_game/Renderables.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>

#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <memory>

namespace orvex::popcap {
class PopCapPropertyHolder;
namespace a3d {
class AnimationRender;
}
} // namespace orvex::popcap

namespace orvex::brisvale {

class BrisvaleSceneInputHandler;
class NecessaryObjectsByContourSceneObject;
class NecessaryObjectsByNameSceneObject;
class NecessaryObjectsByTypeSceneObject;

// The fog over the scene and the animation at the cursor; it removes itself
// when the fog has played once, or at once without a fog.
class ClickPenaltyRenderable : public popcap_game::BaseRenderable {
public:
    ClickPenaltyRenderable(std::shared_ptr<popcap::a3d::AnimationRender> fog,
                           std::shared_ptr<popcap::a3d::AnimationRender> cursor);
    ~ClickPenaltyRenderable() override;

    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override;

    const std::shared_ptr<popcap::a3d::AnimationRender>& fog() const { return fog_; }
    const std::shared_ptr<popcap::a3d::AnimationRender>& cursor() const { return cursor_; }

private:
    std::shared_ptr<popcap::a3d::AnimationRender> fog_;
    std::shared_ptr<popcap::a3d::AnimationRender> cursor_;
};

class ClickPenaltySceneObject : public BVSceneObject {
public:
    ClickPenaltySceneObject() = default;
    ClickPenaltySceneObject(const ClickPenaltySceneObject& other);
    ~ClickPenaltySceneObject() override;

    // u32 version 0 and the base record; nothing of its own.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // The decay, and the end of a penalty whose fog has played.
    void on_update(float seconds) override;
    // Reads the settings (suffixed for the difficulty), finds the input
    // handler and the task managers, subscribes to "lb_down" and
    // "custom_action".
    void on_game_attached() override;
    void on_game_detached() override;

    virtual boost::shared_ptr<ClickPenaltyRenderable> create_penalty_renderable();
    virtual bool hides_cursor() const { return true; }
    virtual void on_penalty_started() {}
    virtual void on_penalty_ended() {}

    // "lb_down": counts a miss or forgives one; "change_scene" ends a penalty.
    void lb_down_action(const popcap_game::logic::BaseAction& action);
    // Whether a press reported with that object (or none) was useful.
    bool useful_press(const boost::shared_ptr<popcap_game::logic::BaseSceneObject>& object) const;
    void start_penalty();

    std::uint32_t miss_clicks() const { return miss_clicks_; }
    std::uint32_t max_miss_clicks() const { return max_miss_clicks_; }
    float dec_miss_click_time() const { return dec_miss_click_time_; }
    const boost::shared_ptr<ClickPenaltyRenderable>& penalty() const { return penalty_; }

private:
    void end_penalty();

    boost::weak_ptr<BrisvaleSceneInputHandler> input_handler_;
    boost::weak_ptr<NecessaryObjectsByNameSceneObject> by_name_tasks_;
    boost::weak_ptr<NecessaryObjectsByTypeSceneObject> by_type_tasks_;
    boost::weak_ptr<NecessaryObjectsByContourSceneObject> by_contour_tasks_;
    popcap_game::logic::PacketActionRegistratorPtr subscriptions_;
    boost::shared_ptr<ClickPenaltyRenderable> penalty_;
    std::uint32_t miss_clicks_ = 0;
    float decay_timer_ = 0.0f;
    std::uint32_t max_miss_clicks_ = 5;
    float dec_miss_click_time_ = 5.0f;
    std::shared_ptr<popcap::PopCapPropertyHolder> settings_;
};

} // namespace orvex::brisvale
