// A frame is drawn and presented only when something is marked dirty, the
// picture would differ from the one on screen, or a second has passed since
// the last drawn frame; everything that moves keeps the frames coming.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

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
        if (scribble) {
            // Pixels written straight into the target.
            Sexy::Image::Lock lock(g->mDestImage, Sexy::Rect(900, 50, 4, 4), 3);
            for (int i = 0; lock.mBits && i < 4; ++i) lock.mBits[i] = 0xFFFFFFFFu;
        }
    }
    Sexy::Color colour{255, 0, 0};
    int x = 10;
    std::shared_ptr<Sexy::MemoryImage> picture;
    bool fresh = false;
    uint32_t fresh_pixel = 0xFF00FF00u;
    std::shared_ptr<Sexy::Image> other;
    bool scribble = false;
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

// Where the software screen is drawn again: nowhere, around what changed,
// or all of it.
enum class Drawn { nowhere, part, whole, any };

struct Change {
    const char* name;
    std::function<void(appkit::FakeApp&, Painter&)> setup; // before the first frame
    std::function<void(appkit::FakeApp&, Painter&)> change; // between the frames
    bool drawn;
    Drawn where = Drawn::any;
};

// What a whole frame of the widgets and the cursor draws.
std::vector<uint32_t> whole_frame(appkit::FakeApp& app) {
    Sexy::MemoryImage picture(app.mWidth, app.mHeight);
    Sexy::Graphics g(&picture);
    g.SetColor(Sexy::Color(0, 0, 0));
    g.FillRect(0, 0, app.mWidth, app.mHeight);
    app.mWidgetManager->DrawWidgetsTo(&g);
    if (app.CustomCursorDrawn()) {
        const Sexy::Point p = app.GetCursorPos();
        app.mCursorDrawers[app.mCursorNum]->draw(&g, p.mX, p.mY);
    }
    return std::vector<uint32_t>(picture.GetBits(), picture.GetBits() + std::size_t(app.mWidth) * app.mHeight);
}

// The first pixel where the screen differs from a whole frame, or "".
std::string differs(appkit::FakeApp& app) {
    const std::vector<uint32_t> want = whole_frame(app);
    const uint32_t* bits = app.GetScreenImage()->GetBits();
    for (std::size_t i = 0; i < want.size(); ++i)
        if (bits[i] != want[i])
            return "(" + std::to_string(i % std::size_t(app.mWidth)) + ", " +
                   std::to_string(i / std::size_t(app.mWidth)) + ")";
    return "";
}

long long drawn_pixels(const appkit::FakeApp& app) {
    long long n = 0;
    for (const Sexy::Rect& r : app.DrawnAreas()) n += (long long)r.mWidth * r.mHeight;
    return n;
}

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
    // A pixel far from every change: a frame drawn in part leaves it alone.
    uint32_t& corner = app.GetScreenImage()->GetBits()[1024 * 768 - 1];
    const uint32_t was = corner;
    corner = 0x12345678u;
    EXPECT_EQ(app.DrawDirtyStuff(), c.drawn);
    if (c.where == Drawn::part || c.where == Drawn::nowhere) EXPECT_EQ(corner, 0x12345678u) << "drawn in part";
    if (corner == 0x12345678u) corner = was;
    EXPECT_EQ(app.mDrawCount - draws, c.drawn ? 1 : 0);
    // The screen shows what the widget draws now either way.
    EXPECT_EQ(appkit::ScreenPixel(app, painter.x + 5, 15) & 0x00FFFFFF,
              uint32_t(painter.colour.mRed << 16 | painter.colour.mGreen << 8 | painter.colour.mBlue));
    EXPECT_EQ(differs(app), "") << "the screen differs from a whole frame";
    if (c.drawn && c.where != Drawn::any) {
        const long long all = (long long)app.mWidth * app.mHeight, drawn = drawn_pixels(app);
        EXPECT_EQ(drawn == 0, c.where == Drawn::nowhere) << drawn;
        EXPECT_EQ(drawn == all, c.where == Drawn::whole) << drawn;
    }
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
        Change{"moved", nullptr, [](appkit::FakeApp&, Painter& p) { p.x = 40; }, true, Drawn::part},
        Change{"colour", nullptr, [](appkit::FakeApp&, Painter& p) { p.colour = Sexy::Color(0, 255, 0); }, true,
               Drawn::part},
        Change{"marked_dirty", nullptr, [](appkit::FakeApp&, Painter& p) { p.MarkDirty(); }, true, Drawn::nowhere},
        Change{"a_second_passed", nullptr, [](appkit::FakeApp& app, Painter&) { app.mFakeClock.Advance(1000); },
               true, Drawn::nowhere},
        Change{"picture_unchanged", with_picture, nullptr, false},
        Change{"picture_pixels_changed", with_picture,
               [](appkit::FakeApp&, Painter& p) {
                   p.picture->GetBits()[0] = 0xFF445566u;
                   p.picture->BitsChanged();
               },
               true, Drawn::part},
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
               [](appkit::FakeApp&, Painter& p) { p.fresh_pixel = 0xFF0000FFu; }, true, Drawn::part},
        Change{"picture_not_followed", [](appkit::FakeApp&, Painter& p) { p.other = std::make_shared<OtherPicture>(); },
               nullptr, true, Drawn::whole},
        // The picture on screen holds what no call tells: the next frame is whole.
        Change{"after_pixels_written", [](appkit::FakeApp&, Painter& p) { p.scribble = true; },
               [](appkit::FakeApp&, Painter& p) {
                   p.scribble = false;
                   p.x = 40;
               },
               true, Drawn::whole},
        Change{"cursor_still", with_cursor(false), nullptr, false},
        Change{"cursor_moved", with_cursor(false), [](appkit::FakeApp& app, Painter&) { app.SetCursorPos(510, 400); },
               true, Drawn::part},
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

