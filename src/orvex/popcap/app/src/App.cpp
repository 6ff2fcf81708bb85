/*
 * Runs the application's life from start-up to shutdown on top of the framework's base class, with
 * its state in App_Impl_. The constructor installs the hooks for drawing, images and sound and
 * adds an invisible widget; Init then loads the configurations, runs the base initialisation and
 * sets up timing, sound, screens and property files. From there the widget's update drives
 * update_frame, and window messages pass through window_procedure to the framework, the developer
 * keys and the screens. The destructor undoes this in a fixed order, because the framework and
 * several global registries hold plain pointers to objects owned here.
 */
#include "orvex/popcap/App.h"

#include "orvex/popcap/AppValues.h"
#include "orvex/popcap/Config.h"
#include "orvex/popcap/ConfigValues.h"
#include "orvex/popcap/DesignMode.h"
#include "orvex/popcap/DropService.h"
#include "orvex/popcap/LanguageText.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/ScreenSystem.h"
#include "orvex/popcap/Skin.h"
#include "orvex/popcap/Startup.h"
#include "orvex/popcap/utils.h"
#include "orvex/popcap/paths/AppPaths.h"
#include "orvex/popcap/paths/Language.h"
#include "orvex/popcap/xml/Document.h"
#include "orvex/popcap/resources/A3dResources.h"
#include "orvex/popcap/a3d/Animation.h"
#include "orvex/popcap/a3d/Textures.h"
#include "orvex/popcap/resources/ImageResources.h"
#include "orvex/popcap/ResourceSound.h"
#include "orvex/popcap/TheoraVideoImage.h"
#include "orvex/popcap/resources/Sounds.h"
#include "resources/GroupResourceManager.h"

#include "d3d/framework/D3DImage.h"
#include "d3d/framework/D3DInterface.h"
#include "d3d/framework/VP8VideoImage.h"

#include "sexy/AudioDevice.h"
#include "sexy/KeyCodes.h"
#include "sexy/MemoryImage.h"
#include "sexy/MusicInterface.h"
#include "sexy/SoundManager.h"
#include "sexy/SysFont.h"
#include "sexy/Widget.h"
#include "sexy/WidgetManager.h"

#include <win/registry.h>
#include <win/shell.h>
#include <win/user.h>

#include <m/clock.h>
#include <m/file_system.h>
#include <m/log.h>
#include <paklib/PakInterface.h>

#include <filesystem>
#include <numeric>
#include <unistd.h>

namespace orvex::popcap {

namespace {

// The ids under which Init registers the two property files, the F9 key saves them and ~App_Impl_
// unregisters them.
const char* const common_manager_id = "common_property_manager_id";
const char* const lang_manager_id = "lang_property_manager_id";
const char* const configuration_name = "config";

// Hangs the library's frame step into the framework's widget updates.
class DummyWidget : public Sexy::Widget {
public:
    // Neither drawn nor hit by the mouse; the widget exists for its Update.
    explicit DummyWidget(App* app) : app_(app) {
        mVisible = false;
        mMouseVisible = false;
    }
    void Update() override {
        Sexy::Widget::Update();
        app_->update_frame();
    }

private:
    // Not owned. The App owns this widget and destroys it first, so the pointer stays valid.
    App* app_;
};

// The folder is made first, as it may not exist on a first run. Failure is logged and returned as
// false, so callers can go on.
bool save_config(const Config& store, const std::string& path) {
    create_directories(path);
    if (store.save(path)) return true;
    ORVEX_LOG(general_error_channel()) << "Cannot write configuration file " << path << std::endl;
    return false;
}

// A configuration file that exists but is not well-formed XML: the store
// keeps what was read before the damage and defaults fill the rest; the file
// is kept beside itself before the completed store is written over it.
bool load_config(Config& store, const std::string& path) {
    std::string damage;
    // False means nothing could be loaded, which lets load_configs try another path; a damaged
    // file still counts as loaded.
    if (!store.load(path, &damage)) return false;
    std::error_code error;
    if (damage.empty() || !std::filesystem::is_regular_file(path, error)) return true;
    // The name is fixed and the copy overwrites, so a later damaged file replaces an earlier one.
    const std::string copy = path + ".damaged";
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, error);
    ORVEX_LOG(general_error_channel()) << "Damaged configuration file " << path << " (" << damage << "), kept as "
                                       << copy << "; defaults replace what cannot be read" << std::endl;
    return true;
}

// Returns an empty string when the key cannot be read, so callers see a missing and an empty value
// alike. One byte of the zeroed buffer is held back from the call to keep the text terminated.
std::string read_registry_default(const std::string& key) {
    char buffer[256] = {};
    LONG size = sizeof buffer - 1;
    if (RegQueryValueA(HKEY_CURRENT_USER, key.c_str(), buffer, &size) != ERROR_SUCCESS) return {};
    return std::string(buffer);
}

} // namespace

