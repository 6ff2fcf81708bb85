/*
 * Implements a chain of clickable scene objects in which each level runs its base's part first and
 * then adds its own. Attaching to the game binds or reads the settings of the object's node, and a
 * left press sends click_takeable_object through the dispatcher. The multi-piece object also
 * listens for take_object, strikes the taken piece from its list and, once the list is empty, asks
 * for itself to be taken. Only the takeable flag, a changed group and the pieces are saved here;
 * the other settings come from the node at attach.
 */
#include "orvex/brisvale/TakeableSceneObject.h"

#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/TaskEvents.h"
#include "orvex/brisvale/TaskHelpers.h"
#include "orvex/brisvale/TaskListAlgorithms.h"
#include "orvex/brisvale/ValuePickers.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/PropertyView.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>

#include <boost/bind/bind.hpp>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;

namespace {

// The holder of a child node of the object's node, in the scene's level data.
std::shared_ptr<popcap::PopCapPropertyHolder> child_holder(const RenderableSceneObject& object,
                                                           const std::string& child) {
    // The child name is appended as it stands, so it must bring its own slash: node "a/b" with
    // "/task" gives "a/b/task". Without a holder or a scene the result is null, which callers have
    // to test.
    const popcap::PopCapPropertyHolder* own = object.property_holder();
    const logic::BaseScene* owner = object.scene();
    if (!own || !owner) return {};
    return std::make_shared<popcap::PopCapPropertyHolder>(own->properties_name() + child, owner->name());
}

// Order and repeats are lost: the items a, b, a give a set of two.
std::set<std::string> as_set(const std::string& list) {
    const std::vector<std::string> items = properties::split_list(list);
    return {items.begin(), items.end()};
}

} // namespace

// ---- Takeable ----------------------------------------------------------------------------------

TakeableSceneObject::~TakeableSceneObject() = default;

void TakeableSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    MaterialSceneObject::write(os);
    io::write_bool(os, takeable_);
    // Saved with the value so that a loaded object keeps its saved takeable_ instead of binding
    // the node's value over it at attach.
    io::write_bool(os, takeable_bound_);
}

void TakeableSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "TakeableSceneObject");
    MaterialSceneObject::read(is);
    io::read_bool(is, takeable_);
    io::read_bool(is, takeable_bound_);
}

void TakeableSceneObject::on_game_attached() {
    MaterialSceneObject::on_game_attached();
    popcap::PopCapPropertyHolder* own = property_holder();
    on_take_holder_ = child_holder(*this, "/on_take_actions");
    if (on_take_holder_) {
        const std::string prefix = on_take_holder_->properties_name();
        const std::string manager = on_take_holder_->property_manager_id();
        on_take_holder_->property("actions", "",
                                  properties::make_property_value_updater<std::string>(
                                      [this, prefix, manager](const std::string& list) {
                                          // The prefix and manager are copied into the callback,
                                          // so it needs nothing from the holder. It does keep a
                                          // bare this, so it must not outlive the object.
                                          enum_actions(list, prefix, manager, on_take_actions_);
                                      }));
    }
    if (!own) return;
    own->property("task_context", "", properties::make_value_updater(&task_context_));
    // Binds at most once in the object's life, saves included, with the current takeable_ as the
    // default. Without a holder the flag stays false and a later attach tries again.
    if (!takeable_bound_) {
        takeable_bound_ = true;
        own->bool_property("takeable", takeable_, properties::make_value_updater(&takeable_));
    }
}

void TakeableSceneObject::on_game_detached() {
    MaterialSceneObject::on_game_detached();
    on_take_holder_.reset();
}

void TakeableSceneObject::on_lb_down(math::Point2<int> point) {
    MaterialSceneObject::on_lb_down(point);
    logic::BaseScene* owner = scene();
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    if (!owner || !dispatcher) return;
    // The action needs a shared pointer, so the scene's object list is searched for the one that
    // owns this. The value of takeable_ is not consulted here; the press is announced either way.
    dispatcher->dispatch(
        SceneObjectAction(events::click_takeable_object, logic::find_shared_ptr(owner->objects(), this)));
}

