/*
 * Runs GameResources over small folder trees written to disk and checks what a scan lists, what a
 * lookup by name loads and what the loader adapters hold. The fixture starts a
 * GroupResourceManager and makes it the current one, so that lookups reach its cache. Tests write
 * their files first and build the tables afterwards, because the folders are scanned when the
 * tables are made. The adapters for images, fonts, animations and markup text look into those same
 * tables and give null once the tables are gone.
 */
#include "../GameResourcesTestSupport.h"

#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/GameResourcesLoaders.h>

#include <orvex/popcap/resources/A3dResources.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <orvex/popcap/resources/Sounds.h>
#include <paklib/PakFileHooks.h>
#include <resources/GroupResourceManager.h>
#include <sexy/Font.h>
#include <sexy/Image.h>

#include <boost/make_shared.hpp>
#include <sexy/ImageLib.h>

#include <vector>

using namespace orvex::popcap_game;

namespace {

// SetUp and TearDown mirror each other: the scratch folder comes first and goes last, and the
// manager is the current one only while it runs.
class GameResourcesTest : public game_resources_test::ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        Sexy::register_image_font_loaders(grm);
        grm.start("", "", 0, false);
        orvex::resources::set_resource_manager(&grm);
    }
    void TearDown() override {
        // The global pointer is cleared before the manager stops, so it never refers to a stopped
        // manager or to one destroyed with the fixture.
        orvex::resources::set_resource_manager(nullptr);
        grm.stop();
        // The registry is reached through a free function and is not part of the manager, so links
        // made by one test would otherwise still be there for the next.
        Sexy::image_link_registry().clear();
        ScratchFolder::TearDown();
    }
    static void png(const std::string& path, int width, int height) {
        const std::filesystem::path p(path);
        std::filesystem::create_directories(p.parent_path());
        // The cast widens the width before the multiplication, so the pixel count is computed in
        // size_t and not in int.
        std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, 0xFF336699u);
        // The last argument is the row length in bytes: a row of 4 pixels takes 16. A failed
        // assertion returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(ImageLib::WritePNGImage(path, bits.data(), width, height, width * 4));
    }
    // Scans at once, so the files must exist before this call; one written later is not listed by
    // the returned object.
    static boost::shared_ptr<GameResources> make(const std::string& language = "data_en") {
        auto resources = boost::make_shared<GameResources>("data", language, "fonts", "gui", "sounds");
        resources->scan_folders();
        return resources;
    }
    static std::vector<std::string> names(const ResourceInfoList& list) {
        std::vector<std::string> out;
        for (const ResourceInfo& info : list) out.push_back(info.name);
        return out;
    }

    orvex::resources::GroupResourceManager grm;
};

TEST_F(GameResourcesTest, ImagesLoadByNameInAnyCase) {
    png("data/gui/menu/start.png", 4, 3);
    auto resources = make();
    const ImagePtr image = resources->get_image("Menu/START");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_EQ(image->GetHeight(), 3);
    // Taken after the one successful load, so any growth seen later would come from the two failed
    // lookups.
    const std::size_t cached = grm.cached_count();
    EXPECT_FALSE(resources->get_image("menu/quit"));
    // The name is listed, but as an image; a lookup for another kind has to miss.
    EXPECT_FALSE(resources->get_font("menu/start"));
    EXPECT_EQ(grm.cached_count(), cached); // unlisted names load nothing
}

TEST_F(GameResourcesTest, LanguageOnlyPicturesAreListedWithCommonPaths) {
    png("data/gui/menu/start.png", 1, 1);
    png("data_de/gui/menu/start_de.png", 1, 1);
    auto english = make("data_en");
    ResourceInfoList list;
    english->collect_resource_infos(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"menu/start"}));
    auto german = make("data_de");
    // The list still holds the English entry. Two entries afterwards, not three, show that
    // collecting replaces the content.
    german->collect_resource_infos(list);
    ASSERT_EQ(list.size(), 2u);
    // The file lies under data_de, yet its path names the common data folder and carries no
    // extension.
    EXPECT_EQ(list[1], (ResourceInfo{resource_image, "menu/start_de", "data/gui/menu/start_de", false}));
}

