// The design-mode switches, the developer-library loader, the property
// window bridge and the visual holder editor.
#pragma once

#include <m/geometry.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Sexy {
class Font;
class Graphics;
} // namespace Sexy

namespace orvex::properties {
class Properties;
class PropertyManager;
} // namespace orvex::properties

namespace orvex::popcap {

class PopCapPropertyHolder;

// The "debug" switches of the application configuration, as loaded.
bool debug_cheat_enabled();
bool debug_design_mode();
bool debug_pause_on_lost_focus();
bool debug_collect_whole_group();
bool debug_show_all_diary_records();
bool debug_unlimit_hint();
bool debug_always_blink();
bool debug_show_logo();
bool debug_fast_start();
// Empty: a new game starts with the scenario's first scene.
std::string debug_start_level();
bool debug_can_edit_text();

// Developer libraries (files beside the program) through the loader hook of
// PropertyWnd::set_loader: null unless start-up enabled external libraries
// (win::set_external_libraries_enabled), in which case the hook is not asked.
void* load_developer_library(const std::string& name);
// Null for a null library or a missing export.
void* developer_library_proc(void* library, const char* name);
void free_developer_library(void* library);

class ContextMenuHandle;

// Bridge to the external property-window library "property_wnd". Every
// operation loads it first (at most one attempt per process) and does nothing
// without it; the context-menu handlers are kept either way.
class PropertyWnd {
public:
    // Appends the entries the handler offers for a node.
    using MenuFill = std::function<void(const std::string& node_path, std::vector<std::string>& entries)>;
    // Runs a chosen entry for a node.
    using MenuRun = std::function<void(const std::string& command, const std::string& node_path)>;
    using PairMenuFill =
        std::function<void(const std::string& first, const std::string& second, std::vector<std::string>& entries)>;
    using PairMenuRun = std::function<void(const std::string& a, const std::string& b, const std::string& c,
                                           const std::string& d)>;
    // How developer libraries are reached; tests replace it.
    struct Loader {
        void* (*load)(const std::string& name);
        void* (*get_proc)(void* library, const char* name);
        void (*free)(void* library);
    };
    static void set_loader(const Loader& loader);
    static Loader default_loader();

    class Impl;

    PropertyWnd();
    ~PropertyWnd();
    PropertyWnd(const PropertyWnd&) = delete;
    PropertyWnd& operator=(const PropertyWnd&) = delete;

    static PropertyWnd& instance();
    // The handle when it exists; never makes one.
    static PropertyWnd* existing();
    // Unloads and deletes the handle; the next instance() makes a new one.
    static void release_instance();

    void load();
    bool is_available();
    bool is_shown() const;
    // Reads the managers' sets again, then shows the window.
    void show();
    void hide();
    // Appends the window's selection; false without one.
    bool selected_sets(std::list<properties::Properties*>& sets);
    // Each with the partner manager's set of the same path.
    void select_sets(properties::Properties* set);
    void extend_selection(properties::Properties* set);
    void show_context_menu(properties::Properties* set, int screen_x, int screen_y);
    void on_empty_right_click();
    // Reads the managers' sets again (counted).
    void refresh();
    void select_set(properties::Properties* set);
    // Shows the set of the path in the common manager (recorded).
    void select_set(const std::string& path);
    // From the property manager registry; never loads.
    void on_manager_registered(properties::PropertyManager* manager);
    void on_manager_unregistered(properties::PropertyManager* manager);

    // The handler's number: from 0 upward, never reused, shared with the pair handlers.
    int add_context_menu_handler(MenuFill fill, MenuRun run);
    void remove_context_menu_handler(int number);
    // The same registration, removed when the handle goes.
    ContextMenuHandle hold_context_menu_handler(MenuFill fill, MenuRun run);
    int add_pair_menu_handler(PairMenuFill fill, PairMenuRun run);
    void remove_pair_menu_handler(int number);
    // The window's side of the context menu: every handler in ascending order.
    std::vector<std::string> context_menu_entries(const std::string& node_path) const;
    void run_context_menu_command(const std::string& command, const std::string& node_path) const;
    std::size_t context_menu_handler_count() const;

    // Detaches the window (a null callback), frees the library and drops the
    // callback; the handle then does nothing.
    void unload();