// ---- By name ------------------------------------------------------------------------------------

ItemByNameSceneObject::~ItemByNameSceneObject() = default;

void ItemByNameSceneObject::write(io::OStream& os) const {
    io::write_version(os, 1);
    TakeableSceneObject::write(os);
    io::write_bool(os, group_changed_);
    // The group is written only after set_group changed it; otherwise the bool alone tells the
    // reader that no string follows.
    if (group_changed_) os.write_string(group_);
}

void ItemByNameSceneObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, 1, "ItemByNameSceneObject");
    TakeableSceneObject::read(is);
    // Version 0 data ends after the base part, so the flag is cleared before the early return and
    // the group then comes from the node.
    group_changed_ = false;
    if (version < 1) return;
    io::read_bool(is, group_changed_);
    if (group_changed_) is.read_string(group_);
}

void ItemByNameSceneObject::on_game_attached() {
    TakeableSceneObject::on_game_attached();
    // A group changed in play wins over the node's: binding it again would let the node's value
    // replace the one that was set or loaded.
    if (popcap::PopCapPropertyHolder* own = property_holder(); own && !group_changed_)
        own->property("group", "default", properties::make_value_updater(&group_));
    const auto task = child_holder(*this, "/task");
    if (!task) return;
    // These three are plain reads, not bindings, so the fields below hold the values found at
    // attach.
    const std::string dependencies = task->property("dependencies", "");
    const std::string have = task->property("have_marks", "");
    const std::string not_have = task->property("not_have_marks", "");
    // The designer clicks the scene's material objects.
    register_value_selecter(task->properties_name(), "dependencies",
                            SelectMaterialObjectPropertyValueSelecter::create(true));
    dependencies_ = properties::split_list(dependencies);
    have_marks_ = as_set(have);
    not_have_marks_ = as_set(not_have);
}

std::wstring ItemByNameSceneObject::task_title() const {
    const logic::BaseScene* owner = scene();
    return skin_text(object_name_key(owner ? owner->name() : std::string(), objects_folder(), name()));
}

// Raising the flag makes the new group part of the save and stops later attaches from binding the
// node's "group".
void ItemByNameSceneObject::set_group(const std::string& group) {
    group_ = group;
    group_changed_ = true;
}

ItemByNameSceneObjectPtr find_item_by_name(const logic::BaseScene& scene, const std::string& name) {
    return task_lists::find_item<ItemByNameSceneObject>(scene, name);
}

// ---- By type and by contour ---------------------------------------------------------------------

ItemByTypeSceneObject::~ItemByTypeSceneObject() = default;

void ItemByTypeSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    TakeableSceneObject::write(os);
}

void ItemByTypeSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "ItemByTypeSceneObject");
    TakeableSceneObject::read(is);
}

void ItemByTypeSceneObject::on_game_attached() {
    TakeableSceneObject::on_game_attached();
    // Read once per attach and not saved; without a holder the field keeps what it had.
    if (popcap::PopCapPropertyHolder* own = property_holder()) type_name_ = own->property("type_name", "");
}

ItemByContourSceneObject::~ItemByContourSceneObject() = default;

void ItemByContourSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    TakeableSceneObject::write(os);
}

void ItemByContourSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "ItemByContourSceneObject");
    TakeableSceneObject::read(is);
}

void ItemByContourSceneObject::on_game_attached() {
    TakeableSceneObject::on_game_attached();
    popcap::PopCapPropertyHolder* own = property_holder();
    if (!own) return;
    // The updaters write straight into these fields by address, so later property changes reach
    // them, unlike type_name_ in the by-type object.
    own->property("contour_group", "default_contour", properties::make_value_updater(&contour_group_));
    own->property("contour_image_id", "", properties::make_value_updater(&contour_image_id_));
    own->bool_property("use_orig_image", false, properties::make_value_updater(&use_orig_image_));
}

// ---- Multi-piece --------------------------------------------------------------------------------

