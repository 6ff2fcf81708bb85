/*
 * Draws the pipes board and turns presses into quarter turns of its cells. The board itself
 * belongs to the host; this control keeps pictures of the cells, which refresh() builds from the
 * host's board. A press goes from process_event to turn, which changes the board at once, updates
 * the submit buttons and then lets a controller rotate the picture over the following updates. The
 * layers own the pictures, background at 0, cells at 1 and the hint at 2, while the other members
 * hold them weakly. Clearing the layers therefore ends the pictures without leaving dangling
 * pointers behind.
 */
#include "orvex/brisvale/PipesMiniGameControl.h"

#include <orvex/popcap/Events.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/properties/ValueUpdater.h>
#include <sexy/Image.h>

namespace orvex::brisvale {

namespace {

using Point = math::Point2<int>;
using popcap_game::ImageRenderable;

} // namespace

RotateImageController::RotateImageController(boost::weak_ptr<ImageRenderable> target, float angle, float duration)
    : target_(std::move(target)), angle_(angle), duration_(duration), remaining_(duration) {
    // The turn is added to the rotation the picture has now, so earlier quarter turns are kept.
    if (const auto picture = target_.lock())
        start_angle_ = picture->rotation();
}

void RotateImageController::on_update(float seconds) {
    remaining_ -= seconds;
    const auto picture = target_.lock();
    if (picture && remaining_ > 0) {
        // Runs evenly from the start angle: with a turn of 90 from 90 and a quarter of the time
        // remaining, the rotation is 0.75 * 90 + 90 = 157.5.
        picture->set_rotation((1 - remaining_ / duration_) * angle_ + start_angle_);
        return;
    }
    // The last step sets the exact end angle, because an update rarely lands on the moment the
    // time runs out.
    if (picture)
        picture->set_rotation(start_angle_ + angle_);
    finish();
    // This also runs when the picture has gone, in which case the turn ends early; otherwise
    // turn() would find the cell in turning_cells_ forever.
    if (on_finish_)
        on_finish_();
}

PipesMiniGameControl::PipesMiniGameControl(PipesBoardHost* scene) : scene_(scene) {
    const std::string path = scene_->board_properties_name();
    const std::string manager = scene_->board_property_manager_id();
    properties_ = bind_board_rectangle(*this, *scene_);
    settings_ = std::make_shared<popcap::PopCapPropertyHolder>(path, manager);
    // The returned value sets the offset at the start, and the updater brings later changes
    // through set_board_offset, which also moves the pictures.
    board_offset_ = settings_->point_property(
        "board_offset", {0, 0},
        properties::make_property_value_updater<const Point&>([this](const Point& p) { set_board_offset(p); }));
    set_background(settings_->property(
        "background", "",
        properties::make_property_value_updater<const std::string&>([this](const std::string& name) {
            set_background(name);
        })));
    submit_button_ = make_button("submit_button/submit_%state%", submit_holder_);
    failed_submit_button_ = make_button("submit_button/failed_submit_%state%", failed_submit_holder_);
    // Asks the host for its board, so the host must have one ready before it creates this control.
    update_buttons();
}

// The order matters: controllers and property updaters call back into this object, and the button
// holders point to the buttons, so they all go before what they use.
PipesMiniGameControl::~PipesMiniGameControl() {
    controllers_.clear();
    settings_.reset();
    submit_holder_.reset();
    failed_submit_holder_.reset();
    submit_button_.reset();
    failed_submit_button_.reset();
    layers_.clear();
}

// Both buttons submit and share the "/submit" node for their placement; they differ in their
// sounds. The callbacks capture the host instead of this control, so the host must outlive the
// button.
std::unique_ptr<popcap::ImagePushButton>
PipesMiniGameControl::make_button(const std::string& sound_template,
                                  std::unique_ptr<popcap::PropertyControlHolder>& holder) {
    auto button = std::make_unique<popcap::ImagePushButton>();
    add_child(button.get());
    const auto normal = scene_->game_image("buttons/pipes_normal");
    button->set_normal_image(normal);
    button->set_disabled_image(normal);
    button->set_active_image(scene_->game_image("buttons/pipes_active"));
    button->set_selected_image(scene_->game_image("buttons/pipes_selected"));
    button->enable_hand_cursor();
    button->set_sound(sound_template);
    PipesBoardHost* host = scene_;
    button->set_sound_player([host](const std::string& sound) { host->play_sound(sound); });
    button->set_on_click([host] { host->submit(); });
    holder = std::make_unique<popcap::PropertyControlHolder>(button.get(), scene_->board_property_manager_id(),
                                                             scene_->board_properties_name() + "/submit");
    // The button takes its size from the normal image; without that image no size is set here.
    if (normal)
        holder->set_dimensions({normal->GetWidth(), normal->GetHeight()});
    return button;
}

// One of the two buttons is visible at a time, which is how the sound of a press can tell a joined
// board from an unjoined one.
void PipesMiniGameControl::update_buttons() {
    const bool joined = scene_->pipes_board().all_chains_connected();
    submit_button_->set_visible(joined);
    failed_submit_button_->set_visible(!joined);
}

void PipesMiniGameControl::update(float seconds) {
    controllers_.update(seconds);
    layers_.update(seconds);
}

Point PipesMiniGameControl::cell_position(std::uint32_t x, std::uint32_t y) const {
    // With cells of 40 by 40 and an offset of (10, 5), cell (3, 2) stands at (130, 85).
    return {int(x) * cell_size_.width + board_offset_.x, int(y) * cell_size_.height + board_offset_.y};
}

void PipesMiniGameControl::refresh() {
    cell_pictures_.clear();
    layers_.clear();
    // Clearing the layers dropped the background picture too, so it is made again from the
    // remembered name.
    set_background(background_name_);
    const PipesBoard& board = scene_->pipes_board();
    cell_pictures_.assign(board.width(), std::vector<boost::weak_ptr<ImageRenderable>>(board.height()));
    cell_size_ = {0, 0};
    // Two passes are needed: the cell size comes from the first picture found, and no position can
    // be worked out before it is known.
    std::vector<std::pair<Point, popcap_game::ImagePtr>> found;
    for (std::uint32_t y = 0; y < board.height(); ++y)
        for (std::uint32_t x = 0; x < board.width(); ++x) {
            // Chain ends get no picture here, and process_event does not turn them.
            if (board.is_chain_end({int(x), int(y)}))
                continue;
            auto picture = scene_->pipe_pictures().find(board.cell(x, y));
            if (!picture)
                continue;
            if (cell_size_.width == 0 || cell_size_.height == 0)
                cell_size_ = {picture->GetWidth(), picture->GetHeight()};
            found.emplace_back(Point{int(x), int(y)}, std::move(picture));
        }
    for (auto& [cell, picture] : found) {
        auto renderable = boost::make_shared<ImageRenderable>(std::move(picture), 0);
        renderable->set_position(cell_position(std::uint32_t(cell.x), std::uint32_t(cell.y)));
        cell_pictures_[std::size_t(cell.x)][std::size_t(cell.y)] = renderable;
        layers_.add(renderable, 1);
    }
}

void PipesMiniGameControl::set_background(const std::string& name) {
    // refresh() passes background_name_ itself, and std::string allows such self-assignment.
    background_name_ = name;
    // The lock fails on the first call and after the layers were cleared; only then is a new
    // picture added, so a change of name does not stack backgrounds.
    auto picture = background_.lock();
    if (!picture) {
        picture = boost::make_shared<ImageRenderable>();
        background_ = picture;
        layers_.add(picture, 0);
    }
    picture->set_image(scene_->scene_image(name));
}

void PipesMiniGameControl::set_board_offset(Point offset) {
    board_offset_ = offset;
    for (std::size_t x = 0; x < cell_pictures_.size(); ++x)
        for (std::size_t y = 0; y < cell_pictures_[x].size(); ++y)
            if (const auto picture = cell_pictures_[x][y].lock())
                picture->set_position(cell_position(std::uint32_t(x), std::uint32_t(y)));
}

// Empty for a position outside the grid, for a cell drawn without a picture, and for the whole
// board before the first refresh().
boost::shared_ptr<ImageRenderable> PipesMiniGameControl::cell_picture(std::uint32_t x, std::uint32_t y) const {
    if (x >= cell_pictures_.size() || y >= cell_pictures_[x].size())
        return {};
    return cell_pictures_[x][y].lock();
}

bool PipesMiniGameControl::is_turning(Point cell) const { return turning_cells_.count(cell) != 0; }

// Fades a picture in for one second, holds it for hint_time and fades it out for one second, so
// the default of 5 makes 7 seconds in all. Each stage adds the next from its finish callback. The
// picture is held weakly because refresh() can clear it halfway through.
void PipesMiniGameControl::show_hint() {
    const std::string id = settings_->property("hint_image_id", "");
    const Point offset = settings_->point_property("hint_image_offset", {0, 0});
    const float wait = settings_->float_property("hint_time", 5.0f);
    auto image = scene_->scene_image(id);
    if (!image)
        return;
    auto picture = boost::make_shared<ImageRenderable>(std::move(image), 0);
    picture->set_position(offset);
    picture->set_alpha(0);
    layers_.add(picture, 2);
    const boost::weak_ptr<ImageRenderable> weak = picture;
    // A plain pointer will do, since the callbacks belong to controllers in this same manager,
    // which the destructor clears first.
    popcap_game::ControllerManager* controllers = &controllers_;
    auto fade_in = boost::make_shared<popcap_game::AlphaImageRenderableController>(weak, 0.0f, 1.0f, 1.0f);
    fade_in->set_on_finish([controllers, weak, wait] {
        controllers->add(boost::make_shared<popcap_game::WaiterController>(wait, [controllers, weak] {
            auto fade_out = boost::make_shared<popcap_game::AlphaImageRenderableController>(weak, 1.0f, 0.0f, 1.0f);
            fade_out->set_on_finish([weak] {
                if (const auto shown = weak.lock())
                    shown->remove();
            });
            controllers->add(fade_out);
        }));
    });
    controllers_.add(fade_in);
}

popcap::EventFilterResult PipesMiniGameControl::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::SelectPressEvent*>(&event) != nullptr ||
           dynamic_cast<const popcap::ContextPressEvent*>(&event) != nullptr;
}

