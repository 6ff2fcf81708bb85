#include "orvex/brisvale/TakeableSceneObject.h"
#include "orvex/brisvale/TaskManagers.h"

#include "orvex/brisvale/SceneObjectAction.h"

#include <m/stream.h>
#include <orvex/popcap_game/logic/Events.h>

#include <algorithm>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

void TakeableSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    MaterialSceneObject::write(os);
    io::write_bool(os, takeable_);
}

void TakeableSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "TakeableSceneObject");
    MaterialSceneObject::read(is);
    io::read_bool(is, takeable_);
}

void TakeableSceneObject::on_lb_down(math::Point2<int> point) {
    MaterialSceneObject::on_lb_down(point);
    logic::BaseScene* owner = scene();
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    if (!owner || !dispatcher) return;
    dispatcher->dispatch(
        SceneObjectAction(logic::events::click_takeable_object, logic::find_shared_ptr(owner->objects(), this)));
}

void NecessaryObjectsByNameSceneObject::write(io::OStream& os) const { io::write_version(os, 0); }
void NecessaryObjectsByNameSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "NecessaryObjectsByNameSceneObject");
}

const ByNameTaskEntry* NecessaryObjectsByNameSceneObject::find_task_item(const std::string& name) const {
    const auto it = std::find_if(tasks_.begin(), tasks_.end(), [&](const auto& e) { return e.name == name; });
    return it == tasks_.end() ? nullptr : &*it;
}

void NecessaryObjectsByTypeSceneObject::write(io::OStream& os) const { io::write_version(os, 0); }
void NecessaryObjectsByTypeSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "NecessaryObjectsByTypeSceneObject");
}

std::shared_ptr<ItemsByType> NecessaryObjectsByTypeSceneObject::find_type(const std::string& type) const {
    const auto it = types_.find(type);
    return it == types_.end() ? nullptr : it->second;
}

void NecessaryObjectsByTypeSceneObject::add_type(std::shared_ptr<ItemsByType> record) {
    if (record) types_[record->type_name] = std::move(record);
}

void NecessaryObjectsByContourSceneObject::write(io::OStream& os) const { io::write_version(os, 0); }
void NecessaryObjectsByContourSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "NecessaryObjectsByContourSceneObject");
}

const boost::weak_ptr<ItemByContourSceneObject>* find_by_pointer(const ContourItems& items,
                                                                 const ItemByContourSceneObject* item) {
    for (const auto& entry : items)
        if (item && entry.lock().get() == item) return &entry;
    return nullptr;
}

void ItemsByNameGroupManagerSceneObject::write(io::OStream& os) const { io::write_version(os, 0); }
void ItemsByNameGroupManagerSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "ItemsByNameGroupManagerSceneObject");
}

} // namespace orvex::brisvale
