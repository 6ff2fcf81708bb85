/*
 * Gives a drawable scene object its response to the pointer: a cursor, an outline while hovered,
 * action lists for each state, hit testing through an input mask, and a blink. Settings come from
 * the object's level file node in two steps, cursor and states when the game is attached, mask and
 * blink once the resources are loaded. A cursor or blink changed at run time is saved and wins
 * over the file. Hovering runs the current state's lists directly, whereas a press only dispatches
 * an event that carries the object.
 */
#include "orvex/brisvale/MaterialSceneObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/EnumActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <m/stream.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <sexy/MemoryImage.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/PropertyView.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

MaterialSceneObject::~MaterialSceneObject() = default;

// ---- Record ------------------------------------------------------------------------------

void MaterialSceneObject::write(io::OStream& os) const {
    // The fields are read back in this order, so a new one goes at the end, with a higher version
    // here and a matching check in read. The cursor text is written only when it was changed;
    // otherwise the level file supplies it again.
    io::write_version(os, 3);
    RenderableSceneObject::write(os);
    io::write_bool(os, cursor_changed_);
    if (cursor_changed_) os.write_string(cursor_);
    io::write_bool(os, hovered_);
    io::write_bool(os, blink_disabled_);
    io::write_bool(os, blink_enabled_);
}

void MaterialSceneObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, 3, "MaterialSceneObject");
    RenderableSceneObject::read(is);
    io::read_bool(is, cursor_changed_);
    if (cursor_changed_) {
        if (version >= 1) {
            is.read_string(cursor_);
        } else {
            // Version 0 stored the cursor as a 32-bit value instead of text. It still has to be
            // consumed, or the fields after it would be read from the wrong place.
            std::uint32_t skipped = 0;
            io::read_value(is, skipped);
            cursor_ = "normal";
        }
    }
    // Flags that an older save lacks keep the values they had before reading.
    if (version >= 2) io::read_bool(is, hovered_);
    if (version >= 3) {
        io::read_bool(is, blink_disabled_);
        io::read_bool(is, blink_enabled_);
    }
}

// ---- Life cycle ----------------------------------------------------------------------------

std::shared_ptr<popcap::PopCapPropertyHolder> MaterialSceneObject::create_prop_holder() {
    const logic::BaseScene* owner = scene();
    return std::make_shared<MaterialSceneObjectPropHolder>(*this, owner ? owner->name() : std::string());
}

void MaterialSceneObject::on_game_attached() {
    RenderableSceneObject::on_game_attached();
    popcap::PopCapPropertyHolder* node = property_holder();
    // A cursor restored from a save or given to set_cursor must not be replaced by the level
    // file's.
    if (node && !cursor_changed_) cursor_ = node->property("cursor", default_cursor());
    if (node) node->property("contour", "", properties::make_value_updater(&contour_));
    if (node && popcap::debug_design_mode())
        register_value_selecter(node->properties_name(), "cursor", CursorsPropertyValueSelecter::create());
    // Records from an earlier attachment lost their property holders in on_game_detached, so they
    // are dropped. Only "normal" is read at once; state_data loads other states when they are
    // first asked for.
    states_.clear();
    states_["normal"] = load_state("normal");
}

// For a node "root/a", the click list of the normal state is at "root/a/actions" and that of a
// state "open" at "root/a/states/open/actions". Without a property holder the record comes back
// empty, but not null.
MaterialSceneObject::StateDataPtr MaterialSceneObject::load_state(const std::string& state) const {
    auto data = std::make_shared<StateData>();
    popcap::PopCapPropertyHolder* node = property_holder();
    if (!node) return data;
    const std::string base =
        node->properties_name() + (state == "normal" ? std::string() : "/states/" + state);
    const std::string manager = node->property_manager_id();
    std::weak_ptr<StateData> weak = data;
    // Pointers to members let one piece of code fill each pair of list and holder. The updater
    // holds the record weakly, so a property that outlives the record neither keeps it alive nor
    // writes into it.
    const auto bind = [&](const std::string& ending, ActionList StateData::*list,
                          std::shared_ptr<popcap::PopCapPropertyHolder> StateData::*holder) {
        const std::string path = base + ending;
        data.get()->*holder = std::make_shared<popcap::PopCapPropertyHolder>(path, manager);
        (data.get()->*holder)
            ->property("actions", "",
                       properties::make_property_value_updater<std::string>([weak, list, path, manager](const std::string& text) {
                           if (const auto record = weak.lock()) enum_actions(text, path, manager, record.get()->*list);
                       }));
    };
    bind("/actions", &StateData::click_actions, &StateData::click_holder);
    bind("/on_over_actions", &StateData::over_actions, &StateData::over_holder);
    bind("/on_leave_actions", &StateData::leave_actions, &StateData::leave_holder);
    return data;
}

