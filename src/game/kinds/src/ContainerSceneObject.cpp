/*
 * Opens and closes a group of scene objects as one container, with an optional fader, an optional
 * frame and either a fade or a zoom. Clicks and custom actions lead to open() or close(), which
 * mostly do not touch the items themselves but dispatch show_object and hide_object records
 * listing their names. Those records carry container_name, by which on_action() tells them from
 * outside requests that change hidden_items_. The fader is one object per scene, so taking it
 * closes the container that held it. on_update() drives the delayed opening, the end of a zoom and
 * the report that closing has finished.
 */
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/ValuePickers.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/PhantomOwnerSceneObject.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/ZoomFromPointContainerRenderable.h"

#include <m/log.h>
#include <m/stream.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/NamedPropertiesStream.h>
#include <orvex/popcap_game/TextHelpers.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/PropertyView.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>

#include <climits>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
using popcap_game::NamedProperties;

namespace {

const char* const common_container_path = "root/common/container";

// What a player driving the game from outside waits on.
LogChannel& container_info() {
    static LogChannel channel("containers", log_info);
    return channel;
}

std::string join(const std::set<std::string>& names) {
    return join_list(std::vector<std::string>(names.begin(), names.end()));
}

// Appends "; " (unless the text is empty) and the name.
void append_name(std::string& text, const std::string& name) {
    if (!text.empty()) text += "; ";
    text += name;
}

// The scene's renderable objects whose names are listed.
template <class F>
void for_each_listed(const logic::BaseScene& scene, const std::set<std::string>& names, F f) {
    // The walk goes over the scene's objects, not over the names, so a listed name without a
    // renderable object is passed over silently.
    for (const auto& object : scene.objects())
        if (const auto* renderable = dynamic_cast<const RenderableSceneObject*>(object.get());
            renderable && names.count(renderable->name()))
            f(*renderable);
}

// Prefers the size of the picture in use and falls back on the object's stored dimensions while
// there is no renderable.
math::Dimensions2<int> shown_size(const RenderableSceneObject& object) {
    if (const auto& picture = object.renderable()) return picture->dimensions();
    return object.dimensions();
}

boost::shared_ptr<ContainerFrameSceneObject> find_container_frame(const logic::BaseScene& scene,
                                                                  const std::string& container) {
    return find_scene_object<ContainerFrameSceneObject>(scene, container_frame_name(container));
}

} // namespace

// ---- Names and records ---------------------------------------------------------------------

const std::string& container_fader_name() {
    // A fixed name, unlike that of the frames: find_container_fader() and take_fader() rely on the
    // containers of a scene sharing a single fader.
    static const std::string name = "container/fader";
    return name;
}

// Each container has a frame of its own, so a container named "box" gets "container/frame/box".
std::string container_frame_name(const std::string& container) { return "container/frame/" + container; }

float container_fader_alpha() { return 0.5882353f; }

void write_plain_material_record(io::OStream& os, const MaterialSceneObject& object) {
    io::write_version(os, 0);
    // The qualified call bypasses virtual dispatch: only the MaterialSceneObject part is written,
    // even when the object is of a derived class.
    object.MaterialSceneObject::write(os);
}

void read_plain_material_record(io::IStream& is, MaterialSceneObject& object) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    object.MaterialSceneObject::read(is);
}

// ---- ContainerSceneObject ------------------------------------------------------------------

ContainerSceneObject::ContainerSceneObject(const ContainerSceneObject& other)
    : MaterialSceneObject(other), show_time_(other.show_time_), hide_time_(other.hide_time_),
      open_delay_(other.open_delay_), open_countdown_(other.open_countdown_), closers_(other.closers_),
      items_(other.items_), hidden_items_(other.hidden_items_), open_close_effect_(other.open_close_effect_),
      zoom_show_pending_(other.zoom_show_pending_), opened_(other.opened_), enabled_(other.enabled_),
      fader_shown_(other.fader_shown_), need_fader_(other.need_fader_), frame_(other.frame_),
      attached_before_(other.attached_before_), cant_open_actions_(other.cant_open_actions_),
      on_open_actions_(other.on_open_actions_), on_close_actions_(other.on_close_actions_),
      conditions_(other.conditions_) {}

ContainerSceneObject::~ContainerSceneObject() = default;

