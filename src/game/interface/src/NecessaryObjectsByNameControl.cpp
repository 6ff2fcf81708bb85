/*
 * Shows the manager's tasks as a centred row of names that glide to their places, lights the name
 * under the cursor and answers a press with a hint request. layout() matches slots to tasks, picks
 * the font and fills targets_, which runs parallel to slots_; update_slots() then moves each slot
 * towards its target. Changed properties and sizes just set needs_layout_, and the next on_draw()
 * does the layout before drawing. A press acts on hovered_slot_, so a position event has to come
 * before it.
 */
#include "orvex/brisvale/NecessaryObjectsByNameControl.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <m/text.h>
#include <orvex/popcap/BasicSpot.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/TextSpotProp.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/GameResourcesLoaders.h>
#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/Properties.h>
#include <orvex/properties/ValueUpdater.h>

#include <sexy/Font.h>
#include <sexy/Graphics.h>
#include <sexy/KeyCodes.h>
#include <sexy/MemoryImage.h>
#include <win/crt.h>
#include <win/user.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <map>
#include <stdexcept>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

constexpr const char* panel_node = "root/gui/necessary_objects_by_name";
constexpr const char* name_spots_node = "for_remove/necessary_objects_by_name/object_names/slot_";

// T cannot be deduced from a lambda, so callers name it.
template <class T>
properties::PropertyValueUpdaterPtr updater(std::function<void(T)> setter) {
    return properties::make_property_value_updater<T>(std::move(setter));
}

// An item without a scene gets a key built with an empty scene name.
std::string item_name_key(const ItemByNameSceneObject& item) {
    const auto* scene = item.scene();
    return object_name_key(scene ? scene->name() : std::string(), item.objects_folder(), item.name());
}

// The skin text of the item's object-name key, else its name.
std::wstring display_text(const ItemByNameSceneObject& item) {
    const std::string key = item_name_key(item);
    if (popcap::Skin* look = popcap::skin(); look && look->text_exists(key)) return look->text(key);
    return widen(item.name());
}

// A multi-item stands for one of its pieces drawn at random; none without
// pieces or when the drawn one is gone.
ItemByNameSceneObjectPtr random_piece(const ItemByNameSceneObjectPtr& item) {
    const auto multi = boost::dynamic_pointer_cast<MultiItemByNameSceneObject>(item);
    // An ordinary item stands for itself.
    if (!multi) return item;
    const auto& pieces = multi->pieces();
    if (pieces.empty()) return nullptr;
    // The remainder keeps the index in range: a draw of 17 with 5 pieces takes piece 2.
    return pieces[static_cast<std::size_t>(win::crt::rand()) % pieces.size()].lock();
}

// The high bit of the key state tells that the key is down; the low bit, the toggle state, is
// ignored.
bool ctrl_held() { return (::GetKeyState(Sexy::KEYCODE_CONTROL) & 0x8000) != 0; }

} // namespace

// Slot.

NecessaryObjectByNameSlot::NecessaryObjectByNameSlot(const boost::shared_ptr<ItemByNameSceneObject>& item)
    : item_(item), title_(item ? item->task_title() : std::wstring()) {}

NecessaryObjectByNameSlot::~NecessaryObjectByNameSlot() = default;

void NecessaryObjectByNameSlot::update(float /*seconds*/) {}

// There is no effect to wait for here, so done runs within this call.
void NecessaryObjectByNameSlot::play_take_effect(const std::function<void()>& done) {
    if (done) done();
}

// The picture stays while font and colour stay: a layout or a hover that
// sets them again draws the same title without rendering it anew.
void NecessaryObjectByNameSlot::set_font(Sexy::Font* font) {
    if (font == font_) return;
    font_ = font;
    drop_picture();
}

void NecessaryObjectByNameSlot::set_color(const Sexy::Color& color) {
    if (color == color_) return;
    color_ = color;
    drop_picture();
}

