/*
 * Draws a panel with one cell per task of the manager, each showing a contour picture, and turns a
 * press on a cell into a hint request. update_cells() finds the pictures and rebuilds contours_
 * from the task list; on_draw() makes the cells on demand and process_event() tests presses
 * against them. contours_ and cells_ are matched by index alone. An entry waits in pending_ until
 * its picture is settled.
 */
#include "orvex/brisvale/NecessaryObjectsByContourControl.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/NecessaryObjectsByContourSceneObject.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <orvex/popcap/BasicSpot.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>

#include <sexy/Graphics.h>
#include <sexy/Image.h>
#include <sexy/MemoryImage.h>

#include <map>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

constexpr const char* panel_node = "root/gui/necessary_objects_by_contour";

// The image drawn stretched to its fitted size inside the box, centred.
void draw_fitted(Sexy::Image* image, Sexy::Graphics* g, math::Point2<int> at, math::Dimensions2<int> box) {
    math::Dimensions2<int> size{image->GetWidth(), image->GetHeight()};
    if (size.width <= 0 || size.height <= 0) return;
    math::Point2<int> offset{};
    popcap::fit_dimensions(box, size, offset);
    // Checked again after fitting, since a side of zero leaves nothing to draw.
    if (size.width <= 0 || size.height <= 0) return;
    popcap::draw_image_stretched(image, g, at.x + offset.x, at.y + offset.y, size.width, size.height);
}

} // namespace

NecessaryObjectsByContourControl::NecessaryObjectsByContourControl(NecessaryObjectsByContourSceneObject* manager)
    : manager_(manager) {
    rect_holder_ = std::make_unique<popcap::PropertyControlHolder>(this, popcap::common_property_manager_id, panel_node);
    // The returned value fills cell_dim_ now and the updater writes it again when the property
    // changes.
    cell_dim_ = rect_holder_->dimensions_property(
        "cell_dim", {50, 50},
        properties::make_property_value_updater<const math::Dimensions2<int>&>(
            [this](const math::Dimensions2<int>& dim) { cell_dim_ = dim; }));
}

NecessaryObjectsByContourControl::~NecessaryObjectsByContourControl() {
    // The cell holders were built on this control, so they go while it is still whole.
    cells_.clear();
    rect_holder_.reset();
}

// Nodes are numbered from 1: index 0 gives "root/gui/necessary_objects_by_contour/cells/cell_1".
std::string NecessaryObjectsByContourControl::cell_path(std::size_t index) const {
    return std::string(panel_node) + "/cells/cell_" + std::to_string(index + 1);
}

// The image's shape in white, fitted into a width by height picture; null when the image is
// missing or a size is not positive.
std::shared_ptr<Sexy::MemoryImage> NecessaryObjectsByContourControl::make_silhouette(Sexy::Image* image, int width,
                                                                                     int height) {
    if (!image || width <= 0 || height <= 0 || image->GetWidth() <= 0 || image->GetHeight() <= 0) return nullptr;
    auto silhouette = std::make_shared<Sexy::MemoryImage>(width, height);
    silhouette->Clear();
    {
        Sexy::Graphics g(silhouette.get());
        draw_fitted(image, &g, {0, 0}, {width, height});
    }
    if (std::uint32_t* bits = silhouette->GetBits()) {
        // Sets the three colour bytes and keeps the alpha byte: 0x80402010 becomes 0x80FFFFFF.
        // Pixels left clear become 0x00FFFFFF and stay invisible, so soft edges survive.
        for (int i = 0, n = width * height; i < n; ++i) bits[i] |= 0xFFFFFFu;
        silhouette->BitsChanged();
    }
    return silhouette;
}

