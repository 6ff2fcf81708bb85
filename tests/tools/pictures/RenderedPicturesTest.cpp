// The demo's drawings reach the packages as the pictures the data names:
// each SVG below data/demo is packed, rendered, as the PNG of the same name
// and the size the drawing declares; no drawing is packed itself.
#include <orvex/popcap/resources/ImageResources.h>

#include <ScratchFolder.h>
#include <paklib/PakFileHooks.h>
#include <paklib/PakInterface.h>
#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each folder of data/demo holding pictures, and where it lies in the game.
const std::map<std::string, std::string> kPackedAs = {
    {"data", "data"}, {"fsdata", "fsdata"}, {"data_en", "data_en"}, {"data_de", "data_de"},
    {"data_logo", "data/logo"}, {"logo_resources", "data_logo/logo"}};

// One SVG of the demo and what its picture must look like. An empty packed name means that its top
// folder is not in kPackedAs, and a width or height of 0 means that no whole pixel size was
// declared; the test reports both as failures.
struct Drawing {
    fs::path source;
    std::string packed;    // the picture's name in the game
    int width = 0, height = 0;
};

// The size an SVG's root element declares, in pixels; 0 when it says none.
std::pair<int, int> declared_size(const fs::path& svg) {
    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch root;
    // The text needs a name because the match keeps iterators into it. A file that cannot be read
    // gives empty text and so the size 0 by 0.
    const std::string all = text.str();
    if (!std::regex_search(all, root, std::regex("<svg[^>]*>"))) return {0, 0};
    const std::string tag = root.str();
    // Looks in the root tag alone, so sizes of inner shapes do not count. The space demanded
    // before the name keeps stroke-width="2" from passing for width, and the closing quote after
    // the digits or px turns "100%" and "30.5" into 0.
    auto number = [&](const char* attribute) {
        std::smatch m;
        return std::regex_search(tag, m, std::regex(std::string("\\s") + attribute + "=\"([0-9]+)(px)?\""))
                   ? std::stoi(m[1].str())
                   : 0;
    };
    return {number("width"), number("height")};
}

std::vector<Drawing> demo_drawings() {
    std::vector<Drawing> drawings;
    const fs::path root = BV_DEMO_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".svg") continue;
        const fs::path relative = fs::relative(entry.path(), root);
        Drawing d;
        d.source = entry.path();
        // The first folder picks the place in the game and the rest of the path is kept:
        // data_logo/x/a.svg becomes data/logo/x/a.png.
        const std::string top = relative.begin()->string();
        const auto packed = kPackedAs.find(top);
        if (packed != kPackedAs.end())
            d.packed = (fs::path(packed->second) / fs::relative(relative, top)).replace_extension(".png").generic_string();
        std::tie(d.width, d.height) = declared_size(entry.path());
        drawings.push_back(d);
    }
    // Directory iteration has no fixed order; sorting makes failures come in the same order on
    // each run.
    std::sort(drawings.begin(), drawings.end(), [](const Drawing& a, const Drawing& b) { return a.source < b.source; });
    return drawings;
}

class RenderedPictures : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* package : {"data.pak", "data_en.pak", "data_de.pak", "data_logo.pak"})
            ASSERT_TRUE(packages_.add_pak_file((fs::path(BV_DEMO_PACKAGES) / package).string())) << package;
        // The decoder is given a plain file name, so the hooks have to be in place for it to read
        // from the packages filled above.
        paklib::install_pak_file_hooks();
    }
    paklib::PakInterface packages_;
};

} // namespace

TEST(DeclaredSize, ReadsTheRootElementsWholePixels) {
    const test_kit::ScratchFolder scratch("bv_rendered_pictures");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path folder = scratch.path();
    const std::vector<std::pair<std::string, std::pair<int, int>>> cases = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20"><rect width="99" height="98"/></svg>)", {30, 20}},
        {R"(<?xml version="1.0"?><svg height="768px" width="1024px">)", {1024, 768}},
        {R"(<svg viewBox="0 0 10 10" width="100%">)", {0, 0}},
        {"no drawing", {0, 0}}};
    for (const auto& [text, size] : cases) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before declared_size reads it. Opening it again empties the file for the next case.
        std::ofstream(folder / "d.svg") << text;
        EXPECT_EQ(declared_size(folder / "d.svg"), size) << text;
    }
}

TEST_F(RenderedPictures, EveryDrawingIsPackedAsItsPictureOfTheDeclaredSize) {
    const std::vector<Drawing> drawings = demo_drawings();
    ASSERT_FALSE(drawings.empty());
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(d.source.string());
        ASSERT_FALSE(d.packed.empty()) << "a drawing outside the folders the game packs";
        ASSERT_GT(d.width, 0) << "the drawing declares no size in pixels";
        ASSERT_GT(d.height, 0) << "the drawing declares no size in pixels";
        // With a PNG beside the drawing, the packed picture might be that file and not the
        // rendered drawing.
        EXPECT_FALSE(fs::exists(fs::path(d.source).replace_extension(".png"))) << "a PNG kept beside its drawing";
        EXPECT_TRUE(packages_.find_entry(d.packed)) << d.packed << " is not packed";
        const auto picture = Sexy::decode_memory_image(d.packed);
        ASSERT_TRUE(picture) << d.packed << " does not decode";
        EXPECT_EQ(picture->mWidth, d.width);
        EXPECT_EQ(picture->mHeight, d.height);
        // Something is drawn: not one pixel left clear.
        const uint32_t* bits = picture->GetBits();
        ASSERT_TRUE(bits);
        // One pixel whose top byte, the alpha, is not zero is enough: 0x01000000 passes, while
        // 0x00FFFFFF counts as clear.
        const int pixels = picture->mWidth * picture->mHeight;
        EXPECT_TRUE(std::any_of(bits, bits + pixels, [](uint32_t p) { return (p >> 24) != 0; }));
    }
}

TEST_F(RenderedPictures, NoDrawingIsPackedItself) {
    for (const std::string& name : packages_.entry_names()) {
        std::string lower = name;
        // The parameter is unsigned char because tolower is undefined for the negative values a
        // plain char may hold.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // The length is tested first, as size() - 4 would wrap round for a shorter name.
        EXPECT_FALSE(lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".svg") == 0) << name;
    }
}
