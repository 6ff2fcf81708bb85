/*
 * Gives the application typed access to its configuration values. Options pass straight to and
 * from their config value, while the product texts and three recorded settings are kept after the
 * first read until reset_app_values clears them. Defaults set in code wait in a static struct
 * until add_app_defaults copies them into the store, so their setters have to run before it.
 */
#include "orvex/popcap/AppValues.h"

#include "orvex/popcap/ConfigValues.h"
#include "orvex/popcap/xml/Document.h"

#include "sexy/DemoFile.h"

#include <algorithm>
#include <optional>
#include <sstream>

namespace orvex::popcap {

namespace cv = config_values;

bool option_full_screen() { return cv::options_full_screen.get(); }
void set_option_full_screen(bool value) { cv::options_full_screen.set(value); }
bool option_acceleration_3d() { return cv::options_acceleration_3d.get(); }
void set_option_acceleration_3d(bool value) { cv::options_acceleration_3d.set(value); }
bool option_custom_cursor() { return cv::options_custom_cursor.get(); }
void set_option_custom_cursor(bool value) { cv::options_custom_cursor.set(value); }
unsigned option_sfx_volume() { return cv::options_sfx_volume.get(); }
// An upper bound is enough because the type is unsigned: 130 is stored as 100, and so is a
// converted -1, which wraps to a huge number.
void set_option_sfx_volume(unsigned value) { cv::options_sfx_volume.set(std::min(value, 100u)); }
unsigned option_music_volume() { return cv::options_music_volume.get(); }
void set_option_music_volume(unsigned value) { cv::options_music_volume.set(std::min(value, 100u)); }

namespace {

struct Identity {
    std::string product, version, publisher;
};

Identity& identity() {
    static Identity id;
    return id;
}

const std::string& identity_text(std::string Identity::*field, const char* attribute, const char* fallback) {
    std::string& text = identity().*field;
    // An empty field means not read yet, so the file is consulted on the first call; an attribute
    // that reads as empty is looked up again each time.
    if (text.empty()) text = read_file_attribute(product_file(), "root/app", attribute, fallback);
    return text;
}

struct PendingDefaults {
    std::optional<float> dt;
    std::optional<bool> allow_sleep;
};

PendingDefaults& pending() {
    static PendingDefaults p;
    return p;
}

// A recorded value: a demo being recorded stores the text, one being played
// replaces it; then the value is kept.
template <class T>
const T& recorded(DemoConfigValueReadOnly<T>& value) {
    if (!value.cached) {
        // The configured value is kept first, so replacement text that does not parse leaves it in
        // force. Later changes in the store go unseen until the cached flag is cleared.
        value.kept = value.value();
        std::string text = demo_value_text(value.kept);
        if (demo_recorded_text(value.path(), text)) {
            T parsed{};
            if (demo_value_parse(text, parsed)) value.kept = parsed;
        }
        value.cached = true;
    }
    return value.kept;
}

} // namespace

std::string product_file() { return "xml/app.xml"; }
const std::string& app_product() { return identity_text(&Identity::product, "product", "UnnamedProduct"); }
const std::string& app_version() { return identity_text(&Identity::version, "version", "1.000"); }
const std::string& app_publisher() { return identity_text(&Identity::publisher, "publisher", "pellark"); }

float app_dt() { return recorded(cv::app_dt); }
bool app_dt_fixed() { return recorded(cv::app_dt_fixed); }
int app_mouse_hover_time() { return recorded(cv::app_mouse_hover_time); }
bool app_allow_sleep() { return cv::app_allow_sleep.value(); }
bool app_use_visual_property_holders() { return cv::app_use_visual_property_holders.value(); }
bool app_save_window_pos() { return cv::app_save_window_pos.value(); }
bool app_grm_create() { return cv::app_grm_create.value(); }

void set_app_dt(float seconds) { pending().dt = seconds; }
void set_app_allow_sleep_default(bool value) { pending().allow_sleep = value; }

bool add_app_defaults() {
    Config& store = app_config();
    bool added = false;
    if (pending().dt && !store.has_attribute(cv::app_dt.path())) {
        // The stream writes six significant digits by default, so 0.01f becomes "0.01" and not the
        // longer digits of its nearest float.
        std::ostringstream text;
        text << *pending().dt;
        store.set_text(cv::app_dt.path(), text.str());
        added = true;
    }
    if (pending().allow_sleep && !store.has_attribute(cv::app_allow_sleep.path())) {
        store.set(cv::app_allow_sleep.path(), *pending().allow_sleep);
        added = true;
    }
    return added;
}

namespace detail {
void reset_app_values() {
    // References returned earlier by app_product and its siblings point into this static object,
    // so they read empty from here until the next lookup. The pending defaults are left alone.
    identity() = Identity{};
    cv::app_dt.cached = false;
    cv::app_dt_fixed.cached = false;
    cv::app_mouse_hover_time.cached = false;
}
} // namespace detail

} // namespace orvex::popcap