// The state behind App. The destructor of App releases most members by hand in its own order and
// resets this object near the end; what remains goes in reverse order of declaration.
class App_Impl_ {
public:
    explicit App_Impl_(App* owner) : owner(owner) {
        // The main thread is not pinned to a processor: on Linux every thread it
        // starts afterwards (loaders, the GL driver's, audio) would inherit the pin.
        inactivity.start_from(0);
    }
    ~App_Impl_() {
        // The property files are unregistered while the selecter is still published. The visual
        // holders are withdrawn only if they are the published ones, since Init may have published
        // none.
        if (PropertyManagerSelecter* selecter = PropertyManagerSelecter::instance()) {
            selecter->unregister_property_manager(common_manager_id);
            selecter->unregister_property_manager(lang_manager_id);
        }
        PropertyManagerSelecter::set_instance(nullptr);
        if (PopCapVisualHoldersManager::instance() == &visual_holders) PopCapVisualHoldersManager::set_instance(nullptr);
    }

    App* owner;
    std::unique_ptr<ScreenSystem> screen_system;
    // Borrowed from the caller and not deleted here; screen_system() returns it only while there
    // is no owned one.
    ScreenSystem* lent_screen_system = nullptr;
    PopCapVisualHoldersManager visual_holders;
    PerformanceTimer inactivity;
    // Holds 10 until Init computes the configured step; update_frame then replaces it with the
    // measured step.
    std::int64_t frame_ms = 10;
    // Set as soon as loading starts. It stops a second load and allows save_user_config to write.
    bool configs_loaded = false;
    // The procedure found in the window before MakeWindow replaced it. window_procedure forwards
    // to it, and the destructor puts it back.
    WNDPROC previous_procedure = nullptr;
    std::string properties_file = "xml/properties.xml";
    // Empty means no overlay, and Init skips it.
    std::string properties_overlay_file;
    std::string publisher;
    std::unique_ptr<DummyWidget> frame_widget;
    std::unique_ptr<resources::GroupResourceManager> resources;
    // The framework's manifest manager of this application.
    std::unique_ptr<ResourceManager> framework_resources;
    // Shared with the sound manager and the music interface, which are both built on this one
    // device.
    std::shared_ptr<Sexy::AudioDevice> audio;

    // Without a device the mix advances silently; the log says so once.
    void open_audio() {
        // Either creation hook may come first; the second one finds the device already open.
        if (audio) return;
        audio = Sexy::AudioDevice::Open();
        if (audio && audio->Output() != Sexy::AudioOutput::Sdl)
            ORVEX_LOG(general_info_channel()) << "No sound device: sound is off" << std::endl;
    }
};

namespace {
App* g_app = nullptr;
}

App* app() { return g_app; }

std::string app_config_path() {
    // Built on the first call and then kept, so a later change of folder has no effect.
    static const std::string path = program_folder() + "config/" + configuration_name + ".cfg.xml";
    return path;
}

std::string local_user_config_path() {
    static const std::string path = program_folder() + "config/" + configuration_name + "_user.cfg.xml";
    return path;
}

std::string user_config_path() {
    // The first call fixes the path, so it must come after the per-user part of the application
    // paths is set.
    static const std::string path = product_path(std::string("config/") + configuration_name + "_user.cfg.xml");
    return path;
}

// Adds a half before truncating: 0.0166 s gives 17.1 and so 17 ms. 0.0001 s would give 0, which is
// raised to 1 so that a step takes time.
int frame_ms_of(float seconds) {
    const int ms = static_cast<int>(seconds * 1000.0f + 0.5f);
    return ms == 0 ? 1 : ms;
}

