/*
 * These tests write small manifests, pictures, sounds and fonts to disk, parse them with a new
 * ResourceManager and check the records, the loaded objects and the exact error text. Parsing only
 * makes records, so many manifests here name files that do not exist; the files are needed once
 * load_group or a fetch asks for them. The fixture installs its GroupResourceManager globally
 * before the ResourceManager is made and takes both down in the opposite order. A failure stays in
 * the manager with its text, so a test that expects a second message clears it or starts with a
 * new manager.
 */
#include "orvex/popcap/resources/ResourceManifest.h"

#include "orvex/popcap/resources/ImageResources.h"

#include "PopcapResourceTestSupport.h"

#include "sexy/ImageFont.h"
#include "sexy/MemoryImage.h"
#include "sexy/SoundManager.h"

using prtest::Scratch;
using prtest::write_file;
using prtest::write_png;

namespace {

std::string manifest(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<ResourceManifest>\n" + body + "\n</ResourceManifest>\n";
}

// Member order matters: sounds uses device, and rm holds a pointer to sounds, so each is declared
// after what it depends on and is destroyed before it.
struct Manifests : ::testing::Test {
    Scratch scratch;
    resources::GroupResourceManager grm;
    std::shared_ptr<Sexy::AudioDevice> device = Sexy::AudioDevice::Open(Sexy::NullSinkConfig());
    Sexy::SoundManager sounds{device};
    // A pointer, so that TearDown can destroy it early and a test can replace it within one run.
    std::unique_ptr<Sexy::ResourceManager> rm;

