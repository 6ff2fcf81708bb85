/*
 * Lets a designer draw an object's input mask by clicking the corners of a polygon over the whole
 * screen. Clicks collect in points_, Enter writes the mask and finishes, and Escape finishes
 * without writing. Writing saves the polygon as a picture cropped to its bounds, stores the
 * matching offset in the object's properties and restarts the scene. The control only marks itself
 * finished; its owner has to poll for that and destroy it.
 */
#include "orvex/brisvale/CreateInputMaskControl.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/popcap_game/logic/Objects.h>
#include <orvex/popcap_game/logic/Users.h>
#include <orvex/properties/Properties.h>
#include <orvex/properties/ValueText.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>
#include <win/user.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

constexpr int enter_key = 13;
constexpr int escape_key = 27;

} // namespace

CreateInputMaskAction::CreateInputMaskAction(boost::shared_ptr<RenderableSceneObject> t,
                                             boost::shared_ptr<SceneResourcesObject> r)
    : BaseAction(logic::events::create_input_mask), target(std::move(t)), resources(std::move(r)) {}

CreateInputMaskControl::CreateInputMaskControl(boost::shared_ptr<RenderableSceneObject> target)
    : target_(std::move(target)) {
    resize(popcap::application_dimensions());
    if (Sexy::SexyAppBase* app = popcap::app_base()) {
        // The setting is remembered before it is switched off, because finish puts it back.
        saved_custom_cursors_ = app->mCustomCursorsEnabled;
        app->SetCursor(Sexy::CURSOR_POINTER);
        app->EnableCustomCursors(false);
    }
}

CreateInputMaskControl::~CreateInputMaskControl() = default;

// Taking all events keeps clicks and keys from the scene underneath while the polygon is drawn.
popcap::EventFilterResult CreateInputMaskControl::filter_event(const popcap::events::Event&) { return true; }

popcap::EventProcessResult CreateInputMaskControl::process_event(const popcap::events::Event& event) {
    if (const auto* press = dynamic_cast<const popcap::SelectPressEvent*>(&event)) {
        points_.push_back(press->position());
    } else if (const auto* key = dynamic_cast<const popcap::KeyPressEvent*>(&event)) {
        if (key->key_code() == enter_key) {
            write_mask();
            finish();
        } else if (key->key_code() == escape_key) {
            finish();
        }
    }
    return true;
}

void CreateInputMaskControl::finish() {
    // Only a flag is set, since this runs inside the control's own event processing, where
    // destroying it would be too early.
    finished_ = true;
    if (Sexy::SexyAppBase* app = popcap::app_base()) app->EnableCustomCursors(saved_custom_cursors_);
}

void CreateInputMaskControl::write_mask() {
    // A designer's tool: outside design mode it writes nothing.
    if (points_.empty() || !target_ || !popcap::debug_design_mode()) return;
    // The bounds start from the first point, which exists because an empty list has already
    // returned.
    int left = points_[0].x, top = points_[0].y, right = left, bottom = top;
    for (const auto& p : points_) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    // Corners from x 100 to 180 and y 50 to 90 give a mask of 80 by 40. A single point, or a level
    // or upright line, has no area and is dropped here.
    const int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0) return;
    logic::BaseScene* scene = target_->scene();
    if (!scene) return;
    // The name comes from level data and becomes a file name: one plain
    // component only, so the file stays in the scene's inputs folder.
    if (!logic::is_plain_folder_name(target_->name())) {
        if (popcap::debug_design_mode())
            MessageBoxA(nullptr, ("The object name \"" + target_->name() + "\" cannot name a mask file.").c_str(),
                        "Input mask", MB_OK | MB_ICONWARNING);
        return;
    }

    std::vector<Sexy::Point> corners;
    corners.reserve(points_.size());
    // Corners move into the picture's own coordinates: with left 100 and top 50, the point (180,
    // 90) becomes (80, 40).
    for (const auto& p : points_) corners.emplace_back(p.x - left, p.y - top);
    Sexy::MemoryImage mask(width, height);
    mask.Clear();
    {
        // The block ends the drawing object's life before the picture it draws on is saved.
        Sexy::Graphics g(&mask);
        g.SetColor(Sexy::Color(0, 0, 0, 255));
        g.PolyFill(corners.data(), static_cast<int>(corners.size()), false);
    }
    const std::string folder = popcap_game::scene_data_folder(scene->name()) + "/inputs";
    std::error_code error;
    // The error is not looked at: if the folder could not be made, saving the picture below fails
    // and is reported there.
    std::filesystem::create_directories(folder, error);
    const std::string path = folder + "/" + target_->name() + "_input.png";
    // Without the picture a new offset would move the old mask: change nothing.
    if (!popcap_game::save_image_as_png(path, mask)) {
        if (popcap::debug_design_mode())
            MessageBoxA(nullptr, ("The mask could not be written to " + path + ".").c_str(), "Input mask",
                        MB_OK | MB_ICONWARNING);
        return;
    }

    if (popcap::PopCapPropertyHolder* holder = target_->property_holder()) {
        const math::Point2<int> at = target_->position();
        holder->vector_property("input_offset", {0, 0});
        if (properties::Properties* set = holder->properties())
            if (properties::Property* offset = set->own_property("input_offset"))
                offset->set_value(properties::point_to_string(left - at.x, top - at.y));
    }
    if (const auto resources = get_scene_resources(*scene)) {
        // The local reference keeps the old resources object alive while the scene removes it. A
        // new one takes its place before the restart, so the scene does not go on with the old
        // object.
        scene->remove_object(resources.get());
        scene->insert_object(boost::make_shared<SceneResourcesObject>(), 0);
        if (logic::ActionDispatcher* dispatcher = scene->action_dispatcher())
            dispatcher->dispatch(logic::BaseAction(logic::events::restart_current_scene));
    }
}

void CreateInputMaskControl::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    const Sexy::Color saved = g->GetColor();
    g->SetColor(Sexy::Color(255, 255, 255, 100));
    g->FillRect(0, 0, dimensions().width, dimensions().height);
    g->SetColor(Sexy::Color(0, 0, 0, 255));
    for (std::size_t i = 0; i < points_.size(); ++i) {
        // The mark is 3 by 3 pixels with the point in its middle: x 10 covers 9 to 11.
        g->FillRect(points_[i].x - 1, points_[i].y - 1, 3, 3);
        // The outline stays open while drawing: no line runs from the last point back to the
        // first, though the filled mask joins them.
        if (i + 1 < points_.size()) g->DrawLine(points_[i].x, points_[i].y, points_[i + 1].x, points_[i + 1].y);
    }
    g->SetColor(saved);
}

} // namespace orvex::brisvale