    int refreshes() const { return refreshes_; }
    const std::string& selected_set() const { return selected_set_; }
    // The game window's size, for the window's wide-screen question.
    static void set_window_size(int width, int height);
    // The library's callback, null until loaded.
    Impl* impl() const { return impl_.get(); }

private:
    std::unique_ptr<Impl> impl_;
    int refreshes_ = 0;
    std::string selected_set_;
};

// A context-menu handler of the property window, registered while the handle
// lives. The removal goes to the window that exists then and never makes one
// (at shutdown the window may have gone first); an empty or moved-from handle
// removes nothing.
class ContextMenuHandle {
public:
    ContextMenuHandle() = default;
    explicit ContextMenuHandle(int number) : number_(number) {}
    ContextMenuHandle(ContextMenuHandle&& other) noexcept;
    ContextMenuHandle& operator=(ContextMenuHandle&& other) noexcept;
    ContextMenuHandle(const ContextMenuHandle&) = delete;
    ContextMenuHandle& operator=(const ContextMenuHandle&) = delete;
    ~ContextMenuHandle() { reset(); }

    // Removes the handler now; the handle is empty after.
    void reset();
    // The handler's number; -1 when empty.
    int number() const { return number_; }

private:
    int number_ = -1;
};

// The loader hook in use, also for built-in tables that need no developer
// library switch ("Mapi32.dll").
const PropertyWnd::Loader& library_loader();

class PopCapVisualHoldersManager;
class RectanglePropertyHolderBase;

// Told by the visual editor about the input it receives while its holder is
// selected. Registered by plain pointer: the owner keeps the listener, which
// leaves every editor it joined when destroyed.
class PopCapVisualHoldersEventListener {
public:
    PopCapVisualHoldersEventListener() = default;
    PopCapVisualHoldersEventListener(const PopCapVisualHoldersEventListener&) = delete;
    PopCapVisualHoldersEventListener& operator=(const PopCapVisualHoldersEventListener&) = delete;
    virtual ~PopCapVisualHoldersEventListener();
    virtual void on_key_down(PopCapPropertyHolder* /*holder*/, int /*key*/) {}
    virtual void on_char(PopCapPropertyHolder* /*holder*/, wchar_t /*ch*/) {}
    virtual void on_select(PopCapPropertyHolder* /*holder*/) {}
    virtual void on_deselect(PopCapPropertyHolder* /*holder*/) {}

    // Ctrl and Shift as the editor last saw them.
    bool modifier() const { return modifier_; }
    bool shift() const { return shift_; }
    void set_modifier(bool on) { modifier_ = on; }
    void set_shift(bool on) { shift_ = on; }

private:
    friend class PopCapVisualHoldersManager;
    bool modifier_ = false;
    bool shift_ = false;
    std::vector<PopCapVisualHoldersManager*> editors_;
};

// The in-game visual property editor: a transparent overlay over the game
// window on which the rectangles of the registered holders are moved,
// aligned, undone and picked for the property window. Ctrl+H shows it.
class PopCapVisualHoldersManager {
public:
    class Impl;

    PopCapVisualHoldersManager();
    ~PopCapVisualHoldersManager();
    PopCapVisualHoldersManager(const PopCapVisualHoldersManager&) = delete;
    PopCapVisualHoldersManager& operator=(const PopCapVisualHoldersManager&) = delete;

    static void set_instance(PopCapVisualHoldersManager* editor);
    static PopCapVisualHoldersManager* instance();
    // True when the editor exists and its overlay is shown.
    static bool is_shown() { return instance() && instance()->shown(); }
    bool shown() const;
    void show();
    void hide();

    // Re-registering moves the holder to the end of the list.
    void add_holder(RectanglePropertyHolderBase* holder);
    // Also drops it from the undo and redo records and forgets its listeners.
    void remove_holder(RectanglePropertyHolderBase* holder);
    // In registration order (the mouse wheel reorders it).
    const std::list<RectanglePropertyHolderBase*>& holders() const;

    // The holder need not be registered.
    void add_listener(PopCapPropertyHolder* holder, PopCapVisualHoldersEventListener* listener);
    void remove_listener(PopCapVisualHoldersEventListener* listener);
    std::vector<PopCapVisualHoldersEventListener*> listeners(PopCapPropertyHolder* holder) const;

    // The labels' font ("Courier New" 8), given by the toolkit; none: no labels.
    using FontSource = std::function<Sexy::Font*()>;
    static void set_font_source(FontSource source);

    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Information the property window shows for a property (a preview): where
// it goes, its size and how it draws itself.
class PropertyWndInfoContext {
public:
    virtual math::Point2<int> point() = 0;
    virtual math::Dimensions2<int> size() = 0;
    virtual void draw(Sexy::Graphics* g) = 0;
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

// The process-wide registry, null until created; the game never creates it.
PropertyWndInfoHolder* property_wnd_info();
void create_property_wnd_info();
void release_property_wnd_info();

} // namespace orvex::popcap
