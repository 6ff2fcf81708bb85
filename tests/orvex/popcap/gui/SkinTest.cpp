#include "orvex/popcap/Skin.h"
#include "orvex/popcap/resources/ResourceManifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using namespace orvex::popcap;
namespace fs = std::filesystem;

class SkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/popcap_skin_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        destroy_skins();
        destroy_language_texts();
        std::error_code error;
        fs::current_path(previous_, error);
        fs::remove_all(folder_, error);
    }
    static void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    fs::path folder_, previous_;
};

TEST_F(SkinTest, TextsComeFromTheLanguageFileAndMissingKeysShowThemselves) {
    write("xml_en/en.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><app title=\"Brisvale\"/></root>\n");
    set_skin_texts_file("xml_en/en.xml");
    create_global_skin(nullptr);
    ASSERT_NE(skin(), nullptr);
    EXPECT_EQ(skin()->text("root/app/@title"), L"Brisvale");
    EXPECT_EQ(skin()->text("root/app/@missing"), L"root/app/@missing");
}

TEST_F(SkinTest, UnreadableTextsGiveTheKeys) {
    write("xml_en/en.xml", "<root><app title=");
    set_skin_texts_file("xml_en/en.xml");
    create_global_skin(nullptr);
    EXPECT_EQ(skin()->text("root/app/@title"), L"root/app/@title");
    set_skin_texts_file("xml_en/none.xml");
    create_global_skin(nullptr);
    EXPECT_EQ(skin()->text("root/app/@title"), L"root/app/@title");
}

TEST_F(SkinTest, LoadsTheCommonGroupOfTheResourcesFileOnce) {
    write("xml/resources.xml", "<?xml version=\"1.0\"?>\n<ResourceManifest><Resources id=\"Common\">"
                               "<SetDefaults path=\"data/gui\" idprefix=\"IMAGE_\"/></Resources></ResourceManifest>\n");
    set_skin_resources_file("xml/resources.xml");
    Sexy::ResourceManager manager;
    create_global_skin(&manager);
    EXPECT_TRUE(skin()->load_resources("Common"));
    EXPECT_TRUE(skin()->resources_loaded("Common"));
    EXPECT_TRUE(manager.is_group_loaded("Common"));
    EXPECT_TRUE(skin()->load_resources("Common"));
    EXPECT_FALSE(Skin(nullptr, "", "en").load_resources("Common"));
}

TEST_F(SkinTest, SettingsAreKeptForTheSkinsCreatedLater) {
    set_skin_overlay_properties_file("xml_en/properties_en.xml");
    set_skin_properties_file("xml/properties.xml");
    set_skin_screen_size(1024, 768);
    set_skin_lookup_switch(true);
    create_global_skin(nullptr);
    create_second_skin(nullptr);
    EXPECT_EQ(skin()->properties_file(), "xml_en/properties_en.xml");
    EXPECT_EQ(second_skin()->properties_file(), "xml/properties.xml");
    EXPECT_EQ(skin_screen_width(), 1024);
    EXPECT_EQ(skin_screen_height(), 768);
    EXPECT_TRUE(skin_lookup_switch());
}

} // namespace
