// The items still missing of the inventory item task: by name, with the
// "root/inventory_item_task/@multi_item_slot" count while more than one is
// missing, or by the picture "inventory/" + name.
#pragma once

#include <orvex/popcap/Control.h>

#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class Font;
class Image;
} // namespace Sexy

namespace orvex::brisvale {

class InventoryItemTaskGameObject;

class InventoryItemTaskControl : public popcap::Control {
public:
    static constexpr int item_width = 100;
    static constexpr int item_height = 40;

    explicit InventoryItemTaskControl(InventoryItemTaskGameObject* task);
    ~InventoryItemTaskControl() override;

    // Lays out again when invalidated.
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;

    void invalidate() { invalid_ = true; }
    bool invalid() const { return invalid_; }
    // Lays out now: one item per entry not done.
    void rebuild();
    // The texts shown (by name) and the pictures (by picture).
    const std::vector<std::wstring>& texts() const { return texts_; }
    const std::vector<std::shared_ptr<Sexy::Image>>& pictures() const { return pictures_; }
    void set_font(std::shared_ptr<Sexy::Font> font) { font_ = std::move(font); }

private:
    InventoryItemTaskGameObject* owner_;
    std::vector<std::wstring> texts_;
    std::vector<std::shared_ptr<Sexy::Image>> pictures_;
    std::shared_ptr<Sexy::Font> font_;
    bool invalid_ = true;
};

} // namespace orvex::brisvale