std::string window_position_key(int width, int height) {
    std::string key = std::string("Software\\") + company_name + "\\CommonParam\\AppPos";
    // Reduces the size to its ratio: 800 x 600 has the divisor 200 and gives 4 and 3, while 1280 x
    // 1024 gives 5 and 4 and counts as widescreen. The test for 0 avoids a division by zero for a
    // 0 x 0 size.
    const int g = std::gcd(width, height);
    const bool four_three = g != 0 && width / g == 4 && height / g == 3;
    return key + (four_three ? "\\3x4" : "\\widescreen");
}

// At least one pixel must lie right of and below the origin: a window 800 wide is usable at x =
// -799 but not at -800.
bool window_position_usable(int x, int y, int width, int height) {
    return x < 5000 && y < 2500 && x + width > 0 && y + height > 0;
}

// The same limits as window_position_usable, in terms of edges, so a stored position is accepted
// again for a window of the same size.
bool window_rect_storable(int left, int top, int right, int bottom) {
    return !(left >= 5000 || top >= 2500 || right <= 0 || bottom <= 0);
}

std::string window_position_text(int x, int y) { return std::to_string(x) + "; " + std::to_string(y); }

// In "12; -7" the first strtol stops at the semicolon, which is skipped, and the second passes
// over the space and reads -7. "12" alone fails because no separator follows. x and y are written
// only on success.
bool parse_window_position(const std::string& text, int& x, int& y) {
    const char* p = text.c_str();
    char* end = nullptr;
    const long a = std::strtol(p, &end, 10);
    if (end == p || *end == '\0') return false;
    p = end + 1; // one separator character
    const long b = std::strtol(p, &end, 10);
    if (end == p) return false;
    x = static_cast<int>(a);
    y = static_cast<int>(b);
    return true;
}

App::App() : m(std::make_unique<App_Impl_>(this)) {
    // Published first, so that app() already answers during the steps below.
    g_app = this;
    // The 3D interface, before any window exists; it draws once the 3D mode
    // is on and its device can be made.
    SetInterface3D(std::make_unique<Sexy::D3DInterface>(this));
    a3d::install_a3d_resource_backend();
    Sexy::register_theora_video_image();
    a3d::register_video_image_maker(".ivf", [] { return std::make_shared<Sexy::VP8VideoImage>(); });
    // The framework's image loading by path (GetImage).
    sLoadImage = [](const std::string& path, bool commit) -> std::shared_ptr<Sexy::Image> {
        return Sexy::decode_memory_image(path, commit);
    };
    // a3d reads single pixels through a 2 x 2 render-target image.
    a3d::set_pixel_image_maker([] {
        auto image = std::make_shared<Sexy::RTImage>();
        image->Create(2, 2);
        return std::shared_ptr<Sexy::Image>(image);
    });
    // Comes before relative paths such as "./publisher/app.xml" and "xml/properties.xml" are used,
    // since they depend on the current folder.
    enter_program_folder();
    mCompanyName = company_name;
    // One audio device for the effects and the music.
    sCreateSoundManager = [this](Sexy::SexyAppBase*) -> Sexy::SoundManager* {
        m->open_audio();
        return m->audio ? new Sexy::SoundManager(m->audio) : nullptr;
    };
    sCreateMusicInterface = [this](Sexy::SexyAppBase*) -> Sexy::MusicInterface* {
        m->open_audio();
        return m->audio ? new Sexy::MusicInterface(m->audio) : nullptr;
    };
    sApplyVolumes = [](Sexy::SexyAppBase* base) {
        if (base->mSoundManager) base->mSoundManager->SetVolume(base->GetSfxVolume());
        if (base->mMusicInterface) base->mMusicInterface->SetVolume(base->GetMusicVolume());
    };
    sUpdateSound = [](Sexy::SexyAppBase* base) {
        if (base->mSoundManager) base->mSoundManager->Update();
        if (base->mMusicInterface) base->mMusicInterface->Update();
    };
    // Built without a sound manager, as none exists yet; Init replaces it once there is one.
    m->framework_resources = std::make_unique<ResourceManager>(nullptr);
    mResourceManager = m->framework_resources.get();
    m->frame_widget = std::make_unique<DummyWidget>(this);
    // The widget manager gets a plain pointer while frame_widget stays the owner.
    mWidgetManager->AddWidget(m->frame_widget.get());
}

