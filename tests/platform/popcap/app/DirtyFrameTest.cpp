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
#include "sexy/SexyMatrix.h"
#include "sexy/WidgetManager.h"

namespace {

// Draws a filled rectangle and, when it has one, a picture.
struct Painter : Sexy::Widget {
    // One frame may call this twice, once to work out the frame's signature and once to draw it,
    // so equal fields must lead to equal calls. Changing a field between frames is how the cases
    // make the two frames differ.
    void Draw(Sexy::Graphics* g) override {
        g->SetColor(colour);
        // With the default x of 10 the square covers x 10 to 29 and y 10 to 29. The checks probe
        // the pixel at (x + 5, 15), which is inside it and clear of the pictures further down.
        g->FillRect(x, 10, 20, 20);
        if (picture) g->DrawImage(picture.get(), 100, 100);
        if (fresh) {
            // A picture made anew for every frame, as some texts are.
            Sexy::MemoryImage made(fresh_large ? 128 : 4, fresh_large ? 128 : 4);
            // The picture lives on the stack and is gone when this block ends, and the next one
            // may well get the same address. A frame can be told from the last by its pixels, not
            // by the object.
            made.Fill(fresh_pixel);
            g->DrawImage(&made, 200, 200);
        }
        if (other) g->DrawImage(other.get(), 300, 300);
        if (scribble) {
            // Pixels written straight into the target.
            Sexy::Image::Lock lock(g->mDestImage, Sexy::Rect(900, 50, 4, 4), 3);
            // The null test sits in the loop condition, so a lock that yields no pixels writes
            // nothing. Otherwise four opaque white pixels are set one after the other.
            for (int i = 0; lock.mBits && i < 4; ++i) lock.mBits[i] = 0xFFFFFFFFu;
        }
    }
    Sexy::Color colour{255, 0, 0};
    int x = 10;
    std::shared_ptr<Sexy::MemoryImage> picture;
    bool fresh = false;
    bool fresh_large = false;
    // Holds a second picture alive beside the one shown, so that a case can swap the two without
    // touching the pixels of either.
    std::shared_ptr<Sexy::MemoryImage> spare;
    uint32_t fresh_pixel = 0xFF00FF00u;
    // Typed as the base Image, unlike the picture above, so that a picture that is not a
    // MemoryImage can be drawn.
    std::shared_ptr<Sexy::Image> other;
    bool scribble = false;
};

// A picture the frame can't follow: not a memory image.
struct OtherPicture : Sexy::Image {
    // Gives the picture a size of 4 by 4 but no pixels, so a frame that draws it offers nothing to
    // compare.
    OtherPicture() { mWidth = mHeight = 4; }
};

struct Cursor : Sexy::BaseCursorDrawer {
    explicit Cursor(bool moving) : moving(moving) {}
    void draw(Sexy::Graphics* g, int x, int y) override {
        g->SetColor(Sexy::Color(0, 0, 255));
        g->FillRect(x, y, 2, 2);
    }
    // A cursor that answers true makes the next frame due although position and shape stay the
    // same, as the cursor_animated case expects; one that answers false leaves a still frame
    // undrawn.
    bool animated() const override { return moving; }
    bool moving;
};

// Where the software screen is drawn again: nowhere, around what changed,
// or all of it.
enum class Drawn { nowhere, part, whole, any };

// One row of the table: the state of the first frame, what happens before the second, and what the
// second must do. Either function may be null, and the test checks for that before calling it.
struct Change {
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores, or GoogleTest refuses it.
    const char* name;
    std::function<void(appkit::FakeApp&, Painter&)> setup; // before the first frame
    std::function<void(appkit::FakeApp&, Painter&)> change; // between the frames
    // The result DrawDirtyStuff must return for the second frame. The draw counter must agree: one
    // more when true, unchanged when false.
    bool drawn;
    // Left at any, the size of the drawn area isn't checked. It is also skipped when no frame is
    // expected.
    Drawn where = Drawn::any;
};

// What a whole frame of the widgets and the cursor draws.
std::vector<uint32_t> whole_frame(appkit::FakeApp& app) {
    // The reference is drawn into a picture of its own, so the screen being judged isn't altered.
    // Statistics and coordinates aren't drawn here, so the result matches the screen only while
    // those overlays are off.
    Sexy::MemoryImage picture(app.mWidth, app.mHeight);
    Sexy::Graphics g(&picture);
    // Black goes down first because translucent drawing needs a known ground, and because pixels
    // that no widget covers are compared too.
    g.SetColor(Sexy::Color(0, 0, 0));
    g.FillRect(0, 0, app.mWidth, app.mHeight);
    app.mWidgetManager->DrawWidgetsTo(&g);
    // The cursor comes after the widgets since it lies on top of them. The drawer is looked up
    // under the current cursor number, so one must be registered there whenever a custom cursor is
    // shown.
    if (app.CustomCursorDrawn()) {
        const Sexy::Point p = app.GetCursorPos();
        app.mCursorDrawers[app.mCursorNum]->draw(&g, p.mX, p.mY);
    }
    // The pixels are copied out before the picture is destroyed. Width is widened to size_t before
    // the multiplication, so the count is not computed in int.
    return std::vector<uint32_t>(picture.GetBits(), picture.GetBits() + std::size_t(app.mWidth) * app.mHeight);
}

// The first pixel where the screen differs from a whole frame, or "".
std::string differs(appkit::FakeApp& app) {
    // Both pictures are held row by row, so an index turns back into a place by remainder and
    // division: with a width of 1024, index 1030 is reported as (6, 1). The full 32 bits are
    // compared, alpha included.
    const std::vector<uint32_t> want = whole_frame(app);
    const uint32_t* bits = app.GetScreenImage()->GetBits();
    for (std::size_t i = 0; i < want.size(); ++i)
        if (bits[i] != want[i])
            return "(" + std::to_string(i % std::size_t(app.mWidth)) + ", " +
                   std::to_string(i / std::size_t(app.mWidth)) + ")";
    return "";
}

// Adds up the areas of the rectangles the last frame was drawn in. A pixel covered by two
// rectangles counts twice, so the sum equals the screen's size for a whole frame only if they
// don't overlap.
long long drawn_pixels(const appkit::FakeApp& app) {
    long long n = 0;
    for (const Sexy::Rect& r : app.DrawnAreas()) n += (long long)r.mWidth * r.mHeight;
    return n;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Change.
// Without it a failing case would be shown as raw bytes rather than by its name.
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

// Carries nothing but the parameter. The plain TEST cases further down share the name but not this
// class; the parameterised ones are listed with the prefix Changes/.
class DirtyFrame : public ::testing::TestWithParam<Change> {};

// Draws a first frame, applies the change, draws a second, and then judges the second in three
// ways: whether it was drawn, how much of the screen it covered, and whether the screen equals a
// frame drawn from nothing.
TEST_P(DirtyFrame, SecondFrameIsDrawnOnlyWhenSomethingChanged) {
    const Change& c = GetParam();
    appkit::FakeApp app;
    app.InitAndFlush();
    Painter painter;
    // The widget covers 1024 by 768, so its own bounds don't cut off the cases that draw far from
    // the corner.
    painter.Resize(0, 0, 1024, 768);
    app.mWidgetManager->AddWidget(&painter);
    if (c.setup) c.setup(app, painter);
    // An assertion that ends the test, since without a first frame on screen there is nothing for
    // the second to be compared with.
    ASSERT_TRUE(app.DrawDirtyStuff()) << "the first frame is drawn";
    // 16 ms is far below the second that makes a frame due by itself, so a drawn frame must come
    // from the change. The a_second_passed case adds its own 1000 ms to this.
    app.mFakeClock.Advance(16);
    if (c.change) c.change(app, painter);
    // Read after the change, not before it: some cases draw a frame of their own inside change,
    // and that one must not be counted.
    const int draws = app.mDrawCount;
    // A pixel far from every change: a frame drawn in part leaves it alone.
    uint32_t& corner = app.GetScreenImage()->GetBits()[1024 * 768 - 1];
    // The reference points at index 786431, the pixel at (1023, 767). Its old value is kept
    // because the marker written next must be gone again before the screens are compared.
    const uint32_t was = corner;
    corner = 0x12345678u;
    EXPECT_EQ(app.DrawDirtyStuff(), c.drawn);
    if (c.where == Drawn::part || c.where == Drawn::nowhere) {
        // The marker surviving proves that this pixel wasn't touched. A frame drawn whole would
        // have painted over it.
        EXPECT_EQ(corner, 0x12345678u) << "drawn in part";
    }
    // If the marker is still there it is taken out, or differs would report (1023, 767). If the
    // frame covered the pixel it already holds the right value and is left alone.
    if (corner == 0x12345678u) corner = was;
    EXPECT_EQ(app.mDrawCount - draws, c.drawn ? 1 : 0);
    // The screen shows what the widget draws now either way.
    EXPECT_EQ(appkit::ScreenPixel(app, painter.x + 5, 15) & 0x00FFFFFF,
              uint32_t(painter.colour.mRed << 16 | painter.colour.mGreen << 8 | painter.colour.mBlue));
    // Catches what the single probe can't, such as the old place of a moved square not being
    // cleared.
    EXPECT_EQ(differs(app), "") << "the screen differs from a whole frame";
    if (c.drawn && c.where != Drawn::any) {
        const long long all = (long long)app.mWidth * app.mHeight, drawn = drawn_pixels(app);
        // Each line compares two truths, so it fails in both directions: a case marked nowhere
        // must have an area of zero, and one not so marked must not. A part case passes both lines
        // by lying strictly between zero and the full screen; moving the square alone changes 800
        // pixels.
        EXPECT_EQ(drawn == 0, c.where == Drawn::nowhere) << drawn;
        EXPECT_EQ(drawn == all, c.where == Drawn::whole) << drawn;
    }
    // The painter is declared after the app and so is destroyed before it. It has to leave the
    // widget manager first, or the manager would keep a pointer to a dead widget.
    app.mWidgetManager->RemoveWidget(&painter);
}

// Runs anew for each case that uses it, so a case that alters the pixels can't affect another.
auto with_picture = [](appkit::FakeApp&, Painter& p) {
    p.picture = std::make_shared<Sexy::MemoryImage>(4, 4);
    p.picture->Fill(0xFF112233u);
};

// Returns a setup function rather than doing the work, as the table is built before there is an
// app. The drawer is created when the setup runs, and (500, 400) keeps the cursor away from what
// the painter draws.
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
                   // The pixel was written through a bare pointer; this call is what announces
                   // that the contents are new.
                   p.picture->BitsChanged();
               },
               true, Drawn::part},
        Change{"picture_replaced_alike", with_picture,
               [](appkit::FakeApp&, Painter& p) {
                   // The old picture is still held while the new one is made, so the two have
                   // different addresses. No frame is expected, so for a picture this small equal
                   // pixels must count as the same picture.
                   auto next = std::make_shared<Sexy::MemoryImage>(4, 4);
                   next->Fill(0xFF112233u);
                   p.picture = next;
               },
               false},
        Change{"large_picture_pixels_changed",
               [](appkit::FakeApp&, Painter& p) {
                   // 128 by 128 is 16384 pixels against the 16 of the small picture. The large
                   // cases check that the same answers come out at a size where comparing pixels
                   // costs far more.
                   p.picture = std::make_shared<Sexy::MemoryImage>(128, 128);
                   p.picture->Fill(0xFF112233u);
               },
               [](appkit::FakeApp& app, Painter& p) {
                   // Past the frame after the one it first showed in.
                   app.DrawDirtyStuff();
                   // The extra frame drawn inside the change is over by now, so the clock moves on
                   // before the frame that is judged.
                   app.mFakeClock.Advance(16);
                   p.picture->GetBits()[0] = 0xFF445566u;
                   p.picture->BitsChanged();
               },
               true},
        Change{"large_picture_swapped",
               [](appkit::FakeApp&, Painter& p) {
                   p.picture = std::make_shared<Sexy::MemoryImage>(128, 128);
                   p.picture->Fill(0xFF112233u);
                   p.spare = std::make_shared<Sexy::MemoryImage>(128, 128);
                   p.spare->Fill(0xFF445566u);
               },
               [](appkit::FakeApp& app, Painter& p) {
                   app.DrawDirtyStuff();
                   app.mFakeClock.Advance(16);
                   // Neither picture's pixels change and neither is announced as changed. What
                   // differs is which of the two is drawn, and that must be enough.
                   std::swap(p.picture, p.spare);
               },
               true},
        Change{"large_made_anew_alike", [](appkit::FakeApp&, Painter& p) { p.fresh = p.fresh_large = true; },
               nullptr, false},
        Change{"large_made_anew_otherwise", [](appkit::FakeApp&, Painter& p) { p.fresh = p.fresh_large = true; },
               [](appkit::FakeApp&, Painter& p) { p.fresh_pixel = 0xFF0000FFu; }, true},
        Change{"certain_again_once_followed",
               [](appkit::FakeApp&, Painter& p) { p.other = std::make_shared<OtherPicture>(); },
               [](appkit::FakeApp& app, Painter& p) {
                   // The picture that can't be followed goes; the frame after that one is certain again.
                   p.other = nullptr;
                   // This frame still follows one that could not be compared. The one judged
                   // afterwards has a comparable frame before it and must be left undrawn.
                   app.DrawDirtyStuff();
                   app.mFakeClock.Advance(16);
               },
               false},
        Change{"cursor_changed_alike",
               [](appkit::FakeApp& app, Painter& p) {
                   // The helper returns a function, which is called on the spot with this case's
                   // app and painter. A second drawer of the same look is then registered under
                   // another cursor number, so changing the cursor leaves the picture alike and
                   // still draws a frame.
                   with_cursor(false)(app, p);
                   app.SetCursorDrawer(Sexy::CURSOR_POINTER, std::make_shared<Cursor>(false));
               },
               [](appkit::FakeApp& app, Painter&) { app.SetCursor(Sexy::CURSOR_POINTER); }, true},
        Change{"large_picture_unchanged",
               [](appkit::FakeApp&, Painter& p) {
                   p.picture = std::make_shared<Sexy::MemoryImage>(128, 128);
                   p.picture->Fill(0xFF112233u);
               },
               [](appkit::FakeApp& app, Painter&) {
                   // Past the frame after the one it first showed in.
                   app.DrawDirtyStuff();
                   // The counterpart of large_picture_pixels_changed: the same steps without the
                   // write, and no frame. It shows that the other case is drawn because of its
                   // pixel and not because of the extra frame.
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
                   // The second frame makes no direct write, so the calls give no hint that such
                   // pixels are on screen. A frame drawn only around the moved square would leave
                   // them standing.
                   p.scribble = false;
                   p.x = 40;
               },
               true, Drawn::whole},
        Change{"cursor_still", with_cursor(false), nullptr, false},
        Change{"cursor_moved", with_cursor(false), [](appkit::FakeApp& app, Painter&) { app.SetCursorPos(510, 400); },
               true, Drawn::part},
        Change{"cursor_animated", with_cursor(true), nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// One drawing call with one of its arguments or of its Graphics' state set
// by a switch: drawn again alike the frame is left undrawn; with the switch
// turned the next frame is drawn.
struct Call {
    // Ends up in the test's name, under the same limits as the names of the changes above.
    const char* name;
    // Called from inside a widget's Draw with the same picture on all frames of a test. With the
    // switch unchanged it must repeat itself exactly, or the middle frame of the test would be
    // drawn.
    std::function<void(Sexy::Graphics*, const std::shared_ptr<Sexy::MemoryImage>& picture, bool on)> draw;
};

void PrintTo(const Call& c, std::ostream* os) { *os << c.name; }

class DrawingCall : public ::testing::TestWithParam<Call> {};

// Three frames: one to start from, one with the switch unturned that must be skipped, and one with
// it turned that must be drawn. The middle one matters, since a call that draws on every frame
// would pass the last check for the wrong reason.
TEST_P(DrawingCall, TurningASwitchDrawsTheNextFrame) {
    const Call& c = GetParam();
    appkit::FakeApp app;
    app.InitAndFlush();
    struct Caller : Sexy::Widget {
        void Draw(Sexy::Graphics* g) override { call(g, picture, on); }
        std::function<void(Sexy::Graphics*, const std::shared_ptr<Sexy::MemoryImage>&, bool)> call;
        std::shared_ptr<Sexy::MemoryImage> picture = std::make_shared<Sexy::MemoryImage>(8, 8);
        bool on = false;
    } caller;
    caller.call = c.draw;
    // Alpha is 0x80, about half, so what lies beneath shows through. The pixels are alike
    // throughout, so a case that merely shifts the source part yields the same colours and is told
    // apart by its arguments.
    caller.picture->Fill(0x80336699u);
    caller.Resize(0, 0, 1024, 768);
    app.mWidgetManager->AddWidget(&caller);
    ASSERT_TRUE(app.DrawDirtyStuff());
    app.mFakeClock.Advance(16);
    EXPECT_FALSE(app.DrawDirtyStuff()) << "drawn alike";
    caller.on = true;
    // Two steps of 16 ms make 32 ms since the first frame, still far from a second, so the frame
    // can't be due to time.
    app.mFakeClock.Advance(16);
    EXPECT_TRUE(app.DrawDirtyStuff()) << "the switch turned";
    app.mWidgetManager->RemoveWidget(&caller);
}

// Sets place and texture coordinates and leaves the rest of the vertex as constructed. Coordinates
// from 0 to 1 span the whole picture.
Sexy::TriVertex corner(float x, float y, float u, float v) {
    Sexy::TriVertex t;
    t.x = x;
    t.y = y;
    t.u = u;
    t.v = v;
    return t;
}

// Textured triangles through the 2D or the 3D call, one of their inputs switched.
template <bool ThreeD>
auto triangles(int which) {
    // The number picks the input the switch acts on: 0 a texture coordinate, 1 the colour, 2 the
    // shift in x, 3 blending, 4 the clip. Any other number, such as the 5 used by
    // triangle_picture, leaves the switch without effect.
    return [which](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
        // One right-angled triangle with its corner at (10, 10) and sides of 30 pixels. The switch
        // halves the texture coordinate of the second corner and leaves its place alone.
        const Sexy::TriVertex tri[1][3] = {
            {corner(10, 10, 0, 0), corner(40, 10, on && which == 0 ? 0.5f : 1.0f, 0), corner(10, 40, 0, 1)}};
        const Sexy::Color colour = on && which == 1 ? Sexy::Color(10, 20, 30) : Sexy::Color(255, 255, 255);
        const float tx = on && which == 2 ? 3.0f : 0.0f;
        const bool blend = !(on && which == 3);
        // The clip is set for both states of case 4, at 60 or 30, so that its width is the one
        // thing that differs. The triangle reaches x 40: the wide clip leaves it whole and the
        // narrow one cuts it.
        if (which == 4) g->ClipRect(0, 0, on ? 30 : 60, 60);
        if (ThreeD)
            g->DrawTrianglesTex3D(pic.get(), tri, 1, colour, Sexy::DRAWMODE_NORMAL, tx, 0, blend);
        else
            g->DrawTrianglesTex(pic.get(), tri, 1, colour, Sexy::DRAWMODE_NORMAL, tx, 0, blend);
    };
}

Sexy::SexyMatrix3 turned(float by) {
    // Changes a single element off the diagonal, so two results differ by exactly the number
    // passed in.
    Sexy::SexyMatrix3 m;
    m.m[0][1] = by;
    return m;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DrawingCall,
    ::testing::Values(
        Call{"translation",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>&, bool on) {
                 // A quarter of a pixel must count: the rectangle goes from 10 to 10.25. Comparing
                 // places rounded to whole pixels could miss it.
                 g->SetTranslation(on ? 0.25f : 0.0f, 0);
                 g->FillRect(10, 10, 5, 5);
             }},
        Call{"translation_down",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>&, bool on) {
                 g->SetTranslation(0, on ? 0.25f : 0.0f);
                 g->FillRect(10, 10, 5, 5);
             }},
        Call{"clip",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>&, bool on) {
                 // The filled square ends before x 15 and lies inside both clips, so the pixels
                 // come out the same. A frame is still expected: state is compared as it stands,
                 // and a needless frame is accepted where a missed one would not be.
                 g->SetClipRect(0, 0, on ? 200 : 300, 300);
                 g->FillRect(10, 10, 5, 5);
             }},
        Call{"fill_mode",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>&, bool on) {
                 g->SetDrawMode(on ? Sexy::DRAWMODE_ADDITIVE : Sexy::DRAWMODE_NORMAL);
                 g->FillRect(10, 10, 5, 5);
             }},
        Call{"fill_size",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>&, bool on) { g->FillRect(10, 10, on ? 6 : 5, 5); }},
        Call{"colorize",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 g->SetColorizeImages(on);
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"linear_blend",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 g->SetLinearBlend(on);
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"wrap",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 g->SetWrap(0, on, false);
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"alpha_test",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 g->SetAlphaTest(on, 128, 5);
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"fog_density",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 // Fog is on in both states, so the density alone differs; the next case does the
                 // same for the colour.
                 g->SetFog(true, on ? 0.5f : 0.25f, Sexy::Color(0, 0, 0));
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"fog_colour",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 g->SetFog(true, 0.5f, on ? Sexy::Color(9, 9, 9) : Sexy::Color(0, 0, 0));
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"mask",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 // FillRect isn't handed the picture; the mask is the one way it enters this call.
                 g->SetMaskImage(on ? pic.get() : nullptr);
                 g->FillRect(10, 10, 5, 5);
             }},
        Call{"colour_of_plain_pictures",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 // Colorizing isn't asked for here, unlike in blit_colour, and the colour must
                 // count all the same.
                 g->SetColor(on ? Sexy::Color(0, 255, 0) : Sexy::Color(255, 0, 0));
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"blend_factors",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 // The field is assigned directly, with no setter to take note of it. State
                 // therefore has to be read when the drawing call is made.
                 g->mSrcBlend = on ? Sexy::d3d9::BLEND_ONE : Sexy::d3d9::BLEND_SRCALPHA;
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"world_matrix",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 // 3D is on in both states, so the matrix is the single difference. The view and
                 // projection cases are built the same way.
                 g->mIs3D = true;
                 g->mWorldMatrix.m[3][0] = on ? 1.0f : 0.0f;
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"view_matrix",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 g->mIs3D = true;
                 g->mViewMatrix.m[3][0] = on ? 1.0f : 0.0f;
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"projection_matrix",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 g->mIs3D = true;
                 g->mProjectionMatrix.m[0][0] = on ? 2.0f : 1.0f;
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"texture_matrix",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 // Set without turning 3D on, so a texture matrix has to count for a flat picture
                 // as well.
                 g->mTextureMatrix0.m[3][0] = on ? 0.5f : 0.0f;
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"mask_texture_matrix",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 // No mask is set in this case, and the matrix that belongs to it must still be
                 // compared.
                 g->mTextureMatrix1.m[3][0] = on ? 0.5f : 0.0f;
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"line_end", [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>&, bool on) { g->DrawLine(0, 0, 10, on ? 11 : 10); }},
        Call{"line_colour",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>&, bool on) {
                 g->SetColor(on ? Sexy::Color(0, 255, 0) : Sexy::Color(255, 0, 0));
                 g->DrawLine(0, 0, 10, 10);
             }},
        Call{"smooth_line_end",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>&, bool on) { g->DrawLineAA(0, 0, 10, on ? 11 : 10); }},
        Call{"polygon",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>&, bool on) {
                 const Sexy::Point corners[3] = {Sexy::Point(0, 0), Sexy::Point(20, 0), Sexy::Point(0, on ? 21 : 20)};
                 g->PolyFill(corners, 3);
             }},
        Call{"blit_place", [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) { g->DrawImage(pic.get(), on ? 1 : 0, 0); }},
        Call{"blit_part",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 // The part moves from columns 0 to 3 to columns 1 to 4 of an evenly filled
                 // picture. The colours copied are equal, so the source rectangle itself has to be
                 // compared.
                 g->DrawImage(pic.get(), 0, 0, Sexy::Rect(on ? 1 : 0, 0, 4, 4));
             }},
        Call{"blit_colour",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 // Turned on in both states, so that the colour is the difference and not
                 // colorizing as such.
                 g->SetColorizeImages(true);
                 g->SetColor(on ? Sexy::Color(0, 255, 0) : Sexy::Color(255, 0, 0));
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"blit_mode",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 g->SetDrawMode(on ? Sexy::DRAWMODE_ADDITIVE : Sexy::DRAWMODE_NORMAL);
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"fractional_place",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) { g->DrawImageF(pic.get(), on ? 0.5f : 0.0f, 0); }},
        Call{"fractional_part",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 g->DrawImageF(pic.get(), 0.5f, 0, Sexy::Rect(on ? 1 : 0, 0, 4, 4));
             }},
        Call{"mirror_place",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) { g->DrawImageMirror(pic.get(), on ? 1 : 0, 0); }},
        Call{"stretch_size",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 g->DrawImage(pic.get(), Sexy::Rect(0, 0, on ? 17 : 16, 16), Sexy::Rect(0, 0, 8, 8));
             }},
        Call{"stretch_part",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 g->DrawImage(pic.get(), Sexy::Rect(0, 0, 16, 16), Sexy::Rect(0, 0, on ? 7 : 8, 8));
             }},
        Call{"stretch_clip",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 // The stretched picture is 16 wide: a clip of 40 leaves it whole, one of 12 cuts
                 // off its last four columns.
                 g->ClipRect(0, 0, on ? 12 : 40, 40);
                 g->DrawImage(pic.get(), Sexy::Rect(0, 0, 16, 16), Sexy::Rect(0, 0, 8, 8));
             }},
        Call{"stretch_fast",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 g->SetFastStretch(on);
                 g->DrawImage(pic.get(), Sexy::Rect(0, 0, 16, 16), Sexy::Rect(0, 0, 8, 8));
             }},
        Call{"stretch_mirror_size",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 g->DrawImageMirror(pic.get(), Sexy::Rect(0, 0, on ? 17 : 16, 16), Sexy::Rect(0, 0, 8, 8));
             }},
        Call{"rotated_angle",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) { g->DrawImageRotated(pic.get(), 20, 20, on ? 0.2 : 0.1); }},
        Call{"rotated_centre",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 g->DrawImageRotated(pic.get(), 20, 20, 0.1, on ? 3 : 2, 2);
             }},
        Call{"rotated_clip",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 // The picture is placed at x 20, so a clip ending at 22 cuts into it while one
                 // ending at 60 leaves it room.
                 g->ClipRect(0, 0, on ? 22 : 60, 60);
                 g->DrawImageRotated(pic.get(), 20, 20, 0.1);
             }},
        Call{"matrix", [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) { g->DrawImageMatrix(pic.get(), turned(on ? 0.2f : 0.1f), 20, 20); }},
        Call{"matrix_place",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) { g->DrawImageMatrix(pic.get(), turned(0.1f), on ? 21 : 20, 20); }},
        Call{"matrix_clip",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 g->ClipRect(0, 0, on ? 21 : 60, 60);
                 g->DrawImageMatrix(pic.get(), turned(0.1f), 20, 20);
             }},
        Call{"view_offset",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 // The view is built for this one call and gone after it, so its address says
                 // nothing. It takes its pixels from the parent, and the offset into the parent is
                 // what the switch changes.
                 Sexy::MemoryImage view;
                 view.SetParent(pic, on ? 1 : 0, 0);
                 view.mWidth = view.mHeight = 4;
                 g->DrawImage(&view, 0, 0);
             }},
        Call{"picture_flags",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 // The flags belong to the picture, not to the Graphics. They change here with no
                 // write to the pixels, and that must draw a frame too.
                 pic->SetImageMode(true, !on);
                 g->DrawImage(pic.get(), 0, 0);
             }},
        Call{"line_smoothness",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>&, bool on) {
                 // Both calls get the same four numbers, so the kind of call has to be part of the
                 // comparison.
                 if (on)
                     g->DrawLineAA(0, 0, 10, 10);
                 else
                     g->DrawLine(0, 0, 10, 10);
             }},
        Call{"stretched_picture",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 // The fill comes before the drawing call, so the pass that works out the
                 // signature already meets the new pixels. No BitsChanged follows, so Fill has to
                 // make its change known by itself. The next four cases repeat this for other
                 // drawing calls, since each must take account of the picture's contents.
                 if (on) pic->Fill(0xFF010203u);
                 g->DrawImage(pic.get(), Sexy::Rect(0, 0, 16, 16), Sexy::Rect(0, 0, 8, 8));
             }},
        Call{"fractional_picture",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 if (on) pic->Fill(0xFF010203u);
                 g->DrawImageF(pic.get(), 0.5f, 0);
             }},
        Call{"rotated_picture",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 if (on) pic->Fill(0xFF010203u);
                 g->DrawImageRotated(pic.get(), 20, 20, 0.1);
             }},
        Call{"matrix_picture",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 if (on) pic->Fill(0xFF010203u);
                 g->DrawImageMatrix(pic.get(), turned(0.1f), 20, 20);
             }},
        Call{"triangle_picture",
             [](Sexy::Graphics* g, const std::shared_ptr<Sexy::MemoryImage>& pic, bool on) {
                 if (on) pic->Fill(0xFF010203u);
                 // Case 5 with the switch held at false keeps the triangle's inputs fixed, leaving
                 // the pixels filled above as the sole difference.
                 triangles<false>(5)(g, pic, false);
             }},
        Call{"triangle_corner", triangles<false>(0)}, Call{"triangle_colour", triangles<false>(1)},
        Call{"triangle_place", triangles<false>(2)}, Call{"triangle_blend", triangles<false>(3)},
        Call{"triangle_clip", triangles<false>(4)}, Call{"triangle_3d_corner", triangles<true>(0)}),
    [](const auto& info) { return std::string(info.param.name); });

