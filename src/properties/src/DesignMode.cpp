#include "orvex/popcap/DesignMode.h"

#include "orvex/popcap/ConfigValues.h"

#include <memory>

namespace orvex::popcap {

bool debug_design_mode() { return config_values::debug_design_mode.value(); }
bool debug_show_logo() { return config_values::debug_show_logo.value(); }

namespace {
std::unique_ptr<PropertyWnd>& property_wnd() {
    static std::unique_ptr<PropertyWnd> wnd;
    return wnd;
}
PopCapVisualHoldersManager* g_visual_holders = nullptr;
} // namespace

PropertyWndInfoHolder* property_wnd_info() {
    static PropertyWndInfoHolder holder;
    return debug_design_mode() ? &holder : nullptr;
}

PropertyWnd& PropertyWnd::instance() {
    auto& wnd = property_wnd();
    if (!wnd) wnd = std::make_unique<PropertyWnd>();
    return *wnd;
}

void PropertyWnd::release_instance() { property_wnd().reset(); }

// Without the external library there is no window: the flag stays false.
void PropertyWnd::show() {}
void PropertyWnd::hide() { shown_ = false; }
void PropertyWnd::manager_registered(properties::PropertyManager*) {}
void PropertyWnd::manager_unregistered(properties::PropertyManager*) {}

void PopCapVisualHoldersManager::set_instance(PopCapVisualHoldersManager* editor) { g_visual_holders = editor; }
PopCapVisualHoldersManager* PopCapVisualHoldersManager::instance() { return g_visual_holders; }

void PopCapVisualHoldersManager::add_holder(PopCapPropertyHolder* holder) {
    holders_.erase(holder);
    holders_.insert(holder);
}

void PopCapVisualHoldersManager::remove_holder(PopCapPropertyHolder* holder) { holders_.erase(holder); }

} // namespace orvex::popcap
