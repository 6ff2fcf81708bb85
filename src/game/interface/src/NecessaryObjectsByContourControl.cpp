#include "orvex/brisvale/NecessaryObjectsByContourControl.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/NecessaryObjectsByContourSceneObject.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/TaskHelpers.h"

#include <sexy/Graphics.h>
#include <sexy/Image.h>

#include <stdexcept>

namespace orvex::brisvale {

NecessaryObjectsByContourControl::NecessaryObjectsByContourControl(NecessaryObjectsByContourSceneObject* manager)
    : manager_(manager) {}

NecessaryObjectsByContourControl::~NecessaryObjectsByContourControl() = default;

void NecessaryObjectsByContourControl::update_cells(float /*seconds*/) {
    if (!invalid_) return;
    invalid_ = false;
    cells_.clear();
    if (!manager_) return;
    const auto* scene = manager_->scene();
    const auto resources = scene ? get_scene_resources(*scene) : nullptr;
    for (const auto& entry : manager_->task_list()) {
        std::shared_ptr<Sexy::Image> image;
        if (entry->use_own_picture())
            image = object_picture(*entry);
        else if (resources && !entry->contour_image_id().empty())
            image = resources->get_image(entry->contour_image_id());
        cells_.push_back(std::move(image));
    }
    resize({cell_size * static_cast<int>(cells_.size()), cell_size});
}

const std::shared_ptr<Sexy::Image>& NecessaryObjectsByContourControl::cell_image(std::size_t index) const {
    if (index >= cells_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return cells_[index];
}

void NecessaryObjectsByContourControl::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i]) g->DrawImage(cells_[i].get(), cell_size * static_cast<int>(i), 0);
}

} // namespace orvex::brisvale