// The statistics and the pointer's coordinates drawn over the frame: a change
// of what they show draws the next frame.
TEST(DirtyFrame, OverlaysThatChangeDrawTheNextFrame) {
    // Local to the test: a mode to show, and a change that touches what that mode shows and
    // nothing the painter draws.
    struct Overlay {
        const char* name;
        int mode;
        std::function<void(appkit::FakeApp&)> change;
    };
    const Overlay overlays[] = {
        {"statistics", Sexy::FPS_SHOWFPS, [](appkit::FakeApp& app) { app.mStatsImage->BitsChanged(); }},
        {"coordinates", Sexy::FPS_SHOWCOORDS, [](appkit::FakeApp& app) { app.SetCursorPos(7, 9); }},
    };
    for (const Overlay& o : overlays) {
        SCOPED_TRACE(o.name);
        // Each overlay gets an app of its own, so the mode and the frames of the first can't
        // influence the second.
        appkit::FakeApp app;
        app.InitAndFlush();
        Painter painter;
        painter.Resize(0, 0, 1024, 768);
        app.mWidgetManager->AddWidget(&painter);
        app.mShowFPS = true;
        app.mShowFPSMode = o.mode;
        ASSERT_TRUE(app.DrawDirtyStuff());
        app.mFakeClock.Advance(16);
        EXPECT_FALSE(app.DrawDirtyStuff()) << "nothing changed";
        app.mFakeClock.Advance(16);
        if (o.mode == Sexy::FPS_SHOWFPS) {
            // The statistics change goes through this picture, so the test stops here if there is
            // none rather than follow a null pointer.
            ASSERT_TRUE(app.mStatsImage);
        }
        // The statistics case announces new pixels without writing one, and the announcement alone
        // must suffice. The coordinates case moves a pointer that has no custom drawer, so the
        // text showing its place is what changes.
        o.change(app);
        EXPECT_TRUE(app.DrawDirtyStuff());
        app.mWidgetManager->RemoveWidget(&painter);
    }
}

