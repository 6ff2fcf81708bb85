// The first screen and the frame step of the game's application, in process
// with the offscreen driver.
#include <gtest/gtest.h>

#include "DemoSkin.h"

#include "orvex/brisvale/BrisvaleApp.h"
#include "orvex/brisvale/MainMenuScreen.h"
#include "orvex/popcap/ConfigValues.h"
#include "orvex/popcap/DefaultLogoScreen.h"
#include "orvex/popcap/LanguageText.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/Skin.h"
#include "orvex/popcap_game/gui/StringPushButtonProp.h"
#include "orvex/popcap/resources/ResourceManifest.h"
#include "orvex/popcap/paths/AppPaths.h"
#include "resources/GroupResourceManager.h"

#include "d3d/framework/D3DImage.h"
#include "sexy/Font.h"
#include "sexy/Graphics.h"
#include "sexy/KeyCodes.h"
#include "sexy/MemoryImage.h"
#include "sexy/WidgetManager.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

using orvex::brisvale::BrisvaleApp;

// The per-user folder of these tests lies in a scratch folder of the process.
class ScratchUserFolder : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/brisvale_menu_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
        orvex::popcap::set_path_postfix("Orvexworks/MenuTest/pellark");
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

private:
    std::string folder_;
};

const auto* const scratch_environment = ::testing::AddGlobalTestEnvironment(new ScratchUserFolder);
using orvex::brisvale::MainMenuScreen;

std::uint32_t pixel(Sexy::MemoryImage& image, int x, int y) { return image.GetBits()[y * image.mWidth + x]; }

// Runs frames (each calculated and drawn, as the main loop does) until the
// menu shows, for at most a minute of 10 ms frames.
int run_until_shown(BrisvaleApp& app, orvex::popcap::ScreenSystem& screens, const MainMenuScreen& menu) {
    Sexy::MemoryImage image(app.mWidth, app.mHeight);
    Sexy::Graphics g(&image);
    int frames = 0;
    while (!menu.menu_shown() && frames < 6000) {
        screens.calculate();
        app.mWidgetManager->DrawWidgetsTo(&g);
        ++frames;
    }
    return frames;
}

constexpr std::uint32_t menu_blue = 0x2075B6u; // the base's background (32, 117, 182)

TEST(MainMenu, ShowsTheTitleOnItsBackgroundAndEscapeLeavesIt) {
    BrisvaleApp app;
    app.mTitle = L"Brisvale";
    std::unique_ptr<orvex::popcap::ScreenSystem> screens(app.make_screen_system());
    auto* system = dynamic_cast<orvex::brisvale::BrisvaleScreenSystem*>(screens.get());
    ASSERT_NE(system, nullptr);
    auto menu = std::make_shared<MainMenuScreen>(system, &app);
    EXPECT_FALSE(menu->show_logo()) << "logos only once an intro is asked for";
    EXPECT_EQ(menu->resource_group(), "main_menu");
    screens->push(menu);
    EXPECT_TRUE(screens->is_empty()); // the push waits for the next calculate
    run_until_shown(app, *screens, *menu);
    ASSERT_TRUE(menu->menu_shown());
    ASSERT_EQ(screens->top(), menu);
    EXPECT_TRUE(menu->menu_built());
    EXPECT_TRUE(menu->intro_end_reported());
    EXPECT_TRUE(menu->content().is_visible());
    ASSERT_NE(menu->widget(), nullptr);
    EXPECT_TRUE(app.mWidgetManager->HasWidget(menu->widget()));

    Sexy::MemoryImage image(app.mWidth, app.mHeight);
    Sexy::Graphics g(&image);
    app.mWidgetManager->DrawWidgetsTo(&g);
    EXPECT_EQ(pixel(image, 5, 5) & 0xFFFFFF, menu_blue);
    int title_pixels = 0;
    for (int y = app.mHeight / 2 - 40; y < app.mHeight / 2 + 10; ++y)
        for (int x = 0; x < app.mWidth; ++x)
            if ((pixel(image, x, y) & 0xFFFFFF) != menu_blue) ++title_pixels;
    EXPECT_GT(title_pixels, 100);

    app.mWidgetManager->KeyDown(Sexy::KEYCODE_RETURN);
    screens->calculate();
    EXPECT_FALSE(screens->is_empty());
    app.mWidgetManager->KeyDown(Sexy::KEYCODE_ESCAPE);
    screens->calculate();
    EXPECT_TRUE(screens->is_empty());
    EXPECT_FALSE(app.mWidgetManager->HasWidget(menu->widget()));
}

