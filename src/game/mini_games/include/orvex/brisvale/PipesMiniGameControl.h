// The pipes board: the background, one picture per pipe cell, a submit and a
// failed-submit button and timed hint pictures. A left press turns a cell a
// quarter turn clockwise, a right press back, with a short turning
// animation; the host owns the model and is told of a submit.
#pragma once

#include "orvex/brisvale/MiniGameBoardHost.h"
#include "orvex/brisvale/PipesBoard.h"

#include <orvex/popcap/BasicButton.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap_game/Controllers.h>

#include <boost/weak_ptr.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class PipesBoardHost : public MiniGameBoardHost {
public:
    virtual PipesBoard& pipes_board() = 0;
    virtual const PipePictureTable& pipe_pictures() const = 0;
    // A button was clicked: the host tests the chains and runs its actions.
    virtual void submit() = 0;
};

// Turns a picture by angle over duration, linearly from its rotation when made.
class RotateImageController : public popcap_game::BaseController {
public:
    RotateImageController(boost::weak_ptr<popcap_game::ImageRenderable> target, float angle, float duration);
    void on_update(float seconds) override;
    void set_on_finish(popcap_game::Callback callback) { on_finish_ = std::move(callback); }

private:
    boost::weak_ptr<popcap_game::ImageRenderable> target_;
    float angle_;
    float duration_;
    popcap_game::Callback on_finish_;
    float start_angle_ = 0;
    float remaining_;
};

class PipesMiniGameControl : public popcap::Control {
public:
    static constexpr float quarter_turn = 1.5707964f;
    static constexpr float turn_time = 0.125f;

    explicit PipesMiniGameControl(PipesBoardHost* scene);
    ~PipesMiniGameControl() override;

    // Controllers, then the layers.
    void update(float seconds);
    // Rebuilds the background and the cell pictures from the model.
    void refresh();
    // Ends every running turn and fade without its final step.
    void stop_animations() { controllers_.clear(); }
    // Fades "hint_image_id" in over 1 s, keeps it "hint_time" s, fades it out.
    void show_hint();

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    void on_draw(Sexy::Graphics* g) override;

    // Turns the cell unless it is turning or outside the grid.
    void turn(math::Point2<int> cell, std::int32_t steps);

    popcap::ImagePushButton& submit_button() { return *submit_button_; }
    popcap::ImagePushButton& failed_submit_button() { return *failed_submit_button_; }
    math::Dimensions2<int> cell_size() const { return cell_size_; }
    math::Point2<int> board_offset() const { return board_offset_; }
    // The cell's picture, null without one.
    boost::shared_ptr<popcap_game::ImageRenderable> cell_picture(std::uint32_t x, std::uint32_t y) const;
    boost::shared_ptr<popcap_game::ImageRenderable> background() const { return background_.lock(); }
    bool is_turning(math::Point2<int> cell) const;
    popcap_game::RenderLayers& layers() { return layers_; }
    const popcap_game::ControllerManager& controllers() const { return controllers_; }

private:
    struct CellLess {
        bool operator()(math::Point2<int> a, math::Point2<int> b) const {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        }
    };

    std::unique_ptr<popcap::ImagePushButton> make_button(const std::string& sound_template,
                                                         std::unique_ptr<popcap::PropertyControlHolder>& holder);
    void update_buttons();
    void set_background(const std::string& name);
    void set_board_offset(math::Point2<int> offset);
    math::Point2<int> cell_position(std::uint32_t x, std::uint32_t y) const;

    PipesBoardHost* scene_;
    std::unique_ptr<popcap::ImagePushButton> submit_button_;
    std::unique_ptr<popcap::PropertyControlHolder> submit_holder_;
    std::unique_ptr<popcap::ImagePushButton> failed_submit_button_;
    std::unique_ptr<popcap::PropertyControlHolder> failed_submit_holder_;
    math::Dimensions2<int> cell_size_{0, 0};
    math::Point2<int> board_offset_{0, 0};
    std::string background_name_;
    boost::weak_ptr<popcap_game::ImageRenderable> background_;
    std::vector<std::vector<boost::weak_ptr<popcap_game::ImageRenderable>>> cell_pictures_;
    std::set<math::Point2<int>, CellLess> turning_cells_;
    popcap_game::ControllerManager controllers_;
    popcap_game::RenderLayers layers_;
    std::unique_ptr<popcap::PropertyControlHolder> properties_;
    std::shared_ptr<popcap::PopCapPropertyHolder> settings_;
};

} // namespace orvex::brisvale
