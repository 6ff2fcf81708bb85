// The animated spots of dialog pages: a frame animation cut from one image's
// grid, and an a3d animation. Both make their player on the first draw or hit
// test and drop it when a key that defines it changes.
#pragma once

#include "orvex/popcap_game/gui/DialogPageSpot.h"

namespace orvex::popcap {
class AnimationSpot;
}

namespace orvex::popcap::a3d {
class AnimationRender;
}

namespace orvex::popcap_game::gui {

class DialogPageAnimationSpot : public DialogPageRectSpot {
public:
    DialogPageAnimationSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                            const std::string& manager_id, bool design_mode);
    ~DialogPageAnimationSpot() override;

    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override;
    // On the whole image's opaque pixels, whatever the frame.
    bool hit_test(math::Point2<int> point) override;

    // Made when missing and the image is found; null otherwise.
    const std::shared_ptr<popcap::AnimationSpot>& player();
    int cols() const { return cols_; }
    int rows() const { return rows_; }

private:
    void drop_player() { player_.reset(); }

    DialogResources* resources_;
    bool common_resource_ = false;
    std::string image_;
    float play_time_ = 1;
    bool loop_ = false;
    int cols_ = 1;
    int rows_ = 1;
    std::shared_ptr<Sexy::Image> picture_;
    std::shared_ptr<popcap::AnimationSpot> player_;
};

class DialogPageAnimation3dSpot : public DialogPageRectSpot {
public:
    DialogPageAnimation3dSpot(DialogResources* resources, DialogControl* control, const std::string& path,
                              const std::string& manager_id, bool design_mode);
    ~DialogPageAnimation3dSpot() override;

    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override;
    // Where the animation's pixel at the render's time is not clear.
    bool hit_test(math::Point2<int> point) override;
    void on_die() override;

    // Made when missing and the animation is found; null otherwise.
    const std::shared_ptr<popcap::a3d::AnimationRender>& render();

private:
    DialogResources* resources_;
    bool design_mode_;
    bool common_resource_ = false;
    bool unload_resource_on_die_ = false;
    std::string animation_;
    std::shared_ptr<popcap::a3d::AnimationRender> render_;
};

} // namespace orvex::popcap_game::gui