popcap::EventProcessResult PipesMiniGameControl::process_event(const popcap::events::Event& event) {
    // An event that another control already handles is left alone.
    if (event.processing_control())
        return false;
    const bool select = dynamic_cast<const popcap::SelectPressEvent*>(&event) != nullptr;
    const auto* press = dynamic_cast<const popcap::CursorEvent*>(&event);
    if (!press || (!select && !dynamic_cast<const popcap::ContextPressEvent*>(&event)))
        return false;
    if (!inside(press->position()))
        return false;
    // The cells stand in the board's own coordinates, as they are drawn.
    const Point origin = absolute_position();
    const Point p{press->position().x - origin.x, press->position().y - origin.y};
    Point cell{0, 0};
    // With an offset of 10 and a width of 40, a press at x = 135 falls in column 125 / 40 = 3.
    // Without any picture the size is zero, so the division is skipped and the cell stays (0, 0).
    if (cell_size_.width != 0 && cell_size_.height != 0)
        cell = {(p.x - board_offset_.x) / cell_size_.width, (p.y - board_offset_.y) / cell_size_.height};
    // A select press turns clockwise and a context press turns back. A press on a chain end turns
    // nothing but is still reported as handled.
    if (!scene_->pipes_board().is_chain_end(cell))
        turn(cell, select ? 1 : -1);
    return true;
}

