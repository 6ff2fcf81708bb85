// The layered Photoshop file read back: records bottom first, groups as a
// divider, their children and a folder, names padded to four bytes, hidden
// layers flagged and left out of the merged picture, which is clipped to
// the canvas while the records keep their rectangles. A file that cannot be
// written is reported and never spoils the previous one.
#include "PsdReader.h"

#include "GameTestFolders.h"
#include "file_fault_support.h"
#include "PictureViews.h"

#include <CopyingImageCoder.h>

#include <m/log.h>

#include <orvex/popcap/PSD.h>
#include <sexy/MemoryImage.h>

#include <boost/make_shared.hpp>

#include <climits>
#include <sstream>

namespace {

using design_tools_test::view_of;

namespace fs = std::filesystem;
using namespace orvex::popcap;

std::shared_ptr<Sexy::MemoryImage> solid(int w, int h, std::uint32_t argb) {
    auto image = std::make_shared<Sexy::MemoryImage>(w, h);
    image->Fill(argb);
    return image;
}

boost::shared_ptr<PSDLayer> layer(const std::string& name, int w, int h, std::uint32_t argb, int x, int y) {
    auto l = boost::make_shared<PSDLayer>();
    l->set_name(name);
    l->set_image(solid(w, h, argb));
    l->set_position({x, y});
    return l;
}

class PSDTest : public ::testing::Test {
protected:
    void SetUp() override { work_.enter(game_test_folders::process_home("design_tools_psd")); }
    void TearDown() override { work_.leave(); }
    game_test_folders::WorkFolder work_;
};

TEST_F(PSDTest, AnEmptyGroupIsADividerAndAFolder) {
    auto group = boost::make_shared<PSDLayersGroup>("");
    group->set_visible(false);
    EXPECT_TRUE(save_psd(20, 10, {group}, "empty.psd"));
    const psd_reader::File f = psd_reader::read("empty.psd");
    EXPECT_EQ(f.layer_count, -2);
    ASSERT_EQ(f.records.size(), 2u);
    EXPECT_EQ(f.records[0].name, "</Layer group>");
    EXPECT_EQ(f.records[0].section, 3);
    EXPECT_EQ(f.records[0].flags, 8);
    EXPECT_EQ(f.records[1].name, "Unnamed");
    EXPECT_EQ(f.records[1].section, 2);
    EXPECT_EQ(f.records[1].flags, 10);
    EXPECT_EQ(f.width, 20);
    EXPECT_EQ(f.height, 10);
    // Nothing visible: the merged picture stays white and opaque.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(f.at(c, 19, 9), 255);

    EXPECT_FALSE(save_psd(20, 10, {}, "none.psd"));
    EXPECT_FALSE(fs::exists("none.psd"));
}

TEST_F(PSDTest, LayersKeepTheirRectanglesWhileTheMergedPictureIsClipped) {
    auto back = layer("back", 4, 3, 0xFF102030, -2, 1);
    auto hidden = layer("hide", 2, 2, 0xFF00FF00, 0, 0);
    hidden->set_visible(false);
    hidden->set_opacity(128);
    auto half = layer("a_name_of", 1, 1, 0x80FF0000, 5, 5);
    auto group = boost::make_shared<PSDLayersGroup>("box");
    group->add(half);
    save_psd(6, 6, {back, hidden, group}, "scene.psd");
    const psd_reader::File f = psd_reader::read("scene.psd");
    ASSERT_EQ(f.layer_count, -5);
    std::vector<std::string> names;
    for (const auto& r : f.records) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"back", "hide", "</Layer group>", "a_name_of", "box"}));

    const psd_reader::Record& b = f.records[0];
    EXPECT_EQ((std::vector<int>{b.top, b.left, b.bottom, b.right}), (std::vector<int>{1, -2, 4, 2}));
    EXPECT_EQ(b.name_field, 8u);
    EXPECT_EQ(f.records[3].name_field, 12u);
    EXPECT_EQ(b.channels[0], std::vector<std::uint8_t>(12, 0xFF));
    EXPECT_EQ(b.channels[1], std::vector<std::uint8_t>(12, 0x10));
    EXPECT_EQ(b.channels[3], std::vector<std::uint8_t>(12, 0x30));
    EXPECT_EQ(f.records[1].flags, 10);
    EXPECT_EQ(f.records[1].opacity, 128);
    EXPECT_EQ(f.records[3].opacity, 255);

    // The back layer shows from column 0 to 1 of rows 1 to 3.
    EXPECT_EQ(f.at(0, 0, 1), 0x10);
    EXPECT_EQ(f.at(2, 1, 3), 0x30);
    EXPECT_EQ(f.at(0, 2, 1), 255);
    // The hidden layer leaves row 0 white.
    EXPECT_EQ(f.at(1, 0, 0), 255);
    // Half-transparent red over white: 128 + 127 for red, 0 + 127 for the others.
    EXPECT_EQ(f.at(0, 5, 5), 255);
    EXPECT_EQ(f.at(1, 5, 5), 127);
    EXPECT_EQ(f.at(3, 5, 5), 255);
}