TEST_F(GameResourcesTest, SecondScanChangesNothing) {
    png("data/gui/a.png", 1, 1);
    auto resources = make();
    EXPECT_EQ(resources->total_count(), 1);
    // This picture appears after the first scan. A count that stays at 1 shows that a second scan
    // does not read the folders again.
    png("data/gui/b.png", 1, 1);
    resources->scan_folders();
    EXPECT_EQ(resources->total_count(), 1);
}

TEST_F(GameResourcesTest, StepAllCountsEveryLoader) {
    png("data/gui/a.png", 1, 1);
    png("data/gui/b.png", 1, 1);
    game_resources_test::ScratchFolder::write("data/fonts/title.txt");
    game_resources_test::ScratchFolder::write("data/sounds/click.wav");
    auto resources = make();
    // Two images, one font and one sound make 4.
    EXPECT_EQ(resources->total_count(), 4);
    EXPECT_EQ(resources->loaded_count(), 0);
    resources->step_all();
    EXPECT_EQ(resources->loaded_count(), resources->total_count());

    ResourceInfoList list;
    resources->collect_resource_infos(list);
    // The kinds follow one another as images, fonts and sounds; a single list sorted by name would
    // put click before title.
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "b", "title", "click"}));
}

TEST_F(GameResourcesTest, EmptyFoldersGiveEmptyTables) {
    auto resources = make();
    EXPECT_EQ(resources->total_count(), 0);
    resources->step_all();
    EXPECT_EQ(resources->loaded_count(), 0);
    // A missing sound is still a usable handle whose id is -1, which is why it can be dereferenced
    // here, while missing music is the bare number -1.
    EXPECT_EQ(resources->get_sound("click")->id(), -1);
    EXPECT_EQ(resources->get_music("theme_music"), -1);
}

TEST_F(GameResourcesTest, AdaptersHoldOnlyWeakReferences) {
    png("data/gui/icon.png", 2, 2);
    auto resources = make();
    const auto images = gui::make_game_resources_image_loader(resources);
    // A second image adapter over the same object, asked in another case below, to show that the
    // two do not keep tables of their own.
    const auto second = std::make_shared<gui::GameResourcesPopCapImageLoader>(resources);
    const auto fonts = gui::make_game_resources_font_loader(resources);
    const auto animations = gui::make_game_resources_a3d_loader(resources);
    const ImagePtr one = images->load("icon");
    const ImagePtr two = second->load("ICON");
    ASSERT_TRUE(one);
    EXPECT_EQ(one, two); // one table, one cached resource
    EXPECT_FALSE(fonts->load("title"));
    EXPECT_FALSE(animations->load("icon"));

    // The test drops its only strong pointer next; an adapter that held another one would keep the
    // object alive and fail the check.
    boost::weak_ptr<GameResources> watch = resources;
    resources.reset();
    EXPECT_TRUE(watch.expired());
    // Null is expected even though this picture was loaded before and is still held by the local
    // pointers: without the tables there is no name to look up.
    EXPECT_FALSE(images->load("icon"));
    EXPECT_FALSE(second->load("icon"));
    EXPECT_FALSE(fonts->load("title"));
    EXPECT_FALSE(animations->load("icon"));
}

TEST_F(GameResourcesTest, MarkupFontsComeFromTheFontTable) {
    png("data/fonts/title.png", 16, 16);
    // The description refers to title.png, so the picture has to be written too, and its height
    // line is the source of the 10 checked below.
    game_resources_test::ScratchFolder::write(
        "data/fonts/title.txt", "brisvale-font 1\nimage title.png\nascent 8\nheight 10\nglyph 65 0 0 4 8 0 0 5\n");
    auto resources = make();
    const auto fonts = gui::make_game_resources_font_loader(resources);
    const std::shared_ptr<orvex::popcap::TextMarkup::FontLoader> markup_fonts =
        std::make_shared<TextMarkupGameResourcesFontLoader>(resources);
    const FontPtr font = markup_fonts->load("Title");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetHeight(), 10);
    EXPECT_EQ(font, fonts->load("title")); // one table for both adapters
    EXPECT_FALSE(markup_fonts->load("menu"));
    EXPECT_FALSE(markup_fonts->load(""));

    boost::weak_ptr<GameResources> watch = resources;
    resources.reset();
    EXPECT_TRUE(watch.expired()); // the adapter kept nothing alive
    EXPECT_FALSE(markup_fonts->load("title"));
}

} // namespace

