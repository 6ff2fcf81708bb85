// The contour panel: one cell per item of its manager's visible list, each
// showing the item's contour picture (or its white silhouette) over the
// background; cell places are data. A click on a cell asks for a hint.
#pragma once

#include <m/geometry.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class Image;
class MemoryImage;
} // namespace Sexy

namespace orvex::popcap {
class BasicSpot;
class PropertySpotHolder;
} // namespace orvex::popcap

namespace orvex::brisvale {

class ItemByContourSceneObject;
class NecessaryObjectsByContourSceneObject;

class NecessaryObjectsByContourControl : public popcap::Control {
public:
    struct ContourData {
        boost::weak_ptr<ItemByContourSceneObject> item;
        std::shared_ptr<Sexy::Image> picture;
    };
    struct CellRectData {
        std::shared_ptr<popcap::BasicSpot> spot;
        std::shared_ptr<popcap::PropertySpotHolder> holder;
    };

    // Reads "root/gui/necessary_objects_by_contour".
    explicit NecessaryObjectsByContourControl(NecessaryObjectsByContourSceneObject* manager);
    ~NecessaryObjectsByContourControl() override;

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    void on_draw(Sexy::Graphics* g) override;

    // Follows the manager's list at the next update once the scene has loaded.
    void invalidate() { needs_rebuild_ = true; }
    bool needs_rebuild() const { return needs_rebuild_; }
    // Makes the pending pictures, then rebuilds when asked to.
    void update_cells(float seconds);

    // A white silhouette of the image fitted into width x height: every
    // pixel's colour bits set, its alpha kept; empty for a zero side.
    static std::shared_ptr<Sexy::MemoryImage> make_silhouette(Sexy::Image* image, int width, int height);

    const std::vector<std::shared_ptr<ContourData>>& contours() const { return contours_; }
    const std::list<std::shared_ptr<ContourData>>& pending() const { return pending_; }
    const std::vector<std::shared_ptr<CellRectData>>& cells() const { return cells_; }
    math::Dimensions2<int> cell_dim() const { return cell_dim_; }
    // The property path of cell k (from 0).
    std::string cell_path(std::size_t index) const;

private:
    NecessaryObjectsByContourSceneObject* manager_;
    std::shared_ptr<Sexy::Image> background_;
    std::vector<std::shared_ptr<ContourData>> contours_;
    std::list<std::shared_ptr<ContourData>> pending_;
    bool needs_rebuild_ = true;
    math::Dimensions2<int> cell_dim_{50, 50};
    std::unique_ptr<popcap::PropertyControlHolder> rect_holder_;
    std::vector<std::shared_ptr<CellRectData>> cells_;
};

} // namespace orvex::brisvale
