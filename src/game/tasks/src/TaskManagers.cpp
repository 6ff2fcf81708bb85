/*
 * Keeps item records in a map by type name; only a version number is saved, so the records are not
 * restored by read.
 */
#include "orvex/brisvale/TaskManagers.h"

#include <m/stream.h>

#include <algorithm>

namespace orvex::brisvale {

void NecessaryObjectsByTypeSceneObject::write(io::OStream& os) const { io::write_version(os, 0); }
void NecessaryObjectsByTypeSceneObject::read(io::IStream& is) {
    io::read_version(is, 0, "NecessaryObjectsByTypeSceneObject");
}

std::shared_ptr<ItemsByType> NecessaryObjectsByTypeSceneObject::find_type(const std::string& type) const {
    const auto it = types_.find(type);
    return it == types_.end() ? nullptr : it->second;
}

// A null record is ignored, and a second record of the same type replaces the first.
void NecessaryObjectsByTypeSceneObject::add_type(std::shared_ptr<ItemsByType> record) {
    if (record) types_[record->type_name] = std::move(record);
}

} // namespace orvex::brisvale