// Null without a font, a title or a positive text size; callers have to expect that.
std::shared_ptr<Sexy::MemoryImage> NecessaryObjectByNameSlot::render_title() {
    if (!font_ || title_.empty()) return nullptr;
    const int width = font_->StringWidth(title_);
    const int height = font_->GetHeight();
    if (width <= 0 || height <= 0) return nullptr;
    auto picture = std::make_shared<Sexy::MemoryImage>(width, height);
    picture->Clear();
    Sexy::Graphics g(picture.get());
    // The text is placed by its baseline. With an ascent of 18 and a height of 24 the baseline
    // lies at row 18, which leaves 6 rows for what hangs below it.
    font_->DrawString(&g, 0, font_->GetAscent(), title_, color_, Sexy::Rect(0, 0, width, height));
    return picture;
}

void NecessaryObjectByNameSlot::rebuild_picture() {
    drop_picture();
    // The title is read again only while the item lives in a scene. After that the last title
    // stays, so the slot can still be drawn.
    if (const auto item = item_.lock(); item && item->scene()) title_ = item->task_title();
    picture_ = render_title();
}

// The unscaled size of the rendered title, rendering it first if need be. The font must be set
// before, or the answer is 0 by 0.
math::Dimensions2<int> NecessaryObjectByNameSlot::natural_size() {
    if (!picture_) rebuild_picture();
    return picture_ ? math::Dimensions2<int>{picture_->GetWidth(), picture_->GetHeight()} : math::Dimensions2<int>{0, 0};
}

// Scales the title to the slot's width, keeps its proportions and centres it in the slot's height.
void NecessaryObjectByNameSlot::draw(Sexy::Graphics* g) {
    if (!g) return;
    if (!picture_) rebuild_picture();
    // A zero width would be divided by below.
    if (!picture_ || picture_->GetWidth() <= 0) return;
    const float factor = static_cast<float>(size_.width) / static_cast<float>(picture_->GetWidth());
    // Written as negated comparisons so that a NaN is turned away as well as zero and negative
    // values.
    if (!(opacity_ > 0.0f) || !(factor > 0.0f)) return;
    // A 120 by 24 picture in a 60 by 40 slot has factor 0.5 and is 12 high; 40 - 12 + 0.5 is cut
    // to 28, and half of that puts it 14 below the slot's top.
    const int y = position_.y +
                  static_cast<int>(std::trunc(static_cast<float>(size_.height) -
                                              static_cast<float>(picture_->GetHeight()) * factor + 0.5f)) / 2;
    popcap::draw_image_scaled_alpha(picture_.get(), g, position_.x, y, opacity_ > 1.0f ? 1.0f : opacity_, factor, 0);
}

// Panel.

