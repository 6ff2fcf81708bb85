/*
 * Shows the unfinished entries of an item task in a window, as pictures or as text, and keeps the
 * cursor normal over the window's solid parts. The constructor reads the geometry and fonts;
 * on_update rebuilds the content through layout() when needs_layout_ is set, then advances it, and
 * on_draw paints it over the background. Each entry has one renderable, which the arranger moves
 * and layers_ draws.
 */
#include "orvex/brisvale/InventoryItemTaskControl.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InventoryItemTaskGameObject.h"
#include "orvex/brisvale/TaskHelpers.h"

#include <m/text.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/gui/Arrangers.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <sexy/Font.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>
#include <sexy/MemoryImage.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

constexpr const char* window_node = "root/gui/inventory_item_task";

// A square of the side, cleared, with the image drawn fitted and centred;
// empty for a zero side or an empty image.
std::shared_ptr<Sexy::MemoryImage> fitted_square(Sexy::Image* image, int side) {
    if (!image || side <= 0 || image->GetWidth() <= 0 || image->GetHeight() <= 0) return nullptr;
    math::Dimensions2<int> size{image->GetWidth(), image->GetHeight()};
    math::Point2<int> offset{};
    // The call takes the natural size and overwrites it with the fitted one, which is why the size
    // is checked again: a very thin picture may shrink to nothing.
    popcap::fit_dimensions({side, side}, size, offset);
    if (size.width <= 0 || size.height <= 0) return nullptr;
    auto square = std::make_shared<Sexy::MemoryImage>(side, side);
    square->Clear();
    Sexy::Graphics g(square.get());
    popcap::draw_image_stretched(image, &g, offset.x, offset.y, size.width, size.height);
    return square;
}

} // namespace

InventoryItemTaskControl::InventoryItemTaskControl(InventoryItemTaskGameObject* task_object)
    : task_object_(task_object) {
    // Geometry comes from the common properties, while the font and its colour come from the
    // language ones and can therefore differ by language.
    rect_holder_ = std::make_unique<popcap::PropertyControlHolder>(this, popcap::common_property_manager_id, window_node);
    prop_holder_ = std::make_unique<popcap::PopCapPropertyHolder>(window_node, popcap::lang_property_manager_id);
    content_pos_ = rect_holder_->point_property("content_pos", {0, 0});
    content_dim_ = rect_holder_->dimensions_property("content_dim", {50, 50});
    items_offset_ = rect_holder_->vector_property("items_offset", {0, 0});
    columns_ = rect_holder_->int_property("columns", 4);
    item_image_height_ = rect_holder_->int_property("item_image_height", 50);
    items_font_ = prop_holder_->property("items_font", "");
    items_font_color_ = prop_holder_->color_property("items_font_color", Sexy::Color(255, 255, 255, 255));
    if (const auto resources = task_object_ ? get_game_resources_of(*task_object_) : nullptr)
        background_ = resources->get_image("interface/inventory_item_task");
    // In design mode the window takes the size of its background instead of the stored one.
    if (background_ && popcap::debug_design_mode())
        rect_holder_->set_dimensions({background_->GetWidth(), background_->GetHeight()});
}

InventoryItemTaskControl::~InventoryItemTaskControl() {
    layers_.clear();
    entries_.clear();
    arranger_.reset();
    rect_holder_.reset();
    prop_holder_.reset();
}

std::wstring InventoryItemTaskControl::item_text(std::size_t index) const {
    // task_object_ isn't checked here; layout(), the caller, returns early without one.
    const auto& entry = task_object_->entry_at(index);
    std::wstring name = skin_text("root/inventory_item_task/@" + entry.name);
    // With one or none left the plain name is enough, even if the total was larger. Otherwise the
    // counts are filled in: total 5 with 2 remaining gives current 3 and left 2.
    if (entry.remaining <= 1) return name;
    std::wstring text = skin_text("root/inventory_item_task/@multi_item_slot");
    apply_substitutions(text, {{L"%item%", name},
                               {L"%total%", std::to_wstring(entry.total)},
                               {L"%current%", std::to_wstring(entry.total - entry.remaining)},
                               {L"%left%", std::to_wstring(entry.remaining)}});
    return text;
}

