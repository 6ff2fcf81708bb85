// Openable containers that show their items when opened, and the fader that
// darkens the scene behind an open container.
#pragma once

#include "orvex/brisvale/MaterialSceneObject.h"

#include <set>
#include <string>

namespace orvex::brisvale {

// The fixed name of the container fader object.
const std::string& container_fader_name();

class ContainerSceneObject : public MaterialSceneObject {
public:
    using MaterialSceneObject::MaterialSceneObject;

    // u32 version 0, the material record, open and enabled flags, the items.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Between showing its items and hiding them again.
    virtual bool is_open() const { return open_; }
    void set_open(bool open) { open_ = open; }
    // The flag that "enable_container" sets.
    virtual bool is_enabled() const { return enabled_; }
    void set_enabled(bool enabled) { enabled_ = enabled; }
    bool has_item(const std::string& name) const { return items_.count(name) != 0; }
    const std::set<std::string>& items() const { return items_; }
    void set_items(std::set<std::string> items) { items_ = std::move(items); }
    // The items the container keeps hidden while it shows the others.
    bool is_item_hidden(const std::string& name) const { return hidden_items_.count(name) != 0; }
    void set_item_hidden(const std::string& name, bool hidden) {
        if (hidden)
            hidden_items_.insert(name);
        else
            hidden_items_.erase(name);
    }

private:
    bool open_ = false;
    bool enabled_ = false;
    std::set<std::string> items_;
    std::set<std::string> hidden_items_;
};

// Named "container/fader"; holds the name of the open container.
class ContainerFaderSceneObject : public MaterialSceneObject {
public:
    ContainerFaderSceneObject();
    ContainerFaderSceneObject(std::string name, std::int32_t deep_level)
        : MaterialSceneObject(std::move(name), deep_level) {}

    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Empty while no container is open.
    const std::string& open_container() const { return open_container_; }
    void set_open_container(std::string name) { open_container_ = std::move(name); }

private:
    std::string open_container_;
};

} // namespace orvex::brisvale