App::~App() {
    {
        ORVEX_PROFILE("popcap::~App()");
        ORVEX_LOG(general_info_channel()) << "popcap::~App()" << std::endl;
        // The widget manager deletes the widgets it still holds at the end,
        // and the editor's overlay is the editor's own.
        if (PopCapVisualHoldersManager* editor = PopCapVisualHoldersManager::instance()) editor->hide();
        // The screens go first, while the widget manager, the resources and the sound they may use
        // still exist.
        if (m->screen_system) m->screen_system->clear();
        m->screen_system.reset();
        if (m->frame_widget) {
            // Must precede RemoveAllWidgets below, which would otherwise delete a widget that
            // frame_widget also deletes.
            mWidgetManager->RemoveWidget(m->frame_widget.get());
            m->frame_widget.reset();
        }
        // Runs before release_instance, because the condition asks the property window whether it
        // is shown. existing() is used so that no window is created just to ask.
        if (const PropertyWnd* wnd = PropertyWnd::existing();
            wnd && app_save_window_pos() && wnd->is_shown() && mIsWindowed)
            save_window_position();
        PropertyWnd::release_instance();
        if (DropService::instance()) DropService::uninstall();
        if (property_wnd_info()) release_property_wnd_info();
        // From here on messages go straight to the framework's procedure and no longer reach this
        // half-destroyed object.
        if (mHWnd && m->previous_procedure) SetWindowLongPtr(mHWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m->previous_procedure));
        mWidgetManager->RemoveAllWidgets(true, true);
        // Needs configs_loaded, so it has to run before m is reset.
        save_user_config();
        a3d::Animation::release_pixel_image();
        a3d::texture_cache_clear();
        // Statistics and state are taken before the manager stops. The two outside pointers are
        // cleared only if they still point to this manager, then it is destroyed.
        if (m->resources) {
            m->resources->dump_statistics();
            m->resources->save_state();
            m->resources->stop();
            if (resources::resource_manager() == m->resources.get()) resources::set_resource_manager(nullptr);
            if (mTypedResourceManager == m->resources.get()) mTypedResourceManager = nullptr;
            m->resources.reset();
        }
        destroy_skin();
        destroy_common_skin();
        sys_font_cache().clear();
        Sexy::image_link_registry().clear();
        if (mResourceManager == m->framework_resources.get()) mResourceManager = nullptr;
        m->framework_resources.reset();
        // Binding an empty system drops the two manager pointers and the callbacks that capture
        // this before the managers are deleted.
        bind_sound_system(SoundSystem{});
        delete mSoundManager;
        mSoundManager = nullptr;
        delete mMusicInterface;
        mMusicInterface = nullptr;
        // Our share of the device is released after the two managers that were built on it.
        m->audio.reset();
        {
            ORVEX_PROFILE("m.reset");
            // Runs ~App_Impl_ while the base class is still whole. m is null afterwards, which
            // window_procedure tests for.
            m.reset();
        }
        destroy_language_texts();
    }
    // These hooks are not part of m, and the first two capture this, so they must not outlive the
    // object.
    sCreateSoundManager = nullptr;
    sCreateMusicInterface = nullptr;
    sApplyVolumes = nullptr;
    sUpdateSound = nullptr;
    if (g_app == this) g_app = nullptr;
}

std::shared_ptr<PropertyManagerSelecter> App::create_property_manager_selecter() {
    return std::make_shared<PropertyManagerSelecter>();
}

