// The user options, the product identity of "xml/app.xml" and the
// application values of the frame and the window.
#pragma once

#include <string>

namespace orvex::popcap {

// "options/@..." of the user configuration, read from the store on every call.
bool option_full_screen();
void set_option_full_screen(bool value);
bool option_acceleration_3d();
void set_option_acceleration_3d(bool value);
bool option_custom_cursor();
void set_option_custom_cursor(bool value);
// Percent; the writers store values above 100 as 100.
unsigned option_sfx_volume();
void set_option_sfx_volume(unsigned value);
unsigned option_music_volume();
void set_option_music_volume(unsigned value);

// The company word of the registry key and the per-user folder.
inline constexpr const char* company_name = "Orvexworks";
// "xml/app.xml", element "root/app".
std::string product_file();
// Read once (while empty) from the product file; a missing attribute is
// written there with its default.
const std::string& app_product();
const std::string& app_version();
const std::string& app_publisher();

// Application values. The recorded ones (dt, dt_fixed, mouse hover time) are
// read on their first use, through the demo layer, and then kept.
float app_dt();
bool app_dt_fixed();
int app_mouse_hover_time();
bool app_allow_sleep();
bool app_use_visual_property_holders();
bool app_save_window_pos();
bool app_grm_create();
// Defaults that loading writes into a configuration lacking the key.
void set_app_dt(float seconds);
void set_app_allow_sleep_default(bool value);
// Adds the changed defaults missing from the application store; true when
// it added any.
bool add_app_defaults();

namespace detail {
// Forgets the product identity and the kept recorded values; for tests.
void reset_app_values();
} // namespace detail

} // namespace orvex::popcap
