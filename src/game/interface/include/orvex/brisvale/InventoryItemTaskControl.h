// The window of the inventory item task: the items still wanted, by name
// (with the "root/inventory_item_task/@multi_item_slot" count while more
// than one is missing) or by the picture "inventory/" + name, laid out by an
// arranger and drawn as image renderables in the window's own layers.
#pragma once

#include <m/geometry.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/Renderables.h>
#include <sexy/Color.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Sexy {
class Image;
}

namespace orvex::popcap_game::gui {
class Arranger;
class SimpleArrangerItem;
} // namespace orvex::popcap_game::gui

namespace orvex::brisvale {

class InventoryItemTaskGameObject;

class InventoryItemTaskControl : public popcap::Control {
public:
    using Entry = std::pair<std::shared_ptr<popcap_game::gui::SimpleArrangerItem>,
                            boost::shared_ptr<popcap_game::ImageRenderable>>;

    // Reads "root/gui/inventory_item_task".
    explicit InventoryItemTaskControl(InventoryItemTaskGameObject* task_object);
    ~InventoryItemTaskControl() override;

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    // Lays out after an invalidation; moves the items.
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;

    void invalidate() { needs_layout_ = true; }
    bool needs_layout() const { return needs_layout_; }

    const std::map<std::string, Entry>& entries() const { return entries_; }
    const std::shared_ptr<popcap_game::gui::Arranger>& arranger() const { return arranger_; }
    popcap_game::RenderLayers& layers() { return layers_; }
    const std::shared_ptr<Sexy::Image>& background() const { return background_; }
    math::Point2<int> content_pos() const { return content_pos_; }
    math::Dimensions2<int> content_dim() const { return content_dim_; }
    math::Vector2<int> items_offset() const { return items_offset_; }
    std::int32_t columns() const { return columns_; }
    std::int32_t item_image_height() const { return item_image_height_; }
    const std::string& items_font() const { return items_font_; }
    const Sexy::Color& items_font_color() const { return items_font_color_; }
    // The name text of the entry at the index (the multi-item text while
    // more than one is missing).
    std::wstring item_text(std::size_t index) const;

private:
    void layout();

    InventoryItemTaskGameObject* task_object_;
    bool needs_layout_ = true;
    std::map<std::string, Entry> entries_;
    std::shared_ptr<popcap_game::gui::Arranger> arranger_;
    popcap_game::RenderLayers layers_;
    std::shared_ptr<Sexy::Image> background_;
    math::Point2<int> content_pos_{0, 0};
    math::Dimensions2<int> content_dim_{50, 50};
    math::Vector2<int> items_offset_{0, 0};
    std::int32_t columns_ = 4;
    std::int32_t item_image_height_ = 50;
    std::string items_font_;
    Sexy::Color items_font_color_{255, 255, 255, 255};
    std::unique_ptr<popcap::PropertyControlHolder> rect_holder_;
    std::unique_ptr<popcap::PopCapPropertyHolder> prop_holder_;
};

} // namespace orvex::brisvale