// Fills in whichever of language and publisher is still unknown and returns at once when both are
// set. The file is written only when it was missing, unreadable or lacked a value.
void App::read_publisher_file() {
    if (!language().empty() && !m->publisher.empty()) return;
    // The game's folder may ship the file; what the game writes goes to the
    // per-user folder, whose copy is read first from then on.
    const std::string shipped = "./publisher/app.xml";
    // True when the per-user folder differs from the program's own folder.
    const bool per_user = product_path("") != process_path();
    const std::string name = per_user ? product_path("publisher/app.xml") : shipped;
    const std::string read_from = pak_file_exists(name.c_str()) ? name : shipped;
    xml::Document document;
    // A missing file counts as changed, so one is created with the defaults.
    bool changed = !pak_file_exists(read_from.c_str());
    if (!changed && !document.load(read_from)) {
        // The defaults then make a new per-user copy.
        ORVEX_LOG(general_error_channel()) << "Cannot read " << read_from << std::endl;
        document = xml::Document();
        changed = true;
    }
    if (language().empty()) {
        std::string value = "en";
        // Asked before read_or_add_attribute, since an attribute added there would look as if the
        // file had held it.
        if (!xml::get_attribute(document.find_node("app"), "language", value)) changed = true;
        read_or_add_attribute(document, "app", "language", value);
        set_language(value);
    }
    if (m->publisher.empty()) {
        std::string value = "orvexworks";
        if (!xml::get_attribute(document.find_node("app"), "publisher", value)) changed = true;
        read_or_add_attribute(document, "app", "publisher", value);
        m->publisher = value;
    }
    // A file that already holds these values is left as it is, so a
    // read-only installation starts as well.
    if (!changed) return;
    // A failed write is only logged; the values already set in memory serve this run.
    create_directories(name);
    if (!document.save(name)) ORVEX_LOG(general_info_channel()) << "Cannot write " << name << std::endl;
}

bool App::save_user_config() {
    // Only loaded options are written back: a run that never read them
    // must not replace the player's file.
    return m->configs_loaded && save_config(user_config(), user_config_path());
}

// Loads the application store, then the user store, and calls on_configs_loaded last, when both
// are complete.
void App::load_configs() {
    read_publisher_file();
    if (m->configs_loaded) return;
    // Set before the work, so a nested call from the steps below returns here instead of loading
    // again.
    m->configs_loaded = true;
    Config& app_store = app_config();
    if (!load_config(app_store, app_config_path()))
        ORVEX_LOG(general_error_channel()) << "Cannot load application configuration file" << std::endl;
    const bool added = add_app_defaults();
    // load_values stands on the left on purpose: with the operands swapped it would be skipped
    // whenever defaults had been added.
    if (app_store.load_values() || added) save_config(app_store, app_config_path());
    Config& user_store = user_config();
    // The player's own file comes first and the one beside the program is the fallback. The save
    // below writes to the per-user path in either case, so the next run finds it there.
    if (!load_config(user_store, user_config_path())) {
        if (!load_config(user_store, local_user_config_path()))
            ORVEX_LOG(general_error_channel()) << "Cannot load user configuration file" << std::endl;
    }
    user_store.load_values();
    save_config(user_store, user_config_path());
    on_configs_loaded();
}

// The order matters: the configuration supplies values the base initialisation needs, and sound,
// screens and property files are set up after it.
void App::Init() {
    // Set before load_configs, so on_configs_loaded can already use the selecter.
    PropertyManagerSelecter::set_instance(create_property_manager_selecter());
    load_configs();
    // This and the registry key are set ahead of the base Init so that they are in place while it
    // runs.
    mAllowSleep = app_allow_sleep();
    mRegKey = mCompanyName + "\\" + mProdName;
    Sexy::SexyAppBase::Init();
    PropertyWnd::set_window_size(mWidth, mHeight);
    // The recorded values are first read only now: a demo being played has
    // been read by the framework's initialisation, and its values win.
    m->frame_ms = frame_ms_of(app_dt());
    mVariableStep = !app_dt_fixed();
    mFrameTime = static_cast<int>(m->frame_ms);
    mMouseHoverTime = app_mouse_hover_time();
    ORVEX_LOG(general_info_channel()) << "Update step " << m->frame_ms << " ms, "
                                      << (mVariableStep ? "variable" : "fixed") << ", hover time "
                                      << mMouseHoverTime << std::endl;
    if (mSoundManager) {
        // Nothing was parsed yet: the manifest manager now plays through the sound manager.
        m->framework_resources = std::make_unique<ResourceManager>(mSoundManager);
        // The assignment above destroyed the manager this pointer referred to, so it is redirected
        // at once.
        mResourceManager = m->framework_resources.get();
    }
    bind_sound_system(SoundSystem{mSoundManager, mMusicInterface, [this](double v) { SetSfxVolume(v); },
                                  [this](double v) { SetMusicVolume(v); }});
    ScreenSystem* made = make_screen_system();
    // Resetting a unique_ptr to the pointer it already holds would delete the object and keep its
    // address, hence the comparison.
    if (made != m->screen_system.get()) m->screen_system.reset(made);
    // With null published, Ctrl+H finds no editor and does nothing.
    PopCapVisualHoldersManager::set_instance(app_use_visual_property_holders() ? &m->visual_holders : nullptr);
    PopCapVisualHoldersManager::set_font_source([] { return sys_font_cache().font("Courier New", 8).get(); });
    if (PropertyManagerSelecter* selecter = PropertyManagerSelecter::instance()) {
        const std::pair<const char*, std::string> files[] = {{common_manager_id, m->properties_file},
                                                             {lang_manager_id, m->properties_overlay_file}};
        // The common file is registered before the overlay. A file that throws is logged, and the
        // loop goes on with the next.
        for (const auto& [id, file] : files) {
            if (file.empty()) continue;
            try {
                selecter->register_property_manager(id, file);
            } catch (const std::exception& e) {
                ORVEX_LOG(general_error_channel())
                    << "Cannot load property file " << file << ": " << e.what() << std::endl;
            }
        }
    }
}