void InventoryItemTaskControl::layout() {
    needs_layout_ = false;
    // The arranger goes before the renderables because its items reach them through plain
    // pointers. Without a task object it stays null, and on_update then has nothing to advance.
    arranger_.reset();
    entries_.clear();
    layers_.clear();
    if (!task_object_) return;
    const math::Rect2 frame(content_pos_, content_dim_);
    const math::Point2<int> gap{items_offset_.x, items_offset_.y};
    const bool pictures = task_object_->view_type() == 1;
    if (pictures) {
        auto arranger = std::make_shared<popcap_game::gui::RectangleArranger>();
        arranger->setup(frame, gap, true, 2);
        arranger_ = arranger;
    } else {
        auto arranger = std::make_shared<popcap_game::gui::ColumnArranger>();
        // The column count is raised to at least 1 before the cast, since a negative number would
        // turn into a huge unsigned one.
        arranger->setup(frame, gap, static_cast<std::uint32_t>(columns_ > 0 ? columns_ : 1), true, 1);
        arranger_ = arranger;
    }
    const auto resources = get_game_resources_of(*task_object_);
    const auto font = resources && !items_font_.empty() ? resources->get_font(items_font_) : nullptr;
    const math::Dimensions2<int> window = popcap::application_dimensions();

    for (std::size_t i = 0; i < task_object_->entry_count(); ++i) {
        // Finished entries are skipped before anything is added for them, so the rest close up
        // without a gap.
        if (task_object_->is_entry_done(i)) continue;
        const auto& name = task_object_->entry_at(i).name;
        auto renderable = boost::make_shared<popcap_game::ImageRenderable>(nullptr, 0);
        popcap_game::ImageRenderable* r = renderable.get();
        // The callbacks hold a plain pointer, so the renderable must live as long as this item is
        // in use; entries_ and layers_ see to that. Size and position are read when asked for, not
        // copied now.
        auto item = std::make_shared<popcap_game::gui::SimpleArrangerItem>(
            [r](math::Point2<int> p) { r->set_position(p); }, [r] { return r->rounded_position(); },
            [r] { return r->image_dimensions(); });
        std::shared_ptr<Sexy::Image> picture;
        if (pictures) {
            if (const auto image = resources ? resources->get_image("inventory/" + name) : nullptr)
                picture = fitted_square(image.get(), item_image_height_);
        } else if (font) {
            const std::wstring text = item_text(i);
            const int width = font->StringWidth(text), height = font->GetHeight();
            if (width > 0 && height > 0) {
                // The text is drawn once into an image of its own size, so the arranger can place
                // it like a picture. Starting the baseline at the ascent puts the top of the line
                // at the image's upper edge.
                auto image = std::make_shared<Sexy::MemoryImage>(width, height);
                image->Clear();
                Sexy::Graphics g(image.get());
                font->DrawString(&g, 0, font->GetAscent(), text, items_font_color_,
                                 Sexy::Rect(0, 0, window.width, window.height));
                picture = std::move(image);
            }
        }
        // The image must be set before the item is arranged, because the arranger learns its size
        // from it. An entry without a picture is still added, with an empty renderable.
        if (picture) renderable->set_image(std::move(picture));
        entries_[name] = Entry(item, renderable);
        arranger_->add(item);
        layers_.add(renderable, 0);
    }
    arranger_->arrange();
}

void InventoryItemTaskControl::on_update(float seconds) {
    popcap::Control::on_update(seconds);
    // Rebuilding here, before the update calls, means the new arranger and layers are advanced in
    // the same frame in which they were made.
    if (needs_layout_) layout();
    if (!arranger_) return;
    arranger_->update(seconds);
    layers_.update(seconds);
}

void InventoryItemTaskControl::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    if (background_) g->DrawImage(background_.get(), 0, 0);
    layers_.draw(*g);
}

popcap::EventFilterResult InventoryItemTaskControl::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::events::CursorEvent*>(&event) != nullptr;
}

popcap::EventProcessResult InventoryItemTaskControl::process_event(const popcap::events::Event& event) {
    // Without a background there is no solid area to test, so events pass through.
    if (event.processing_control() || !background_) return false;
    const auto* cursor = dynamic_cast<const popcap::CursorEvent*>(&event);
    if (!cursor || !inside(cursor->position())) return false;
    const math::Point2<int> origin = absolute_position();
    const math::Point2<int> p{cursor->position().x - origin.x, cursor->position().y - origin.y};
    // The pixel is looked up in window coordinates: with the window at (200, 100), a cursor at
    // (250, 130) tests pixel (50, 30). Where the background isn't solid the event is reported as
    // not handled.
    if (popcap_game::is_image_pixel_not_solid(background_.get(), p)) return false;
    if (logic::ActionDispatcher* dispatcher = task_object_ ? task_object_->action_dispatcher() : nullptr)
        dispatcher->dispatch(logic::SetCursorAction("normal"));
    // A solid pixel takes the event even when there is no dispatcher to change the cursor.
    return true;
}

} // namespace orvex::brisvale