NecessaryObjectsByNameControl::NecessaryObjectsByNameControl(NecessaryObjectsByNameSceneObject* manager)
    : manager_(manager) {
    const std::string path = is_wide_screen() ? std::string(panel_node) + "_wide" : std::string(panel_node);
    // Background, distance and delimiter are read from the common properties, font and colours
    // from the language ones, both at the same path.
    rect_holder_ = std::make_unique<popcap::PropertyControlHolder>(this, popcap::common_property_manager_id, path);
    prop_holder_ = std::make_unique<popcap::PopCapPropertyHolder>(path, popcap::lang_property_manager_id);
    const auto resources = manager_ ? get_scene_object_game_resources(*manager_) : nullptr;
    // Both helpers hold their own copy of the resources pointer, so updaters that run later can
    // still use it. An empty name gives null, which on_draw() takes as no picture and layout() as
    // no font.
    const auto image = [resources](const std::string& name) {
        return resources && !name.empty() ? resources->get_image(name) : nullptr;
    };
    const auto font = [resources](const std::string& name) {
        return resources && !name.empty() ? resources->get_font(name) : nullptr;
    };

    const auto set_background = [this, image](const std::string& name) { background_ = image(name); };
    // The pattern for each property here: the setter is called with the present value and is also
    // handed over as the updater for later changes.
    set_background(rect_holder_->property("background", "interface/by_name_bg", updater<std::string>(set_background)));
    const auto set_distance = [this](int distance) {
        slot_distance_ = distance;
        needs_layout_ = true;
    };
    set_distance(rect_holder_->int_property("slot_distance", 0, updater<int>(set_distance)));
    const auto set_delimiter = [this, image](const std::string& name) { delimiter_image_ = image(name); };
    set_delimiter(rect_holder_->property("delimeter_image", "", updater<std::string>(set_delimiter)));
    const auto set_offset = [this](math::Vector2<int> offset) { delimeter_offset_ = offset; };
    set_offset(rect_holder_->vector_property("delimeter_offset", {0, 0}, updater<math::Vector2<int>>(set_offset)));

    const auto set_font = [this, font](const std::string& name) {
        font_ = font(name);
        needs_layout_ = true;
    };
    set_font(prop_holder_->property("font", "", updater<std::string>(set_font)));
    const auto set_small_font = [this, font](const std::string& name) {
        small_font_ = font(name);
        needs_layout_ = true;
    };
    set_small_font(prop_holder_->property("small_font", "", updater<std::string>(set_small_font)));
    const auto set_color = [this](Sexy::Color color) {
        color_ = color;
        // Slots already made are recoloured at once; layout() sets the colour just on new ones.
        for (const auto& slot : slots_) slot->set_color(color_);
        needs_layout_ = true;
    };
    set_color(prop_holder_->color_property("color", Sexy::Color(0, 0, 0, 255), updater<Sexy::Color>(set_color)));
    // No layout is needed, as this colour is applied when the cursor moves over a slot.
    const auto set_active = [this](Sexy::Color color) { active_color_ = color; };
    set_active(
        prop_holder_->color_property("active_color", Sexy::Color(255, 255, 255, 255), updater<Sexy::Color>(set_active)));
}

// The updaters and the name spots refer to this control, so they are released while its members
// still exist.
NecessaryObjectsByNameControl::~NecessaryObjectsByNameControl() {
    name_spots_.clear();
    rect_holder_.reset();
    prop_holder_.reset();
}

// layout() calls this for a task that has no slot yet.
NecessaryObjectByNameSlotPtr NecessaryObjectsByNameControl::create_slot(
    const boost::shared_ptr<ItemByNameSceneObject>& item) {
    return std::make_shared<NecessaryObjectByNameSlot>(item);
}

// These three change nothing here. layout() passes each the value it has worked out and goes on
// with whatever is left in the reference: the size of every slot, the starting position of new
// slots, and the target of every slot.
void NecessaryObjectsByNameControl::adjust_slot_size(NecessaryObjectByNameSlot&, math::Dimensions2<int>&) {}
void NecessaryObjectsByNameControl::adjust_start_position(NecessaryObjectByNameSlot&, math::Point2<int>&) {}
void NecessaryObjectsByNameControl::adjust_target(NecessaryObjectByNameSlot&, SlotTarget&) {}

// Answers true even when there is no object or dispatcher, so the press that led here counts as
// processed.
bool NecessaryObjectsByNameControl::request_hint(const boost::shared_ptr<logic::BaseSceneObject>& object) {
    if (logic::ActionDispatcher* dispatcher = object ? object->action_dispatcher() : nullptr)
        dispatcher->dispatch(SceneObjectAction(logic::events::want_hint, object));
    return true;
}

void NecessaryObjectsByNameControl::on_dimensions_changed() {
    popcap::Control::on_dimensions_changed();
    needs_layout_ = true;
}

// The reference points into slots_, which layout() rebuilds, so it must not be kept across a
// layout.
const NecessaryObjectByNameSlotPtr& NecessaryObjectsByNameControl::slot(std::size_t index) const {
    if (index >= slots_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return slots_[index];
}

const SlotTarget& NecessaryObjectsByNameControl::slot_target(std::size_t index) const {
    if (index >= targets_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return targets_[index];
}

math::Dimensions2<int> NecessaryObjectsByNameControl::slot_size(std::size_t index) const {
    return slot(index)->size();
}

// The largest 32-bit value, 0xFFFFFFFF, means not found; a null object is never found, even if a
// slot's item has expired.
std::uint32_t NecessaryObjectsByNameControl::find_slot(const logic::BaseSceneObject* object) const {
    if (!object) return std::uint32_t(-1);
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i]->item().lock().get() == object) return static_cast<std::uint32_t>(i);
    return std::uint32_t(-1);
}