void App::create_resource_managers() {
    // On a repeated call the old manager is stopped and withdrawn before the assignment below
    // destroys it.
    if (m->resources) {
        m->resources->stop();
        if (resources::resource_manager() == m->resources.get()) resources::set_resource_manager(nullptr);
    }
    m->resources = std::make_unique<resources::GroupResourceManager>();
    m->resources->set_loader_count(4);
    // With the creation switch on, the program's "data/grm.dat" is the only path given; otherwise
    // the per-user "grm.dat" comes first and the program's file second.
    if (app_grm_create())
        m->resources->start("data/grm.dat", "", 0);
    else
        m->resources->start(product_path("grm.dat"), "data/grm.dat", 0);
    resources::set_resource_manager(m->resources.get());
    mTypedResourceManager = m->resources.get();
}

// Does nothing until create_resource_managers has run. The ready hook comes last, when the
// library's and the framework's loaders are all registered.
void App::register_resource_loaders() {
    if (!m->resources) return;
    // The a3d loader and, with a language, the path localizer; the sound loader.
    register_a3d_loader_and_localizer(*m->resources, language());
    m->resources->add_loader(ResourceSound::type_name(), std::make_shared<ResourceSoundLoader>());
    Sexy::SexyAppBase::register_resource_loaders();
    // The framework's "sexy::image" and "sexy::font".
    Sexy::register_image_font_loaders(*m->resources);
    on_resource_loaders_ready();
}

ScreenSystem* App::screen_system() const {
    // An owned system wins over a lent one, even if the lent one was never taken back.
    return m->screen_system ? m->screen_system.get() : m->lent_screen_system;
}
void App::lend_screen_system(ScreenSystem* screens) { m->lent_screen_system = screens; }
std::int64_t App::step_time_ms() const { return m->frame_ms; }
void App::set_properties_file(const std::string& path) { m->properties_file = path; }
void App::set_properties_overlay_file(const std::string& path) { m->properties_overlay_file = path; }
const std::string& App::properties_file() const { return m->properties_file; }
const std::string& App::properties_overlay_file() const { return m->properties_overlay_file; }
const std::string& App::publisher() const { return m->publisher; }

// The step time is stored before the screens calculate, so step_time_ms() tells them the current
// frame. A lent screen system is not stepped here. The check for screens follows, so a frame that
// closes the last one also starts the shutdown.
void App::update_frame() {
    m->frame_ms = static_cast<std::int64_t>(mLastUpdateStepMs);
    if (m->screen_system) m->screen_system->calculate();
    if (has_no_screens()) Shutdown();
}