    void SetUp() override {
        Sexy::register_image_font_loaders(grm);
        grm.start("", "", 0, false);
        resources::set_resource_manager(&grm);
        rm = std::make_unique<Sexy::ResourceManager>(&sounds);
    }
    // The manager goes first, while the group manager and the sounds it used still exist. The
    // global pointer is cleared before grm stops, so nothing can reach this fixture's member
    // through it afterwards.
    void TearDown() override {
        rm.reset();
        resources::set_resource_manager(nullptr);
        grm.stop();
    }
    // The name is passed on unchanged, which is why 'res.xml' appears in the expected error texts.
    bool parse(const std::string& text, const std::string& name = "res.xml") {
        write_file(name, text);
        return rm->parse_manifest_file(name);
    }
};

TEST_F(Manifests, DefaultsGiveIdsAndPaths) {
    ASSERT_TRUE(parse(manifest(R"(<Resources id="Init">
  <SetDefaults path="images\" idprefix="IMAGE_"/>
  <Image path="menu/Back.png"/>
  <Image id="LOGO" path="logo.png" rows="2" cols="3" alphacolor="00FF00" noalpha="1"/>
  <Image path="!program" id="SCREEN"/>
  <Sound path="click" volume="0.5" pan="200"/>
  <SetDefaults path="" idprefix=""/>
  <Image path="plain.png"/>
</Resources>)")));
    // With no id given, the id is the prefix plus the file name without folder and extension:
    // menu/Back.png becomes IMAGE_Back. The backslash of the default path comes out as a slash.
    const auto* back = rm->image_record("IMAGE_Back");
    ASSERT_TRUE(back);
    EXPECT_EQ("images/menu/Back.png", back->path);
    EXPECT_EQ("Init", back->group);
    const auto* logo = rm->image_record("IMAGE_LOGO");
    ASSERT_TRUE(logo);
    EXPECT_EQ(2, logo->rows);
    EXPECT_EQ(3, logo->cols);
    // The colour is read as hexadecimal although it has no 0x in front.
    EXPECT_EQ(0x00FF00u, logo->alpha_color);
    EXPECT_FALSE(logo->auto_alpha);
    EXPECT_TRUE(rm->image_record("IMAGE_SCREEN")->from_program);
    // The id prefix applies to sounds as well, so click is found as IMAGE_click.
    const auto* click = rm->sound_record("IMAGE_click");
    ASSERT_TRUE(click);
    EXPECT_DOUBLE_EQ(0.5, click->volume);
    EXPECT_EQ(200, click->pan);
    // The second SetDefaults replaces the first for the elements after it, so this id has no
    // prefix.
    ASSERT_TRUE(rm->image_record("plain"));
    EXPECT_EQ("plain.png", rm->image_record("plain")->path) << "an empty default path adds nothing";
    // The four are Back, LOGO, click and plain.
    EXPECT_EQ(4, rm->count_resources("Init")); // the program's image is not counted
    EXPECT_EQ(5, rm->count_resources(""));
}

// One bad manifest and the message it must give; name becomes the suffix of the test's name.
struct FailureCase {
    const char* name;
    std::string text;
    std::string error;
};

// GoogleTest finds this by argument-dependent lookup and shows the short name in its output
// instead of the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Deriving from the fixture gives each case its own manager, so no failure text carries over from
// the case before.
class ManifestFailures : public Manifests, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ManifestFailures, ReportTheExactText) {
    EXPECT_FALSE(parse(GetParam().text));
    EXPECT_TRUE(rm->has_failed());
    EXPECT_EQ(GetParam().error, rm->error_text());
}

// 1100 characters, 77 more than the 1023 the error text allows.
const std::string long_tags(1100, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestFailures,
    ::testing::Values(
        FailureCase{"Duplicate", manifest("<Resources id=\"g\">\n<Image id=\"a\" path=\"x.png\"/>\n<Image id=\"a\" path=\"y.png\"/>\n</Resources>"),
                    "Resource already defined. on Line 5 in File 'res.xml'"},
        FailureCase{"NoPath", manifest("<Resources id=\"g\">\n<Image id=\"a\"/>\n</Resources>"),
                    "No path specified. on Line 4 in File 'res.xml'"},
        FailureCase{"NoGroupId", manifest("<Resources>\n</Resources>"), "No id specified. on Line 3 in File 'res.xml'"},
        FailureCase{"BadSection", manifest("<Stuff/>"), "Invalid Section 'Stuff' on Line 3 in File 'res.xml'"},
        FailureCase{"BadElementInGroup", manifest("<Resources id=\"g\">\n<Movie path=\"a\"/>\n</Resources>"),
                    "Invalid Section 'Movie' on Line 4 in File 'res.xml'"},
        FailureCase{"Text", manifest("<Resources id=\"g\">hello</Resources>"),
                    "Element Not Expected 'hello' on Line 3 in File 'res.xml'"},
        FailureCase{"NestedInImage", manifest("<Resources id=\"g\">\n<Image path=\"a\"><Image path=\"b\"/></Image>\n</Resources>"),
                    "Unexpected element found. on Line 4 in File 'res.xml'"},
        FailureCase{"BadAnim", manifest("<Resources id=\"g\">\n<Image path=\"a\" anim=\"bounce\"/>\n</Resources>"),
                    "Invalid animation type. on Line 4 in File 'res.xml'"},
        FailureCase{"TooManyCels", manifest("<Resources id=\"g\">\n<Image path=\"a\" anim=\"loop\" rows=\"300000000\"/>\n</Resources>"),
                    "Too many rows or cols. on Line 4 in File 'res.xml'"},
        FailureCase{"TooManyCols", manifest("<Resources id=\"g\">\n<Image path=\"a\" cols=\"16385\"/>\n</Resources>"),
                    "Too many rows or cols. on Line 4 in File 'res.xml'"},
        FailureCase{"SysFontSize", manifest("<Resources id=\"g\">\n<Font id=\"f\" path=\"!sys:Arial\"/>\n</Resources>"),
                    "SysFont needs point size on Line 4 in File 'res.xml'"},
        FailureCase{"TagsTooLong", manifest("<Resources id=\"g\">\n<Font id=\"f\" path=\"f.txt\" tags=\"" + long_tags + "\"/>\n</Resources>"),
                    "Font tags longer than 1023 characters. on Line 4 in File 'res.xml'"}),
    [](const auto& info) { return std::string(info.param.name); });

// No element is involved, so this message carries no line or file suffix.
TEST_F(Manifests, MissingFileIsReported) {
    EXPECT_FALSE(rm->parse_manifest_file("none.xml"));
    EXPECT_EQ("Resource file not found: none.xml", rm->error_text());
}

TEST_F(Manifests, WrongFirstTagIsReportedAndGroupsStillRead) {
    EXPECT_FALSE(parse("<Other>\n<Resources id=\"g\"><Image path=\"a.png\"/></Resources>\n</Other>", "m.xml"));
    EXPECT_EQ("Expecting ResourceManifest tag on Line 1 in File 'm.xml'", rm->error_text());
    EXPECT_TRUE(rm->image_record("a"));
}

TEST_F(Manifests, AnimationTypesIgnoreCase) {
    ASSERT_TRUE(parse(manifest(R"(<Resources id="g">
  <Image id="a" path="a.png" anim="LoOp" cols="4" framedelay="20"/>
  <Image id="b" path="b.png" anim="PINGPONG" rows="3" perframedelay="5,6,7" framemap="2,1,0"/>
  <Image id="c" path="c.png" anim="once" cols="2"/>
</Resources>)")));
    EXPECT_EQ(Sexy::AnimType_Loop, rm->image_record("a")->anim.mAnimType);
    // The four cels come from cols alone, as this element gives no rows.
    EXPECT_EQ(4, rm->image_record("a")->anim.mNumCels);
    EXPECT_EQ(20, rm->image_record("a")->anim.mFrameDelay);
    EXPECT_EQ(Sexy::AnimType_PingPong, rm->image_record("b")->anim.mAnimType);
    EXPECT_EQ((std::vector<int>{2, 1, 0}), rm->image_record("b")->anim.mFrameMap);
    EXPECT_EQ(Sexy::AnimType_Once, rm->image_record("c")->anim.mAnimType);
}

TEST_F(Manifests, GroupLoadsAreCountedAndReleasedAtZero) {
    write_png("a.png", 4, 4, 0xFFFFFFFF);
    ASSERT_TRUE(parse(manifest(R"(<Resources id="Menu"><Image id="a" path="a.png"/></Resources>)")));
    EXPECT_TRUE(rm->load_group("Menu"));
    EXPECT_TRUE(rm->load_group("MENU")); // one group, one loaded entry
    EXPECT_TRUE(rm->is_group_loaded("menu"));
    // Still 1 after two successful loads: the load under the other spelling did not add to the
    // count.
    EXPECT_EQ(1, rm->load_count("Menu"));
    EXPECT_EQ(1, rm->load_count("MENU"));
    // Raises the count to 2, so the first unload leaves 1 and keeps the image, and the second
    // reaches 0 and drops it.
    rm->load_group("Menu");
    rm->unload_group("Menu");
    EXPECT_TRUE(rm->peek_image("a")); // still counted once
    rm->unload_group("Menu");
    // peek_image does not load anything; a lookup that did would bring the picture back from
    // a.png.
    EXPECT_FALSE(rm->peek_image("a"));
    EXPECT_FALSE(rm->is_group_loaded("Menu"));
}

// The good image comes first in the group, so the failure of the second shows that what loads by
// itself stays usable while the group does not count as loaded.
TEST_F(Manifests, FailingImageStopsTheGroupAndLookupsThrow) {
    write_png("a.png", 2, 2, 0xFFFFFFFF);
    ASSERT_TRUE(parse(manifest(R"(<Resources id="g">
  <Image id="a" path="a.png"/>
  <Image id="gone" path="gone.png"/>
</Resources>)")));
    EXPECT_FALSE(rm->load_group("g"));
    EXPECT_EQ("Failed to load image: gone.png", rm->error_text());
    EXPECT_FALSE(rm->is_group_loaded("g"));
    EXPECT_TRUE(rm->image_or_throw("a"));
    // Written as try and catch because the text of the exception is checked too; FAIL is reached
    // only if nothing is thrown.
    try {
        rm->image_or_throw("gone");
        FAIL();
    } catch (const Sexy::ResourceManagerException& e) {
        EXPECT_STREQ("Failed to load image: gone.png", e.what()); // the first failure's text
    }
    // Drops the kept failure so that the sound lookup below can report its own text.
    rm->clear_failure();
    EXPECT_THROW(rm->sound_or_throw("nothing"), Sexy::ResourceManagerException);
    EXPECT_EQ("Sound resource not found: nothing", rm->error_text());
}

// The alpha comes from the colour of the second picture, not from its alpha byte: 0xFF000080 has
// blue 0x80, which turns 0xFF112233 into 0x80112233.
TEST_F(Manifests, AlphaImageAndGridSetTheAlpha) {
    write_png("pic.png", 4, 2, 0xFF112233);
    write_png("pic_a.png", 4, 2, 0xFF000080);
    write_png("cells.png", 4, 2, 0xFF445566);
    write_png("cell_a.png", 2, 2, 0xFF000040);
    // 3 x 3 does not fit the 4 x 2 picture. The entry that names it is fetched after "c", when
    // cells.png is already in use, and so causes no failure.
    write_png("bad_a.png", 3, 3, 0xFF000040);
    ASSERT_TRUE(parse(manifest(R"(<Resources id="g">
  <Image id="p" path="pic.png" alphaimage="pic_a.png"/>
  <Image id="c" path="cells.png" cols="2" alphagrid="cell_a.png"/>
  <Image id="bad" path="cells.png" alphaimage="bad_a.png"/>
</Resources>)")));
    auto p = std::dynamic_pointer_cast<Sexy::MemoryImage>(rm->fetch_image("p"));
    ASSERT_TRUE(p);
    EXPECT_EQ(0x80112233u, p->GetBits()[0]);
    auto c = std::dynamic_pointer_cast<Sexy::MemoryImage>(rm->fetch_image("c"));
    ASSERT_TRUE(c);
    EXPECT_EQ(0x40445566u, c->GetBits()[0]);
    // With two columns each cell is 2 x 2, so pixel 3 of the first row lies in the second cell. It
    // shows that the grid picture is repeated for each cell.
    EXPECT_EQ(0x40445566u, c->GetBits()[3]);
    EXPECT_EQ(2, c->mNumCols);
    EXPECT_TRUE(rm->fetch_image("bad")); // shared with "c": its alpha is left alone
    EXPECT_FALSE(rm->has_failed());
}

TEST_F(Manifests, SoundsLoadWithBaseVolume) {
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size of 44 is the 36 header bytes after that field plus 8 bytes of data, which are
    // four silent 16-bit samples. The helpers copy integers as they lie in memory, so the header
    // is right on a little-endian host.
    write_file("click.wav", "RIFF" + u32(44) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(22050) +
                                u32(44100) + u16(2) + u16(16) + "data" + u32(8) + std::string(8, '\0'));
    ASSERT_TRUE(parse(manifest(R"(<Resources id="s">
  <Sound id="click" path="click" volume="0.25"/>
  <Sound id="none" path="nothing"/>
</Resources>)")));
    EXPECT_FALSE(rm->load_group("s"));
    EXPECT_EQ("Failed to load sound: nothing", rm->error_text());
    // The group failed on its second entry, but the first sound, found as click.wav without an
    // extension in its path, can still be used.
    EXPECT_GE(rm->sound_or_throw("click"), 0);
    EXPECT_EQ(1, sounds.GetNumSounds());
    // Unloading also works after a failed load and gives back the sound that did load.
    rm->unload_group("s");
    EXPECT_EQ(0, sounds.GetNumSounds());
}

TEST_F(Manifests, FontFailuresAreReported) {
    struct Case {
        std::string element;
        std::string error;
    };
    // None of these files exists. A reference to an unknown font passes the parse and fails only
    // when the group is loaded.
    const Case cases[] = {
        {R"(<Font id="r" path="!ref:LATER"/>)", "Ref font not found: LATER"},
        {R"(<Font id="i" path="fonts/a.txt" image="fonts/a.png"/>)", "Failed to load font: fonts/a.txt"},
        {R"(<Font id="m" path="fonts/missing.txt"/>)", "Failed to load font: fonts/missing.txt"},
    };
    for (const Case& c : cases) {
        // A new manager for each case, because the old one still holds the group "f" and the
        // failure of the case before.
        rm = std::make_unique<Sexy::ResourceManager>(&sounds);
        ASSERT_TRUE(parse(manifest("<Resources id=\"f\">" + c.element + "</Resources>")));
        EXPECT_FALSE(rm->load_group("f")) << c.element;
        EXPECT_EQ(c.error, rm->error_text());
    }
}

TEST_F(Manifests, SystemFontIsMade) {
    ASSERT_TRUE(parse(manifest(R"(<Resources id="f"><Font id="s" path="!sys:DejaVu Sans" size="12" bold="1"/></Resources>)")));
    // The !sys: prefix is cut off, and the record keeps only the font's name.
    EXPECT_EQ("DejaVu Sans", rm->font_record("s")->path);
    EXPECT_TRUE(rm->font_record("s")->bold);
    EXPECT_TRUE(rm->load_group("f"));
    EXPECT_TRUE(rm->font_or_throw("s"));
}

} // namespace

namespace {

// The two layers exclude each other: plain is dropped when the tag shadow is set, and shadow needs
// that tag. The reload test searches for the words "ascent 8", so they must stay in this text.
const char* font_text =
    "brisvale-font 1\nimage f.png\nascent 8\nheight 10\nglyph 65 0 0 4 8 0 0 5\n"
    "layer plain\nlayer-excludes shadow\nlayer shadow\nlayer-requires shadow\n";

// F.TXT and f.txt lead to one font object in spite of the case, and a !ref: entry gives the font
// of the named id without the default path being added.
TEST_F(Manifests, FontsOfOneFileAreSharedAndTagged) {
    write_png("fonts/f.png", 16, 16, 0xFFFFFFFF);
    write_file("fonts/f.txt", font_text);
    ASSERT_TRUE(parse(manifest(R"(<Resources id="f">
  <SetDefaults path="fonts"/>
  <Font id="one" path="f.txt"/>
  <Font id="two" path="F.TXT" tags="shadow"/>
  <Font id="three" path="!ref:one"/>
</Resources>)")));
    ASSERT_TRUE(rm->load_group("f")) << rm->error_text();
    auto one = rm->font_or_throw("one");
    EXPECT_EQ(one.get(), rm->font_or_throw("two").get());
    EXPECT_EQ(one.get(), rm->font_or_throw("three").get());
    auto* image_font = dynamic_cast<Sexy::ImageFont*>(one.get());
    ASSERT_TRUE(image_font);
    EXPECT_TRUE(image_font->HasTag("shadow")); // tags change the shared font
    // The tag was given only for "two", but "one" is the same object: shadow now meets its
    // requirement and plain is excluded.
    EXPECT_EQ((std::vector<std::string>{"shadow"}), image_font->ActiveLayers());
}

// The reload happens inside the existing object, so pointers taken before it stay valid and a
// later load returns the same font.
TEST_F(Manifests, TouchedFontDescriptorIsReadAgain) {
    write_png("f.png", 16, 16, 0xFFFFFFFF);
    write_file("f.txt", font_text);
    auto font = Sexy::load_resource_font("f.txt");
    auto* image_font = dynamic_cast<Sexy::ImageFont*>(font.get());
    ASSERT_TRUE(image_font && image_font->IsDataReady());
    EXPECT_EQ(8, image_font->GetDescriptor().mAscent);
    write_file("f.txt", std::string(font_text).replace(std::string(font_text).find("ascent 8"), 8, "ascent 9"));
    // Two writes in quick succession can carry the same write time, and then the change might not
    // be noticed.
    prtest::touch_later("f.txt");
    grm.check_and_reload();
    EXPECT_EQ(9, image_font->GetDescriptor().mAscent);
    EXPECT_EQ(font.get(), Sexy::load_resource_font("f.txt").get());
}

} // namespace