MultiItemByNameSceneObject::~MultiItemByNameSceneObject() = default;

void MultiItemByNameSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    ItemByNameSceneObject::write(os);
    // The pieces are held weakly, so one whose object is gone locks to null and is written as
    // null.
    io::write_sequence(os, pieces_, [](io::OStream& o, const auto& piece) { io::write_shared(o, piece.lock()); });
}

void MultiItemByNameSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "MultiItemByNameSceneObject");
    ItemByNameSceneObject::read(is);
    // Loads into shared pointers first, then keeps weak ones. Nulls written for vanished pieces
    // are dropped, so pieces_ can come back shorter than it was saved.
    std::vector<ItemByNameSceneObjectPtr> pieces;
    io::read_sequence(is, pieces, [](io::IStream& i, auto& piece) { io::read_shared(i, piece); }, true, 4);
    pieces_.clear();
    for (const auto& piece : pieces)
        if (piece) pieces_.push_back(piece);
}

void MultiItemByNameSceneObject::on_game_attached() {
    ItemByNameSceneObject::on_game_attached();
    // The callback holds a bare this, and on_game_detached drops the registrator that carries it.
    subscriptions_ = boost::make_shared<logic::PacketActionRegistrator>(action_dispatcher());
    subscriptions_->register_action(events::take_object,
                                    [this](const logic::BaseAction& action) { on_take(action); });
}

void MultiItemByNameSceneObject::on_game_detached() {
    ItemByNameSceneObject::on_game_detached();
    subscriptions_.reset();
}

SceneObjectRenderablePtr MultiItemByNameSceneObject::create_renderable(SceneResourcesObject* /*resources*/) {
    return boost::make_shared<EmptySceneObjectRenderable>();
}

std::wstring MultiItemByNameSceneObject::task_title() const {
    const std::wstring title = ItemByNameSceneObject::task_title();
    // With one piece or none left the plain title is enough; the counted text starts at two.
    if (pieces_.size() <= 1) return title;
    std::wstring text = skin_text("root/tasks/multi_item_by_name/@title");
    const auto replace = [&text](const std::wstring& key, const std::wstring& value) {
        // The search resumes behind the inserted value, so a value that contains the key is not
        // expanded again and the loop ends. With three pieces "%count%" becomes "3".
        for (std::size_t at = text.find(key); at != std::wstring::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    };
    replace(L"%name%", title);
    replace(L"%count%", std::to_wstring(pieces_.size()));
    return text;
}

bool MultiItemByNameSceneObject::has_piece(const logic::BaseSceneObject* object) const {
    // The null test matters because a vanished piece also locks to null and would otherwise match
    // a null object.
    for (const auto& piece : pieces_)
        if (object && piece.lock().get() == object) return true;
    return false;
}

// Taking three pieces one by one leaves 2, then 1, then 0: the first two send a title change, the
// third sends the custom action for the whole object. An object that is not in the list causes
// nothing.
void MultiItemByNameSceneObject::on_take(const logic::BaseAction& action) {
    // The cast is unchecked and relies on take_object being dispatched as a SceneObjectAction.
    const auto& taken = static_cast<const SceneObjectAction&>(action).object;
    for (auto it = pieces_.begin(); it != pieces_.end(); ++it) {
        if (!taken || it->lock() != taken) continue;
        // Erased before anything is dispatched, so a listener that asks for the title or has_piece
        // already sees the shorter list. The iterator is invalid from here on, hence the return
        // below.
        pieces_.erase(it);
        logic::ActionDispatcher* dispatcher = action_dispatcher();
        if (!dispatcher) return;
        if (pieces_.empty()) {
            popcap_game::NamedProperties take("take_object");
            take.set_param("name", name());
            take.set_bool_param("instantly", true);
            dispatcher->dispatch(logic::CustomActionEvent(take));
        } else {
            dispatcher->dispatch(ItemNameAction(events::item_by_name_change_title, name()));
        }
        return;
    }
}

} // namespace orvex::brisvale
