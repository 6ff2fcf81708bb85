/*
 * Defines the program's configuration values as namespace-scope objects, each tying a path such as
 * "app/@dt" to a typed default, and the warning logged when a stored text can't be parsed. The
 * objects are built during static initialization, top to bottom within this file. Their order
 * against statics in other source files is not fixed by the language, so another file's static
 * initializer can't count on them being ready.
 */
#include "orvex/popcap/ConfigValues.h"

#include <m/log.h>

namespace orvex::popcap {

namespace config_detail {

// Only logs: it changes no value, so the caller itself has to fall back to the default that the
// message announces. The channel is a function-local static, built on the first warning and reused
// afterwards, so it is also ready if a warning comes during static initialization.
void warn_unparsable(const std::string& path, const std::string& text, const std::string& default_text) {
    static LogChannel channel("config", log_warning);
    ORVEX_LOG(channel) << "\"" << path << "\" holds \"" << text << "\", which is not a valid value; using the default \""
                       << default_text << "\"" << std::endl;
}

} // namespace config_detail

namespace config_values {

// Registered in this order, which is the order they load in.
ConfigValueReadOnly<unsigned> debug_min_free_memory_size("debug/@min_free_memory_size", 300u);
ConfigValueReadOnly<bool> debug_saved_game_mailer("debug/@saved_game_mailer", false);
ConfigValueReadOnly<std::string> debug_saved_game_mailer_address("debug/@saved_game_mailer_address", std::string());
ConfigValueReadOnly<bool> debug_cheat_enabled("debug/@cheat_enabled", false);
ConfigValueReadOnly<bool> debug_design_mode("debug/@design_mode", false);
ConfigValueReadOnly<bool> debug_pause_on_lost_focus("debug/@pause_on_lost_focus", true);
ConfigValueReadOnly<bool> debug_collect_whole_group("debug/@collect_whole_group", false);
ConfigValueReadOnly<bool> debug_show_all_diary_records("debug/@show_all_diary_records", false);
ConfigValueReadOnly<bool> debug_unlimit_hint("debug/@unlimit_hint", false);
ConfigValueReadOnly<bool> debug_always_blink("debug/@always_blink", false);
ConfigValueReadOnly<bool> debug_show_logo("debug/@show_logo", true);
ConfigValueReadOnly<bool> debug_fast_start("debug/@fast_start", false);
ConfigValueReadOnly<std::string> debug_start_level("debug/@start_level", std::string());
ConfigValueReadOnly<bool> debug_resource_delay_load("debug/@resource_delay_load", false);
ConfigValueReadOnly<bool> debug_load_all_property_levels("debug/@load_all_property_levels", false);
ConfigValueReadOnly<bool> app_check_for_patches("app/@check_for_patches", false);
// The default's type follows the template argument, hence 75u for unsigned here and 0.032f for
// float further down. Changing a default affects only setups where the path has no usable value.
UserConfigValue<bool> options_acceleration_3d("options/@acceleration_3d", true);
UserConfigValue<bool> options_full_screen("options/@full_screen", true);
UserConfigValue<bool> options_custom_cursor("options/@custom_cursor", true);
UserConfigValue<unsigned> options_sfx_volume("options/@sfx_volume", 75u);
UserConfigValue<unsigned> options_music_volume("options/@music_volume", 50u);
ConfigValueReadOnly<bool> debug_create_path_in_language_xml("debug/@create_path_in_language_xml", false);
ConfigValueReadOnly<bool> app_grm_create("app/@grm_create", false);
DemoConfigValueReadOnly<float> app_dt("app/@dt", 0.032f);
DemoConfigValueReadOnly<bool> app_dt_fixed("app/@dt_fixed", false);
ConfigValueReadOnly<bool> app_allow_sleep("app/@allow_sleep", true);
ConfigValueReadOnly<bool> app_use_visual_property_holders("app/@use_visual_property_holders", false);
DemoConfigValueReadOnly<int> app_mouse_hover_time("app/@mouse_hover_time", -1);
ConfigValueReadOnly<bool> app_save_window_pos("app/@save_window_pos", false);
ConfigValueReadOnly<bool> debug_can_edit_text("debug/@can_edit_text", false);

} // namespace config_values
} // namespace orvex::popcap
