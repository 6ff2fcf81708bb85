/*
 * Gives the rest of the program plain functions for the debug settings, and owns the single
 * property window info object. The settings are read from their config values on every call and
 * nothing is cached here.
 */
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
std::unique_ptr<PropertyWndInfoHolder>& info_holder() {
    static std::unique_ptr<PropertyWndInfoHolder> holder;
    return holder;
}
} // namespace

// A second call keeps the existing holder, so pointers already handed out stay valid.
void create_property_wnd_info() {
    if (!info_holder()) info_holder() = std::make_unique<PropertyWndInfoHolder>();
}
void release_property_wnd_info() { info_holder().reset(); }
// Borrowed pointer: null before creation and after release, and dangling if kept across
// release_property_wnd_info().
PropertyWndInfoHolder* property_wnd_info() { return info_holder().get(); }

} // namespace orvex::popcap
