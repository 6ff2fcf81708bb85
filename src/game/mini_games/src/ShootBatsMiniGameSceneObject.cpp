/*
 * Runs the bat-shooting game: it takes the scene's input handler out, and a press on a listed bat
 * sends a picture of it flying towards its slot in the task panel. A shot bat moves from bats_ to
 * pending_, and leaves pending_ when its flight ends and it is taken. With both empty, on_update()
 * removes the game, and on_removed() puts the handler back. Flights and hint markers live in
 * packets_, which lasts from attach to detach; a bat whose flight was cut short by a detach or a
 * save is taken at once later.
 */
#include "orvex/brisvale/ShootBatsMiniGameSceneObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/InterfaceHelpers.h"
#include "orvex/brisvale/MiniGameSceneHost.h"
#include "orvex/brisvale/NecessaryObjectsByNameControl.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/SceneObjectAction.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/TakeRenderables.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <m/log.h>
#include <m/ptr.h>
#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueText.h>

#include <cmath>

namespace orvex::brisvale {

namespace {

LogChannel& bats_channel() {
    static LogChannel channel("shoot_bats", log_warning);
    return channel;
}

// lround sends halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int round_away(float value) { return static_cast<int>(std::lround(value)); }

boost::shared_ptr<Animation3dSceneObjectRenderable> animation_of(const RenderableSceneObject& object) {
    return boost::dynamic_pointer_cast<Animation3dSceneObjectRenderable>(object.renderable());
}

} // namespace

// ---- The marker ---------------------------------------------------------------------------------

BatsHintRenderable::BatsHintRenderable(boost::weak_ptr<RenderableSceneObject> target)
    : RenderableSceneObjectHintRenderable(target) {
    if (const auto bat = target.lock()) animation_ = animation_of(*bat);
    if (!animation_) {
        remove();
        return;
    }
    follow();
}

BatsHintRenderable::~BatsHintRenderable() = default;

// Centres the marker on the animation's box: left 100 and right 151 give 125.5, so x becomes 126.
// Once the bat is gone the marker stays where it was.
void BatsHintRenderable::follow() {
    const auto bat = target().lock();
    if (!bat || !animation_ || is_finished()) return;
    // The animation's box is on the screen already: it moves with the bat.
    const popcap::a3d::Box box = animation_->out_box();
    set_position({round_away(box.left + (box.right - box.left) / 2.0f), round_away(box.top + (box.bottom - box.top) / 2.0f)});
}

void BatsHintRenderable::on_update(float seconds) {
    RenderableSceneObjectHintRenderable::on_update(seconds);
    follow();
}

// ---- The mini-game ------------------------------------------------------------------------------

ShootBatsMiniGameSceneObject::ShootBatsMiniGameSceneObject() = default;
ShootBatsMiniGameSceneObject::ShootBatsMiniGameSceneObject(std::string name) : name_(std::move(name)) {}
// The packets go while the other members still exist, since a flight's callback holds a bare
// pointer to this object.
ShootBatsMiniGameSceneObject::~ShootBatsMiniGameSceneObject() { packets_.reset(); }

void ShootBatsMiniGameSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    os.write_string(name_);
    io::write_shared(os, scene_input_handler_);
    io::write_string_set(os, bats_);
    io::write_sequence(os, pending_, [](io::OStream& o, const auto& entry) {
        io::write_shared(o, entry.first);
        io::write_bool(o, entry.second);
    });
}

void ShootBatsMiniGameSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "ShootBatsMiniGameSceneObject");
    is.read_string(name_);
    io::read_shared(is, scene_input_handler_);
    io::read_string_set(is, bats_);
    pending_.clear();
    std::uint32_t count = 0;
    // An entry is at least a reference's four bytes and the flag.
    if (!io::read_count(is, count, true, 5)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        BatPtr bat;
        bool flag = false;
        io::read_shared(is, bat);
        io::read_bool(is, flag);
        if (is.fail()) return;
        // The saved flag is read but not kept: flights are not saved, so the bat is marked to be
        // taken on the next update. A null reference is skipped.
        if (bat) pending_[bat] = true;
    }
    restored_ = true;
}

