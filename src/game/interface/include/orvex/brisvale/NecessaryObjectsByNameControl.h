// The find-by-name panel: one slot per item of its manager's visible task
// list, centred in a row; newcomers slide in from the right edge and the
// others slide to their new places when one leaves. A click on a name asks
// for a hint on its item.
#pragma once

#include <m/geometry.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <sexy/Color.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class Font;
class Image;
class MemoryImage;
} // namespace Sexy

namespace orvex::popcap {
class TextSpotProp;
}

namespace orvex::popcap_game::logic {
class BaseSceneObject;
}

namespace orvex::brisvale {

class ItemByNameSceneObject;
class NecessaryObjectsByNameSceneObject;

// One name of the panel: its item's title rendered once into a picture.
class NecessaryObjectByNameSlot {
public:
    explicit NecessaryObjectByNameSlot(const boost::shared_ptr<ItemByNameSceneObject>& item);
    virtual ~NecessaryObjectByNameSlot();

    virtual void draw(Sexy::Graphics* g);
    virtual void update(float seconds);
    // The effect of a finished flight into the slot; calls done at once here.
    virtual void play_take_effect(const std::function<void()>& done);
    // The title in the slot's font and colour; empty without font or title.
    virtual std::shared_ptr<Sexy::MemoryImage> render_title();

    void set_position(math::Point2<int> position) { position_ = position; }
    math::Point2<int> position() const { return position_; }
    void set_size(math::Dimensions2<int> size) { size_ = size; }
    const math::Dimensions2<int>& size() const { return size_; }
    boost::weak_ptr<ItemByNameSceneObject> item() const { return item_; }
    // Both drop the picture when the value changes.
    void set_font(Sexy::Font* font);
    void set_color(const Sexy::Color& color);
    Sexy::Font* font() const { return font_; }
    const Sexy::Color& color() const { return color_; }
    const std::wstring& title() const { return title_; }
    float opacity() const { return opacity_; }
    const std::shared_ptr<Sexy::MemoryImage>& picture() const { return picture_; }

    void drop_picture() { picture_.reset(); }
    // The title read again while the item lives in a scene, then rendered.
    void rebuild_picture();
    // The picture's size, rendered first when missing; (0, 0) without one.
    math::Dimensions2<int> natural_size();

private:
    boost::weak_ptr<ItemByNameSceneObject> item_;
    std::wstring title_;
    math::Point2<int> position_{0, 0};
    math::Dimensions2<int> size_{0, 0};
    float opacity_ = 1.0f;
    Sexy::Font* font_ = nullptr;
    Sexy::Color color_{0, 0, 0, 255};
    std::shared_ptr<Sexy::MemoryImage> picture_;
};

using NecessaryObjectByNameSlotPtr = std::shared_ptr<NecessaryObjectByNameSlot>;

// Where a slot rests, relative to the panel, and the sub-pixel part of its
// position while it moves.
struct SlotTarget {
    std::int32_t target_x = 0;
    std::int32_t target_y = 0;
    float remainder_x = 0.0f;
    float remainder_y = 0.0f;
};

class NecessaryObjectsByNameControl : public popcap::Control {
public:
    // Reads "root/gui/necessary_objects_by_name" ("_wide" on a wide screen).
    explicit NecessaryObjectsByNameControl(NecessaryObjectsByNameSceneObject* manager);
    ~NecessaryObjectsByNameControl() override;

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    void on_draw(Sexy::Graphics* g) override;
    void on_dimensions_changed() override;

    virtual NecessaryObjectByNameSlotPtr create_slot(const boost::shared_ptr<ItemByNameSceneObject>& item);
    virtual void adjust_slot_size(NecessaryObjectByNameSlot& slot, math::Dimensions2<int>& size);
    virtual void adjust_start_position(NecessaryObjectByNameSlot& slot, math::Point2<int>& position);
    virtual void adjust_target(NecessaryObjectByNameSlot& slot, SlotTarget& target);
    // "want_hint" with the object on its scene's dispatcher.
    virtual bool request_hint(const boost::shared_ptr<popcap_game::logic::BaseSceneObject>& object);

    // Lays out at the next draw.
    void invalidate() { needs_layout_ = true; }
    bool needs_layout() const { return needs_layout_; }
    std::uint32_t slots_count() const { return static_cast<std::uint32_t>(slots_.size()); }
    // std::out_of_range "invalid vector<T> subscript" outside the slots, as
    // slot_target and slot_size.
    const NecessaryObjectByNameSlotPtr& slot(std::size_t index) const;
    const SlotTarget& slot_target(std::size_t index) const;
    math::Dimensions2<int> slot_size(std::size_t index) const;
    // The first slot of the object; -1 (as unsigned) when none.
    std::uint32_t find_slot(const popcap_game::logic::BaseSceneObject* object) const;
    // The first slot whose rectangle holds the point (relative to the panel).
    NecessaryObjectByNameSlotPtr slot_at(math::Point2<int> point) const;
    // Drops the picture of the slot showing that name; lays out again.
    void release_item(const std::string& name);
    // Moves every slot toward its target.
    void update_slots(float seconds);
    void layout();

    NecessaryObjectsByNameSceneObject* manager() const { return manager_; }
    const std::shared_ptr<Sexy::Image>& background() const { return background_; }
    const std::shared_ptr<Sexy::Image>& delimiter_image() const { return delimiter_image_; }
    math::Vector2<int> delimeter_offset() const { return delimeter_offset_; }
    std::int32_t slot_distance() const { return slot_distance_; }
    Sexy::Font* font() const { return font_.get(); }
    Sexy::Font* small_font() const { return small_font_.get(); }
    const Sexy::Color& color() const { return color_; }
    const Sexy::Color& active_color() const { return active_color_; }
    const NecessaryObjectByNameSlotPtr& hovered_slot() const { return hovered_slot_; }
    const std::vector<std::shared_ptr<popcap::TextSpotProp>>& name_spots() const { return name_spots_; }

private:
    void take_at_once(const boost::shared_ptr<ItemByNameSceneObject>& item);
    // The item's display text, read again only when the language texts
    // changed since it was last read.
    const std::wstring& display_text_of(const ItemByNameSceneObject& item);

    struct DisplayText {
        std::string key, name;
        std::wstring text;
    };
    std::vector<DisplayText> display_texts_;
    std::uint64_t display_texts_revision_ = 0;

    NecessaryObjectsByNameSceneObject* manager_;
    std::shared_ptr<Sexy::Image> background_;
    std::vector<NecessaryObjectByNameSlotPtr> slots_;
    std::vector<std::shared_ptr<popcap::TextSpotProp>> name_spots_;
    std::shared_ptr<Sexy::Font> font_;
    std::shared_ptr<Sexy::Font> small_font_;
    Sexy::Color color_{0, 0, 0, 255};
    Sexy::Color active_color_{255, 255, 255, 255};
    std::shared_ptr<Sexy::Image> delimiter_image_;
    math::Vector2<int> delimeter_offset_{0, 0};
    std::int32_t slot_distance_ = 0;
    NecessaryObjectByNameSlotPtr hovered_slot_;
    std::vector<SlotTarget> targets_;
    std::unique_ptr<popcap::PropertyControlHolder> rect_holder_;
    std::unique_ptr<popcap::PopCapPropertyHolder> prop_holder_;
    bool needs_layout_ = true;
};

} // namespace orvex::brisvale