// The point is relative to the control. Slots are tested where they are now, not at their targets,
// so a gliding name can be hit on its way.
NecessaryObjectByNameSlotPtr NecessaryObjectsByNameControl::slot_at(math::Point2<int> point) const {
    for (const auto& slot : slots_)
        if (math::Rect2(slot->position(), slot->size()).inside(point)) return slot;
    return nullptr;
}

void NecessaryObjectsByNameControl::release_item(const std::string& name) {
    for (const auto& slot : slots_)
        if (const auto item = slot->item().lock(); item && item->name() == name) {
            // The next measuring or drawing renders the title anew, with the text read from the
            // item again.
            slot->drop_picture();
            break;
        }
    needs_layout_ = true;
}

// Keeps the texts between layouts so that they are not looked up each time. The reference points
// into the list, which the next call may clear or extend, so it has to be used before that.
const std::wstring& NecessaryObjectsByNameControl::display_text_of(const ItemByNameSceneObject& item) {
    popcap::Skin* look = popcap::skin();
    const std::uint64_t revision = look ? look->texts_revision() : 0;
    // A handful of names per scene; a list grown past that starts again.
    if (revision != display_texts_revision_ || display_texts_.size() >= 64) {
        display_texts_.clear();
        display_texts_revision_ = revision;
    }
    const std::string key = item_name_key(item);
    // The name is compared as well as the key, since display_text() falls back to it when the key
    // has no text.
    for (const DisplayText& known : display_texts_)
        if (known.key == key && known.name == item.name()) return known.text;
    std::wstring text = display_text(item);
    // Reading the text may add it to the texts (when missing ones are made).
    if (revision != (look ? look->texts_revision() : 0)) {
        // The kept texts may be out of date now. Revision 0 is stored with the new entry, so a
        // later call that finds another revision clears the list and reads again.
        display_texts_.clear();
        display_texts_revision_ = 0;
    }
    display_texts_.push_back({key, item.name(), std::move(text)});
    return display_texts_.back().text;
}