// Fields stand in the order in which read() takes them up by version, so a new one belongs at the
// end under a higher version. Times, items, closers and the frame skin are left out because
// on_game_attached() reads them from properties.
void ContainerSceneObject::write(io::OStream& os) const {
    io::write_version(os, 8);
    MaterialSceneObject::write(os);
    io::write_bool(os, opened_);
    io::write_bool(os, fader_shown_);
    io::write_sequence(os, hidden_items_, [](io::OStream& o, const std::string& name) { o.write_string(name); });
    io::write_bool(os, attached_before_);
    io::write_value(os, open_countdown_);
    io::write_bool(os, enabled_);
    io::write_bool(os, zoom_show_pending_);
}

void ContainerSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    MaterialSceneObject::read(is);
    io::read_bool(is, opened_);
    // Records before version 5 hold one more flag here. It is read and dropped, since skipping it
    // would shift all the fields that follow.
    if (version < 5) {
        bool dropped = false;
        io::read_bool(is, dropped);
    }
    if (version >= 1) io::read_bool(is, fader_shown_);
    if (version >= 2) {
        std::vector<std::string> names;
        io::read_sequence(is, names, [](io::IStream& i, std::string& name) { i.read_string(name); }, true, 4);
        hidden_items_ = std::set<std::string>(names.begin(), names.end());
    }
    if (version >= 3) io::read_bool(is, attached_before_);
    if (version >= 4) {
        io::read_value(is, open_countdown_);
        // An interrupted delayed opening completes at the first update.
        if (open_countdown_ > 0.0f) open_countdown_ = -1.0f;
    }
    if (version >= 6) io::read_bool(is, enabled_);
    if (version >= 7) {
        io::read_bool(is, zoom_show_pending_);
        // Only version 7 stored a record of properties after a set flag; it has to be consumed to
        // leave the stream at the right place. show_contents() builds that record anew.
        if (version == 7 && zoom_show_pending_) {
            NamedProperties dropped;
            popcap_game::read_named_properties(is, dropped);
        }
    }
}

void ContainerSceneObject::on_game_attached() {
    MaterialSceneObject::on_game_attached();
    const logic::BaseScene* owner = scene();
    const std::string scene_name = owner ? owner->name() : std::string();
    const popcap::PopCapPropertyHolder* own = property_holder();
    // The container's settings live in a child node of the object's own: "level/box" gives
    // "level/box/container". Without a property holder the node is "/container" under the scene's
    // name.
    const std::string node = (own ? own->properties_name() : std::string()) + "/container";
    const std::string manager = own ? own->property_manager_id() : scene_name;
    container_props_ = std::make_shared<popcap::PopCapPropertyHolder>(node, manager);
    properties::PropertyValueSelecters* selecters = properties::property_value_selecters();
    if (popcap::debug_design_mode()) {
        popcap::PopCapPropertyHolder common(common_container_path, popcap::common_property_manager_id);
        common.property("frame", "container_frame");
        common.property("open_close_effect", "alpha_fade");
        if (selecters)
            selecters->set(common_container_path, "open_close_effect",
                           properties::make_strings_selecter("alpha_fade; zoom_from_point", false, false, false));
    }
    // The shared node is made the base before the properties below are declared, so that they are
    // set up with the common defaults already behind them.
    container_props_->set_base_holder(common_container_path, popcap::common_property_manager_id);
    conditions_props_ = std::make_shared<popcap::PopCapPropertyHolder>(node + "/conditions", manager);
    conditions_props_->property("conditions", "", properties::make_value_updater(&conditions_));

    popcap::PopCapPropertyHolder& props = *container_props_;
    // Items come before the selecters further down, which build their choices for initially_hidden
    // and closers from items_.
    props.property("items", "", properties::make_property_value_updater<std::string>(
                                    [this](const std::string& text) { on_items_changed(text); }));
    props.property("closers", "", properties::make_value_updater(&closers_));
    // Applied at the first attach only. After that hidden_items_ comes from the saved record and
    // reflects later show and hide actions, which reading the property again would undo.
    if (!attached_before_)
        props.property("initially_hidden", "", properties::make_property_value_updater<std::string>(
                                                   [this](const std::string& text) { on_initially_hidden_changed(text); }));
    props.float_property("show_time", 0.5f, properties::make_value_updater(&show_time_));
    props.float_property("hide_time", 0.5f, properties::make_value_updater(&hide_time_));
    props.float_property("open_delay", 0.0f, properties::make_value_updater(&open_delay_));
    props.bool_property("need_fader", true, properties::make_value_updater(&need_fader_));
    props.property("frame", "", properties::make_value_updater(&frame_));
    props.property("open_close_effect", "alpha_fade", properties::make_value_updater(&open_close_effect_));
    if (selecters) {
        const std::string& set = props.properties_name();
        // The designer clicks the items in the scene.
        selecters->set(set, "items", SelectMaterialObjectPropertyValueSelecter::create(true));
        selecters->set(set, "initially_hidden", properties::make_strings_selecter(join(items_), false, false, false));
        selecters->set(set, "closers", properties::make_strings_selecter(join(items_), false, false, false));
        selecters->set(set, "open_close_effect",
                       properties::make_strings_selecter("alpha_fade; zoom_from_point", false, false, false));
    }
    cant_open_actions_.bind(node + "/cant_open_actions", manager, scene_name);
    on_open_actions_.bind(node + "/on_open_actions", manager, scene_name);
    on_close_actions_.bind(node + "/on_close_actions", manager, scene_name);

    // A restored fader knows its container's name but has no callback, as callbacks are not saved.
    // Without this, a click on the fader would not close a container that was open when saved.
    if (opened_ && fader_shown_ && owner)
        if (const auto fader = find_container_fader(*owner)) fader->set_on_click(close_callback());

    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    registrator_->register_action(logic::events::click_material_object,
                                  [this](const logic::BaseAction& action) { on_action(action); });
    registrator_->register_action(logic::events::custom_action,
                                  [this](const logic::BaseAction& action) { on_action(action); });
    // Set after the properties are declared, because the initially_hidden test above needs the old
    // value.
    attached_before_ = true;
}

