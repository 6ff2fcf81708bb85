// A property window library for tests, built from the public interface: it
// records every call into the log the test hands it.
#include "PropertyWndScript.h"

#include <orvex/prop_wnd/PropertyWndInterface.h>

#include <string>
#include <vector>

namespace {

using namespace orvex;

std::vector<std::string>* g_log = nullptr;
bool g_answer_null = false;
std::vector<properties::Properties*> g_selection;

void record(const std::string& call) {
    if (g_log) g_log->push_back(call);
}

class RecordingWindow : public prop_wnd::PropertyWndInterface {
public:
    void set_callback(prop_wnd::PropertyWndCallback* callback) override {
        callback_ = callback;
        record(callback ? "set_callback" : "set_callback null");
    }
    void unused() override { record("unused"); }
    void show_context_menu(const prop_wnd::SetList& sets, int x, int y) override {
        record("show_context_menu " + std::to_string(sets.size()) + " " + std::to_string(x) + " " +
               std::to_string(y));
    }
    const std::vector<properties::Properties*>* selected_sets() override {
        record("selected_sets");
        return &g_selection;
    }
    void select_sets(const prop_wnd::SetList& sets) override {
        record("select_sets " + std::to_string(sets.size()));
        g_selection.assign(sets.begin(), sets.end());
    }
    void extend_selection(const prop_wnd::SetList& sets) override {
        record("extend_selection " + std::to_string(sets.size()));
        g_selection.insert(g_selection.end(), sets.begin(), sets.end());
    }
    bool on_empty_right_click() override {
        record("on_empty_right_click");
        return true;
    }
    void show() override {
        // What the window reads when it opens.
        record("show " + std::to_string(callback_ ? callback_->set_count() : -1));
    }
    void hide() override { record("hide"); }
    void refresh() override { record("refresh"); }
    void select_set(properties::Properties*) override { record("select_set"); }
    void on_property_value_changed(properties::Property*) override { record("on_property_value_changed"); }
    void on_properties_created(properties::Properties*) override { record("on_properties_created"); }
    void on_properties_removed(properties::Properties*) override { record("on_properties_removed"); }
    void on_holder_added(properties::PropertyHolder*) override { record("on_holder_added"); }
    void on_holder_removed(properties::PropertyHolder*) override { record("on_holder_removed"); }
    void on_manager_registered(properties::PropertyManager*) override { record("on_manager_registered"); }
    void on_manager_unregistered(properties::PropertyManager*) override { record("on_manager_unregistered"); }

    prop_wnd::PropertyWndCallback* callback() const { return callback_; }

private:
    prop_wnd::PropertyWndCallback* callback_ = nullptr;
};

RecordingWindow g_window;

} // namespace

extern "C" {

__attribute__((visibility("default"))) orvex::prop_wnd::PropertyWndInterface* property_wnd_interface() {
    record("property_wnd_interface");
    return g_answer_null ? nullptr : &g_window;
}

// The callback the game handed the window: a test asks it what the window's menu would.
__attribute__((visibility("default"))) orvex::prop_wnd::PropertyWndCallback* property_wnd_test_callback() {
    return g_window.callback();
}

__attribute__((visibility("default"))) void property_wnd_test_setup(std::vector<std::string>* log,
                                                                    bool answer_null) {
    g_log = log;
    g_answer_null = answer_null;
    g_selection.clear();
}

// The developer-library hook's setup: the script's log, and its answer.
__attribute__((visibility("default"))) void test_library_setup(void* script) {
    auto* given = static_cast<devlib_test::PropertyWndScript*>(script);
    property_wnd_test_setup(given ? &given->log : nullptr, given && given->answer_null);
}

// The context-menu entries the window would offer for the path; false before a callback was set.
__attribute__((visibility("default"))) bool property_wnd_test_menu_entries(const std::string& path,
                                                                          std::vector<std::string>* entries) {
    if (!g_window.callback()) return false;
    *entries = g_window.callback()->menu_entries(path);
    return true;
}
}
