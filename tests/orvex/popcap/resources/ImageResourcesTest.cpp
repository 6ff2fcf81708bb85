/*
 * Tests images and fonts loaded through the group resource manager, and above all link files:
 * short .ilnk texts that name a texture and a rectangle in it, and so stand in for a picture of
 * their own. The fixture registers the loaders, starts the manager and makes it the global one for
 * the load_resource functions. Views made from links share their texture through a registry that
 * outlives a single test, so tear-down clears it. Other tests cover reloading into the same image,
 * when a resource counts as in use, and work from several threads.
 */
#include "orvex/popcap/resources/ImageResources.h"

#include "PopcapResourceTestSupport.h"

#include "sexy/MemoryImage.h"

#include <atomic>
#include <thread>
#include <vector>

using prtest::Scratch;
using prtest::write_file;
using prtest::write_png;

namespace {

struct ImageResources : ::testing::Test {
    Scratch scratch;
    resources::GroupResourceManager grm;
    void SetUp() override {
        Sexy::register_image_font_loaders(grm);
        grm.start("", "", 0, false);
        resources::set_resource_manager(&grm);
    }
    void TearDown() override {
        resources::set_resource_manager(nullptr);
        grm.stop();
        // The registry is shared by the whole process, and several tests use the name atlas.png,
        // so a texture left behind could turn up in the next test.
        Sexy::image_link_registry().clear();
    }
};

TEST(ImageLinkText, ParsesRectAndTexture) {
    struct Case {
        std::string text;
        int x, y, w, h;
        std::string texture;
    };
    const Case cases[] = {
        {"rect=10 20 30 40\r\ntexture=..\\atlas.png\r\n", 10, 20, 30, 40, "..\\atlas.png"},
        {"texture=t.png\nrect=1 2 3 4", 1, 2, 3, 4, "t.png"},              // LF only, last line bare
        {"rect=1 2 3\r\ntexture=t.png", 0, 0, 0, 0, "t.png"},             // three integers
        {"rect=5 6 7 8\r\nrect=1 2 x 4\r\n", 5, 6, 7, 8, ""},             // a bad line keeps the earlier one
        {"junk\r\nrect=1 2 3 4 5\r\n", 0, 0, 0, 0, ""},                   // five integers
    };
    for (const Case& c : cases) {
        const Sexy::ImageLink link = Sexy::parse_image_link(c.text);
        EXPECT_EQ(c.x, link.x) << c.text;
        EXPECT_EQ(c.y, link.y) << c.text;
        EXPECT_EQ(c.w, link.width) << c.text;
        EXPECT_EQ(c.h, link.height) << c.text;
        EXPECT_EQ(c.texture, link.texture) << c.text;
    }
}

TEST_F(ImageResources, LinkGivesAViewOfTheTextureOneFolderUp) {
    write_png("a/atlas.png", 64, 64, 0xFF102030);
    write_file("a/b/c.ilnk", "rect=10 20 30 40\r\ntexture=..\\atlas.png\r\n");
    // There is no c.png; the link c.ilnk with the same stem answers for it. Its texture name is
    // taken from the link's own folder, so ..\atlas.png in a/b leads to a/atlas.png.
    auto image = Sexy::load_resource_image("a/b/c.png");
    ASSERT_TRUE(image);
    // The view has the size of the rectangle, not the 64 by 64 of the texture, and the offsets
    // checked below say where in the texture it begins.
    EXPECT_EQ(30, image->GetWidth());
    EXPECT_EQ(40, image->GetHeight());
    ASSERT_TRUE(image->mParent);
    EXPECT_EQ("a/atlas.png", image->mParent->mFilePath);
    EXPECT_EQ(10, image->mOffsetX);
    EXPECT_EQ(20, image->mOffsetY);
    EXPECT_TRUE(image->mRegistryView);
}

TEST_F(ImageResources, TwoLinksShareOneTextureUntilBothViewsGo) {
    write_png("atlas.png", 16, 16, 0xFFFFFFFF);
    write_file("one.ilnk", "rect=0 0 8 8\r\ntexture=atlas.png");
    write_file("two.ilnk", "rect=8 8 8 8\r\ntexture=atlas.png");
    auto& registry = Sexy::image_link_registry();
    // Resolving through the registry directly, not through the manager, leaves no cached resource
    // holding the views, so the resets below really end them.
    auto one = Sexy::resolve_image_link(registry, "one.png");
    auto two = Sexy::resolve_image_link(registry, "two.png");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->mParent.get(), two->mParent.get());
    // The count is of live views: it goes from 2 to 1 with the first reset, and the texture leaves
    // the registry with the last one.
    EXPECT_EQ(2, registry.user_count("atlas.png"));
    one.reset();
    EXPECT_EQ(1, registry.user_count("atlas.png"));
    two.reset();
    EXPECT_FALSE(registry.has_texture("atlas.png"));
}

TEST_F(ImageResources, LinkToMissingTextureIsRetriedLater) {
    write_file("x.ilnk", "rect=0 0 4 4\r\ntexture=later.png");
    auto& registry = Sexy::image_link_registry();
    EXPECT_FALSE(Sexy::resolve_image_link(registry, "x.png"));
    write_png("later.png", 8, 8, 0xFF000000);
    // The earlier failure is not remembered, so the same link works as soon as its texture exists.
    EXPECT_TRUE(Sexy::resolve_image_link(registry, "x.png"));
}