void ContainerSceneObject::on_game_detached() {
    MaterialSceneObject::on_game_detached();
    // A zoom does not outlive the attachment. zoom_show_pending_ is left as it is, so an opening
    // cut short here shows its contents at the first update after the next attach.
    if (zoom_renderable_) zoom_renderable_->remove();
    zoom_renderable_.reset();
    registrator_.reset();
    container_props_.reset();
    conditions_props_.reset();
    cant_open_actions_.release();
    on_open_actions_.release();
    on_close_actions_.release();
}

void ContainerSceneObject::on_items_changed(const std::string& text) {
    popcap_game::assign_list_to_set(items_, text);
    // Done before anything uses the set, so that the names in items_ can be compared with those of
    // the objects really shown; hidden_items_ is expanded in the same way to match.
    expand_phantom_names(items_);
}

void ContainerSceneObject::on_initially_hidden_changed(const std::string& text) {
    popcap_game::assign_list_to_set(hidden_items_, text);
    expand_phantom_names(hidden_items_);
}

// Replaces the name of a phantom owner by the names of its phantoms, numbered from 0. The owner's
// own name is dropped, so an owner without phantoms leaves nothing in the set. Other names,
// including those with no object in the scene, stay, and without a scene the set is unchanged.
void ContainerSceneObject::expand_phantom_names(std::set<std::string>& names) const {
    const logic::BaseScene* owner = scene();
    if (!owner) return;
    std::set<std::string> expanded;
    for (const std::string& name : names) {
        const auto phantom_owner = find_scene_object<PhantomOwnerSceneObject>(*owner, name);
        if (!phantom_owner) {
            expanded.insert(name);
            continue;
        }
        for (std::size_t i = 0; i < phantom_owner->phantoms_count(); ++i)
            expanded.insert(PhantomOwnerSceneObject::phantom_name(name, i));
    }
    names = std::move(expanded);
}

// Lists what an opening has to show: the fader if needed, the items, then the frame, less whatever
// is in hidden_items_. For a container "box" with a fader, a frame, the items "key" and "map" and
// "map" hidden, the names are container/fader, key and container/frame/box.
std::string ContainerSceneObject::contents_names() const {
    std::string text;
    if (need_fader_) append_name(text, container_fader_name());
    for (const std::string& item : items_) append_name(text, item);
    if (!frame_.empty()) append_name(text, container_frame_name(name()));
    if (hidden_items_.empty()) return text;
    std::vector<std::string> shown;
    for (const std::string& name : properties::split_list(text))
        if (!hidden_items_.count(name)) shown.push_back(name);
    return join_list(shown);
}

popcap_game::NamedPropertiesPtr ContainerSceneObject::condition_record(const std::string& type) const {
    auto record = std::make_shared<NamedProperties>(type);
    record->set_param("container_name", name());
    return record;
}