// Slots are found again by item, so a name that stays keeps its position and glides to the new
// target. The steps depend on each other: the font is chosen first, then the slots are measured
// with it, then the total width gives the centred targets.
void NecessaryObjectsByNameControl::layout() {
    needs_layout_ = false;
    std::map<const ItemByNameSceneObject*, NecessaryObjectByNameSlotPtr> index;
    for (const auto& slot : slots_)
        if (const auto item = slot->item().lock()) index.emplace(item.get(), slot);
    // Held to the end of the function, so the old slots stay alive while they are being matched.
    const auto old_slots = std::move(slots_);
    slots_.clear();
    targets_.clear();
    // Without a font the row stays empty. The flag is already cleared, and setting a font raises
    // it again.
    if (!font_) return;

    // Gives the reference below something to bind to when there is no manager.
    static const NecessaryObjectsByNameSceneObject::TaskList no_items;
    const auto& items = manager_ ? manager_->task_list() : no_items;
    // The width of the whole row in the normal font. Names of 300, 280 and 260 with a distance of
    // 20 make 880; in a panel 800 wide that is too much, and the small font is used for all names,
    // if there is one.
    int total = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) total += slot_distance_;
        if (items[i]) total += font_->StringWidth(display_text_of(*items[i]));
    }
    Sexy::Font* chosen = total > dimensions().width && small_font_ ? small_font_.get() : font_.get();

    std::size_t new_count = 0;
    int running = 0;
    for (const auto& item : items) {
        if (!item) continue;
        NecessaryObjectByNameSlotPtr slot;
        if (auto found = index.find(item.get()); found != index.end()) {
            slot = found->second;
            // What is left in the index after the loop are slots whose items have left the task
            // list; the hover check below relies on that.
            index.erase(found);
        } else {
            slot = create_slot(item);
            slot->set_color(color_);
            ++new_count;
        }
        // The font comes before the measuring, because natural_size() renders the title with it.
        // The slot takes the panel's full height and draw() centres the title in it.
        slot->set_font(chosen);
        math::Dimensions2<int> size{slot->natural_size().width, dimensions().height};
        adjust_slot_size(*slot, size);
        slot->set_size(size);
        if (!slots_.empty()) running += slot_distance_;
        running += size.width;
        slots_.push_back(slot);
    }

    // A row of 600 in a panel of 800 starts at 100. A row wider than the panel gets a negative
    // start and hangs over on both sides.
    int x = (dimensions().width - running) / 2;
    int start = 0;
    targets_.resize(slots_.size());
    // Counts the new slots as the last ones, which fits a task list that gets its new items at the
    // end.
    const std::size_t first_new = slots_.size() - new_count;
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        NecessaryObjectByNameSlot& slot = *slots_[k];
        // New slots line up from the right edge and slide in. In a panel 800 wide with a distance
        // of 20, new names of 100 and 150 start at 800 and 920.
        if (k == first_new) start = dimensions().width;
        if (k >= first_new) {
            math::Point2<int> position{start, 0};
            adjust_start_position(slot, position);
            slot.set_position(position);
        }
        // Remainders start at zero, as the slot's position is a whole number at this point.
        targets_[k] = SlotTarget{x, 0, 0.0f, 0.0f};
        adjust_target(slot, targets_[k]);
        x += slot.size().width + slot_distance_;
        start += slot.size().width + slot_distance_;
    }

    // The hovered slot is let go when its item is gone or no longer a task, so that a press cannot
    // ask a hint for it.
    if (hovered_slot_)
        if (const auto item = hovered_slot_->item().lock(); !item || index.count(item.get()) != 0)
            hovered_slot_.reset();

    // In design mode each slot also gets a text spot at its target, numbered from 1, through which
    // its text can be edited.
    if (popcap::debug_design_mode()) {
        name_spots_.resize(slots_.size());
        const auto resources = manager_ ? get_scene_object_game_resources(*manager_) : nullptr;
        for (std::size_t k = 0; k < slots_.size(); ++k) {
            auto& spot = name_spots_[k];
            // Spots are made once per place and kept; each layout gives them the key, position and
            // size of the slot now standing there.
            if (!spot) {
                spot = std::make_shared<popcap::TextSpotProp>(
                    this, name_spots_node + std::to_string(k + 1),
                    std::make_shared<popcap_game::gui::GameResourcesFontLoader>(resources), std::string(),
                    popcap::lang_property_manager_id, popcap::lang_property_manager_id);
                if (properties::PropertyManager* manager = popcap::lang_property_manager()) manager->set_modified();
            }
            const auto item = slots_[k]->item().lock();
            if (!item) continue;
            spot->set_text_key(item_name_key(*item));
            // The name is copied, so the callback does not depend on the item staying alive.
            spot->set_on_change([this, name = item->name()] { release_item(name); });
            spot->property_holder().set_position({targets_[k].target_x, targets_[k].target_y});
            spot->property_holder().set_dimensions(slots_[k]->size());
        }
    }
    // The slots not reused go with the old list here.
}