// Keeps the scene's input handler for on_removed() to put back. A new game fills bats_ from the
// level, while a restored one keeps its saved set, so bats shot before the save are not shown or
// waited for again.
void ShootBatsMiniGameSceneObject::on_added() {
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    if (!owner) return;
    // A restored game brings the handler it took out with it.
    if (!scene_input_handler_) {
        scene_input_handler_ = find_scene_object<BrisvaleSceneInputHandler>(*owner);
        if (scene_input_handler_) owner->remove_object(scene_input_handler_.get());
    }
    bats_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(mini_game_node(*this, name_), owner->name());
    const std::vector<std::string> names = properties::split_list(bats_holder_->property("bats", ""));
    if (!restored_) bats_ = std::set<std::string>(names.begin(), names.end());
    std::set<std::string> found;
    // The test comes before the decrement, so the walk reaches index 0 and stops there although i
    // is unsigned, and an empty scene is passed over.
    for (std::size_t i = owner->ordered_objects_count(); i-- > 0;)
        if (const auto object = owner->ordered_object_at(i); object && bats_.count(object->name())) {
            object->set_visible(true);
            if (boost::dynamic_pointer_cast<ItemByNameSceneObject>(object)) found.insert(object->name());
        }
    // A name that is no bat can never be shot: the game stays in the scene.
    if (!restored_)
        for (const std::string& name : bats_)
            if (!found.count(name))
                ORVEX_LOG(bats_channel()) << "data warning: " << bats_holder_->properties_name() << " lists \"" << name
                                          << "\", which is no bat of the scene; the game cannot end" << std::endl;
    log_mini_game("shown", name_);
}

void ShootBatsMiniGameSceneObject::on_removed() {
    if (scene_input_handler_ && scene()) scene()->add_object(scene_input_handler_);
    scene_input_handler_.reset();
    bats_holder_.reset();
}

void ShootBatsMiniGameSceneObject::on_game_attached() {
    BaseInputHandler::on_game_attached();
    packets_ = std::make_shared<PacketRenderables>(action_dispatcher());
    // The handler captures this object, so on_game_detached() has to clear it again.
    if (const auto hints = hint_object(*this))
        hints->set_custom_hint_handler([this](const popcap_game::logic::BaseAction& a) { return show_hint(a); });
}

void ShootBatsMiniGameSceneObject::on_game_detached() {
    BaseInputHandler::on_game_detached();
    if (const auto hints = hint_object(*this)) hints->set_custom_hint_handler({});
    bats_holder_.reset();
    packets_.reset();
    // Their flights went with the packets: taken at once after the next attach, as from a save.
    for (auto& entry : pending_) entry.second = true;
}

// Tries the objects from the last in the scene's order and stops at the first hit, so one press
// shoots one bat at most.
void ShootBatsMiniGameSceneObject::on_select_press(bool handled) {
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    if (handled || !owner) return;
    for (std::size_t i = owner->ordered_objects_count(); i-- > 0;)
        if (const auto object = owner->ordered_object_at(i); object && shoot(object)) return;
}