void ContainerSceneObject::run(const ActionVector& actions) {
    if (auto* owner = dynamic_cast<BrisvaleScene*>(scene())) {
        // Works on a copy, because an action in the list may lead to the container's lists being
        // read again or released during the run.
        const ActionVector copy = actions;
        dispatch_custom_actions(copy, *owner);
    }
}

// Does nothing when the container is already open or is disabled. The order is: test the
// conditions, run the opening actions, prepare the fader and frame as hidden objects, then have
// everything shown.
void ContainerSceneObject::open() {
    if (opened_ || !enabled_) return;
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    if (!owner) return;
    // The record serves twice: at first it only carries the conditions for action_active(), and
    // for a fade it is then completed with names and time and dispatched.
    auto record = std::make_shared<NamedProperties>("show_object");
    record->set_param("conditions", conditions_);
    record->set_param("conditions_prop_base", conditions_props_ ? conditions_props_->properties_name() : std::string());
    record->set_param("property_manager_id", owner->name());
    // A refused opening runs the cant_open actions and leaves the state alone, so a later click
    // tries again.
    if (!action_active(record, *owner)) {
        run(cant_open_actions_.actions);
        return;
    }
    run(on_open_actions_.actions);
    if (need_fader_) take_fader();
    // A frame found in the scene is used again with the position and size it was made with; moving
    // the items later does not change it.
    if (!frame_.empty() && !find_container_frame(*owner, name())) make_frame();
    if (open_close_effect_ == "zoom_from_point") {
        // The contents are not shown yet: show_contents() does that when the zoom ends.
        add_zoom(false);
    } else {
        record->set_param("name", contents_names());
        record->set_float_param("show_time", show_time_);
        // Marks the record as the container's own, so on_action() does not take it for an outside
        // request and leaves hidden_items_ alone.
        record->set_param("container_name", name());
        dispatch_custom_actions({record}, *owner);
    }
    opened_ = true;
    // Remembers whether this opening used the fader, so that close() does not depend on
    // need_fader_, which a property change may alter in between.
    fader_shown_ = need_fader_;
    // Opening again drops the wait for the previous closing, which would otherwise be reported as
    // faded while the container is open.
    closing_names_.clear();
    ORVEX_LOG(container_info()) << "Container open: " << name() << std::endl;
    if (need_fader_)
        if (logic::ActionDispatcher* dispatcher = action_dispatcher())
            dispatcher->dispatch(logic::BaseAction(logic::events::container_fader_attached));
}

void ContainerSceneObject::take_fader() {
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    if (!owner) return;
    auto fader = find_container_fader(*owner);
    if (!fader) {
        fader = boost::make_shared<ContainerFaderSceneObject>();
        owner->add_object(fader);
        // A new fader starts hidden, and the show record then reveals it along with the items.
        fader->hide();
    } else if (!fader->container_name().empty()) {
        // The holder is asked to close before this container writes its own name, because close()
        // empties the fader's name. If the fader names this very container, the request has no
        // effect, as opened_ is still false.
        auto close_other = std::make_shared<NamedProperties>("close_container");
        close_other->set_param("name", fader->container_name());
        dispatch_custom_actions({close_other}, *owner);
    }
    fader->set_container_name(name());
    std::int32_t smallest = INT_MAX;
    bool found = false;
    for_each_listed(*owner, items_, [&](const RenderableSceneObject& item) {
        smallest = std::min(smallest, item.deep_level());
        found = true;
    });
    // Placed two levels below the lowest item, while make_frame() puts the frame one above the
    // highest: items at levels 10 and 14 give 8 for the fader and 15 for the frame. If no listed
    // item is in the scene, INT_MAX - 2 is used.
    fader->set_deep_level(found ? smallest - 2 : INT_MAX - 2);
    fader->set_deep_level_changed(true);
    fader->set_on_click(close_callback());
}

std::function<void()> ContainerSceneObject::close_callback() {
    // The fader may outlive the container: a call after it is gone does nothing.
    return [this, alive = std::weak_ptr<char>(alive_)] {
        if (alive.lock()) close();
    };
}