void PipesMiniGameControl::turn(Point cell, std::int32_t steps) {
    // A second turn during the animation would start from a half-turned picture and end at a
    // crooked angle, so presses on that cell are ignored until it finishes.
    if (is_turning(cell))
        return;
    PipesBoard& board = scene_->pipes_board();
    if (std::uint32_t(cell.x) >= board.width() || std::uint32_t(cell.y) >= board.height())
        return;
    scene_->play_sound("pipe_rotate");
    // The board changes before the picture moves, so the buttons and a submit during the animation
    // already see the new rotation.
    board.cell(std::uint32_t(cell.x), std::uint32_t(cell.y)).rotate(steps);
    update_buttons();
    const auto picture = cell_picture(std::uint32_t(cell.x), std::uint32_t(cell.y));
    // A cell without a picture is rotated without animation. It must not be marked as turning,
    // since no controller would take the mark away.
    if (!picture)
        return;
    turning_cells_.insert(cell);
    auto controller = boost::make_shared<RotateImageController>(picture, float(steps) * quarter_turn, turn_time);
    controller->set_on_finish([this, cell] { turning_cells_.erase(cell); });
    controllers_.add(controller);
}

void PipesMiniGameControl::on_draw(Sexy::Graphics* g) {
    if (g)
        layers_.draw(*g);
}

} // namespace orvex::brisvale