// Each step covers a share of the distance that is left, so slots start fast and slow down near
// the target.
void NecessaryObjectsByNameControl::update_slots(float seconds) {
    for (const auto& slot : slots_) slot->update(seconds);
    // A tenth of the way per 0.032 seconds: with 100 pixels to go, a step of that length moves 10.
    const float f = seconds / 0.032f * 0.1f;
    for (std::size_t k = 0; k < slots_.size() && k < targets_.size(); ++k) {
        NecessaryObjectByNameSlot& slot = *slots_[k];
        SlotTarget& t = targets_[k];
        // Slot positions are whole pixels, so the fraction is carried in the target. Without it,
        // steps of less than a pixel would be lost and a slot could stop short.
        float cx = static_cast<float>(slot.position().x) + t.remainder_x;
        float cy = static_cast<float>(slot.position().y) + t.remainder_y;
        const float tx = static_cast<float>(t.target_x), ty = static_cast<float>(t.target_y);
        // Exact comparison works because arriving sets the whole target position and clears the
        // remainders.
        if (cx == tx && cy == ty) continue;
        cx += (tx - cx) * f;
        cy += (ty - cy) * f;
        const float dx = tx - cx, dy = ty - cy;
        // Less than a pixel away the slot is put on the target, as the shrinking steps alone would
        // take very long to get there.
        if (std::sqrt(dx * dx + dy * dy) < 1.0f) {
            slot.set_position({t.target_x, t.target_y});
            t.remainder_x = t.remainder_y = 0.0f;
        } else {
            // Rounding down keeps the remainder from 0 up to 1 for negative positions too: -3.25
            // becomes -4 and 0.75.
            const float fx = std::floor(cx), fy = std::floor(cy);
            slot.set_position({static_cast<int>(fx), static_cast<int>(fy)});
            t.remainder_x = cx - fx;
            t.remainder_y = cy - fy;
        }
    }
}

void NecessaryObjectsByNameControl::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    if (background_) g->DrawImage(background_.get(), 0, 0);
    // Has to come before the loop, since it replaces slots_ and sets the fonts and sizes drawn
    // with.
    if (needs_layout_) layout();
    for (const auto& slot : slots_) {
        // Each slot draws through its own copy, so graphics state it changes does not reach the
        // next slot.
        Sexy::Graphics copy(*g);
        slot->draw(&copy);
    }
    if (!delimiter_image_ || slots_.size() < 2) return;
    const int y = dimensions().height / 2 - delimiter_image_->GetHeight() / 2;
    for (std::size_t k = 0; k + 1 < slots_.size(); ++k) {
        const NecessaryObjectByNameSlot& slot = *slots_[k];
        // Centred in the gap after the slot: a slot at 100 that is 80 wide, a distance of 20 and a
        // delimiter 6 wide give 100 + 80 + 10 - 3 = 187. The slot's current position is used, so
        // delimiters move along with the names.
        const int x = slot.position().x + slot.size().width + slot_distance_ / 2 - delimiter_image_->GetWidth() / 2;
        g->DrawImage(delimiter_image_.get(), x, y);
    }
}

popcap::EventFilterResult NecessaryObjectsByNameControl::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::events::CursorEvent*>(&event) != nullptr;
}

// Handles moves, select presses and context presses in turn; events that already have a processing
// control are left alone.
popcap::EventProcessResult NecessaryObjectsByNameControl::process_event(const popcap::events::Event& event) {
    if (event.processing_control()) return false;
    const auto* cursor = dynamic_cast<const popcap::CursorEvent*>(&event);
    if (!cursor) return false;
    const math::Point2<int> origin = absolute_position();
    const math::Point2<int> point{cursor->position().x - origin.x, cursor->position().y - origin.y};

    if (dynamic_cast<const popcap::PositionEvent*>(&event)) {
        NecessaryObjectByNameSlotPtr under = slot_at(point);
        bool processed = false;
        if (under) {
            under->set_color(active_color_);
            processed = true;
        }
        // Compared first, so a move within one slot does not take its active colour away.
        if (hovered_slot_ && hovered_slot_ != under) hovered_slot_->set_color(color_);
        hovered_slot_ = std::move(under);
        return processed;
    }
    if (dynamic_cast<const popcap::SelectPressEvent*>(&event)) {
        // The press goes by the last hover and not by its own position.
        if (!hovered_slot_) return false;
        // A multi-item asks the hint for one random piece; when there is none, the press is not
        // consumed.
        const auto candidate = random_piece(hovered_slot_->item().lock());
        return candidate && request_hint(candidate);
    }
    if (dynamic_cast<const popcap::ContextPressEvent*>(&event)) {
        // inside() gets the cursor position as it came, slot_at() the point relative to the
        // control. The press is consumed inside the panel whether or not something is taken.
        if (!inside(cursor->position())) return false;
        if (popcap::config_values::debug_cheat_enabled.value())
            if (const auto under = slot_at(point))
                if (const auto item = under->item().lock()) take_at_once(item);
        return true;
    }
    return false;
}