// Measures the smallest rectangle around the items. Items at (10, 20) of size 30x40 and at (50,
// 10) of size 20x20 give left 10, top 10, right 70 and bottom 60, so the area is at (10, 10) and
// measures 60x50. Hidden items count as well.
void ContainerSceneObject::make_frame() {
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    if (!owner) return;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    std::int32_t largest = INT_MIN;
    for_each_listed(*owner, items_, [&](const RenderableSceneObject& item) {
        const math::Point2<int> at = item.position();
        const math::Dimensions2<int> size = shown_size(item);
        left = std::min(left, at.x);
        top = std::min(top, at.y);
        right = std::max(right, at.x + size.width);
        bottom = std::max(bottom, at.y + size.height);
        largest = std::max(largest, item.deep_level());
    });
    // INT_MIN left in place means that no item was visited; the four edges then still hold their
    // start values and must not be used.
    const bool any = largest != INT_MIN;
    const math::Point2<int> position = any ? math::Point2<int>{left, top} : math::Point2<int>{0, 0};
    const math::Dimensions2<int> size = any ? math::Dimensions2<int>{right - left, bottom - top} : math::Dimensions2<int>{0, 0};
    auto frame = boost::make_shared<ContainerFrameSceneObject>(name(), frame_, position, size);
    // Without items the frame sits just above the scene's bottom.
    frame->set_deep_level(any ? largest + 1 : 1);
    frame->set_deep_level_changed(true);
    owner->add_object(frame);
    // Kept hidden until the show record, sent at once for a fade or after the zoom, names it.
    frame->hide();
}

void ContainerSceneObject::add_zoom(bool closing) {
    // The zoom before is removed first, so a closing that starts during the opening zoom takes its
    // place.
    if (zoom_renderable_) zoom_renderable_->remove();
    zoom_renderable_ = boost::make_shared<ZoomFromPointContainerRenderable>(this, need_fader_);
    if (closing) {
        zoom_renderable_->set_closing();
    } else {
        zoom_renderable_->set_on_finished([this] { show_contents(); });
        // The flag is saved, unlike the renderable: a game saved in mid-zoom still shows the
        // contents after loading, through on_update().
        zoom_show_pending_ = true;
    }
    if (logic::ActionDispatcher* dispatcher = action_dispatcher())
        dispatcher->dispatch(logic::AddRenderableAction(zoom_renderable_, 0, 3));
}

void ContainerSceneObject::show_contents() {
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    // Cleared first, since both the zoom's callback and on_update() lead here, and on_update()
    // must not show the contents a second time.
    zoom_show_pending_ = false;
    if (!owner) return;
    auto record = std::make_shared<NamedProperties>("show_object");
    record->set_param("name", contents_names());
    // The zoom has already taken the time of the opening, so the objects appear without a fade of
    // their own.
    record->set_float_param("show_time", 0.0f);
    record->set_param("container_name", name());
    dispatch_custom_actions({record}, *owner);
}

void ContainerSceneObject::close() {
    if (!opened_) return;
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    std::string names;
    if (fader_shown_) {
        // The fader joins the list only if this opening used it and it is still in the scene. Its
        // name is then emptied, so the next container to take it has nobody to close.
        if (const auto fader = owner ? find_container_fader(*owner) : nullptr) {
            names = fader->name();
            fader->set_container_name("");
        }
    }
    // Unlike contents_names(), this takes hidden items too, so one shown by some action while the
    // container was open is also hidden.
    for (const std::string& item : items_) append_name(names, item);
    if (!frame_.empty()) append_name(names, container_frame_name(name()));
    auto record = std::make_shared<NamedProperties>("hide_object");
    record->set_param("name", names);
    record->set_float_param("hide_time", hide_time_);
    // As in open(), this keeps on_action() from recording the items as hidden; otherwise the next
    // opening would leave them all out.
    record->set_param("container_name", name());
    if (open_close_effect_ == "zoom_from_point") {
        add_zoom(true);
        record->set_float_param("hide_time", -1.0f);
    }
    // Closed during the opening zoom: the items must not show when it ends.
    zoom_show_pending_ = false;
    if (owner) dispatch_custom_actions({record}, *owner);
    run(on_close_actions_.actions);
    // Matches the container_fader_attached event sent by open(), so it has to be sent before
    // fader_shown_ is cleared below.
    if (fader_shown_)
        if (logic::ActionDispatcher* dispatcher = action_dispatcher())
            dispatcher->dispatch(logic::BaseAction(logic::events::container_fader_detached));
    opened_ = false;
    fader_shown_ = false;
    ORVEX_LOG(container_info()) << "Container closed: " << name() << std::endl;
    closing_names_.clear();
    // Keeps the names just hidden, so that report_faded() can watch them until their fades have
    // ended.
    for (const std::string& hidden : properties::split_list(names)) closing_names_.insert(hidden);
}