// Makes its checks before it changes anything, so a false return leaves the object as it was and
// the press goes on to the next one. Besides being listed and under the pointer, the bat needs an
// entry in the scene's task list.
bool ShootBatsMiniGameSceneObject::shoot(const boost::shared_ptr<RenderableSceneObject>& object) {
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    if (!object->is_visible() || !bats_.count(object->name())) return false;
    const auto animation = animation_of(*object);
    if (!animation || !animation->inside({x(), y()})) return false;
    const auto bat = boost::dynamic_pointer_cast<ItemByNameSceneObject>(object);
    if (!bat) return false;
    const auto tasks = find_scene_object<NecessaryObjectsByNameSceneObject>(*owner);
    const auto entry = tasks ? tasks->find_task_item(bat.get()) : nullptr;
    if (!entry) return false;
    const popcap_game::ImagePtr frame = animation->render_to_image();
    if (!frame) return false;

    const popcap::a3d::Box box = animation->out_box();
    // The box is on the screen already: its corner is where the frame starts.
    const math::Point2<int> start{static_cast<int>(box.left), static_cast<int>(box.top)};
    math::Dimensions2<int> size{round_away(box.right - box.left), round_away(box.bottom - box.top)};
    // Without a panel or a slot for the entry, the flight ends where it starts and keeps the box's
    // size.
    math::Point2<int> target = start;
    if (const auto& panel = tasks->control()) {
        const std::uint32_t slot = panel->find_slot(entry.get());
        if (slot != std::uint32_t(-1)) {
            const SlotTarget& place = panel->slot_target(slot);
            math::Point2<int> offset{0, 0};
            // Fits size to the slot and gives the offset of the picture within it. With the panel
            // at x 40, target_x 300 and an offset of 6, the flight ends at x 346.
            popcap::fit_dimensions(panel->slot_size(slot), size, offset);
            const math::Point2<int> corner = panel->absolute_position();
            target = {corner.x + place.target_x + offset.x, corner.y + place.target_y + offset.y};
        }
    }
    auto flight = boost::make_shared<TakeObjectRenderable>(frame, start, target, size, 0);
    const boost::weak_ptr<ItemByNameSceneObject> weak = bat;
    ShootBatsMiniGameSceneObject* self = this;
    std::weak_ptr<PacketRenderables> alive = packets_;
    flight->set_on_removed([self, weak, alive] {
        // The packets die with the object's detach: no call into it after.
        if (alive.expired()) return;
        if (const auto shot = weak.lock()) self->on_flight_end(shot);
    });
    if (packets_) packets_->add(flight, 1, 0, "");
    // The bat enters pending_ before it leaves bats_, so the two are not both empty while it flies
    // and on_update() cannot end the game early. False means that a flight will bring it in.
    pending_[bat] = false;
    if (!bat->state_actions().empty()) dispatch_custom_actions(bat->state_actions(), *owner);
    bat->hide();
    play_common_sound("take_item_by_name");
    bats_.erase(bat->name());
    return true;
}

void ShootBatsMiniGameSceneObject::take_bat(const BatPtr& bat) {
    auto* owner = dynamic_cast<BrisvaleScene*>(scene());
    if (!owner || !bat) return;
    auto take = std::make_shared<popcap_game::NamedProperties>("take_object");
    take->set_param("name", bat->name());
    take->set_param("instantly", "true");
    dispatch_custom_actions({take}, *owner);
}

void ShootBatsMiniGameSceneObject::on_flight_end(const BatPtr& bat) {
    take_bat(bat);
    pending_.erase(bat);
}

void ShootBatsMiniGameSceneObject::on_update(float) {
    if (packets_) packets_->remove_finished();
    if (!bats_.empty() || !pending_.empty()) {
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->second) {
                // The pointer is copied out because erase() destroys the key. The entry is gone
                // before take_bat() runs, so this loop cannot take the same bat again.
                const BatPtr bat = it->first;
                it = pending_.erase(it);
                take_bat(bat);
            } else {
                ++it;
            }
        }
        // The game ends on an update that finds both empty here, so a bat taken in the loop above
        // puts the end off to the next update.
        return;
    }
    if (!scene()) return;
    log_mini_game("complete", name_);
    scene()->remove_object(this);
}

// Marks the object carried by a want_hint action. With another action, or a target without a 3D
// animation, no marker is added but the price is still returned. Zero comes back when there is no
// hint object.
float ShootBatsMiniGameSceneObject::show_hint(const popcap_game::logic::BaseAction& action) {
    const auto hints = hint_object(*this);
    if (!hints) return 0.0f;
    boost::weak_ptr<RenderableSceneObject> target;
    // "want_hint" always carries the object asked about.
    if (action.id == popcap_game::logic::events::want_hint)
        target = boost::dynamic_pointer_cast<RenderableSceneObject>(static_cast<const SceneObjectAction&>(action).object);
    auto marker = boost::make_shared<BatsHintRenderable>(target);
    if (packets_ && !marker->is_removed()) packets_->add(marker, 1, 0, "");
    return hints->direct_hint_price();
}

} // namespace orvex::brisvale
