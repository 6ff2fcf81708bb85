// The contour panel: one cell per entry of its manager's task list, each
// showing the entry's silhouette, rebuilt when invalidated.
#pragma once

#include <orvex/popcap/Control.h>

#include <memory>
#include <vector>

namespace Sexy {
class Image;
}

namespace orvex::brisvale {

class NecessaryObjectsByContourSceneObject;

class NecessaryObjectsByContourControl : public popcap::Control {
public:
    static constexpr int cell_size = 80;

    explicit NecessaryObjectsByContourControl(NecessaryObjectsByContourSceneObject* manager);
    ~NecessaryObjectsByContourControl() override;

    void on_draw(Sexy::Graphics* g) override;

    void invalidate() { invalid_ = true; }
    bool invalid() const { return invalid_; }
    // Rebuilds the cells when invalidated.
    void update_cells(float seconds);
    std::size_t cells_count() const { return cells_.size(); }
    // The picture of a cell: the item's own picture when it asks for it,
    // else its contour picture of the scene's resources; empty when none.
    const std::shared_ptr<Sexy::Image>& cell_image(std::size_t index) const;

private:
    NecessaryObjectsByContourSceneObject* manager_;
    std::vector<std::shared_ptr<Sexy::Image>> cells_;
    bool invalid_ = true;
};

} // namespace orvex::brisvale
