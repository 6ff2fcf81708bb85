#include "orvex/brisvale/InventoryItemTaskControl.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InventoryItemTaskGameObject.h"
#include "orvex/brisvale/TaskHelpers.h"

#include <orvex/popcap_game/GameResources.h>
#include <sexy/Font.h>
#include <sexy/Graphics.h>

namespace orvex::brisvale {

namespace {

void replace_all(std::wstring& text, const std::wstring& key, const std::wstring& value) {
    for (std::size_t at = text.find(key); at != std::wstring::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

} // namespace

InventoryItemTaskControl::InventoryItemTaskControl(InventoryItemTaskGameObject* task) : owner_(task) {}

InventoryItemTaskControl::~InventoryItemTaskControl() = default;

void InventoryItemTaskControl::on_update(float seconds) {
    popcap::Control::on_update(seconds);
    if (invalid_) rebuild();
}

void InventoryItemTaskControl::rebuild() {
    invalid_ = false;
    texts_.clear();
    pictures_.clear();
    if (!owner_) return;
    const auto resources = owner_->game() ? get_game_resources(*owner_->game()) : nullptr;
    for (std::size_t i = 0; i < owner_->entry_count(); ++i) {
        if (owner_->is_entry_done(i)) continue;
        const auto& entry = owner_->entry_at(i);
        if (owner_->view_type() == 1) {
            pictures_.push_back(resources ? resources->get_image("inventory/" + entry.name) : nullptr);
            continue;
        }
        std::wstring text = skin_text("root/inventory_item_task/@" + entry.name);
        if (entry.remaining > 1) {
            std::wstring line = skin_text("root/inventory_item_task/@multi_item_slot");
            replace_all(line, L"%item%", text);
            replace_all(line, L"%total%", std::to_wstring(entry.total));
            replace_all(line, L"%current%", std::to_wstring(entry.total - entry.remaining));
            replace_all(line, L"%left%", std::to_wstring(entry.remaining));
            text = std::move(line);
        }
        texts_.push_back(std::move(text));
    }
    const std::size_t count = owner_->view_type() == 1 ? pictures_.size() : texts_.size();
    resize({item_width * static_cast<int>(count), item_height});
}

void InventoryItemTaskControl::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        if (pictures_[i]) g->DrawImage(pictures_[i].get(), item_width * static_cast<int>(i), 0);
    if (!font_) return;
    g->SetFont(font_.get());
    for (std::size_t i = 0; i < texts_.size(); ++i)
        g->DrawString(texts_[i], item_width * static_cast<int>(i), font_->GetAscent());
}

} // namespace orvex::brisvale