// Settles waiting pictures first, then rebuilds the list if asked. A picture comes from the
// contour image id, else from the item's own image, used as it is or turned into a silhouette. An
// entry with none of these yet stays for the next call.
void NecessaryObjectsByContourControl::update_cells(float /*seconds*/) {
    auto* scene = manager_ ? manager_->scene() : nullptr;
    const auto resources = scene ? get_scene_resources(*scene) : nullptr;
    for (auto it = pending_.begin(); it != pending_.end();) {
        const auto item = (*it)->item.lock();
        if (!item) {
            it = pending_.erase(it);
            continue;
        }
        std::shared_ptr<Sexy::Image> picture;
        if (resources && !item->contour_image_id().empty()) picture = resources->get_image(item->contour_image_id());
        bool made = picture != nullptr;
        if (!made) {
            const auto own = renderable_image(item->renderable());
            if (item->use_own_picture()) {
                picture = own;
                made = true;
            } else if (own) {
                // Made at the cell size, so on_draw() can draw it without scaling.
                picture = make_silhouette(own.get(), cell_dim_.width, cell_dim_.height);
                made = true;
            }
        }
        if (!made) {
            ++it;
            continue;
        }
        (*it)->picture = std::move(picture);
        it = pending_.erase(it);
    }

    // A scene without a resources object has nothing left to load.
    if (!needs_rebuild_ || !manager_ || (resources && !resources->all_loaded())) return;
    // Cleared only past the check above, so a rebuild asked for during loading is delayed and not
    // lost.
    needs_rebuild_ = false;
    // Entries of items that are still alive, by address, so that an item kept in the task list
    // keeps its picture.
    std::map<const ItemByContourSceneObject*, std::shared_ptr<ContourData>> index;
    for (const auto& contour : contours_)
        if (const auto item = contour->item.lock()) index.emplace(item.get(), contour);
    contours_.clear();
    for (const auto& item : manager_->task_list()) {
        if (!item) continue;
        std::shared_ptr<ContourData> entry;
        if (auto found = index.find(item.get()); found != index.end()) {
            entry = found->second;
            // Taken out once used: an item listed twice gets a second entry of its own.
            index.erase(found);
        } else {
            entry = std::make_shared<ContourData>();
            entry->item = item;
        }
        contours_.push_back(entry);
        // The entry may still be waiting from before; queueing it twice would do its picture
        // twice.
        if (!entry->picture && std::find(pending_.begin(), pending_.end(), entry) == pending_.end())
            pending_.push_back(entry);
    }
}

void NecessaryObjectsByContourControl::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    if (!background_ && manager_)
        if (const auto resources = get_scene_object_game_resources(*manager_))
            background_ = resources->get_image("interface/contours_back");
    if (background_) g->DrawImage(background_.get(), 0, 0);
    // cells_ grows but never shrinks here, so it can be longer than contours_ after a rebuild;
    // process_event() checks the index for that reason.
    if (cells_.size() < contours_.size()) cells_.resize(contours_.size());
    for (std::size_t k = 0; k < contours_.size(); ++k) {
        Sexy::Image* picture = contours_[k]->picture.get();
        // No cell is made before there is a picture, so a place not yet drawn cannot be pressed.
        if (!picture) continue;
        auto& cell = cells_[k];
        if (!cell) {
            cell = std::make_shared<CellRectData>();
            cell->spot = std::make_shared<popcap::BasicSpot>();
            cell->holder = std::make_shared<popcap::PropertySpotHolder>(
                cell->spot.get(), this, popcap::common_property_manager_id, false, cell_path(k));
            cell->holder->set_dimensions(cell_dim_);
        }
        const math::Point2<int> p = cell->holder->position();
        if (picture->GetWidth() == cell_dim_.width && picture->GetHeight() == cell_dim_.height)
            g->DrawImage(picture, p.x, p.y);
        else
            draw_fitted(picture, g, p, cell_dim_);
    }
}

popcap::EventFilterResult NecessaryObjectsByContourControl::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::events::CursorEvent*>(&event) != nullptr;
}

// A press inside a cell is consumed even when its item is gone or there is no dispatcher; a press
// between cells is passed on.
popcap::EventProcessResult NecessaryObjectsByContourControl::process_event(const popcap::events::Event& event) {
    if (event.processing_control()) return false;
    const auto* press = dynamic_cast<const popcap::SelectPressEvent*>(&event);
    if (!press || !inside(press->position())) return false;
    const math::Point2<int> origin = absolute_position();
    for (std::size_t k = 0; k < cells_.size(); ++k) {
        const auto& cell = cells_[k];
        if (!cell) continue;
        const math::Point2<int> p = cell->holder->position();
        // Cell positions are relative to the control and the press is not. With the control at
        // (100, 400) and a cell at (60, 5), the rectangle starts at (160, 405).
        const math::Rect2 rect({origin.x + p.x, origin.y + p.y}, cell->holder->dimensions());
        if (!rect.inside(press->position())) continue;
        if (k < contours_.size())
            if (const auto item = contours_[k]->item.lock())
                if (logic::ActionDispatcher* dispatcher = manager_ ? manager_->action_dispatcher() : nullptr)
                    dispatcher->dispatch(SceneObjectAction(logic::events::want_hint, item));
        return true;
    }
    return false;
}

} // namespace orvex::brisvale