bool App::UpdateApp() {
    bool result;
    {
        ORVEX_PROFILE("App::UpdateApp()");
        ORVEX_PROFILE("Base::UpdateApp()");
        result = Sexy::SexyAppBase::UpdateApp();
    }
    // While the application is active the timer stays frozen, which marks the next inactive update
    // as the first of a new pause.
    if (mActive) {
        m->inactivity.freeze();
        return result;
    }
    // Counts from zero for each pause, so earlier pauses do not add up.
    if (m->inactivity.frozen()) {
        m->inactivity.start_from(0);
        m->inactivity.unfreeze();
    }
    // The limit is exclusive: at 5000 ms there is no sleep yet, at 5001 ms there is. It lowers the
    // processor load in the background.
    if (inactive_sleep_due(m->inactivity.elapsed_ms())) {
        ORVEX_PROFILE("sleep");
        Clock().Sleep(10);
    }
    return result;
}

void App::MakeWindow() {
    Sexy::SexyAppBase::MakeWindow();
    // The base call may have failed or begun a shutdown, and the steps below need a window.
    if (mShutdown || !mHWnd) return;
    if (m->screen_system) m->screen_system->place_screens();
    auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtr(mHWnd, GWLP_WNDPROC));
    // When the window already has our procedure, it must not be stored as the previous one, or
    // forwarding would call itself without end.
    if (current != &App::window_procedure) {
        m->previous_procedure = current;
        // Set before the procedure is swapped, so that window_procedure finds its object from its
        // first message on.
        SetWindowLongPtr(mHWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtr(mHWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&App::window_procedure));
    }
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, mHWnd, HOVER_DEFAULT};
    TrackMouseEvent(&track);
    if (mIsWindowed) {
        // The stored position is used only while the property window is shown; otherwise the
        // window is centred.
        if (app_save_window_pos() && PropertyWnd::instance().is_shown())
            restore_window_position();
        else
            center_window();
    }
}

void App::SwitchScreenMode(bool wantWindowed, bool is3D, bool force) {
    // Saved before the switch, while the window still has its old place and mIsWindowed still
    // describes it.
    if (app_save_window_pos() && mIsWindowed && PropertyWnd::instance().is_shown()) save_window_position();
    Sexy::SexyAppBase::SwitchScreenMode(wantWindowed, is3D, force);
}

LRESULT CALLBACK App::window_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<App*>(GetWindowLongPtr(window, GWLP_USERDATA));
    // Without an object, its state or a procedure to forward to, the message gets the default
    // handling.
    if (!self || !self->m || !self->m->previous_procedure) return DefWindowProc(window, message, wParam, lParam);
    // A close request with wParam 0 can be refused by can_close(); one with another value goes
    // through without asking.
    if (message == WM_CLOSE && wParam == 0 && !self->can_close()) return 0;
    // The framework handles the message first, and its result is returned whatever the developer
    // keys and the screens do afterwards.
    const LRESULT result = CallWindowProc(self->m->previous_procedure, window, message, wParam, lParam);
    if (message == WM_KEYDOWN) self->developer_key(static_cast<int>(wParam), (GetKeyState(Sexy::KEYCODE_CONTROL) & 0x8000) != 0);
    // m is tested again because the calls above may have changed it.
    if (self->m && self->m->screen_system) self->m->screen_system->handle_window_message(message, wParam, lParam);
    return result;
}

