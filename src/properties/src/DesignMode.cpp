#include "orvex/popcap/DesignMode.h"

#include "orvex/popcap/ConfigValues.h"

#include <memory>
#include <vector>

namespace orvex::popcap {

bool debug_cheat_enabled() { return config_values::debug_cheat_enabled.value(); }
bool debug_design_mode() { return config_values::debug_design_mode.value(); }
bool debug_pause_on_lost_focus() { return config_values::debug_pause_on_lost_focus.value(); }
bool debug_collect_whole_group() { return config_values::debug_collect_whole_group.value(); }
bool debug_show_all_diary_records() { return config_values::debug_show_all_diary_records.value(); }
bool debug_unlimit_hint() { return config_values::debug_unlimit_hint.value(); }
bool debug_always_blink() { return config_values::debug_always_blink.value(); }
bool debug_show_logo() { return config_values::debug_show_logo.value(); }
bool debug_fast_start() { return config_values::debug_fast_start.value(); }
std::string debug_start_level() { return config_values::debug_start_level.value(); }
bool debug_can_edit_text() { return config_values::debug_can_edit_text.value(); }

namespace {
PopCapVisualHoldersManager* g_visual_holders = nullptr;
std::unique_ptr<PropertyWndInfoHolder>& info_holder() {
    static std::unique_ptr<PropertyWndInfoHolder> holder;
    return holder;
}
} // namespace

void create_property_wnd_info() {
    if (!info_holder()) info_holder() = std::make_unique<PropertyWndInfoHolder>();
}
void release_property_wnd_info() { info_holder().reset(); }
PropertyWndInfoHolder* property_wnd_info() { return info_holder().get(); }

void PopCapVisualHoldersManager::set_instance(PopCapVisualHoldersManager* editor) { g_visual_holders = editor; }
PopCapVisualHoldersManager* PopCapVisualHoldersManager::instance() { return g_visual_holders; }

void PopCapVisualHoldersManager::add_holder(PopCapPropertyHolder* holder) {
    holders_.erase(holder);
    holders_.insert(holder);
}

void PopCapVisualHoldersManager::remove_holder(PopCapPropertyHolder* holder) {
    holders_.erase(holder);
    listeners_.erase(holder);
}

void PopCapVisualHoldersManager::add_listener(PopCapPropertyHolder* holder,
                                              PopCapVisualHoldersEventListenerPtr listener) {
    if (holder && listener) listeners_.emplace(holder, std::move(listener));
}

template <class F>
void PopCapVisualHoldersManager::each_listener(PopCapPropertyHolder* holder, F call) {
    // Copies, so a listener that changes the registry finishes its call.
    std::vector<PopCapVisualHoldersEventListenerPtr> listeners;
    for (auto [it, end] = listeners_.equal_range(holder); it != end; ++it) listeners.push_back(it->second);
    for (const PopCapVisualHoldersEventListenerPtr& listener : listeners) call(*listener);
}

void PopCapVisualHoldersManager::select(PopCapPropertyHolder* holder) {
    each_listener(holder, [](PopCapVisualHoldersEventListener& l) { l.on_select(); });
}

void PopCapVisualHoldersManager::deselect(PopCapPropertyHolder* holder) {
    each_listener(holder, [](PopCapVisualHoldersEventListener& l) { l.on_deselect(); });
}

void PopCapVisualHoldersManager::key_down(PopCapPropertyHolder* holder, int key, bool ctrl) {
    each_listener(holder, [&](PopCapVisualHoldersEventListener& l) {
        l.modifier = ctrl;
        l.on_key_down(key);
    });
}

void PopCapVisualHoldersManager::key_char(PopCapPropertyHolder* holder, wchar_t ch, bool ctrl) {
    each_listener(holder, [&](PopCapVisualHoldersEventListener& l) {
        l.modifier = ctrl;
        l.on_char(ch);
    });
}

} // namespace orvex::popcap
