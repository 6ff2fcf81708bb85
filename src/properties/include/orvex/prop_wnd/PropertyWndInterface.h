// What the external property window library and the game offer each other.
// The library exports "property_wnd_interface", which returns its interface
// (or null) and is asked again before every use; the game hands it a callback.
#pragma once

#include <list>
#include <string>
#include <vector>

namespace orvex::properties {
// Named only: both interfaces pass these types by pointer, so a user of this header needs their
// definitions only to look inside them.
class Properties;
class Property;
class PropertyHolder;
class PropertyManager;
class PropertyValueSelecter;
class PropertyView;
} // namespace orvex::properties

namespace orvex::prop_wnd {

using SetList = std::list<properties::Properties*>;

// The game's side, called by the library.
class PropertyWndCallback {
public:
    // The library reaches these functions through the virtual table, so their order and signatures
    // are a contract between two separate builds: inserting or reordering one sends a library
    // built earlier to the wrong function.
    virtual ~PropertyWndCallback() = default;
    // Bounds set_at: with 3 sets the indexes 0 to 2 are valid and 3 throws.
    virtual int set_count() = 0;
    // Throws std::out_of_range beyond the end.
    virtual properties::Properties* set_at(int index) = 0;
    virtual bool set_has_holders(properties::Properties* set) = 0;
    virtual bool save_window_pos() = 0;
    virtual bool is_wide_screen() = 0;
    // A plain pointer crosses here, so the library gets no share in the ownership that
    // PropertyValueSelecterPtr expresses elsewhere.
    virtual properties::PropertyValueSelecter* value_selecter(const std::string& holder,
                                                              const std::string& property) = 0;
    // The registered view of the property, null when none.
    virtual const properties::PropertyView* view_type(const std::string& holder, const std::string& property) = 0;
    // Untyped, as are object_kind_info and image_info: the compiler cannot check what the other
    // side takes the pointer for, so a change of the type behind it must be made on both sides.
    virtual void* object_kind(const std::string& holder) = 0;
    virtual void* object_kind_info(const std::string& holder, const std::string& text) = 0;
    virtual void set_value(properties::Property* property, const std::string& text) = 0;
    virtual void copy_sets(const std::string& source, const std::string& destination) = 0;
    virtual void remove_sets(const std::string& path) = 0;
    virtual void add_image_info(const std::string& a, const std::string& b, const std::string& c, int x, int y,
                                int w, int h, int kind) = 0;
    virtual void add_image_info(const std::string& a, int x, int y, int w, int h, int kind) = 0;
    virtual void* image_info(const std::string& a, const std::string& b, const std::string& c, int x, int y,
                             int kind) = 0;
    virtual int image_info_kind(const std::string& a, int x, int y, int kind) = 0;
    // Valid until the next call.
    virtual const std::vector<std::string>& menu_entries(const std::string& path) = 0;
    // Takes the entry's text and not its index, so it does not depend on the vector of
    // menu_entries still holding the same list.
    virtual void run_menu_entry(const std::string& entry, const std::string& path) = 0;
    virtual const std::vector<std::string>& pair_menu_entries(const std::string& first,
                                                              const std::string& second) = 0;
    virtual void run_pair_menu_entry(const std::string& a, const std::string& b, const std::string& c,
                                     const std::string& d) = 0;
    virtual void save_all() = 0;
    virtual void refresh_sets() = 0;
};

// The library's side. The first slot is never called.
class PropertyWndInterface {
public:
    // No ownership is expressed by the plain pointer: the callback must stay alive for as long as
    // the library may call it.
    virtual void set_callback(PropertyWndCallback* callback) = 0;
    // Keeps its place in the virtual table; without it every later function would move up one slot
    // and no longer match a library built with it.
    virtual void unused() = 0;
    // Standard containers cross the library boundary here, so both sides must be built with
    // compatible standard library layouts.
    virtual void show_context_menu(const SetList& sets, int x, int y) = 0;
    // The const covers the vector alone; the sets it points to can still be changed through it.
    virtual const std::vector<properties::Properties*>* selected_sets() = 0;
    virtual void select_sets(const SetList& sets) = 0;
    virtual void extend_selection(const SetList& sets) = 0;
    virtual bool on_empty_right_click() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void refresh() = 0;
    virtual void select_set(properties::Properties* set) = 0;
    virtual void on_property_value_changed(properties::Property* property) = 0;
    virtual void on_properties_created(properties::Properties* set) = 0;
    virtual void on_properties_removed(properties::Properties* set) = 0;
    virtual void on_holder_added(properties::PropertyHolder* holder) = 0;
    virtual void on_holder_removed(properties::PropertyHolder* holder) = 0;
    virtual void on_manager_registered(properties::PropertyManager* manager) = 0;
    virtual void on_manager_unregistered(properties::PropertyManager* manager) = 0;

protected:
    // Protected, so the game cannot delete the interface through this type, and not virtual, so it
    // takes no slot in the table.
    ~PropertyWndInterface() = default;
};

using PropertyWndInterfaceEntry = PropertyWndInterface* (*)();

} // namespace orvex::prop_wnd