bool App::developer_key(int key, bool control) {
    // The visual editor exists only when its own switch published it.
    if (control && key == 'H') {
        if (PopCapVisualHoldersManager* editor = PopCapVisualHoldersManager::instance()) {
            if (editor->shown())
                editor->hide();
            else
                editor->show();
        }
        return true;
    }
    if (!config_values::debug_design_mode.value() && !config_values::debug_cheat_enabled.value()) return false;
    PropertyManagerSelecter* selecter = PropertyManagerSelecter::instance();
    switch (key) {
    case Sexy::KEYCODE_F5:
        mDebugOutline = !mDebugOutline;
        return true;
    // Toggles the property window. Hiding it also saves both property files; showing it needs
    // windowed mode, so full screen is left first.
    case Sexy::KEYCODE_F9: {
        PropertyWnd& wnd = PropertyWnd::instance();
        // Without the window library F9 leaves the screen mode alone.
        if (!wnd.is_available()) return false;
        if (wnd.is_shown()) {
            wnd.hide();
            if (app_save_window_pos() && mIsWindowed) {
                // The position must be stored before center_window moves the window away from it.
                save_window_position();
                center_window();
            }
            if (selecter) {
                for (const char* id : {common_manager_id, lang_manager_id})
                    if (properties::PropertyManager* manager = selecter->find(id)) manager->save();
            }
        } else {
            if (!mIsWindowed) SwitchScreenMode(true, mIs3D);
            if (app_save_window_pos()) restore_window_position();
            wnd.show();
        }
        return true;
    }
    default: break;
    }
    // F5 and F9 work alone; the keys below need Ctrl as well.
    if (!control) return false;
    switch (key) {
    case 'P':
        write_profile_report(0.0f);
        ORVEX_LOG(general_info_channel()) << "profile.log updated" << std::endl;
        return true;
    case 'R':
        if (m->resources) m->resources->check_and_reload();
        return true;
    // Doubles the update speed, and the next case halves it, so one press of each restores the old
    // value.
    case Sexy::KEYCODE_ADD: mUpdateMultiplier *= 2.0; return true;
    case Sexy::KEYCODE_SUBTRACT: mUpdateMultiplier /= 2.0; return true;
    case 'M':
        if (m->resources) {
            std::uint64_t total = 0, locked = 0;
            m->resources->total_size(total, locked);
            ORVEX_LOG(general_info_channel()) << "Total resources memory: " << total << std::endl;
            ORVEX_LOG(general_info_channel()) << "Using resources memory: " << locked << std::endl;
        }
        return true;
    case 'G':
        if (m->resources) m->resources->dump_statistics();
        return true;
    default: return false;
    }
}

// Leaves the window alone when there is no real one or a measurement fails.
void App::center_window() {
    if (!mHWnd || !mHWnd->sdl) return;
    RECT work{}, outer{}, client{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) || !GetWindowRect(mHWnd, &outer) ||
        !GetClientRect(mHWnd, &client))
        return;
    const int work_w = work.right - work.left, work_h = work.bottom - work.top;
    int w = outer.right - outer.left, h = outer.bottom - outer.top;
    const int client_w = client.right - client.left, client_h = client.bottom - client.top;
    // The frame's thickness is kept apart because borders and title do not scale; only the client
    // area keeps its aspect.
    const int frame_w = w - client_w, frame_h = h - client_h;
    if (client_w > 0 && client_h > 0) {
        // Fits the width first, then the height. For a 1600 x 1200 client, a 16 x 39 frame and a
        // 1366 x 728 area, the width step gives 1366 x 1051; the height step then gives 728 and
        // 689 * 1600 / 1200 + 16 = 934. Multiplying before dividing keeps the integer rounding
        // small.
        if (w > work_w) {
            w = work_w;
            h = (work_w - frame_w) * client_h / client_w + frame_h;
        }
        if (h > work_h) {
            h = work_h;
            w = (work_h - frame_h) * client_w / client_h + frame_w;
        }
    }
    MoveWindow(mHWnd, work.left + (work_w - w) / 2, work.top + (work_h - h) / 2, w, h, TRUE);
}

// Stores the top left corner under a key chosen by the screen's shape, so 4:3 and wide screens
// keep separate positions. A rectangle outside the limits leaves the stored value as it was.
void App::save_window_position() {
    RECT rect{};
    if (!mHWnd || !GetWindowRect(mHWnd, &rect)) return;
    if (!window_rect_storable(rect.left, rect.top, rect.right, rect.bottom)) return;
    const std::string text = window_position_text(rect.left, rect.top);
    RegSetValueA(HKEY_CURRENT_USER, window_position_key(mWidth, mHeight).c_str(), REG_SZ, text.c_str(),
                 static_cast<DWORD>(text.size()));
}

// Restores the place but keeps the current size. With no stored text, text that does not parse or
// a position out of range, the window stays where it is.
void App::restore_window_position() {
    const std::string text = read_registry_default(window_position_key(mWidth, mHeight));
    RECT rect{};
    int x = 0, y = 0;
    if (text.empty() || !mHWnd || !GetWindowRect(mHWnd, &rect) || !parse_window_position(text, x, y)) return;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (window_position_usable(x, y, w, h)) MoveWindow(mHWnd, x, y, w, h, TRUE);
}

} // namespace orvex::popcap
