/*
 * Draws the contents of an inventory slot: a picture fitted into the slot, a red rectangle with a
 * name when there is none, and a count. The caller sets position and size before drawing. A scene
 * item asks image() for its picture again when its state changes; a global item overrides image()
 * and gets its picture through a property holder bound to the state; a collection by type keeps
 * one picture and adds a progress strip. The helpers at the top return null when the game or its
 * resources are absent, and the drawing code relies on that.
 */
#include "orvex/brisvale/InventorySlotRenderables.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventorySlotGameObject.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/TextSpot.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/properties/ValueUpdater.h>

#include <m/text.h>
#include <sexy/Font.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SysFont.h>

#include <cmath>

namespace orvex::brisvale {

namespace {

constexpr const char* multi_slot_node = "root/gui/inventory_multi_slot";
constexpr const char* by_type_node = "root/gui/necessary_objects_by_type";
const Sexy::Color opaque_red(255, 0, 0, 255);
const Sexy::Color opaque_black(0, 0, 0, 255);
const Sexy::Color opaque_white(255, 255, 255, 255);

int round_away(float v) { return static_cast<int>(std::lround(v)); }

// The slot rectangle rounded half away from zero.
Sexy::Rect rounded_rect(math::Point2<float> position, math::Dimensions2<float> size) {
    return {round_away(position.x), round_away(position.y), round_away(size.width), round_away(size.height)};
}

// The state is part of the path, so a change of state means reading another node, not another
// value in the same one.
std::string state_node(const InventorySlotGameObject& entry) { return entry.item_path() + "/states/" + entry.state(); }

std::shared_ptr<Sexy::Font> game_font(const popcap_game::logic::BaseGameObject& entry, const std::string& name) {
    if (name.empty() || !entry.game()) return nullptr;
    const auto resources = get_game_resources(*entry.game());
    return resources ? resources->get_font(name) : nullptr;
}

popcap_game::ImagePtr scene_image(const popcap_game::logic::BaseGameObject& entry, const std::string& name) {
    if (!entry.game()) return nullptr;
    const auto resources = get_current_scene_resources(*entry.game());
    return resources ? resources->get_image(name) : nullptr;
}

// A red slot with the text in black "Courier New" 12, centred.
void draw_missing(Sexy::Graphics& g, math::Point2<float> position, math::Dimensions2<float> size,
                  const std::string& text) {
    // The caller's colour is kept here and put back at the end, so a missing picture doesn't tint
    // what is drawn next.
    const Sexy::Color saved = g.GetColor();
    const Sexy::Rect rect = rounded_rect(position, size);
    g.SetColor(opaque_red);
    g.FillRect(rect);
    popcap::TextSpot spot;
    spot.set_font(popcap::sys_font_cache().font("Courier New", 12));
    spot.set_color(opaque_black);
    spot.set_h_align(1);
    spot.set_rect_alignment_ver(1);
    spot.set_rect(math::Rect2({rect.mX, rect.mY}, {rect.mWidth, rect.mHeight}));
    spot.set_text(widen(text));
    spot.draw(&g);
    g.SetColor(saved);
}

} // namespace

void draw_fitted(Sexy::Graphics& g, Sexy::Image& image, math::Point2<float> position, math::Dimensions2<float> size) {
    const math::Dimensions2<float> natural{float(image.GetWidth()), float(image.GetHeight())};
    // fit_dimensions reads the natural size from this variable and writes the fitted size back
    // into it.
    math::Dimensions2<float> fitted = natural;
    math::Point2<float> offset{0, 0};
    popcap::fit_dimensions(size, fitted, offset);
    // One factor serves both axes, which keeps the proportions: a picture 200 wide fitted to 50 is
    // drawn at 0.25. A zero width gives 1 instead of a division by zero.
    const float k = natural.width > 0 ? fitted.width / natural.width : 1.0f;
    popcap::draw_image_scaled_xy(&image, &g, position.x + offset.x, position.y + offset.y, k, k, opaque_white, 0);
}

// ---- Items ---------------------------------------------------------------------------------------

InventorySlotItemRenderable::InventorySlotItemRenderable(const boost::shared_ptr<InventoryItemGameObject>& entry)
    : entry_(entry) {
    // The holder is local, so font and colour are read once, when the renderable is made.
    popcap::PopCapPropertyHolder holder(multi_slot_node, popcap::lang_property_manager_id);
    const std::string font = holder.property("font", std::string());
    counter_color_ = holder.color_property("color", opaque_black);
    if (entry) counter_font_holder_ = game_font(*entry, font);
    // Graphics takes a plain font pointer, and counter_font_holder_ keeps the font behind it
    // alive. A null font turns the counter off in on_draw.
    counter_font_ = counter_font_holder_.get();
}

InventorySlotItemRenderable::~InventorySlotItemRenderable() = default;

InventorySlotItemRenderable::ImagePtr InventorySlotItemRenderable::image() {
    const auto item = entry_.lock();
    if (!item) return nullptr;
    popcap::PopCapPropertyHolder holder(state_node(*item), item->scene_name());
    // A state that names no image falls back to "inventory/" plus the item name.
    const std::string name = holder.property("image", "inventory/" + item->item_name());
    if (ImagePtr found = scene_image(*item, name)) return found;
    // A picture missing from the scene becomes a red square that is cached and fitted like a real
    // one. For scene items the draw_missing branch in on_draw therefore isn't used; it serves
    // global items, whose image() can return null.
    auto red = std::make_shared<Sexy::MemoryImage>(50, 50);
    red->Fill(0xFFFF0000u);
    return red;
}

void InventorySlotItemRenderable::on_draw(Sexy::Graphics& g) {
    const auto item = entry_.lock();
    if (!item) return;
    // The picture is kept while the state stays the same. A null picture is asked for again on
    // each draw, so one that arrives later is still picked up.
    if (!image_ || item->state() != image_state_) {
        image_state_ = item->state();
        image_ = image();
    }
    if (image_) draw_fitted(g, *image_, position(), size());
    else draw_missing(g, position(), size(), item->item_name());
    if (counter_font_) draw_counter(g, *item);
}

void InventorySlotItemRenderable::draw_counter(Sexy::Graphics& g, const InventoryItemGameObject& entry) {
    // The inventory is remembered weakly: this saves the search on each draw without keeping the
    // inventory alive, and once it has gone the search runs again.
    auto inventory = inventory_.lock();
    if (!inventory && entry.game()) {
        inventory = find_game_object<InventoryGameObject>(*entry.game());
        inventory_ = inventory;
    }
    if (!inventory) return;
    const std::string slot_name = entry.slot_name();
    int count = 0;
    for (int i = 0; i < inventory->slots_count(); ++i) {
        const InventorySlotGameObjectPtr top = inventory->slot_item(i);
        // The first slot whose entry has the same slot name supplies the count. If none matches,
        // the count stays 0 and, as with a single item, no number is drawn.
        if (top && top->slot_name() == slot_name) {
            count = inventory->slot_size(i);
            break;
        }
    }
    if (count < 2) return;
    const Sexy::Rect rect = rounded_rect(position(), size());
    const std::wstring text = std::to_wstring(count);
    // Right-aligned at the bottom of the slot, with y as the baseline. For a slot at (100, 20)
    // sized 80 by 80, a text 12 wide and a font of height 16 and ascent 12, this gives x = 168 and
    // y = 96.
    const int x = rect.mX + rect.mWidth - counter_font_->StringWidth(text);
    const int y = rect.mY + rect.mHeight - counter_font_->GetHeight() + counter_font_->GetAscent();
    Sexy::Font* saved_font = g.GetFont();
    const Sexy::Color saved_color = g.GetColor();
    g.SetFont(counter_font_);
    g.SetColor(counter_color_);
    g.DrawString(text, x, y);
    g.SetFont(saved_font);
    g.SetColor(saved_color);
}

// ---- Global items --------------------------------------------------------------------------------

GlobalInventorySlotItemRenderable::GlobalInventorySlotItemRenderable(
    const boost::shared_ptr<InventoryItemGameObject>& entry)
    : InventorySlotItemRenderable(entry) {
    // The base constructor has stored the entry by now, which matters because load() fetches the
    // item through entry() while the state is being bound.
    if (entry) bind_state(*entry);
}

void GlobalInventorySlotItemRenderable::bind_state(const InventoryItemGameObject& entry) {
    holder_state_ = entry.state();
    // Cleared so that the test at the end can tell whether the updater has loaded a picture.
    // Replacing the holder below also drops the one bound to the previous state.
    state_image_.reset();
    state_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(state_node(entry), entry.scene_name());
    // The updater runs while registering and again on every edit; without
    // level data there is nothing to register and the default is loaded.
    const std::string name = state_holder_->property("image", "inventory/" + entry.item_name(),
                                                     properties::make_property_value_updater<const std::string&>(
                                                         [this](const std::string& name) { load(name); }));
    if (!state_image_) load(name);
}

GlobalInventorySlotItemRenderable::~GlobalInventorySlotItemRenderable() = default;

void GlobalInventorySlotItemRenderable::load(const std::string& name) {
    // Clearing first means that a failed lookup leaves no picture, rather than the one of the
    // previous state or name.
    state_image_.reset();
    const auto item = entry();
    if (!item || !item->game()) return;
    // Global items take their pictures from the game's resources, not from those of the current
    // scene, so they don't depend on which scene is open.
    if (const auto resources = get_game_resources(*item->game())) state_image_ = resources->get_image(name);
}

// The updater in the holder captures this object, so the holder is released on removal. The loaded
// picture stays, and image() can still return it.
void GlobalInventorySlotItemRenderable::on_removed() { state_holder_.reset(); }

// Asked again whenever the entry's state changed: the picture follows it, as
// a scene item's does.
InventorySlotItemRenderable::ImagePtr GlobalInventorySlotItemRenderable::image() {
    // Binding records the new state, so repeated calls in the same state return the picture
    // already loaded.
    if (const auto item = entry(); item && item->state() != holder_state_) bind_state(*item);
    return state_image_;
}

// ---- Collections by type -------------------------------------------------------------------------

InventorySlotItemsByTypeRenderable::InventorySlotItemsByTypeRenderable(
    boost::shared_ptr<InventoryItemsByTypeGameObject> entry)
    : entry_(std::move(entry)) {}

InventorySlotItemsByTypeRenderable::~InventorySlotItemsByTypeRenderable() = default;

void InventorySlotItemsByTypeRenderable::make_counter() {
    counter_ = std::make_shared<popcap::TextSpot>();
    counter_->set_h_align(1);
    counter_->set_rect_alignment_ver(1);
    popcap::PopCapPropertyHolder holder(by_type_node, popcap::lang_property_manager_id);
    const std::string font = holder.property("font", std::string());
    const Sexy::Color color = holder.color_property("color", opaque_black);
    // The current value is passed as the default, so the colour stays as it is when the property
    // isn't set.
    back_color_ = holder.color_property("back_color", back_color_);
    counter_->set_font(entry_ ? game_font(*entry_, font) : nullptr);
    counter_->set_color(color);
}

void InventorySlotItemsByTypeRenderable::on_draw(Sexy::Graphics& g) {
    if (!entry_) return;
    const std::string name = "inventory/" + entry_->item_name();
    // Looked up on each draw until found, then kept.
    if (!image_) image_ = scene_image(*entry_, name);
    if (image_) draw_fitted(g, *image_, position(), size());
    else draw_missing(g, position(), size(), name);

    // Made on the first draw and kept, so its font and colours are read once. If no font was
    // found, drawing ends after the picture, without strip or text.
    if (!counter_) make_counter();
    const std::shared_ptr<Sexy::Font>& font = counter_->font();
    if (!font) return;
    const Sexy::Rect rect = rounded_rect(position(), size());
    const int strip = round_away(float(font->GetHeight()));
    // The strip runs along the bottom edge, over the full width and one line high: a slot at y =
    // 20 with height 80 and a font height of 16 puts its top at 84.
    counter_->set_rect(math::Rect2({rect.mX, rect.mY + rect.mHeight - strip}, {rect.mWidth, strip}));
    const ItemsByTypePtr& record = entry_->record();
    const int remaining = record ? static_cast<int>(record->left()) : 0;
    // The text is formatted again only when the remaining number changes. With 5 needed and 2 left
    // it shows current 3 and total 5; without a record both are 0, and without a skin the text is
    // empty.
    if (remaining != shown_remaining_) {
        shown_remaining_ = remaining;
        const int needed = record ? static_cast<int>(record->needed()) : 0;
        popcap::Skin* skin = popcap::skin();
        counter_->set_text(skin ? skin->formatted_text("root/tasks/by_type/@counter",
                                                       {{L"%current%", std::to_wstring(needed - remaining)},
                                                        {L"%total%", std::to_wstring(needed)}})
                                : std::wstring());
    }
    const Sexy::Color saved = g.GetColor();
    g.SetColor(back_color_);
    const math::Rect2& r = counter_->rect();
    // The background is filled before the counter is drawn, or it would cover the text. The
    // rectangle stores its edges, so width and height are differences.
    g.FillRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    g.SetColor(saved);
    counter_->draw(&g);
}

} // namespace orvex::brisvale