TEST(DirtyFrame, AnUndrawnFrameLeavesTheScreenAsItWas) {
    appkit::FakeApp app;
    app.InitAndFlush();
    Painter painter;
    painter.Resize(0, 0, 1024, 768);
    app.mWidgetManager->AddWidget(&painter);
    ASSERT_TRUE(app.DrawDirtyStuff());
    // Taken after the first frame, whose own drawing and present must not be counted.
    const uint32_t version = app.GetScreenImage()->GetBitsVersion();
    const int flips = app.mFPSFlipCount;
    // Ten steps make 160 ms, so the whole loop stays within the second after which a frame is due
    // anyway.
    for (int i = 0; i < 10; ++i) {
        app.mFakeClock.Advance(16);
        EXPECT_FALSE(app.DrawDirtyStuff());
    }
    EXPECT_EQ(app.GetScreenImage()->GetBitsVersion(), version) << "nothing drawn into the screen";
    EXPECT_EQ(app.mFPSFlipCount, flips) << "nothing presented";
    // A widget whose drawing moves with time keeps every frame coming.
    struct Moving : Sexy::Widget {
        // The place depends on the update count alone, which wraps after 100. Between two draws
        // without an update the calls would be equal.
        void Draw(Sexy::Graphics* g) override { g->FillRect(mUpdateCnt % 100, 0, 5, 5); }
        void Update() override { Sexy::Widget::Update(); }
    } moving;
    moving.Resize(0, 0, 1024, 768);
    app.mWidgetManager->AddWidget(&moving);
    for (int i = 0; i < 5; ++i) {
        app.mFakeClock.Advance(16);
        // Updating comes before drawing: it is what moves the count on, and without it these
        // frames would be left undrawn like the ten above.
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
    // Gives neighbouring pixels different colours, so a strip that is stale or one pixel off shows
    // up in the comparison. The mixed value stays below 4096 and can't reach the alpha byte: x 2
    // and y 1 give 6 ^ 5 = 3, so 0xFF000003.
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) back->GetBits()[y * 1024 + x] = 0xFF000000u | uint32_t(x * 3 ^ y * 5);
    // Alpha runs through many values, from clear to opaque, and the colour is the upper 24 bits of
    // a product that wraps in unsigned arithmetic. For i = 1 alpha is 7 and the pixel is
    // 0x079E3779.
    for (int i = 0; i < 40 * 30; ++i) sprite->GetBits()[i] = uint32_t(i * 7 % 256) << 24 | uint32_t(i * 2654435761u) >> 8;
    // The pixels were written through bare pointers, so both pictures are announced as changed
    // before they are first drawn.
    back->BitsChanged();
    sprite->BitsChanged();
    struct Scene : Sexy::Widget {
        void Draw(Sexy::Graphics* g) override {
            // The opaque backdrop covers the screen and comes first. The blended shapes after it
            // rely on that: laid over their own earlier result instead, they would grow denser
            // with each frame.
            g->DrawImage(back.get(), 0, 0);
            // Moves 7 pixels and turns 0.3 per step, so the area it leaves and the area it enters
            // overlap. The half pixel in y makes places off the pixel grid part of the test.
            g->DrawImageRotatedF(sprite.get(), 100.0f + float(step * 7), 200.5f, step * 0.3);
            g->DrawImage(sprite.get(), Sexy::Rect(600, 100 + step % 3, 90 + step, 50), Sexy::Rect(0, 0, 40, 30));
            // Shown for two steps and gone for two. When it goes, no call marks its old place,
            // which must still be drawn again.
            if (step % 4 < 2) {
                g->SetColor(Sexy::Color(255, 255, 0, 100));
                g->DrawLineAA(300, 300 + step, 500, 420);
            }
            // The remainder is taken before the addition, so alpha runs from 90 to 230 in steps of
            // 10: step 14 gives 230 and step 15 falls back to 90. The rectangle stays put and only
            // fades.
            g->SetColor(Sexy::Color(20, 200, 20, 90 + step * 10 % 150));
            g->FillRect(800, 600, 60, 40);
            g->DrawImage(sprite.get(), 20 + step % 5, 700);
        }
        std::shared_ptr<Sexy::MemoryImage> back, sprite;
        int step = 0;
    } scene;
    // A translucent widget on top of the scene. Its place at (350, 320) lies across the path of
    // the smooth line, so the two must blend in the right order where both are redrawn.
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
    // A cursor that isn't animated, so it adds a moving area without making frames due by itself.
    app.SetCursorDrawer(Sexy::CURSOR_HAND, std::make_shared<Cursor>(false));
    app.SetCursor(Sexy::CURSOR_HAND);
    app.EnableCustomCursors(true);
    app.SetCursorPos(500, 400);
    ASSERT_TRUE(app.DrawDirtyStuff());
    long long partly = 0;
    for (int step = 1; step < 24; ++step) {
        SCOPED_TRACE(step);
        scene.step = step;
        // The tip comes at steps 2, 8, 14 and 20 and goes at steps 5, 11, 17 and 23, staying for
        // three frames each time. Both events must cause its area to be drawn again.
        if (step % 6 == 2) app.mWidgetManager->AddWidget(&tip);
        if (step % 6 == 5) app.mWidgetManager->RemoveWidget(&tip);
        // By step 23 the cursor has gone from (500, 400) to (569, 377), so its old place has to be
        // restored frame after frame.
        app.SetCursorPos(500 + step * 3, 400 - step);
        app.mFakeClock.Advance(16);
        ASSERT_TRUE(app.DrawDirtyStuff());
        // Checked after each step, since a partial frame builds on the one before and a leftover
        // could be hidden by later drawing.
        EXPECT_EQ(differs(app), "");
        if (drawn_pixels(app) < (long long)app.mWidth * app.mHeight) ++partly;
    }
    // The loop draws 23 frames and at least 21 of them must cover less than the screen. Without
    // this, drawing each frame whole would pass the comparison as well.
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
            // The work reads the flip counter when it runs, not when it is asked for, so the value
            // noted tells on which side of the present it ran. It holds a pointer to this widget,
            // which must live until then.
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
    // The present has raised the counter by one. Work done during the drawing would have noted the
    // older value, flips.
    ASSERT_EQ(app.mFPSFlipCount, flips + 1);
    // Asked in the signature pass and in the drawing, done after the present.
    EXPECT_EQ(asker.done_at, (std::vector<int>{flips + 1, flips + 1}));
    int now = 0;
    // No frame is under way, so the function has run by the time the call returns and the counter
    // can be checked at once.
    app.AfterPresent([&] { ++now; });
    EXPECT_EQ(now, 1);
    // Asked for the next present outside a frame, it waits for that present.
    int next = 0;
    app.AfterNextPresent([&] { next = app.mFPSFlipCount; });
    EXPECT_EQ(next, 0);
    // The asker draws the same as before, so nothing but the passing of a second makes the next
    // frame due.
    app.mFakeClock.Advance(1000);
    ASSERT_TRUE(app.DrawDirtyStuff());
    // The first frame made it flips + 1 and this one flips + 2, so the function ran after the
    // second present and not before it.
    EXPECT_EQ(next, flips + 2);
    app.mWidgetManager->RemoveWidget(&asker);
}

} // namespace
