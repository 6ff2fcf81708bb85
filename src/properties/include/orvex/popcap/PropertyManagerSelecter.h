// The process-wide registry of property files, their managers by id and a
// cache of shared holders per manager.
#pragma once

#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/PopCapPropertyManager.h"

#include <list>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap {

class PropertyManagerSelecter {
public:
    using ManagerPtr = std::shared_ptr<properties::PropertyManager>;

    PropertyManagerSelecter() = default;
    virtual ~PropertyManagerSelecter();
    PropertyManagerSelecter(const PropertyManagerSelecter&) = delete;
    PropertyManagerSelecter& operator=(const PropertyManagerSelecter&) = delete;

    // Loads the file into a new manager under the id (load errors propagate).
    virtual void register_property_manager(const std::string& id, const std::string& file_name);
    virtual void unregister_property_manager(const std::string& id);

    // Null for an id that is not registered; the empty id gives one empty,
    // read-only manager.
    properties::PropertyManager* find(const std::string& id);
    std::string file_id(const std::string& file_name) const;
    const PopCapPropertyHolderPtr& holder(const std::string& set_name, const std::string& manager_id);
    void make_read_only();
    bool read_only() const { return read_only_; }
    void ids(std::vector<std::string>& out) const;
    void managers(std::list<ManagerPtr>& out) const;

    static void set_instance(std::shared_ptr<PropertyManagerSelecter> selecter);
    static PropertyManagerSelecter* instance();

private:
    struct Entry {
        std::map<std::string, PopCapPropertyHolderPtr> holders;
        ManagerPtr manager;
    };

    std::list<ManagerPtr> managers_;
    std::map<std::string, Entry> entries_;
    std::map<std::string, std::string> files_;
    bool read_only_ = false;
    // Scenes are created on the preparers' threads too.
    mutable std::recursive_mutex lock_;
};

} // namespace orvex::popcap