namespace {

TEST_F(GameResourcesTest, DataNamedInAnyCaseLoadsFromACaseSensitiveDisk) {
    // The application reads every file through the package reader.
    paklib::install_pak_file_hooks();
    // The folders on disk are in mixed case while make() asks for data/gui. The listed names come
    // out in lower case and in sorted order.
    png("data/GUI/Menu/Start.PNG", 5, 2);
    png("data/GUI/ICONS/Coin.png", 3, 3);
    auto resources = make();
    ResourceInfoList list;
    resources->collect_resource_infos(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"icons/coin", "menu/start"}));
    const ImagePtr start = resources->get_image("menu/start");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->GetWidth(), 5);
    const ImagePtr coin = resources->get_image("Icons/Coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->GetWidth(), 3);
    // Undoes the installation above, so that later tests read their files without the package
    // reader.
    paklib::uninstall_pak_file_hooks();
}

// Hands out one token animation per path; the test never looks inside.
class TokenBackend : public orvex::popcap::A3dAnimationBackend {
public:
    // Keeps every requested path in call order; its size tells a cache hit from a second load.
    std::vector<std::string> loaded;
    std::shared_ptr<orvex::popcap::a3d::Animation> load_animation(const std::string& path, int) override {
        loaded.push_back(path);
        auto token = std::make_shared<int>(0);
        // The aliasing constructor shares ownership of the int while presenting its address as an
        // Animation. The result is a unique non-null pointer that may be compared and copied but
        // must not be dereferenced.
        return std::shared_ptr<orvex::popcap::a3d::Animation>(token, reinterpret_cast<orvex::popcap::a3d::Animation*>(token.get()));
    }
    bool load_with_default_loader(orvex::popcap::a3d::Animation&, const std::string&, int) override { return false; }
    std::uint32_t memory_size(const orvex::popcap::a3d::Animation&) override { return 272; }
};

TEST_F(GameResourcesTest, AnimationsLoadThroughTheA3dResources) {
    auto backend = std::make_shared<TokenBackend>();
    orvex::popcap::set_a3d_animation_backend(backend);
    orvex::popcap::register_a3d_loader_and_localizer(grm, "");
    game_resources_test::ScratchFolder::write("data/gui/intro/Intro.a3d");
    // A texture beside an a3d file must not show up as an image of its own; the list below has one
    // entry.
    game_resources_test::ScratchFolder::write("data/gui/intro/texture_0.png");
    auto resources = make();
    ResourceInfoList list;
    resources->collect_resource_infos(list);
    // Unlike an image, an animation keeps the extension in its path. Name and path are in lower
    // case although the file is Intro.a3d.
    ASSERT_EQ(list, (ResourceInfoList{{resource_animation, "intro/intro", "data/gui/intro/intro.a3d", false}}));
    const AnimationPtr first = resources->get_animation("INTRO/intro");
    ASSERT_TRUE(first);
    EXPECT_EQ(resources->get_animation("intro/intro"), first); // cached by the resource manager
    EXPECT_FALSE(resources->get_animation("intro/outro"));
    const auto adapter = gui::make_game_resources_a3d_loader(resources);
    EXPECT_EQ(adapter->load("intro/intro"), first);
    // Three successful requests, in two spellings and through the adapter, reached the backend
    // once, and the miss on intro/outro did not reach it.
    EXPECT_EQ(backend->loaded.size(), 1u);
    orvex::popcap::set_a3d_animation_backend(nullptr);
}

} // namespace