TEST_F(ImageResources, MissingImageIsEmptyAndInUse) {
    auto resource = grm.load(Sexy::ResourceImage::type_name(), "nothing.png", "");
    EXPECT_TRUE(resource->is_empty());
    // An empty image reports itself as in use, whereas the empty font in the last fixture test
    // does not.
    EXPECT_TRUE(resource->is_in_use());
    EXPECT_EQ(0u, resource->size());
    EXPECT_FALSE(Sexy::load_resource_image("nothing.png"));
}

TEST_F(ImageResources, TheSizeIsReadOnAnotherThreadWhileTheImageIsRedrawn) {
    write_png("pic.png", 16, 16, 0xFF0000FF);
    auto image = Sexy::load_resource_image("pic.png");
    auto* memory = dynamic_cast<Sexy::MemoryImage*>(image.get());
    // A fatal check belongs before the thread starts: returning while the thread is still joinable
    // would end the program through std::terminate.
    ASSERT_TRUE(memory);
    const auto resource = grm.find_loaded(resources::ResourceDesc("sexy::image", "pic.png", "").key);
    const std::uint32_t measured = resource->size();
    EXPECT_GT(measured, 0u);
    // The manager's ruler reads sizes while the main thread changes the
    // image's pixels (as drawing does): the size is the one measured at load.
    std::atomic<bool> done{false};
    std::thread ruler([&] {
        while (!done) EXPECT_EQ(resource->size(), measured);
    });
    for (int i = 0; i < 200; ++i) {
        // The width runs from 8 to 39, so the pixel storage keeps changing size while the other
        // thread compares the resource's size with the first value.
        memory->Create(8 + i % 32, 8);
        memory->GetBits();
        memory->PurgeBits();
    }
    done = true;
    ruler.join();
}

TEST_F(ImageResources, TouchedFileReloadsIntoTheSameImage) {
    write_png("pic.png", 4, 4, 0xFF0000FF);
    auto image = Sexy::load_resource_image("pic.png");
    ASSERT_TRUE(image);
    // This pointer owns nothing; image has to stay alive for as long as memory is used.
    auto* memory = dynamic_cast<Sexy::MemoryImage*>(image.get());
    ASSERT_TRUE(memory);
    EXPECT_EQ(0xFF0000FFu, memory->GetBits()[0]);
    EXPECT_GT(grm.find_loaded(resources::ResourceDesc("sexy::image", "pic.png", "").key)->size(), 0u);

    grm.check_and_reload(); // nothing changed
    EXPECT_EQ(0xFF0000FFu, memory->GetBits()[0]);

    write_png("pic.png", 4, 4, 0xFF00FF00);
    prtest::touch_later("pic.png");
    grm.check_and_reload();
    EXPECT_EQ(image.get(), Sexy::load_resource_image("pic.png").get());
    // Reading the new colour through the pointer taken before the reload shows that the pixels
    // were replaced in place, so holders of the image need not fetch it again.
    EXPECT_EQ(0xFF00FF00u, memory->GetBits()[0]);

    std::filesystem::remove("pic.png");
    write_file("pic.png", "not a picture");
    prtest::touch_later("pic.png");
    grm.check_and_reload();
    EXPECT_EQ(0u, memory->GetBits()[0]); // a failed reload clears the pixels
}

TEST_F(ImageResources, HeldImageMakesTheResourceInUse) {
    write_png("held.png", 2, 2, 0xFFFFFFFF);
    auto image = Sexy::load_resource_image("held.png");
    auto resource = grm.find_loaded(resources::ResourceDesc("sexy::image", "held.png", "").key);
    EXPECT_TRUE(resource->is_in_use());
    // The test held the only outside reference to the image. The resource pointer is still held,
    // but that does not count as use.
    image.reset();
    EXPECT_FALSE(resource->is_in_use());
}

TEST_F(ImageResources, MissingFontIsEmpty) {
    auto resource = grm.load(Sexy::ResourceFont::type_name(), "fonts/none.txt", "");
    EXPECT_TRUE(resource->is_empty());
    EXPECT_FALSE(resource->is_in_use());
    EXPECT_FALSE(Sexy::load_resource_font("fonts/none.txt"));
}

} // namespace

namespace {

// Loader threads make link views of one texture while the main thread drops them.
TEST(ImageLinkThreads, RegistryIsSafeAcrossThreads) {
    Scratch scratch;
    write_png("atlas.png", 32, 32, 0xFFFFFFFF);
    for (int i = 0; i < 8; ++i)
        write_file("l" + std::to_string(i) + ".ilnk", "rect=0 0 4 4\r\ntexture=atlas.png");
    auto& registry = Sexy::image_link_registry();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&registry, t] {
            for (int round = 0; round < 50; ++round) {
                // The threads start on different links and go through all eight: thread 0 in round
                // 1 and thread 1 in round 0 both ask for l1. Each view is dropped at the end of
                // its round by the thread that made it, so the texture can leave the registry and
                // be loaded again many times.
                auto view = Sexy::resolve_image_link(registry, "l" + std::to_string((t + round) % 8) + ".png");
                // A failure here returns from the lambda and so ends this thread only; the others
                // go on.
                ASSERT_TRUE(view);
            }
        });
    // All threads have to be joined before the check below, as a running one could still hold a
    // view and keep the texture registered.
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(registry.has_texture("atlas.png")); // every view is gone
    registry.clear();
}

} // namespace