// A scene whose parts move, turn, fade, come and go frame by frame: every
// frame drawn only where it changed shows what a whole frame shows.
TEST(DirtyFrame, FramesDrawnWhereTheyChangedShowWholeFrames) {
    appkit::FakeApp app;
    app.InitAndFlush();
    auto back = std::make_shared<Sexy::MemoryImage>(1024, 768);
    auto sprite = std::make_shared<Sexy::MemoryImage>(40, 30);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) back->GetBits()[y * 1024 + x] = 0xFF000000u | uint32_t(x * 3 ^ y * 5);
    for (int i = 0; i < 40 * 30; ++i) sprite->GetBits()[i] = uint32_t(i * 7 % 256) << 24 | uint32_t(i * 2654435761u) >> 8;
    back->BitsChanged();
    sprite->BitsChanged();
    struct Scene : Sexy::Widget {
        void Draw(Sexy::Graphics* g) override {
            g->DrawImage(back.get(), 0, 0);
            g->DrawImageRotatedF(sprite.get(), 100.0f + float(step * 7), 200.5f, step * 0.3);
            g->DrawImage(sprite.get(), Sexy::Rect(600, 100 + step % 3, 90 + step, 50), Sexy::Rect(0, 0, 40, 30));
            if (step % 4 < 2) {
                g->SetColor(Sexy::Color(255, 255, 0, 100));
                g->DrawLineAA(300, 300 + step, 500, 420);
            }
            g->SetColor(Sexy::Color(20, 200, 20, 90 + step * 10 % 150));
            g->FillRect(800, 600, 60, 40);
            g->DrawImage(sprite.get(), 20 + step % 5, 700);
        }
        std::shared_ptr<Sexy::MemoryImage> back, sprite;
        int step = 0;
    } scene;
    struct Tip : Sexy::Widget {
        void Draw(Sexy::Graphics* g) override {
            g->SetColor(Sexy::Color(250, 250, 250, 200));
            g->FillRect(0, 0, mWidth, mHeight);
        }
    } tip;
    scene.back = back;
    scene.sprite = sprite;
    scene.Resize(0, 0, 1024, 768);
    tip.Resize(350, 320, 120, 30);
    app.mWidgetManager->AddWidget(&scene);
    app.SetCursorDrawer(Sexy::CURSOR_HAND, std::make_shared<Cursor>(false));
    app.SetCursor(Sexy::CURSOR_HAND);
    app.EnableCustomCursors(true);
    app.SetCursorPos(500, 400);
    ASSERT_TRUE(app.DrawDirtyStuff());
    long long partly = 0;
    for (int step = 1; step < 24; ++step) {
        SCOPED_TRACE(step);
        scene.step = step;
        if (step % 6 == 2) app.mWidgetManager->AddWidget(&tip);
        if (step % 6 == 5) app.mWidgetManager->RemoveWidget(&tip);
        app.SetCursorPos(500 + step * 3, 400 - step);
        app.mFakeClock.Advance(16);
        ASSERT_TRUE(app.DrawDirtyStuff());
        EXPECT_EQ(differs(app), "");
        if (drawn_pixels(app) < (long long)app.mWidth * app.mHeight) ++partly;
    }
    EXPECT_GT(partly, 20) << "frames are drawn in part";
    app.mWidgetManager->RemoveWidget(&tip);
    app.mWidgetManager->RemoveWidget(&scene);
}

// What a widget asks for while the frame is drawn waits for the present;
// asked outside a frame it is done at once.
TEST(DirtyFrame, WorkAskedForWhileDrawingWaitsForThePresent) {
    appkit::FakeApp app;
    app.InitAndFlush();
    struct Asker : Sexy::Widget {
        void Draw(Sexy::Graphics* g) override {
            g->FillRect(0, 0, 2, 2);
            app->AfterPresent([this] { done_at.push_back(app->mFPSFlipCount); });
        }
        appkit::FakeApp* app = nullptr;
        std::vector<int> done_at;
    } asker;
    asker.app = &app;
    asker.Resize(0, 0, 1024, 768);
    app.mWidgetManager->AddWidget(&asker);
    const int flips = app.mFPSFlipCount;
    ASSERT_TRUE(app.DrawDirtyStuff());
    ASSERT_EQ(app.mFPSFlipCount, flips + 1);
    // Asked in the signature pass and in the drawing, done after the present.
    EXPECT_EQ(asker.done_at, (std::vector<int>{flips + 1, flips + 1}));
    int now = 0;
    app.AfterPresent([&] { ++now; });
    EXPECT_EQ(now, 1);
    app.mWidgetManager->RemoveWidget(&asker);
}

} // namespace
