// A frame is drawn and presented only when something is marked dirty, the
// picture would differ from the one on screen, or a second has passed since
// the last drawn frame; everything that moves keeps the frames coming.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "appkit/AppKit.h"
#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/WidgetManager.h"

namespace {

// Draws a filled rectangle and, when it has one, a picture.
struct Painter : Sexy::Widget {
    void Draw(Sexy::Graphics* g) override {
        g->SetColor(colour);
        g->FillRect(x, 10, 20, 20);
        if (picture) g->DrawImage(picture.get(), 100, 100);
        if (fresh) {
            // A picture made anew for every frame, as some texts are.
            Sexy::MemoryImage made(4, 4);
            made.Fill(fresh_pixel);
            g->DrawImage(&made, 200, 200);
        }
        if (other) g->DrawImage(other.get(), 300, 300);
    }
    Sexy::Color colour{255, 0, 0};
    int x = 10;
    std::shared_ptr<Sexy::MemoryImage> picture;
    bool fresh = false;
    uint32_t fresh_pixel = 0xFF00FF00u;
    std::shared_ptr<Sexy::Image> other;
};

// A picture the frame can't follow: not a memory image.
struct OtherPicture : Sexy::Image {
    OtherPicture() { mWidth = mHeight = 4; }
};

struct Cursor : Sexy::BaseCursorDrawer {
    explicit Cursor(bool moving) : moving(moving) {}
    void draw(Sexy::Graphics* g, int x, int y) override {
        g->SetColor(Sexy::Color(0, 0, 255));
        g->FillRect(x, y, 2, 2);
    }
    bool animated() const override { return moving; }
    bool moving;
};

struct Change {
    const char* name;
    std::function<void(appkit::FakeApp&, Painter&)> setup; // before the first frame
    std::function<void(appkit::FakeApp&, Painter&)> change; // between the frames
    bool drawn;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class DirtyFrame : public ::testing::TestWithParam<Change> {};

TEST_P(DirtyFrame, SecondFrameIsDrawnOnlyWhenSomethingChanged) {
    const Change& c = GetParam();
    appkit::FakeApp app;
    app.InitAndFlush();
    Painter painter;
    painter.Resize(0, 0, 1024, 768);
    app.mWidgetManager->AddWidget(&painter);
    if (c.setup) c.setup(app, painter);
    ASSERT_TRUE(app.DrawDirtyStuff()) << "the first frame is drawn";
    app.mFakeClock.Advance(16);
    if (c.change) c.change(app, painter);
    const int draws = app.mDrawCount;
    EXPECT_EQ(app.DrawDirtyStuff(), c.drawn);
    EXPECT_EQ(app.mDrawCount - draws, c.drawn ? 1 : 0);
    // The screen shows what the widget draws now either way.
    EXPECT_EQ(appkit::ScreenPixel(app, painter.x + 5, 15) & 0x00FFFFFF,
              uint32_t(painter.colour.mRed << 16 | painter.colour.mGreen << 8 | painter.colour.mBlue));
    app.mWidgetManager->RemoveWidget(&painter);
}

auto with_picture = [](appkit::FakeApp&, Painter& p) {
    p.picture = std::make_shared<Sexy::MemoryImage>(4, 4);
    p.picture->Fill(0xFF112233u);
};

auto with_cursor = [](bool moving) {
    return [moving](appkit::FakeApp& app, Painter&) {
        app.SetCursorDrawer(Sexy::CURSOR_HAND, std::make_shared<Cursor>(moving));
        app.SetCursor(Sexy::CURSOR_HAND);
        app.EnableCustomCursors(true);
        app.SetCursorPos(500, 400);
    };
};

INSTANTIATE_TEST_SUITE_P(
    Changes, DirtyFrame,
    ::testing::Values(
        Change{"nothing_changed", nullptr, nullptr, false},
        Change{"moved", nullptr, [](appkit::FakeApp&, Painter& p) { p.x = 40; }, true},
        Change{"colour", nullptr, [](appkit::FakeApp&, Painter& p) { p.colour = Sexy::Color(0, 255, 0); }, true},
        Change{"marked_dirty", nullptr, [](appkit::FakeApp&, Painter& p) { p.MarkDirty(); }, true},
        Change{"a_second_passed", nullptr, [](appkit::FakeApp& app, Painter&) { app.mFakeClock.Advance(1000); },
               true},
        Change{"picture_unchanged", with_picture, nullptr, false},
        Change{"picture_pixels_changed", with_picture,
               [](appkit::FakeApp&, Painter& p) {
                   p.picture->GetBits()[0] = 0xFF445566u;
                   p.picture->BitsChanged();
               },
               true},
        Change{"picture_replaced_alike", with_picture,
               [](appkit::FakeApp&, Painter& p) {
                   auto next = std::make_shared<Sexy::MemoryImage>(4, 4);
                   next->Fill(0xFF112233u);
                   p.picture = next;
               },
               false},
        Change{"large_picture_pixels_changed",
               [](appkit::FakeApp&, Painter& p) {
                   p.picture = std::make_shared<Sexy::MemoryImage>(128, 128);
                   p.picture->Fill(0xFF112233u);
               },
               [](appkit::FakeApp&, Painter& p) {
                   p.picture->GetBits()[0] = 0xFF445566u;
                   p.picture->BitsChanged();
               },
               true},
        Change{"large_picture_unchanged",
               [](appkit::FakeApp&, Painter& p) {
                   p.picture = std::make_shared<Sexy::MemoryImage>(128, 128);
                   p.picture->Fill(0xFF112233u);
               },
               [](appkit::FakeApp& app, Painter&) {
                   // Past the frame after the one it first showed in.
                   app.DrawDirtyStuff();
                   app.mFakeClock.Advance(16);
               },
               false},
        Change{"made_anew_alike", [](appkit::FakeApp&, Painter& p) { p.fresh = true; }, nullptr, false},
        Change{"made_anew_otherwise", [](appkit::FakeApp&, Painter& p) { p.fresh = true; },
               [](appkit::FakeApp&, Painter& p) { p.fresh_pixel = 0xFF0000FFu; }, true},
        Change{"picture_not_followed", [](appkit::FakeApp&, Painter& p) { p.other = std::make_shared<OtherPicture>(); },
               nullptr, true},
        Change{"cursor_still", with_cursor(false), nullptr, false},
        Change{"cursor_moved", with_cursor(false), [](appkit::FakeApp& app, Painter&) { app.SetCursorPos(510, 400); },
               true},
        Change{"cursor_animated", with_cursor(true), nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DirtyFrame, AnUndrawnFrameLeavesTheScreenAsItWas) {
    appkit::FakeApp app;
    app.InitAndFlush();
    Painter painter;
    painter.Resize(0, 0, 1024, 768);
    app.mWidgetManager->AddWidget(&painter);
    ASSERT_TRUE(app.DrawDirtyStuff());
    const uint32_t version = app.GetScreenImage()->GetBitsVersion();
    const int flips = app.mFPSFlipCount;
    for (int i = 0; i < 10; ++i) {
        app.mFakeClock.Advance(16);
        EXPECT_FALSE(app.DrawDirtyStuff());
    }
    EXPECT_EQ(app.GetScreenImage()->GetBitsVersion(), version) << "nothing drawn into the screen";
    EXPECT_EQ(app.mFPSFlipCount, flips) << "nothing presented";
    // A widget whose drawing moves with time keeps every frame coming.
    struct Moving : Sexy::Widget {
        void Draw(Sexy::Graphics* g) override { g->FillRect(mUpdateCnt % 100, 0, 5, 5); }
        void Update() override { Sexy::Widget::Update(); }
    } moving;
    moving.Resize(0, 0, 1024, 768);
    app.mWidgetManager->AddWidget(&moving);
    for (int i = 0; i < 5; ++i) {
        app.mFakeClock.Advance(16);
        app.mWidgetManager->UpdateFrame();
        EXPECT_TRUE(app.DrawDirtyStuff()) << i;
    }
    app.mWidgetManager->RemoveWidget(&moving);
    app.mWidgetManager->RemoveWidget(&painter);
}

} // namespace
