// What the properties need of the design-mode tools until they come: the
// design-mode switches, the property window bridge and the visual holder editor.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

namespace Sexy {
class Graphics;
}

namespace orvex::properties {
class PropertyManager;
}

namespace orvex::popcap {

class PopCapPropertyHolder;

// "debug/@design_mode" and "debug/@show_logo" of the application configuration.
bool debug_design_mode();
bool debug_show_logo();

// Bridge to the external property-window library. No such library exists on
// this platform, so nothing is shown and managers are not passed on.
class PropertyWnd {
public:
    static PropertyWnd& instance();
    static void release_instance();
    void show();
    void hide();
    bool shown() const { return shown_; }
    void manager_registered(properties::PropertyManager* manager);
    void manager_unregistered(properties::PropertyManager* manager);

private:
    bool shown_ = false;
};

// The in-game visual property editor: here the registry of rectangle holders.
class PopCapVisualHoldersManager {
public:
    static void set_instance(PopCapVisualHoldersManager* editor);
    static PopCapVisualHoldersManager* instance();
    // True when the editor exists and its overlay is shown.
    static bool is_shown() { return instance() && instance()->shown(); }
    bool shown() const { return shown_; }
    void show() { shown_ = true; }
    void hide() { shown_ = false; }
    void add_holder(PopCapPropertyHolder* holder);
    void remove_holder(PopCapPropertyHolder* holder);
    const std::set<PopCapPropertyHolder*>& holders() const { return holders_; }

private:
    bool shown_ = false;
    std::set<PopCapPropertyHolder*> holders_;
};

// Information the property window shows for a property (a preview).
class PropertyWndInfoContext {
public:
    virtual int point() { return 0; }
    virtual int size() { return 0; }
    virtual void draw(Sexy::Graphics* /*g*/) {}
    virtual ~PropertyWndInfoContext() = default;
};

// The registry of property-window information by (holder, property, manager).
class PropertyWndInfoHolder {
public:
    struct Entry {
        std::shared_ptr<PropertyWndInfoContext> context;
        int kind = 0;
    };
    using Key = std::tuple<std::string, std::string, std::string>;

    void add_info(const std::string& holder, const std::string& property, const std::string& manager_id,
                  std::shared_ptr<PropertyWndInfoContext> context, int kind) {
        entries_[Key(holder, property, manager_id)] = Entry{std::move(context), kind};
    }
    void remove_info(const std::string& holder, const std::string& property, const std::string& manager_id) {
        entries_.erase(Key(holder, property, manager_id));
    }
    const std::map<Key, Entry>& entries() const { return entries_; }

private:
    std::map<Key, Entry> entries_;
};

// The process-wide registry in design mode, null otherwise.
PropertyWndInfoHolder* property_wnd_info();

} // namespace orvex::popcap
