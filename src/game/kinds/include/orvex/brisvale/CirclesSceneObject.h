// A clickable picture that collects its listed items onto a set of circles:
// the items it has taken, by name, and whether its collection has finished.
#pragma once

#include "orvex/brisvale/MaterialSceneObject.h"

#include <list>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvex::brisvale {

class CirclesSceneObject : public MaterialSceneObject {
public:
    using MaterialSceneObject::MaterialSceneObject;

    // u32 version 1, the material record, the taken objects by name, the
    // objects still to remove and those in flight, then the enabled,
    // complete and finished flags (version 0 has no finished flag).
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Removes the arrived objects from the scene; once every item has
    // arrived, finishes the collection for good.
    void on_update(float seconds) override;
    // Binds "items" of the object's "/circles" set (falling back to the
    // common "root/gui/circles") to on_items_changed; detaching releases it.
    void on_game_attached() override;
    void on_game_detached() override;
    // The circles set's holder; empty while detached.
    const std::shared_ptr<popcap::PopCapPropertyHolder>& circles_holder() const { return circles_holder_; }

    // The "items" list changed: the item names become its entries.
    void on_items_changed(const std::string& text);

    bool is_enabled() const { return enabled_; }
    bool is_finished() const { return finished_; }
    bool has_item(const std::string& name) const;
    std::size_t item_count() const { return items_.size(); }
    // std::out_of_range for an index at or past the count.
    const std::string& item_name(std::size_t index) const { return items_.at(index); }
    // The object that arrived under the name; empty while none has.
    MaterialSceneObjectPtr find_item(const std::string& name) const;

    // Records the object's arrival (nothing while disabled, complete or
    // finished); complete once every listed item has arrived.
    void take_item(const MaterialSceneObjectPtr& object, bool instantly);

private:
    std::shared_ptr<popcap::PopCapPropertyHolder> circles_holder_;
    std::vector<std::string> items_;
    std::map<std::string, MaterialSceneObjectPtr> taken_;
    std::list<MaterialSceneObjectPtr> to_remove_;
    std::set<MaterialSceneObjectPtr> flying_;
    bool enabled_ = true;
    bool complete_ = false;
    bool finished_ = false;
};

using CirclesSceneObjectPtr = boost::shared_ptr<CirclesSceneObject>;

} // namespace orvex::brisvale
