// The game's callback for the property window library: what the window reads
// and edits of the property managers, and their notifications passed on.
#pragma once

#include "orvex/popcap/DesignMode.h"
#include "orvex/prop_wnd/PropertyWndInterface.h"

#include <orvex/properties/Properties.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvex::popcap {

class PropertyWndCallback : public prop_wnd::PropertyWndCallback, public properties::PropertyManagerEvents {
public:
    PropertyWndCallback() = default;
    ~PropertyWndCallback() override;

    int set_count() override { return static_cast<int>(sets_.size()); }
    properties::Properties* set_at(int index) override;
    bool set_has_holders(properties::Properties* set) override { return holder_counts_.count(set) != 0; }
    bool save_window_pos() override;
    bool is_wide_screen() override;
    properties::PropertyValueSelecter* value_selecter(const std::string& holder, const std::string& property) override;
    const properties::PropertyView* view_type(const std::string& holder, const std::string& property) override;
    // No object-kind registry exists in this program.
    void* object_kind(const std::string&) override { return nullptr; }
    void* object_kind_info(const std::string&, const std::string&) override { return nullptr; }
    void set_value(properties::Property* property, const std::string& text) override;
    // Copies the set at the source path and those below it under the destination path.
    void copy_sets(const std::string& source, const std::string& destination) override;
    void remove_sets(const std::string& path) override;
    // The window information holder is never installed: these do nothing.
    void add_image_info(const std::string&, const std::string&, const std::string&, int, int, int, int,
                        int) override {}
    void add_image_info(const std::string&, int, int, int, int, int) override {}
    void* image_info(const std::string&, const std::string&, const std::string&, int, int, int) override {
        return nullptr;
    }
    int image_info_kind(const std::string&, int, int, int) override { return 0; }
    const std::vector<std::string>& menu_entries(const std::string& path) override;
    void run_menu_entry(const std::string& entry, const std::string& path) override;
    const std::vector<std::string>& pair_menu_entries(const std::string& first, const std::string& second) override;
    void run_pair_menu_entry(const std::string& a, const std::string& b, const std::string& c,
                             const std::string& d) override;
    void save_all() override;
    // The known sets and holder counts read again from every registered manager.
    void refresh_sets() override;

    void properties_added(properties::Properties* set) override;
    void properties_removed(properties::Properties* set) override;
    void property_value_changed(properties::Property* property) override;
    void holder_registered(properties::PropertyHolder* holder) override;
    void holder_unregistered(properties::PropertyHolder* holder) override;

    // Stops listening to a manager that goes away.
    void forget_manager(properties::PropertyManager* manager);
    int holder_count(properties::Properties* set) const;

    prop_wnd::PropertyWndInterface* interface_ = nullptr;
    std::vector<properties::Properties*> sets_;
    std::map<properties::Properties*, int> holder_counts_;
    PropertyWnd::MenuFill menu_fill_;
    PropertyWnd::MenuRun menu_run_;
    PropertyWnd::PairMenuFill pair_fill_;
    PropertyWnd::PairMenuRun pair_run_;
    std::vector<std::string> menu_entries_;
    std::vector<std::string> pair_entries_;

private:
    void unsubscribe_all();
    std::vector<properties::PropertyManager*> subscribed_;
};

class PropertyWnd::Impl : public PropertyWndCallback {
public:
    void* module = nullptr;
    prop_wnd::PropertyWndInterfaceEntry entry = nullptr;
    bool shown = false;
    bool load_attempted = false;
    std::map<int, std::pair<MenuFill, MenuRun>> set_handlers;
    std::map<int, std::pair<PairMenuFill, PairMenuRun>> pair_handlers;
    int next_handler = 0;

    // The library's interface as the entry gives it now, null without one.
    prop_wnd::PropertyWndInterface* current() const { return entry ? entry() : nullptr; }
};

} // namespace orvex::popcap