// Polled from on_update(). While any object of the last closing is still fading it returns early;
// then it empties the list, so each closing is logged once. Names whose objects have left the
// scene do not hold it up.
void ContainerSceneObject::report_faded() {
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    if (closing_names_.empty() || !owner) return;
    bool fading = false;
    for_each_listed(*owner, closing_names_, [&](const RenderableSceneObject& object) {
        fading = fading || owner->fade_objects_manager().is_fading(&object);
    });
    if (fading) return;
    closing_names_.clear();
    // The fader takes clicks until it is gone.
    ORVEX_LOG(container_info()) << "Container faded: " << name() << std::endl;
}

void ContainerSceneObject::on_update(float seconds) {
    MaterialSceneObject::on_update(seconds);
    // Zero means that no opening is due. A delay of 0.5 with updates of 0.2 goes to 0.3, 0.1 and
    // -0.1, and opens on the third. The -1 set by read() is not zero and falls further, so it
    // opens at the first update.
    if (open_countdown_ != 0.0f) {
        open_countdown_ -= seconds;
        if (open_countdown_ <= 0.0f) {
            open_countdown_ = 0.0f;
            open();
        }
    }
    // A finished zoom is let go before the next test. That test then catches a pending show with
    // no zoom left to call back, as after loading.
    if (zoom_renderable_ && zoom_renderable_->is_removed()) zoom_renderable_.reset();
    if (zoom_show_pending_ && !zoom_renderable_) show_contents();
    report_faded();
}

void ContainerSceneObject::on_lb_down(math::Point2<int> point) {
    // A container listed among its own closers closes on this click: it must
    // not open again at once.
    const bool was_open = opened_;
    MaterialSceneObject::on_lb_down(point);
    // The state is tested after the base class has handled the click, since that may have opened
    // the container already. A running countdown also ends it here, so repeated clicks do not
    // start the delay over.
    if (was_open || !enabled_ || opened_ || open_countdown_ != 0.0f) return;
    if (open_delay_ == 0.0f)
        open();
    else
        open_countdown_ = open_delay_;
}

void ContainerSceneObject::on_action(const logic::BaseAction& action) {
    if (action.id == logic::events::click_material_object) {
        // Closers matter only while the container is open. The name of the clicked object is
        // compared with the list, and the first match closes the container and ends the search.
        if (!opened_) return;
        const auto& clicked = static_cast<const SceneObjectAction&>(action).object;
        const auto* material = dynamic_cast<const RenderableSceneObject*>(clicked.get());
        if (!material) return;
        for (const std::string& closer : properties::split_list(closers_))
            if (closer == material->name()) {
                close();
                return;
            }
        return;
    }
    if (action.id != logic::events::custom_action) return;
    // The cast relies on the id tested just above: custom_action events carry their record in
    // CustomActionEvent.
    const NamedProperties& record = static_cast<const logic::CustomActionEvent&>(action).properties;
    const std::string& type = record.name();
    std::string names;
    if (type == "enable_container") {
        std::string enable;
        // Both parameters are required, and any value but "true" disables. Disabling blocks later
        // openings but does not close a container that is open.
        if (!record.get_param("name", names) || !record.get_param("enable", enable)) return;
        for (const std::string& listed : properties::split_list(names))
            if (listed == name()) enabled_ = enable == "true";
    } else if (type == "open_container") {
        // Takes a single name, not a list, and opens without open_delay_. The request is ignored
        // while a delayed opening is counting down.
        if (!opened_ && open_countdown_ == 0.0f && record.get_param("name", names) && names == name()) open();
    } else if (type == "close_container") {
        // An empty name closes whichever container is open, as each one receives the action and
        // tests itself; a record with no name at all closes none.
        if (opened_ && record.get_param("name", names) && (names.empty() || names == name())) close();
    } else if (type == "show_object" || type == "hide_object") {
        // Outside requests are remembered even while the container is closed: after hide_object
        // for "key", the next opening leaves "key" out until a show_object names it. Names that
        // are not items are passed over.
        if (record.has_param("container_name") || !record.get_param("name", names)) return;
        for (const std::string& listed : properties::split_list(names)) {
            if (!items_.count(listed)) continue;
            if (type == "show_object")
                hidden_items_.erase(listed);
            else
                hidden_items_.insert(listed);
        }
    }
}

} // namespace orvex::brisvale
