// The find-the-differences board: two rectangles showing the two pictures
// compared, the object pictures of the host (some of them differences), a
// second cursor mirroring the real one onto the other picture, and presses
// on a difference reported to the host as finds.
#pragma once

#include "orvex/brisvale/MiniGameBoardHost.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <orvex/popcap/BasicSpot.h>
#include <orvex/popcap/Control.h>

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

// The picture of one object of the board, over its shadow; in design mode
// the object's "dimensions" follow the loaded picture.
class FindDifferenciesImageRenderable : public DelayLoadImageWithShadowRenderable {
public:
    FindDifferenciesImageRenderable(std::string image_name, std::string shadow_image_name,
                                    std::shared_ptr<popcap::PopCapPropertyHolder> object_properties,
                                    boost::weak_ptr<SceneResourcesObject> resources, std::int32_t depth);

    std::string resource_id() const override { return image_name_; }
    std::string shadow_resource_id() const override { return shadow_image_name_; }
    std::string holder_id() const override;
    void on_update(float seconds) override;

private:
    std::string image_name_, shadow_image_name_;
    std::shared_ptr<popcap::PopCapPropertyHolder> object_properties_;
};

class FindDifferenciesBoardHost : public MiniGameBoardHost {
public:
    struct Object {
        std::string name;
        bool difference = false;
        boost::shared_ptr<popcap_game::ImageRenderable> picture;
    };
    // The objects still on the board in index order; a found difference
    // leaves the list.
    virtual std::vector<Object> board_objects() const = 0;
    // The player pressed the difference of that name.
    virtual void on_found(const std::string& name) = 0;
};

class FindDifferenciesMiniGameControl : public popcap::Control {
public:
    explicit FindDifferenciesMiniGameControl(FindDifferenciesBoardHost* scene);
    ~FindDifferenciesMiniGameControl() override;

    void update(float seconds) { layers_.update(seconds); }

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    // Places the second cursor, then draws the pictures.
    void on_draw(Sexy::Graphics* g) override;

    const popcap::BasicSpot& first_board() const { return first_board_; }
    const popcap::BasicSpot& second_board() const { return second_board_; }
    const boost::shared_ptr<popcap_game::ImageRenderable>& second_cursor() const { return second_cursor_; }
    math::Point2<int> cursor() const { return cursor_; }
    popcap_game::RenderLayers& layers() { return layers_; }

private:
    void place_second_cursor();

    FindDifferenciesBoardHost* scene_;
    boost::shared_ptr<popcap_game::ImageRenderable> second_cursor_;
    popcap_game::RenderLayers layers_;
    math::Point2<int> cursor_{0, 0};
    math::Point2<int> second_cursor_offset_{0, 0};
    bool cursor_over_other_control_ = false;
    std::unique_ptr<popcap::PropertyControlHolder> properties_;
    std::shared_ptr<popcap::PopCapPropertyHolder> settings_;
    popcap::BasicSpot first_board_;
    std::shared_ptr<popcap::PropertySpotHolder> first_board_holder_;
    popcap::BasicSpot second_board_;
    std::shared_ptr<popcap::PropertySpotHolder> second_board_holder_;
};

} // namespace orvex::brisvale