// The main menu over the demo's skin (its documents, manifest and groups), in
// a scratch copy of the demo: the property managers write their files back.
class DemoMenu {
public:
    explicit DemoMenu(BrisvaleApp& app, bool logos = false) : previous_(std::filesystem::current_path()) {
        char pattern[] = "/tmp/brisvale_demo_XXXXXX";
        if (!::mkdtemp(pattern)) return;
        scratch_ = pattern;
        std::filesystem::copy(BRISVALE_DEMO_DIR, scratch_, std::filesystem::copy_options::recursive);
        std::filesystem::current_path(scratch_);
        // The property managers over the demo's documents, as the start-up makes them.
        selecter_ = demo_skin::open(app);
        screens_.reset(app.make_screen_system());
        auto* system = dynamic_cast<orvex::brisvale::BrisvaleScreenSystem*>(screens_.get());
        menu_ = std::make_shared<MainMenuScreen>(system, &app);
        if (logos) menu_->set_intro("");
        screens_->push(menu_);
        screens_->calculate();
        first_top_ = screens_->top();
        frames_ = run_until_shown(app, *screens_, *menu_);
    }
    ~DemoMenu() {
        first_top_.reset();
        if (screens_) screens_->clear();
        menu_.reset();
        demo_skin::close();
        selecter_.reset();
        std::filesystem::current_path(previous_);
        std::error_code error;
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_, error);
    }
    const std::shared_ptr<MainMenuScreen>& menu() const { return menu_; }
    orvex::popcap::ScreenSystem* screens() const { return screens_.get(); }
    // The top screen after the first frame.
    const std::shared_ptr<orvex::screens::Screen>& first_top() const { return first_top_; }
    int frames() const { return frames_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path scratch_;
    std::shared_ptr<orvex::popcap::PropertyManagerSelecter> selecter_;
    std::unique_ptr<orvex::popcap::ScreenSystem> screens_;
    std::shared_ptr<MainMenuScreen> menu_;
    std::shared_ptr<orvex::screens::Screen> first_top_;
    int frames_ = 0;
};

TEST(MainMenu, ShowsItsStyledQuitButtonOverTheDemoSkin) {
    namespace popcap = orvex::popcap;
    BrisvaleApp app;
    DemoMenu demo(app);
    ASSERT_NE(demo.menu(), nullptr);
    const std::shared_ptr<MainMenuScreen>& menu = demo.menu();
    ASSERT_TRUE(menu->menu_shown());
    EXPECT_EQ(demo.screens()->top(), menu);
    EXPECT_TRUE(app.mResourceManager->is_group_loaded(MainMenuScreen::skin_path_name));
    EXPECT_EQ(menu->control()->dimensions(), orvex::math::Dimensions2<int>(1024, 768));
    Sexy::MemoryImage image(app.mWidth, app.mHeight);
    Sexy::Graphics g(&image);
    app.mWidgetManager->DrawWidgetsTo(&g);
    EXPECT_EQ(pixel(image, 5, 5) & 0xFFFFFF, menu_blue);
    // The "quit" button: styled by the menu button style, labelled by the
    // language texts, centred in its frame, drawn, and a click ends the menu.
    orvex::popcap_game::gui::StringPushButtonProp* quit = menu->quit_button();
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->style_holder()->property("normal_font", ""), "root/gui/button_styles/menu/font");
    EXPECT_EQ(quit->label(), L"Quit");
    ASSERT_NE(quit->font(), nullptr);
    EXPECT_EQ(quit->font(), app.mResourceManager->peek_font("root/gui/button_styles/menu/font"));
    EXPECT_EQ(quit->normal_color(), Sexy::Color(240, 232, 210, 255));
    EXPECT_EQ(quit->active_color(), Sexy::Color(255, 214, 120, 255));
    const orvex::math::Dimensions2<int> size = quit->dimensions();
    EXPECT_EQ(size.width, quit->font()->StringWidth(L"Quit"));
    const orvex::math::Point2<int> at{440 + (144 - size.width) / 2, 530 + (40 - size.height) / 2};
    EXPECT_EQ(quit->position(), at);
    int label_pixels = 0;
    for (int y = at.y; y < at.y + size.height; ++y)
        for (int x = at.x; x < at.x + size.width; ++x)
            if ((pixel(image, x, y) & 0xFFFFFF) == 0xF0E8D2u) ++label_pixels;
    EXPECT_GT(label_pixels, 20);
    const int cx = at.x + size.width / 2, cy = at.y + size.height / 2;
    app.mWidgetManager->MouseMove(cx, cy);
    EXPECT_TRUE(quit->is_hovered());
    app.mWidgetManager->MouseDown(cx, cy, 1);
    app.mWidgetManager->MouseUp(cx, cy, 1);
    demo.screens()->calculate();
    EXPECT_TRUE(demo.screens()->is_empty());
}

