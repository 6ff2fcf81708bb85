// The start-up logos over the demo packages: both splash pictures, then the
// lantern's a3d logo with its two videos and the studio's, to the end of the
// sequence.
#include <orvex/popcap/DefaultLogoScreen.h>
#include <orvex/popcap/TheoraVideoImage.h>

#include "../../orvex/popcap/DataTestSupport.h"

#include <RecordingGraphics.h>

#include <orvex/popcap/ScreenSystem.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/a3d/Animation.h>
#include <orvex/popcap/a3d/Textures.h>
#include <d3d/framework/VP8VideoImage.h>
#include <orvex/popcap/resources/A3dResources.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <paklib/PakFileHooks.h>
#include <paklib/PakInterface.h>
#include <resources/GroupResourceManager.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>
#include <sexy/WidgetManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace orvex::popcap;

namespace {

TEST(DemoLogos, TheDefaultLogoScreenPlaysTheDemoLogosToItsEnd) {
    datatest::Scratch scratch; // an empty current folder: only the packages hold data
    paklib::PakInterface packages;
    ASSERT_EQ(paklib::pak_interface(), &packages);
    for (const char* name : {"data.pak", "data_logo.pak"})
        ASSERT_TRUE(packages.add_pak_file(std::string(BV_DEMO_PACKAGES) + "/" + name)) << name;
    paklib::install_pak_file_hooks();
    Sexy::SexyAppBase::sLoadImage = [](const std::string& path, bool commit) -> std::shared_ptr<Sexy::Image> {
        return Sexy::decode_memory_image(path, commit);
    };
    Sexy::SexyAppBase app;
    app.mLastUpdateStepMs = 10;
    set_content_dimensions(1024, 768);
    orvex::resources::GroupResourceManager grm;
    Sexy::register_image_font_loaders(grm);
    register_a3d_loader_and_localizer(grm, "");
    grm.start("", "", 0, false);
    orvex::resources::set_resource_manager(&grm);
    a3d::install_a3d_resource_backend();
    Sexy::register_theora_video_image();
    a3d::register_video_image_maker(".ivf", [] { return std::make_shared<Sexy::VP8VideoImage>(); });
    {
        Sexy::WidgetManager manager;
        manager.mWidth = 1024;
        manager.mHeight = 768;
        ScreenSystem system(&manager, nullptr);
        auto screen = std::make_shared<DefaultLogoScreen>();
        system.push(screen);
        test_kit::RecordingGraphics target;
        std::vector<std::string> shown; // each picture drawn, in the order first drawn
        int frames = 0;
        while (screen->is_in_system() && frames < 3000) {
            system.calculate();
            target.clear();
            manager.DrawWidgetsTo(&target.graphics());
            for (const std::string& call : target.calls()) {
                if (call.rfind("StretchBlt ", 0) != 0 && call.rfind("BltTriangles", 0) != 0) continue;
                const std::string name = call.substr(call.find(' ') + 1, call.find(' ', call.find(' ') + 1) -
                                                                             call.find(' ') - 1);
                if (std::find(shown.begin(), shown.end(), name) == shown.end()) shown.push_back(name);
            }
            ++frames;
        }
        EXPECT_FALSE(screen->is_in_system());
        // The lantern's sky is the Theora video (a picture without a name),
        // its flame the VP8 video.
        EXPECT_EQ(shown, (std::vector<std::string>{"fsdata/splash2", "fsdata/splash1", "image",
                                                   "data/logo/LANTERN/lantern_flame.ivf",
                                                   "data/logo/studio/studio_logo"}));
        // Two pictures of 6 s each (show and fade times 2 s, the fade-in the
        // show time) and the a3d logos' 4 s and 2 s.
        EXPECT_NEAR(frames, 1800, 10);
        EXPECT_EQ(screen->pending_count(), 0u);
        system.clear();
    }
    EXPECT_FALSE(std::filesystem::exists("publisher"));
    orvex::resources::set_resource_manager(nullptr);
    grm.stop();
    set_a3d_animation_backend(nullptr);
    paklib::uninstall_pak_file_hooks();
    Sexy::SexyAppBase::sLoadImage = nullptr;
}

} // namespace