// Takes the item straight from the scene, or with Ctrl held a whole set of them. If an item by
// type is found for the name, that route is used alone; otherwise items by name are gathered and
// each is taken through a custom action.
void NecessaryObjectsByNameControl::take_at_once(const ItemByNameSceneObjectPtr& item) {
    auto* scene = dynamic_cast<BrisvaleScene*>(item->scene());
    if (!scene || !manager_) return;
    const bool ctrl = ctrl_held();

    if (const auto by_type = pick_item_by_type(*scene, item->name())) {
        std::vector<boost::shared_ptr<ItemByTypeSceneObject>> list;
        if (!ctrl) {
            list.push_back(by_type);
        } else {
            // Gathers the scene's items by type without duplicates; those of the same type name
            // are then picked out.
            std::set<boost::shared_ptr<ItemByTypeSceneObject>> all;
            collect_items_by_type(all, *scene);
            for (const auto& other : all)
                if (other->type_name() == by_type->type_name()) list.push_back(other);
        }
        // Hidden or untakeable items are passed over, so fewer may be clicked than were listed.
        for (const auto& object : list)
            if (object->is_visible() && object->takeable())
                if (logic::ActionDispatcher* dispatcher = manager_->action_dispatcher())
                    dispatcher->dispatch(SceneObjectAction(logic::events::click_takeable_object, object));
        return;
    }

    std::vector<ItemByNameSceneObjectPtr> list;
    if (!ctrl) {
        if (auto piece = random_piece(item)) list.push_back(std::move(piece));
    } else {
        const auto is_multi = [](const ItemByNameSceneObjectPtr& o) {
            return boost::dynamic_pointer_cast<MultiItemByNameSceneObject>(o) != nullptr;
        };
        // Tasks go in before other scene objects of the group, because the list is cut from its
        // end below. Multi-items are left out, since their pieces are what can be taken.
        const auto& tasks = manager_->task_list();
        for (const auto& entry : tasks)
            if (entry && entry->group() == item->group() && !is_multi(entry)) list.push_back(entry);
        for (const auto& object : scene->objects()) {
            auto other = boost::dynamic_pointer_cast<ItemByNameSceneObject>(object);
            if (!other || other->group() != item->group() || is_multi(other)) continue;
            // Objects already considered as tasks must not be listed twice.
            if (std::find(tasks.begin(), tasks.end(), other) != tasks.end()) continue;
            list.push_back(other);
        }
        // The group has no single items, so the pieces of the multi-item that are still alive are
        // used, with no limit on their number.
        if (list.empty()) {
            if (const auto multi = boost::dynamic_pointer_cast<MultiItemByNameSceneObject>(item))
                for (const auto& piece : multi->pieces())
                    if (auto p = piece.lock()) list.push_back(std::move(p));
        } else {
            const auto groups = find_scene_object<ItemsByNameGroupManagerSceneObject>(*scene);
            // How many the group still needs. With a need of 5, a count of 3 and 4 items listed,
            // the list is cut to 2; a count above the need gives a negative number, which is
            // raised to 0.
            const int left = groups ? groups->group_need(item->group()) - groups->group_count(item->group()) : 0;
            if (static_cast<int>(list.size()) > left) list.resize(static_cast<std::size_t>(std::max(left, 0)));
        }
    }
    for (const auto& object : list) {
        if (!object->takeable()) continue;
        const auto picture = renderable_image(object->renderable());
        // Items with no picture, or one of a single pixel at most, are not taken.
        if (!picture || picture->GetWidth() * picture->GetHeight() <= 1) continue;
        auto take = std::make_shared<popcap_game::NamedProperties>("take_object");
        take->set_param("name", object->name());
        take->set_param("instantly", "true");
        dispatch_custom_actions({take}, *scene);
    }
}

} // namespace orvex::brisvale
