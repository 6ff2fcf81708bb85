#include "GameMain.h"

#include "orvex/brisvale/BrisvaleApp.h"
#include "orvex/brisvale/DesignTools.h"
#include "orvex/brisvale/GameClasses.h"
#include "orvex/brisvale/MainMenuScreen.h"
#include "orvex/brisvale/ScenarioNames.h"
#include "orvex/popcap/AppValues.h"
#include "orvex/popcap/ConfigValues.h"
#include "orvex/popcap/DesignMode.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/Skin.h"
#include "orvex/popcap/Startup.h"
#include "orvex/popcap/paths/AppPaths.h"
#include "orvex/popcap/paths/Language.h"

#if BRISVALE_WITH_NETWORK
#include "orvex/popcap/CrashCatcher.h"
#include "orvex/popcap/PatchesDownloader.h"
#include "orvex/popcap/WebServices.h"
#include "orvex/popcap/WebStatistics.h"
#endif

#if BRISVALE_WITH_GAME_RESOURCES
#include "orvex/popcap_game/GameResources.h"
#endif
#include "orvex/popcap/resources/Sounds.h"

#include <win/shell.h>

#include <m/log.h>
#include <m/text.h>
#include <paklib/PakFileHooks.h>
#include <paklib/PakInterface.h>

#include <boost/make_shared.hpp>

#include <memory>

