// The configuration values of the properties and configuration subsystem.
#pragma once

#include "orvex/popcap/ConfigValue.h"

namespace orvex::popcap::config_values {

// Declares settings as namespace-scope objects, so every file including this header shares one
// instance of each. The wrapper template's argument fixes the value's type, and the wrapper
// differs by group. Static initialisers in other source files may run before these objects are
// constructed, so reading them there is unsafe.
extern ConfigValueReadOnly<unsigned> debug_min_free_memory_size;
extern ConfigValueReadOnly<bool> debug_saved_game_mailer;
// Where the save mailer's message goes; empty by default.
extern ConfigValueReadOnly<std::string> debug_saved_game_mailer_address;
// The enclosing config_values namespace keeps this object apart from the function of the same name
// in orvex::popcap.
extern ConfigValueReadOnly<bool> debug_cheat_enabled;
extern ConfigValueReadOnly<bool> debug_design_mode;
extern ConfigValueReadOnly<bool> debug_pause_on_lost_focus;
extern ConfigValueReadOnly<bool> debug_collect_whole_group;
extern ConfigValueReadOnly<bool> debug_show_all_diary_records;
extern ConfigValueReadOnly<bool> debug_unlimit_hint;
extern ConfigValueReadOnly<bool> debug_always_blink;
extern ConfigValueReadOnly<bool> debug_show_logo;
extern ConfigValueReadOnly<bool> debug_fast_start;
extern ConfigValueReadOnly<std::string> debug_start_level;
extern ConfigValueReadOnly<bool> debug_resource_delay_load;
extern ConfigValueReadOnly<bool> debug_load_all_property_levels;
extern ConfigValueReadOnly<bool> app_check_for_patches;
// The options_ entries are the ones declared with UserConfigValue instead of a read-only wrapper.
extern UserConfigValue<bool> options_acceleration_3d;
extern UserConfigValue<bool> options_full_screen;
extern UserConfigValue<bool> options_custom_cursor;
// Unsigned: lowering a volume of 0 by 1 wraps to a huge number, so clamp before subtracting.
extern UserConfigValue<unsigned> options_sfx_volume;
extern UserConfigValue<unsigned> options_music_volume;
extern ConfigValueReadOnly<bool> debug_create_path_in_language_xml;
extern ConfigValueReadOnly<bool> app_grm_create;
// The timing values app_dt, app_dt_fixed and app_mouse_hover_time share the
// DemoConfigValueReadOnly wrapper; keep it when changing their types.
extern DemoConfigValueReadOnly<float> app_dt;
extern DemoConfigValueReadOnly<bool> app_dt_fixed;
extern ConfigValueReadOnly<bool> app_allow_sleep;
extern ConfigValueReadOnly<bool> app_use_visual_property_holders;
extern DemoConfigValueReadOnly<int> app_mouse_hover_time;
extern ConfigValueReadOnly<bool> app_save_window_pos;
extern ConfigValueReadOnly<bool> debug_can_edit_text;

} // namespace orvex::popcap::config_values
