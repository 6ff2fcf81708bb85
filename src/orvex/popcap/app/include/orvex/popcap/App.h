// The library's application over the framework's application base: it owns
// the screen system and runs the frame step, loads and saves the two
// configuration files, creates the resource managers, subclasses the window
// for the developer keys and keeps the window position.
#pragma once

#include "sexy/SexyAppBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvex::popcap {

class App_Impl_;
class ScreenSystem;
class PropertyManagerSelecter;

class App : public Sexy::SexyAppBase {
public:
    App();
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The framework's operations.
    void MakeWindow() override;
    void create_resource_managers() override;
    void register_resource_loaders() override;
    void Init() override;
    void SwitchScreenMode(bool wantWindowed, bool is3D, bool force = false) override;
    bool UpdateApp() override;

    // Added operations.
    virtual std::shared_ptr<PropertyManagerSelecter> create_property_manager_selecter();
    virtual void on_configs_loaded() {}
    // The resource manager and its loaders exist and the window is not open
    // yet: what the first screen draws can start loading on the loaders here.
    virtual void on_resource_loaders_ready() {}
    virtual bool has_no_screens() = 0;
    virtual ScreenSystem* make_screen_system() = 0;
    virtual bool can_close() { return true; }

    // Loads both configuration files once (the publisher file every time).
    void load_configs();
    // Reads "./publisher/app.xml" while the language or the publisher is unknown.
    void read_publisher_file();
    // Writes the user options to the per-user file, once they were loaded; the
    // options screen does so when the player keeps a change, the end of the run again.
    bool save_user_config();
    ScreenSystem* screen_system() const;
    // Until Init makes its own, screen_system() answers this one, which the
    // caller keeps (a game driven without a window); null forgets it.
    void lend_screen_system(ScreenSystem* screens);
    // The frame milliseconds of the current frame.
    std::int64_t step_time_ms() const;
    void set_properties_file(const std::string& path);
    void set_properties_overlay_file(const std::string& path);
    const std::string& properties_file() const;
    const std::string& properties_overlay_file() const;
    const std::string& publisher() const;

    // The frame step the invisible frame widget runs once per update.
    void update_frame();
    // A key press in the game window: the developer keys, which act only
    // while "debug/@design_mode" or "debug/@cheat_enabled" is set. True when
    // the key was one of them.
    bool developer_key(int key, bool control);

    // Shrinks the window to the desktop work area, keeping its client area's
    // aspect, and centres it there.
    void center_window();
    void save_window_position();
    void restore_window_position();

    // The subclass of the game window.
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    std::unique_ptr<App_Impl_> m;
};

// The application, when one exists.
App* app();

// Where the configuration files are.
std::string app_config_path();
std::string local_user_config_path();
std::string user_config_path();

// The frame milliseconds of a step in seconds: rounded, at least 1.
int frame_ms_of(float seconds);
// The key of the window position: "Software\Orvexworks\CommonParam\AppPos"
// with "\3x4" for a 4:3 screen, else "\widescreen".
std::string window_position_key(int width, int height);
// Whether a stored position (x, y) of a window of that size is used.
bool window_position_usable(int x, int y, int width, int height);
// Whether a window rectangle is stored.
bool window_rect_storable(int left, int top, int right, int bottom);
// "x; y"; parses an integer, one separator character and an integer.
std::string window_position_text(int x, int y);
bool parse_window_position(const std::string& text, int& x, int& y);
// Whether an application inactive for that long gives up 10 ms per update.
inline bool inactive_sleep_due(std::uint64_t inactive_ms) { return inactive_ms > 5000; }

} // namespace orvex::popcap