void MaterialSceneObject::on_resources_loaded() {
    RenderableSceneObject::on_resources_loaded();
    if (const boost::shared_ptr<SceneResourcesObject> resources = scene() ? get_scene_resources(*scene()) : nullptr) {
        // For an object named "box" the mask is "inputs/box_input". The cast gives null when the
        // picture is missing or is no InputMaskImage, and inside then asks the object's picture
        // instead. Either way a mask set earlier through set_input_mask is replaced.
        input_mask_ = std::dynamic_pointer_cast<InputMaskImage>(resources->get_image("inputs/" + name() + "_input"));
        if (input_mask_)
            if (popcap::PopCapPropertyHolder* node = property_holder()) {
                const math::Vector2<int> offset = node->vector_property(
                    "input_offset", {}, properties::make_property_value_updater<math::Vector2<int>>([this](math::Vector2<int> v) {
                        input_offset_ = {v.x, v.y};
                    }));
                input_offset_ = {offset.x, offset.y};
            }
    }
    // Follows the mask because in design mode enable_blink centres the blink on it. blink_enabled_
    // wins over a false in the level file and blink_disabled_ over a true: after a save made with
    // the blink disabled, a file that says true does not bring it back.
    if (popcap::PopCapPropertyHolder* node = property_holder()) {
        const bool level_enabled = node->bool_property("blink_enabled", false);
        if (blink_enabled_ || (level_enabled && !blink_disabled_)) enable_blink();
    }
    // A save made while the pointer was over the object restores hovered_ as true, so the leave
    // actions are run to balance the over actions.
    if (hovered_) run_leave_actions();
}

void MaterialSceneObject::on_game_detached() {
    // The leave actions need the scene, so they run before the base class detaches.
    if (hovered_) run_leave_actions();
    RenderableSceneObject::on_game_detached();
    blink_.reset();
    drop_contour();
    for (auto& entry : states_) {
        if (!entry.second) continue;
        entry.second->click_holder.reset();
        entry.second->over_holder.reset();
        entry.second->leave_holder.reset();
    }
}

// ---- Hover and click -----------------------------------------------------------------------

void MaterialSceneObject::run_state_list(ActionList StateData::*list) {
    BrisvaleScene* owner = dynamic_cast<BrisvaleScene*>(scene());
    const StateDataPtr data = state_data();
    // The list is copied because an action may replace the state's list while it is still being
    // dispatched.
    if (owner && data && !(data.get()->*list).empty()) dispatch_custom_actions(ActionList(data.get()->*list), *owner);
}

void MaterialSceneObject::run_leave_actions() {
    // Cleared before the actions run, so that an action which detaches the object does not start
    // them again.
    hovered_ = false;
    run_state_list(&StateData::leave_actions);
}

// Only one picture is remembered, so drop_contour has to come first; otherwise the earlier outline
// would stay in the scene with nothing here able to remove it.
void MaterialSceneObject::show_contour(boost::shared_ptr<AlphaFaderImageRenderable> picture, math::Point2<int> at) {
    picture->set_position(at);
    contour_picture_ = picture;
    BrisvaleScene* owner = dynamic_cast<BrisvaleScene*>(scene());
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    if (owner && dispatcher) dispatcher->dispatch(logic::AddRenderableAction(picture, 0, owner->layer_index()));
}

void MaterialSceneObject::drop_contour() {
    if (contour_picture_) contour_picture_->remove();
    contour_picture_.reset();
}

void MaterialSceneObject::on_over() {
    hovered_ = true;
    run_state_list(&StateData::over_actions);
    drop_contour();
    const SceneObjectRenderablePtr& picture = renderable();
    if (contour_.empty() || !picture) return;
    const popcap_game::ImagePtr image = picture->hit_image();
    if (!image) return;

    const std::string style_name = "root/gui/contours/" + contour_;
    popcap::PopCapPropertyHolder style(style_name, true);
    const Sexy::Color colour = style.color_property("color", Sexy::Color(255, 200, 100, 255));
    // Clamped because the value is narrowed to eight bits below, where 300 would wrap to 44.
    const int min_alpha = std::clamp(style.int_property("min_alpha", 150), 0, 255);
    const int depth = style.int_property("depth", 10);
    const bool colorize = style.bool_property("colorize_min_alpha", true);
    const std::string type = style.property("contour_type", "outside");
    if (popcap::debug_design_mode())
        register_value_selecter(style_name, "contour_type",
                                properties::make_strings_selecter("inside; outside; both", false, false, false));
    // Any text other than "inside" and "outside" counts as "both".
    const int kind = type == "inside" ? 0 : type == "outside" ? 1 : 2;

    popcap_game::ImagePoint offset{};
    auto outline = popcap_game::make_image_outline(*image, colour, kind, static_cast<std::uint8_t>(min_alpha), depth,
                                                   colorize, &offset);
    if (!outline) return;
    // The outline's corner may differ from the object's: an object at (100, 50) with an offset of
    // (-10, -10) puts the outline at (90, 40).
    const math::Point2<int> at = position();
    show_contour(boost::make_shared<AlphaFaderImageRenderable>(outline, deep_level() + 1, 0.0f, 1.0f, 0.25f, false),
                 {at.x + offset.x, at.y + offset.y});
}