TEST(MainMenu, AskedForTheIntroItPushesTheLogoScreenBeforeTheMenu) {
    BrisvaleApp app;
    app.mLastUpdateStepMs = 10; // the logos' frame time
    DemoMenu demo(app, true);
    ASSERT_NE(demo.menu(), nullptr);
    EXPECT_TRUE(demo.menu()->show_logo());
    EXPECT_NE(std::dynamic_pointer_cast<orvex::popcap::DefaultLogoScreen>(demo.first_top()), nullptr)
        << "the logo screen is pushed over the menu";
    ASSERT_TRUE(demo.menu()->menu_shown());
    EXPECT_EQ(demo.screens()->top(), demo.menu()) << "the logo screen has gone";
    EXPECT_NE(demo.menu()->quit_button(), nullptr);
}

// The same menu drawn through the 3D interface into a render target.
TEST(MainMenu, DrawsTheSameThroughThe3DInterface) {
    BrisvaleApp app;
    app.mIs3D = true;
    app.MakeWindow();
    if (!app.Drawing3D()) GTEST_SKIP() << "no device on this display";
    DemoMenu demo(app);
    ASSERT_NE(demo.menu(), nullptr);
    Sexy::MemoryImage soft(app.mWidth, app.mHeight);
    {
        Sexy::Graphics g(&soft);
        app.mWidgetManager->DrawWidgetsTo(&g);
    }
    Sexy::RTImage hard;
    hard.Create(app.mWidth, app.mHeight);
    ASSERT_TRUE(hard.is_valid());
    hard.begin_draw();
    {
        Sexy::Graphics g(&hard);
        app.mWidgetManager->DrawWidgetsTo(&g);
    }
    hard.end_draw();
    // Opaque pictures go into R5G6B5 textures: channels may lose up to 7.
    auto differs = [](std::uint32_t a, std::uint32_t b) {
        for (int s = 0; s < 24; s += 8) {
            const int d = int((a >> s) & 0xFF) - int((b >> s) & 0xFF);
            if (d > 8 || d < -8) return true;
        }
        return false;
    };
    const std::uint32_t* a = soft.GetBits();
    const std::uint32_t* b = hard.GetBits();
    int differing = 0;
    for (int i = 0; i < app.mWidth * app.mHeight; ++i) differing += differs(a[i], b[i]);
    EXPECT_FALSE(differs(b[5 * app.mWidth + 5], menu_blue));
    EXPECT_LT(differing, app.mWidth * app.mHeight / 1000) << "pixels that differ by more than 8";
}

TEST(MainMenu, FrameStepRunsInTheWidgetUpdateAndAsksForShutdownWithoutScreens) {
    BrisvaleApp app;
    EXPECT_EQ(app.step_time_ms(), 10);
    EXPECT_TRUE(app.has_no_screens());
    EXPECT_FALSE(app.mShutdown);
    app.mLastUpdateStepMs = 17;
    app.mWidgetManager->UpdateFrame();
    EXPECT_EQ(app.step_time_ms(), 17);
    EXPECT_TRUE(app.mShutdown);
}

TEST(MainMenu, DeveloperKeysActOnlyInDesignOrCheatMode) {
    namespace cv = orvex::popcap::config_values;
    BrisvaleApp app;
    struct Case {
        bool design, cheat, control;
        int key;
        bool acts;
        double multiplier;
    };
    const Case cases[] = {
        {false, false, true, Sexy::KEYCODE_ADD, false, 1.0},
        {true, false, true, Sexy::KEYCODE_ADD, true, 2.0},
        {false, true, true, Sexy::KEYCODE_SUBTRACT, true, 0.5},
        {true, false, false, Sexy::KEYCODE_ADD, false, 1.0}, // Ctrl is needed
        {true, false, false, Sexy::KEYCODE_F9, true, 1.0},   // F9 needs no Ctrl
        {false, false, false, Sexy::KEYCODE_F9, false, 1.0},
    };
    for (const Case& c : cases) {
        orvex::popcap::app_config().set(cv::debug_design_mode.path(), c.design);
        orvex::popcap::app_config().set(cv::debug_cheat_enabled.path(), c.cheat);
        cv::debug_design_mode.load();
        cv::debug_cheat_enabled.load();
        app.mUpdateMultiplier = 1.0;
        EXPECT_EQ(app.developer_key(c.key, c.control), c.acts) << c.design << c.cheat << c.control << c.key;
        EXPECT_DOUBLE_EQ(app.mUpdateMultiplier, c.multiplier) << c.design << c.cheat << c.control << c.key;
    }
}

} // namespace

TEST(GameApp, RegistersALoaderForEveryResourceType) {
    BrisvaleApp app;
    app.create_resource_managers();
    app.register_resource_loaders();
    orvex::resources::GroupResourceManager* manager = orvex::resources::resource_manager();
    ASSERT_NE(manager, nullptr);
    for (const char* type : {"sexy::image", "sexy::font", "a3d::animation", "orvex::popcap::sound"})
        EXPECT_TRUE(manager->has_loader(type)) << type;
}
