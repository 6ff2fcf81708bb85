// A patch of tall grass that the player mows: a click turns the mower on the
// spot towards the point and drives it there, stamping a brush along the way
// that makes the grass transparent. The points it was sent to are saved, so
// the swaths come back after a load.
#pragma once

#include "orvex/brisvale/MaterialSceneObject.h"

#include <list>

namespace Sexy {
class MemoryImage;
}

namespace orvex::brisvale {

class SceneObjectRenderable;

// Stamps the brush centred on the point: the picture's alpha falls to
// 255 - the brush's alpha where that is lower. Colours stay.
void cut_grass_stamp(Sexy::MemoryImage& picture, Sexy::Image& brush, math::Point2<int> centre);
// Stamps at distances 0, step, 2 step ... from a while they do not pass the
// end (a step of 0 counts as 1); a segment of length 0 stamps nothing.
void cut_grass_segment(Sexy::MemoryImage& picture, Sexy::Image& brush, math::Point2<int> a, math::Point2<int> b,
                       std::uint32_t step);

class GrassCutterSceneObject : public MaterialSceneObject {
public:
    struct GrassCutterMoveData {
        math::Point2<int> from{};
        math::Point2<int> to{};
        float start_angle = 0.0f;
        float current_angle = 0.0f;
        math::Point2<int> last_cut{};
        math::Point2<int> current{};
        float travelled = 0.0f;
        // The distance along the move of the next brush stamp.
        double next_stamp = 0.0;
    };

    using MaterialSceneObject::MaterialSceneObject;
    ~GrassCutterSceneObject() override;

    // u32 version 0, the material record, the path (u32 count, i32 pairs),
    // the heading, the start-angle flag.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // Turns, then drives and cuts.
    void on_update(float seconds) override;
    // Takes the mower's picture away; the cut picture stays.
    void on_game_detached() override;
    // The "/grasscutter" settings, the mower's picture, the grass.
    void on_resources_loaded() override;
    // The cut picture, made once from the path.
    SceneObjectRenderablePtr create_renderable(SceneResourcesObject* resources) override;
    // Sends the mower to the point unless it is under way.
    void on_lb_down(math::Point2<int> point) override;

    const std::list<math::Point2<int>>& path() const { return path_; }
    float heading() const { return heading_; }
    bool is_moving() const { return move_ != nullptr; }
    const GrassCutterMoveData* move() const { return move_.get(); }
    const std::shared_ptr<Sexy::MemoryImage>& cut_image() const { return cut_image_; }
    const boost::shared_ptr<SceneObjectRenderable>& mower() const { return mower_; }
    std::uint32_t dodge_step() const { return dodge_step_; }

    void set_dodge_image(const std::string& name);
    void set_grass_cutter_image(const std::string& name);

private:
    void place_mower(math::Point2<int> point);
    void cut_along_move(float up_to);

    std::list<math::Point2<int>> path_;
    popcap_game::ImagePtr grass_image_;
    std::shared_ptr<Sexy::MemoryImage> cut_image_;
    popcap_game::ImagePtr brush_;
    popcap_game::ImagePtr mower_image_;
    std::uint32_t dodge_step_ = 1;
    float speed_ = 100.0f;
    math::Point2<int> rotation_centre_{};
    float rotation_speed_ = 3.1415927f;
    float heading_ = 0.0f;
    bool start_angle_read_ = false;
    std::shared_ptr<GrassCutterMoveData> move_;
    boost::shared_ptr<SceneObjectRenderable> mower_;
    std::shared_ptr<popcap::PopCapPropertyHolder> settings_;
};

} // namespace orvex::brisvale