// Swaps the outline for a second fader that starts at the alpha the first one had reached and goes
// to 0. Its time is scaled by that alpha, so the speed stays the same: from 1.0 it takes 0.25,
// from 0.4 it takes 0.1.
void MaterialSceneObject::on_leave() {
    run_leave_actions();
    if (!contour_picture_) return;
    // This pointer keeps the old picture readable after drop_contour has cleared the member.
    const boost::shared_ptr<AlphaFaderImageRenderable> old = contour_picture_;
    drop_contour();
    if (!old->image()) return;
    const float alpha = old->alpha();
    show_contour(
        boost::make_shared<AlphaFaderImageRenderable>(old->image(), deep_level() + 1, alpha, 0.0f, alpha * 0.25f, true),
        old->rounded_position());
}

void MaterialSceneObject::on_lb_down(math::Point2<int> /*point*/) {
    logic::BaseScene* owner = scene();
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    if (!owner || !dispatcher) return;
    // The action needs an owning pointer, which is looked up in the scene's object list. The click
    // list is not run here; state_actions hands it out.
    dispatcher->dispatch(SceneObjectAction(logic::events::click_material_object, logic::find_shared_ptr(owner->objects(), this)));
}

const std::string& MaterialSceneObject::cursor() const {
    // Filled on first request, so that a reference can be returned even when no cursor was ever
    // set.
    if (cursor_.empty()) cursor_ = default_cursor();
    return cursor_;
}

void MaterialSceneObject::set_cursor(const std::string& cursor) {
    cursor_ = cursor;
    cursor_changed_ = true;
}

bool MaterialSceneObject::inside(math::Point2<int> point) const {
    if (!input_mask_) {
        const SceneObjectRenderablePtr& picture = renderable();
        return picture && picture->inside(point);
    }
    const math::Point2<int> at = position();
    // The mask itself is never rotated. Instead the point is turned back by the object's angle
    // around the rotation centre, which is relative to the object's position, and rounded to whole
    // pixels.
    if (angle() != 0.0f) {
        const popcap_game::FloatPoint c{float(at.x) + rotation_center().x, float(at.y) + rotation_center().y};
        popcap_game::FloatPoint v{float(point.x) - c.x, float(point.y) - c.y};
        popcap_game::rotate_vector(v, -angle());
        point = {static_cast<int>(std::lround(c.x + v.x)), static_cast<int>(std::lround(c.y + v.y))};
    }
    // The right and bottom edges are exclusive: an origin x of 10 and a width of 5 accept 10 to
    // 14. The mask is then asked in coordinates that count from its own corner.
    const math::Point2<int> origin{at.x + input_offset_.x, at.y + input_offset_.y};
    if (point.x < origin.x || point.y < origin.y || point.x >= origin.x + input_mask_->GetWidth() ||
        point.y >= origin.y + input_mask_->GetHeight())
        return false;
    return input_mask_->inside(point.x - origin.x, point.y - origin.y);
}

void MaterialSceneObject::set_input_mask(std::shared_ptr<InputMaskImage> mask, math::Point2<int> offset) {
    input_mask_ = std::move(mask);
    input_offset_ = offset;
}

// ---- Blinking ------------------------------------------------------------------------------