namespace orvex::brisvale {

namespace cv = popcap::config_values;

int game_main(int argc, char** argv) {
    // Everything below is found beside the program, wherever it was started from.
    popcap::enter_program_folder();
    // The game's classes, for reading saved games and profiles.
    register_game_classes();
    // Nothing is logged unless the log configuration file opens it.
    limit_log_levels(log_all_levels, static_cast<int>(0x80000001u));
#if BRISVALE_WITH_NETWORK
    // A crash writes "crash.txt"; the report is offered at the next start.
    popcap::crash::install_crash_filter();
#endif

    // The language's packages, read through the framework's file hooks too.
    const std::string language = popcap::language_code();
    if (paklib::g_pak_interface) popcap::mount_game_packages(*paklib::g_pak_interface, language);
    paklib::install_pak_file_hooks();

    // The application object lives until the end of this function.
    BrisvaleApp app;
    app.ParseCommandLine(argc, argv);

    // Identity and the per-user folder.
    app.mCompanyName = popcap::company_name;
    app.mProdName = popcap::app_product();
    app.mProductVersion = popcap::app_version();
    app.mTitle = widen(app.mProdName);
    app.mRegKey = app.mCompanyName + "\\" + app.mProdName;
    popcap::set_path_postfix(app.mCompanyName + "/" + app.mProdName + "/" + popcap::app_publisher());
    win::set_per_user_folder(popcap::product_path(""));

    // Window size and the property files.
    app.mWidth = 1024;
    app.mHeight = 768;
    const std::string overlay = "xml_" + language + "/properties_" + language + ".xml";
    const std::string properties = "xml/properties.xml";
    app.set_properties_overlay_file(overlay);
    app.set_properties_file(properties);

    // Defaults written into a configuration that lacks them, then both files.
    popcap::set_app_dt(0.01f);
    popcap::set_app_allow_sleep_default(true);
    app.load_configs();
    // Design mode: the value selecter and view registries, and developer libraries.
    start_design_tools();

    // The window opens.
    app.mIsWindowed = !popcap::option_full_screen();
    app.mIs3D = popcap::option_acceleration_3d();
    app.Init();

#if BRISVALE_WITH_NETWORK
    // The report a crash of the previous run left, with the player's consent.
    {
        popcap::crash::OfferSettings offer = popcap::crash::configured_offer_settings(app.mProdName, app.mProductVersion);
        offer.extra_fields = app.GetExtraUploadFields();
        popcap::crash::offer_crash_report(offer);
    }
    // The statistics reporter follows the configuration; no session is opened.
    popcap::configure_web_statistics(popcap::web_statistics());

    // The patch check, only when switched on and a service host is set.
    popcap::patches::PatchCheckSettings patch_settings;
    patch_settings.product_folder = popcap::product_path("");
    patch_settings.product_name = popcap::app_product();
    std::shared_ptr<popcap::patches::PatchesDownloader> patches =
        popcap::patches::start_patch_check(popcap::app_publisher(), language, patch_settings);
#endif

    // Volumes in percent.
    popcap::set_sfx_volume(static_cast<int>(popcap::option_sfx_volume()));
    popcap::set_music_volume(static_cast<int>(popcap::option_music_volume()));

    // The skins.
    popcap::set_skin_lookup_switch(cv::debug_resource_delay_load.value());
    popcap::set_skin_document_path(overlay);
    popcap::set_language(language);
    popcap::set_language_text_path("xml_" + language + "/" + language + ".xml");
    popcap::set_resource_manifest_path("xml/resources.xml");
    popcap::set_content_dimensions(1024, 768);
    popcap::create_skin(app.mResourceManager);
    popcap::skin()->load_resources("Common");
    popcap::set_common_skin_document_path(properties);
    popcap::create_common_skin(app.mResourceManager);
    if (!popcap::debug_design_mode()) popcap::skin()->lock_texts();

    // The window's title from the texts.
    app.SetTitle(popcap::skin()->text("root/app/@title"));
    ORVEX_LOG(general_info_channel()) << "Window title: " << narrow(app.mTitle) << std::endl;

    // Level property files.
    popcap::PropertyManagerSelecter* selecter = popcap::PropertyManagerSelecter::instance();
    if (selecter) {
        if (cv::debug_load_all_property_levels.value()) popcap::register_level_files(*selecter, "xml/levels");
        if (!popcap::debug_design_mode()) selecter->make_read_only();
        // Already read when every level was.
        if (!selecter->find(common_scene_name()))
            popcap::register_property_file(*selecter, common_scene_name(),
                                           "xml/levels/" + common_scene_name() + ".xml");
    }

#if BRISVALE_WITH_GAME_RESOURCES
    // The game resources, scanned at once and handed to the game session.
    auto game_resources = boost::make_shared<popcap_game::GameResources>("data", "data_" + language, "fonts", "gui",
                                                                          "sounds");
    game_resources->scan_folders();
    install_design_resources(game_resources);
    if (BrisvaleScreenSystem* screens = app.brisvale_screen_system(); screens && screens->session())
        screens->session()->set_resources(game_resources);
#endif

    // The first screen.
    std::shared_ptr<MainMenuScreen> main_menu;
    if (BrisvaleScreenSystem* screens = app.brisvale_screen_system()) {
        main_menu = std::make_shared<MainMenuScreen>(screens, &app);
        if (popcap::debug_show_logo()) main_menu->set_intro("data_" + language + "/animations/intro/intro.a3d");
        screens->push(main_menu);
    }

    // The main loop.
    ORVEX_LOG(general_info_channel()) << "Main loop started" << std::endl;
    app.Start();
    ORVEX_LOG(general_info_channel()) << "Main loop ended after " << app.mUpdateCount << " updates" << std::endl;

    // Shutdown.
    if (BrisvaleScreenSystem* screens = app.brisvale_screen_system(); screens && screens->session())
        screens->session()->detach_game();
    popcap::store_screen_mode(app.mIsWindowed);
    if (popcap::debug_design_mode() && popcap::skin()) popcap::skin()->flush_texts();
    popcap::open_link_files(app.mProdName);
    main_menu.reset();
#if BRISVALE_WITH_GAME_RESOURCES
    game_resources.reset();
#endif
    stop_design_tools();
#if BRISVALE_WITH_NETWORK
    if (patches) patches->abort();
    patches.reset();
#endif
    return 0;
}

} // Namespace orvex::brisvale