TEST_F(PSDTest, LongNamesAreCutAtACharacterBoundary) {
    std::string name(254, 'a');
    name += "\xD0\xAF"; // two bytes that would end at byte 256
    const auto records = flatten_psd_layers({layer(name, 1, 1, 0, 0, 0)});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, std::string(254, 'a'));
    save_psd(2, 2, {layer(std::string(255, 'b'), 1, 1, 0, 0, 0)}, "long.psd");
    EXPECT_EQ(psd_reader::read("long.psd").records[0].name, std::string(255, 'b'));
    // Records written as given are cut the same way.
    orvex::popcap::PSDLayerRecord record;
    record.name = name;
    ASSERT_TRUE(write_psd(2, 2, {record}, "given.psd"));
    EXPECT_EQ(psd_reader::read("given.psd").records[0].name, std::string(254, 'a'));
}

// Errors of the log, copied here while it lives.
class LogCapture {
public:
    LogCapture() { orvex::default_log_stream()->file_buf().set_debugger_output(&text_); }
    ~LogCapture() { orvex::default_log_stream()->file_buf().set_debugger_output(nullptr); }
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
};

TEST_F(PSDTest, AFileThatCannotBeMadeIsReportedAndNothingIsWritten) {
    // A folder under a plain file fails for every user, root included.
    game_test_folders::write_file("plain", "kept");
    LogCapture log;
    EXPECT_FALSE(save_psd(4, 4, {layer("a", 2, 2, 0xFF112233, 0, 0)}, "plain/scene.psd"));
    EXPECT_NE(log.text().find("plain/scene.psd"), std::string::npos) << log.text();
    EXPECT_EQ(game_test_folders::read_file("plain"), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(PSDTest, AWriteFailingHalfWayKeepsThePreviousFile) {
    ASSERT_TRUE(save_psd(8, 8, {layer("old", 2, 2, 0xFF112233, 0, 0)}, "scene.psd"));
    const std::string before = game_test_folders::read_file("scene.psd");
    LogCapture log;
    {
        orvex::test::FileFaults faults;
        // Writes go in pieces of 64 bytes: the third fails inside the header's records.
        faults.fail_at(orvex::test::FileCall::write, 3);
        EXPECT_FALSE(save_psd(8, 8, {layer("new", 4, 4, 0xFF445566, 1, 1)}, "scene.psd"));
        EXPECT_TRUE(faults.failed());
    }
    EXPECT_NE(log.text().find("scene.psd"), std::string::npos) << log.text();
    EXPECT_EQ(game_test_folders::read_file("scene.psd"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

using Bytes = std::vector<std::uint8_t>;

Bytes file_bytes(const std::string& path) {
    const std::string text = game_test_folders::read_file(path);
    return {text.begin(), text.end()};
}

// Every byte of a one-layer file: the fixed fields the reader skips (the
// resolution resource, channel ids, clipping, filler, blending ranges and
// the name's zero fill) included.
TEST_F(PSDTest, AOneLayerFileHoldsExactlyTheseBytes) {
    auto one = layer("abcde", 1, 1, 0x80112233, 2, 1);
    one->set_opacity(200);
    ASSERT_TRUE(save_psd(3, 2, {one}, "one.psd"));
    Bytes expected{'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 3, 0, 8, 0, 3,
                   0, 0, 0, 0,
                   0, 0, 0, 28, '8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16,
                   0x00, 0x47, 0xFF, 0xB8, 0, 1, 0, 2, 0x00, 0x47, 0xFF, 0xB8, 0, 1, 0, 2,
                   0, 0, 0, 136, 0, 0, 0, 128, 0xFF, 0xFF,
                   0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 3,
                   0, 4, 0xFF, 0xFF, 0, 0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 1, 0, 0, 0, 3, 0, 2, 0, 0, 0, 3,
                   '8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 200, 0, 8, 0,
                   0, 0, 0, 56, 0, 0, 0, 0, 0, 0, 0, 40};
    for (int i = 0; i < 10; ++i) expected.insert(expected.end(), {0, 0, 0xFF, 0xFF});
    expected.insert(expected.end(), {5, 'a', 'b', 'c', 'd', 'e', 0, 0});
    expected.insert(expected.end(), {0, 0, 0x80, 0, 0, 0x11, 0, 0, 0x22, 0, 0, 0x33});
    expected.insert(expected.end(), {0, 0, 0, 0, 0, 0});
    // Red, green and blue over white at (2, 1): 9 + 127, 17 + 127, 26 + 127; then alpha.
    for (const std::uint8_t v : {136, 144, 153, 255}) expected.insert(expected.end(), {255, 255, 255, 255, 255, v});
    EXPECT_EQ(file_bytes("one.psd"), expected);
}

// A name is stored by its length, bytes that end a C string included.
TEST_F(PSDTest, ANameIsStoredByteForByte) {
    const std::string name("a\0b", 3);
    ASSERT_TRUE(save_psd(2, 2, {layer(name, 1, 1, 0, 0, 0)}, "nul.psd"));
    const psd_reader::File f = psd_reader::read("nul.psd");
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.records[0].name, name);
    EXPECT_EQ(f.records[0].name_field, 4u);
}

// Pixel (x, y) of a 3 x 2 picture drawn at (x0, y0) of a picture of that size.
std::shared_ptr<Sexy::MemoryImage> numbered(int width, int height, int x0, int y0) {
    auto image = std::make_shared<Sexy::MemoryImage>(width, height);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image->GetBits()[static_cast<std::size_t>(y + y0) * width + x + x0] =
                0x80000000u | static_cast<std::uint32_t>(y) << 16 | static_cast<std::uint32_t>(x) << 8 | 0x40;
    image->BitsChanged();
    return image;
}

psd_reader::File saved_with(const std::shared_ptr<Sexy::MemoryImage>& picture, const std::string& file) {
    auto l = boost::make_shared<PSDLayer>();
    l->set_name("p");
    l->set_image(picture);
    l->set_position({1, 1});
    EXPECT_TRUE(save_psd(5, 4, {l}, file));
    return psd_reader::read(file);
}

// A link view, a purged picture and a view of a purged picture write the
// layer and the merged picture a plain picture writes; purged ones stay purged.
TEST_F(PSDTest, EveryFormOfAPictureWritesItsPixels) {
    const test_kit::CopyingImageCoder coder;
    const psd_reader::File plain = saved_with(numbered(3, 2, 0, 0), "plain.psd");
    ASSERT_EQ(plain.records.size(), 1u);
    ASSERT_EQ(plain.records[0].channels[1], (std::vector<std::uint8_t>{0, 0, 0, 1, 1, 1}));
    ASSERT_EQ(plain.records[0].channels[2], (std::vector<std::uint8_t>{0, 1, 2, 0, 1, 2}));
    ASSERT_EQ(plain.records[0].channels[3], (std::vector<std::uint8_t>(6, 0x40)));

    auto purged = numbered(3, 2, 0, 0);
    purged->PurgeBits();
    ASSERT_FALSE(purged->HasBits());
    auto texture = numbered(9, 7, 4, 3);
    auto purged_texture = numbered(9, 7, 4, 3);
    purged_texture->PurgeBits();
    const std::vector<std::pair<const char*, std::shared_ptr<Sexy::MemoryImage>>> forms{
        {"purged", purged}, {"view", view_of(texture, 4, 3, 3, 2)}, {"view of purged", view_of(purged_texture, 4, 3, 3, 2)}};
    for (const auto& [name, picture] : forms) {
        SCOPED_TRACE(name);
        const psd_reader::File f = saved_with(picture, std::string(name) + ".psd");
        ASSERT_EQ(f.records.size(), 1u);
        EXPECT_EQ(f.records[0].right - f.records[0].left, 3);
        EXPECT_EQ(f.records[0].channels, plain.records[0].channels);
        EXPECT_EQ(f.merged, plain.merged);
    }
    EXPECT_FALSE(purged->HasBits());
    EXPECT_FALSE(purged_texture->HasBits());
}

// A picture without readable pixels (a link past its picture, an empty
// picture) is an empty layer at its place; the file stays whole.
TEST_F(PSDTest, APictureWithoutPixelsIsAnEmptyLayer) {
    const std::vector<std::pair<const char*, std::shared_ptr<Sexy::MemoryImage>>> forms{
        {"past its picture", view_of(numbered(3, 2, 0, 0), 0, 0, 20000, 20000)},
        {"empty", std::make_shared<Sexy::MemoryImage>(0, 0)},
        {"too large to make", std::make_shared<Sexy::MemoryImage>(70000, 70000)}};
    for (const auto& [name, picture] : forms) {
        SCOPED_TRACE(name);
        const psd_reader::File f = saved_with(picture, "empty.psd");
        ASSERT_EQ(f.records.size(), 1u);
        EXPECT_EQ(f.records[0].left, 1);
        EXPECT_EQ(f.records[0].right, 1);
        EXPECT_EQ(f.records[0].bottom, 1);
        EXPECT_EQ(f.at(0, 1, 1), 255);
    }
}

// Beyond the 16-bit layer count or the 32-bit rectangles the file would be
// damaged: it is refused, with the reason logged.
TEST_F(PSDTest, WhatTheFileCannotHoldIsRefused) {
    LogCapture log;
    std::vector<PSDLayerRecord> many(0x8000);
    EXPECT_FALSE(write_psd(4, 4, many, "many.psd"));
    many.pop_back();
    EXPECT_TRUE(write_psd(4, 4, many, "many.psd"));
    EXPECT_EQ(psd_reader::read("many.psd").layer_count, -0x7FFF);

    for (const orvex::math::Point2<int> at : {orvex::math::Point2<int>{INT_MAX - 1, 0}, {0, INT_MAX - 1}}) {
        EXPECT_FALSE(save_psd(4, 4, {layer("far", 2, 2, 0xFF112233, at.x, at.y)}, "far.psd"));
        EXPECT_TRUE(save_psd(4, 4, {layer("far", 1, 1, 0xFF112233, at.x, at.y)}, "far.psd"));
    }
    EXPECT_NE(log.text().find("far.psd"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("many.psd"), std::string::npos) << log.text();
}

} // namespace