void MaterialSceneObject::enable_blink() {
    // With both flags false the level file decides; otherwise the run-time choice holds. A blink
    // switched on by the level file also passes through here, so it is saved as enabled from then
    // on.
    blink_disabled_ = false;
    blink_enabled_ = true;
    auto blink = std::make_shared<BlinkDataProp>();
    blink->data = std::make_shared<BlinkData>();
    blink_ = blink;
    // The default is the object's centre, (30, 20) for 60 by 40. It applies where the node gives
    // no "offset" of its own.
    math::Vector2<int> offset{dimensions().width / 2, dimensions().height / 2};
    if (popcap::debug_design_mode() && input_mask_)
        offset = {input_offset_.x + input_mask_->GetWidth() / 2, input_offset_.y + input_mask_->GetHeight() / 2};
    popcap::PopCapPropertyHolder* node = property_holder();
    if (!node) {
        blink->data->offset = offset;
        return;
    }
    const std::string path = node->properties_name() + "/blink";
    blink->holder = std::make_shared<popcap::PopCapPropertyHolder>(path, node->property_manager_id());
    // The updaters hold the data weakly, so they do nothing once the record is gone.
    const std::weak_ptr<BlinkData> weak = blink->data;
    BlinkData& data = *blink->data;
    data.blink_type = blink->holder->property("blink_type", "small",
                                              properties::make_property_value_updater<std::string>([weak](std::string v) {
                                                  if (const auto d = weak.lock()) d->blink_type = std::move(v);
                                              }));
    data.offset = blink->holder->vector_property(
        "offset", offset, properties::make_property_value_updater<math::Vector2<int>>([weak](math::Vector2<int> v) {
            if (const auto d = weak.lock()) d->offset = v;
        }));
    data.area_dim = blink->holder->dimensions_property(
        "area_dim", {0, 0}, properties::make_property_value_updater<math::Dimensions2<int>>([weak](math::Dimensions2<int> v) {
            if (const auto d = weak.lock()) d->area_dim = v;
        }));
    if (popcap::debug_design_mode()) {
        register_value_selecter(path, "blink_type", properties::make_strings_selecter("small; hos", false, false, false));
        register_position_picker(path, "offset");
    }
}

void MaterialSceneObject::disable_blink() {
    blink_.reset();
    blink_disabled_ = true;
    blink_enabled_ = false;
}

const std::shared_ptr<MaterialSceneObject::BlinkData>& MaterialSceneObject::blink_data() const {
    // The static empty pointer lets a reference be returned when there is no blink.
    static const std::shared_ptr<BlinkData> none;
    return blink_ ? blink_->data : none;
}

// ---- States ------------------------------------------------------------------------------

MaterialSceneObject::StateDataPtr MaterialSceneObject::state_data() const {
    if (const auto it = states_.find(state()); it != states_.end()) return it->second;
    // Nothing is cached without a scene, so a state asked for too early is still loaded later.
    if (!scene()) return {};
    StateDataPtr data = load_state(state());
    states_[state()] = data;
    return data;
}

// The reference points into a record kept in states_. Its contents change with set_state_actions,
// and it ends when attaching clears the records, so copy the list before running anything that may
// do either.
const ActionList& MaterialSceneObject::state_actions() const {
    static const ActionList empty;
    const StateDataPtr data = state_data();
    return data ? data->click_actions : empty;
}

void MaterialSceneObject::set_state_actions(const std::string& state, ActionList actions) {
    // A record made here satisfies state_data, so the level file is not read for that state until
    // attaching rebuilds the records.
    StateDataPtr& data = states_[state];
    if (!data) data = std::make_shared<StateData>();
    data->click_actions = std::move(actions);
}

// ---- Property holder -------------------------------------------------------------------------

math::Point2<int> MaterialSceneObjectPropHolder::position() const {
    // With a mask the editor shows and drags the mask's rectangle instead of the object's.
    if (!material_.input_mask()) return RenderableSceneObjectPropHolder::position();
    const math::Point2<int> at = material_.position();
    return {at.x + material_.input_offset().x, at.y + material_.input_offset().y};
}

math::Dimensions2<int> MaterialSceneObjectPropHolder::dimensions() const {
    if (!material_.input_mask()) return RenderableSceneObjectPropHolder::dimensions();
    return {material_.input_mask()->GetWidth(), material_.input_mask()->GetHeight()};
}

void MaterialSceneObjectPropHolder::set_position(math::Point2<int> p) {
    if (!material_.input_mask()) {
        RenderableSceneObjectPropHolder::set_position(p);
        return;
    }
    const math::Point2<int> at = material_.position();
    const math::Point2<int> offset = material_.input_offset();
    // For a 1 by 1 object only the mask moves: with the object at (100, 100), a drag to (130, 90)
    // stores an offset of 30 and -10.
    if (material_.dimensions().width == 1 && material_.dimensions().height == 1) {
        if (properties::Property* value = find_or_create_property("input_offset", "0; 0"))
            value->set_value(properties::point_to_string(p.x - at.x, p.y - at.y));
        return;
    }
    // Here the object moves and the offset stays: a drag to (130, 90) with an offset of (5, 5)
    // puts the object at (125, 85), so the mask's corner lands on p.
    RenderableSceneObjectPropHolder::set_position({p.x - offset.x, p.y - offset.y});
}

} // namespace orvex::brisvale
