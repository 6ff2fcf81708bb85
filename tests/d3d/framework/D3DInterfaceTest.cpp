// The 3D interface: device creation and its limits, the application drawing
// through it or in software, the frame's end with its bars, the cursor, the
// drawing state and the error check.
#include "framework_test_util.h"

#include "d3d/framework/CursorImageDrawer.h"

#include "appkit/AppKit.h"
#include "sexy/Widget.h"
#include "sexy/WidgetManager.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <m/log.h>
#include <win/registry.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

using namespace Sexy;
using fwtest::InterfaceTest;
namespace d3d = orvex::g::d3d;

// The process works in its own folder, so its log file is its own.
const bool in_own_folder = [] {
    // Runs while the globals are initialised, before the first test can write a line to the log.
    std::filesystem::current_path(fwtest::scratch().path());
    return true;
}();

// Counts how often the text occurs in the log as it is on disk now; a log that does not exist yet
// counts as 0. The log gathers lines from all tests of the process, so callers compare with a
// count taken earlier or ask for a minimum.
int log_count(const std::string& text) {
    std::ifstream in(orvex::log_file_name());
    std::stringstream s;
    s << in.rdbuf();
    const std::string all = s.str();
    int n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
}

// Paints its whole area red. Coordinates in Draw are relative to the widget, so the place on the
// screen comes from Resize alone.
struct Fill : Widget {
    void Draw(Graphics* g) override {
        g->SetColor(Color(255, 0, 0));
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

// The application with its frame steps reachable.
struct App : appkit::FakeApp {
    using FakeApp::DrawOverlays;
    using FakeApp::DrawScreen;
    // Null when the installed interface is of another type, or when there is none.
    D3DInterface* iface() const { return dynamic_cast<D3DInterface*>(mInterface3D.get()); }
    // Opens the window of a picture size with the interface installed and the 3D mode on.
    void start(int w, int h) {
        // The size, the interface and the 3D flag have to be in place before InitAndFlush, which
        // opens the window and works with what it finds.
        mWidth = w;
        mHeight = h;
        SetInterface3D(std::make_unique<D3DInterface>(this));
        mIs3D = true;
        InitAndFlush();
    }
};

class AppDrawing : public ::testing::Test {
protected:
    // Each test begins without faults, with call counts at 0 and with its registry in a file of
    // the scratch folder. The exact Present counts below rely on that.
    void SetUp() override {
        fwtest::scratch();
        d3d9_standin::reset_faults();
        d3d9_standin::reset_call_counts();
        win::set_registry_file((fwtest::scratch().path() / "registry.txt").string());
    }
    void TearDown() override { d3d9_standin::reset_faults(); }
};

TEST_F(AppDrawing, DrawsThroughTheInterfaceOrInSoftwareWhenTheDeviceFails) {
    for (bool fails : {false, true}) {
        // An adapter that offers no device type: no device can be made.
        std::optional<d3d9kit::AdapterScript> script;
        // Declared before the application and filled in the failing turn alone, so the description
        // of the adapter outlives the application that uses it.
        if (fails) script.emplace(fwtest::scratch(), "adapter\ndevices\n");
        App app;
        app.start(320, 240);
        ASSERT_NE(app.iface(), nullptr);
        EXPECT_EQ(app.Drawing3D(), !fails);
        Fill fill;
        // Covers columns 100 to 149 and rows 100 to 119. The probe at (120, 110) lies inside and
        // the one at (10, 10) outside.
        fill.Resize(100, 100, 50, 20);
        app.mWidgetManager->AddWidget(&fill);
        ASSERT_TRUE(app.DrawScreen());
        app.DrawOverlays();
        if (fails) {
            ASSERT_NE(app.GetScreenImage(), nullptr) << "the software screen";
            // The mask drops the alpha byte, so just the colour is compared.
            EXPECT_EQ(appkit::ScreenPixel(app, 120, 110) & 0xFFFFFF, 0xFF0000u);
        } else {
            EXPECT_EQ(app.GetScreenImage(), nullptr);
            // Drawing the screen and the overlays leaves the scene open, as the frame is not
            // finished yet. Redraw below ends the scene, brings the drawing depth back to 0 and
            // presents once.
            EXPECT_TRUE(app.iface()->scene_begun());
            int w = 0, h = 0;
            std::vector<std::uint32_t> px;
            ASSERT_TRUE(d3d9_standin::debug_read_back_buffer(app.iface()->device().device_p(), px, w, h));
            ASSERT_EQ(w, 320);
            EXPECT_EQ(px[110 * w + 120] & 0xFFFFFF, 0xFF0000u);
            EXPECT_EQ(px[10 * w + 10] & 0xFFFFFF, 0u);
            app.Redraw(nullptr);
            EXPECT_FALSE(app.iface()->scene_begun());
            EXPECT_EQ(app.iface()->drawing_depth(), 0);
            EXPECT_EQ(d3d9_standin::call_count(d3d9_standin::Method::Present), 1u);
        }
        // The widget is a local declared after the application and is destroyed first, so it has
        // to leave the manager while both still exist.
        app.mWidgetManager->RemoveWidget(&fill);
    }
}

TEST_F(AppDrawing, AFrameWithoutDrawingIsLoggedOnceAndPresented) {
    App app;
    app.start(160, 120);
    ASSERT_TRUE(app.Drawing3D());
    const int before = log_count("Flush without drawing");
    // Makes the first redraw pass for a frame that was drawn. That redraw uses the mark up, so the
    // second one finds none and writes the line. Both present, logged or not.
    app.mFramesSinceFlush = 1;
    EXPECT_TRUE(app.iface()->redraw());
    EXPECT_EQ(log_count("Flush without drawing"), before);
    EXPECT_TRUE(app.iface()->redraw());
    EXPECT_EQ(log_count("Flush without drawing"), before + 1);
    EXPECT_EQ(d3d9_standin::call_count(d3d9_standin::Method::Present), 2u);
}

TEST_F(AppDrawing, AnUnchangedFrameIsLeftUndrawnUntilTheDeviceLosesThePicture) {
    App app;
    app.start(160, 120);
    ASSERT_TRUE(app.Drawing3D());
    Fill fill;
    fill.Resize(10, 10, 50, 20);
    app.mWidgetManager->AddWidget(&fill);
    EXPECT_TRUE(app.DrawDirtyStuff());
    // 16 ms is one frame, well short of the second after which an unchanged screen is presented
    // again.
    app.mFakeClock.Advance(16);
    EXPECT_FALSE(app.DrawDirtyStuff()) << "the window shows that picture still";
    EXPECT_EQ(d3d9_standin::call_count(d3d9_standin::Method::Present), 1u);
    // Stands for the loss of the device's surfaces. The widget has not changed, so the missing
    // picture is the sole reason for the next draw.
    app.iface()->release_textures();
    app.mFakeClock.Advance(16);
    EXPECT_TRUE(app.DrawDirtyStuff()) << "drawn again once the device lost its surfaces";
    EXPECT_EQ(d3d9_standin::call_count(d3d9_standin::Method::Present), 2u);
    app.mWidgetManager->RemoveWidget(&fill);
}

// The pixels of the window itself (what presents copied there, rows counted
// from the top), painted and read behind the device's back; the GL state
// touched is put back.
void paint_window(SDL_Window* window, int x, int y, int w, int h) {
    // Whatever is changed below is read first, because the device keeps its own idea of the GL
    // state and would go on drawing with a wrong one.
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    GLint draw = 0, box[4] = {};
    GLfloat colour[4] = {};
    GLboolean mask[4] = {};
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glEnable(GL_SCISSOR_TEST);
    // OpenGL counts rows from the bottom: for y = 0 and h = 6 in a window 240 high, the box starts
    // at 240 - 0 - 6 = 234.
    glScissor(x, dh - y - h, w, h);
    // glClear obeys the colour mask, so a channel the device had switched off would keep its old
    // value without this.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissor) glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
}

// Returns the pixel as 0xRRGGBB without alpha. The position counts from the top left, as in the
// picture.
std::uint32_t window_pixel(SDL_Window* window, int x, int y) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    GLint read = 0, buffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The read buffer belongs to the bound framebuffer. It is therefore saved after the window is
    // bound and put back before the earlier framebuffer returns; the other way round it would land
    // on the wrong one.
    glGetIntegerv(GL_READ_BUFFER, &buffer);
    glReadBuffer(GL_BACK);
    GLubyte p[4] = {};
    // A single row, so the flip is dh - 1 - y: row 2 of a window 240 high is GL row 237.
    glReadPixels(x, dh - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    glReadBuffer(GLenum(buffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

// A second after the last drawn frame an unchanged screen is presented again
// as the back buffer holds it, not drawn again, with nothing of it copied to
// a window that keeps its picture; unless something is drawn over the
// picture at every frame (the overlays, the interface's cursor).
TEST_F(AppDrawing, AnUnchangedScreenIsPresentedOnceASecondWithoutBeingDrawnAgain) {
    struct Case {
        const char* name;
        std::function<void(App&)> setup;
        bool drawn_again;
    };
    // Half transparent: drawn over itself it shows otherwise.
    struct Arrow : BaseCursorDrawer {
        void draw(Graphics* g, int x, int y) override {
            // Over the red fill the first draw leaves red at about 127 and blue at 128. A second
            // draw on the same picture would leave about 63 and 192, so a cursor drawn twice shows
            // up in the comparison with the earlier back buffer.
            g->SetColor(Color(0, 0, 255, 128));
            g->FillRect(x, y, 8, 8);
        }
    };
    const Case cases[] = {
        {"plain", nullptr, false},
        {"coordinates_shown",
         [](App& app) {
             app.mShowFPS = true;
             app.mShowFPSMode = FPS_SHOWCOORDS;
         },
         true},
        {"custom_cursor",
         [](App& app) {
             app.SetCursorDrawer(CURSOR_HAND, std::make_shared<Arrow>());
             app.SetCursor(CURSOR_HAND);
             app.EnableCustomCursors(true);
             app.SetCursorPos(20, 15);
             // The cursor thread hands the pointer to the interface within
             // its next turns; the first frame draws it where it is then.
             for (int turn = 0; turn < 400; ++turn) {
                 // Waits up to 400 * 5 ms = 2 seconds for the other thread and goes on as soon as
                 // the position has arrived. Without the wait the first frame could show the
                 // cursor elsewhere and the later comparison would fail.
                 const Point p = app.iface()->cursor_position();
                 if (p.mX == 20 && p.mY == 15) break;
                 SDL_Delay(5);
             }
             EXPECT_EQ(app.iface()->cursor_position().mX, 20);
         },
         true},
    };
    auto back_buffer = [](App& app) {
        int w = 0, h = 0;
        std::vector<std::uint32_t> px;
        EXPECT_TRUE(d3d9_standin::debug_read_back_buffer(app.iface()->device().device_p(), px, w, h));
        EXPECT_EQ(w, 320);
        // Drops alpha, so two back buffers compare by their colours.
        for (auto& p : px) p &= 0xFFFFFF;
        return px;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d3d9_standin::reset_call_counts();
        App app;
        app.start(320, 240);
        ASSERT_TRUE(app.Drawing3D());
        if (c.setup) c.setup(app);
        Fill fill;
        fill.Resize(10, 10, 50, 20);
        app.mWidgetManager->AddWidget(&fill);
        ASSERT_TRUE(app.DrawDirtyStuff());
        app.mFakeClock.Advance(16);
        // Nothing changed within 16 ms, so no frame is due. This shows that the frame after the
        // longer pause comes from the elapsed time.
        ASSERT_FALSE(app.DrawDirtyStuff());
        const std::vector<std::uint32_t> shown = back_buffer(app);
        SDL_Window* window = app.GetWindow()->sdl;
        // Whether this window's back buffer keeps its pixels over a swap.
        paint_window(window, 310, 0, 10, 6);
        SDL_GL_SwapWindow(window);
        // Whether a swap keeps the back buffer is up to the driver, so it is measured: paint a
        // corner magenta, swap and look at (315, 2), inside columns 310 to 319 and rows 0 to 5.
        const bool keeps = window_pixel(window, 315, 2) == 0xFF00FFu;
        // Painted again because the trial swap may have lost the first paint. From here on magenta
        // in the corner means that nothing was copied over it.
        paint_window(window, 310, 0, 10, 6);
        // Taken after the set-up and the first frames, so the differences below belong to the one
        // frame after the pause.
        const std::uint64_t presents = d3d9_standin::call_count(d3d9_standin::Method::Present),
                            scenes = d3d9_standin::call_count(d3d9_standin::Method::BeginScene);
        const int unlogged = log_count("Flush without drawing");
        app.mFakeClock.Advance(1000);
        EXPECT_TRUE(app.DrawDirtyStuff());
        EXPECT_EQ(d3d9_standin::call_count(d3d9_standin::Method::Present), presents + 1);
        EXPECT_EQ(log_count("Flush without drawing"), unlogged) << "a frame of the drawing step";
        // A scene is begun when something is drawn. The plain case presents without one; the
        // overlay and cursor cases need at least one.
        EXPECT_EQ(d3d9_standin::call_count(d3d9_standin::Method::BeginScene) > scenes, c.drawn_again) << "drawn";
        // The magenta may remain in one case alone: the window keeps its pixels and the frame was
        // not drawn again. If the window does not keep them, or the frame was drawn, the picture
        // is copied and covers the corner.
        EXPECT_EQ(window_pixel(window, 315, 2) == 0xFF00FFu, keeps && !c.drawn_again) << "copied to the window";
        EXPECT_TRUE(back_buffer(app) == shown) << "the picture as it was";
        // Inside the fill, which ends at column 59 and row 29, and clear of the cursor's square
        // from (20, 15) to (27, 22).
        EXPECT_EQ(window_pixel(window, 55, 27), 0xFF0000u);
        app.mWidgetManager->RemoveWidget(&fill);
    }
}

// Pictures over a patterned background: a sprite that moves under a
// half-transparent pane, a fill that changes colour, a fill that goes.
struct Scenery : Widget {
    std::unique_ptr<MemoryImage> back = fwtest::pattern(320, 240, [](int x, int y) {
        return 0xFF000000u | std::uint32_t(x & 0xFF) << 16 | std::uint32_t(y * 2) << 8 | std::uint32_t((x ^ y) & 0xFF);
    });
    std::unique_ptr<MemoryImage> sprite = fwtest::pattern(
        12, 10, [](int x, int y) { return 0xC0000000u | std::uint32_t(x * 20) << 16 | std::uint32_t(y * 25); });
    std::unique_ptr<MemoryImage> pane = fwtest::pattern(20, 20, [](int, int) { return 0x8000FF00u; });
    int x = 10;
    Color fill{0, 0, 255};
    bool mark = true;
    // The order matters to the test: the sprite is drawn before the pane, so it shows through
    // where they overlap. Redrawing a part has to repeat the layers below and above the change, or
    // the blended colours come out wrong.
    void Draw(Graphics* g) override {
        g->DrawImage(back.get(), 0, 0);
        g->DrawImage(sprite.get(), x, 40);
        g->DrawImage(pane.get(), 30, 35);
        g->SetColor(fill);
        g->FillRect(120, 90, 20, 15);
        if (mark) {
            g->SetColor(Color(255, 255, 0));
            g->FillRect(5, 100, 8, 8);
        }
    }
};

// Each changed frame redraws only where its drawing differs from the last
// frame's, and shows what the frame drawn whole shows.
TEST_F(AppDrawing, AChangedFrameRedrawsOnlyWhereItDiffersWithTheWholeFramesPixels) {
    App app;
    app.start(320, 240);
    ASSERT_TRUE(app.Drawing3D());
    Scenery scene;
    scene.Resize(0, 0, 320, 240);
    app.mWidgetManager->AddWidget(&scene);
    auto back_buffer = [&] {
        int w = 0, h = 0;
        std::vector<std::uint32_t> px;
        EXPECT_TRUE(d3d9_standin::debug_read_back_buffer(app.iface()->device().device_p(), px, w, h));
        EXPECT_EQ(w, 320);
        return px;
    };
    // The first two frames are drawn to settle the scene, so that each later step differs from its
    // predecessor by its own change alone.
    ASSERT_TRUE(app.DrawDirtyStuff());
    // Pictures made since the pass before are known by their pixels, then by
    // their serials: the second frame differs once everywhere.
    app.mFakeClock.Advance(16);
    scene.MarkDirty();
    ASSERT_TRUE(app.DrawDirtyStuff());
    struct Step {
        const char* name;
        std::function<void()> change;
        bool partial;
    };
    // The steps build on each other: the sprite goes from x = 10 to 14, to 30 and then to 314. At
    // 30 it covers columns 30 to 41 and rows 40 to 49, wholly under the pane. At 314 its 12
    // columns reach past the edge at 320 and six remain. The last step changes no drawing but
    // marks the widget dirty, and that must give a whole frame.
    const Step steps[] = {
        {"moved", [&] { scene.x = 14; }, true},
        {"moved_under_the_pane", [&] { scene.x = 30; }, true},
        {"recoloured", [&] { scene.fill = Color(255, 0, 0); }, true},
        {"gone", [&] { scene.mark = false; }, true},
        {"half_off_the_edge", [&] { scene.x = 314; }, true},
        {"marked_dirty_alike", [&] { scene.MarkDirty(); }, false},
    };
    // A corner no change reaches, painted behind the frames' back.
    const RECT corner{310, 0, 320, 6};
    // Pixel (315, 2), index 955, lies inside the corner of columns 310 to 319 and rows 0 to 5.
    const std::size_t in_corner = 2 * 320 + 315;
    for (const Step& step : steps) {
        // Clears through the device and not through a Graphics, so the frame's drawing knows
        // nothing of it. Magenta survives a partial redraw and is covered by a whole one.
        app.iface()->device().clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF00FF, 0, 1.0f);
        step.change();
        app.mFakeClock.Advance(16);
        ASSERT_TRUE(app.DrawDirtyStuff()) << step.name;
        const std::vector<std::uint32_t> changed = back_buffer();
        EXPECT_EQ(changed[in_corner] == 0xFFFF00FFu, step.partial) << step.name;
        // The picture counts as lost: the next frame is drawn whole.
        app.iface()->release_textures();
        app.mFakeClock.Advance(16);
        ASSERT_TRUE(app.DrawDirtyStuff()) << step.name;
        const std::vector<std::uint32_t> whole = back_buffer();
        // A whole frame draws the background over the corner, so the magenta must be gone. That
        // also confirms that this frame can serve as the reference.
        EXPECT_NE(whole[in_corner], 0xFFFF00FFu) << step.name;
        int differ = 0;
        // Compares the partly redrawn picture with the whole one pixel by pixel. The corner is
        // left out because it was painted on purpose and differs after a partial redraw.
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (!(x >= corner.left && y < corner.bottom)) {
                    const std::size_t i = std::size_t(y) * 320 + std::size_t(x);
                    differ += (changed[i] & 0xFFFFFF) != (whole[i] & 0xFFFFFF);
                }
        EXPECT_EQ(differ, 0) << step.name;
    }
    app.mWidgetManager->RemoveWidget(&scene);
}

TEST_F(AppDrawing, NothingIsDrawnWhileMinimised) {
    App app;
    app.start(160, 120);
    ASSERT_TRUE(app.Drawing3D());
    app.mMinimized = true;
    // Set to 0 after the start, so that drawing done while the window opened does not count.
    d3d9_standin::reset_call_counts();
    {
        // The inner braces end the Graphics before the checks, so whatever it does on its way out
        // is counted too.
        Graphics g(app.iface()->screen_image());
        g.FillRect(0, 0, 10, 10);
    }
    EXPECT_EQ(d3d9_standin::call_count(d3d9_standin::Method::DrawPrimitiveUP), 0u);
    EXPECT_EQ(d3d9_standin::call_count(d3d9_standin::Method::BeginScene), 0u);
    EXPECT_FALSE(app.iface()->scene_begun());
}

TEST_F(AppDrawing, FailuresAreRecordedUnderTheApplicationsKey) {
    App app;
    // The error is stored under the key of the application, so the key has to be set before the
    // failing call. No window or device is needed for this.
    app.mRegKey = "Orvexworks\\D3dTest";
    // True means failure: a good result returns false and, as the value read below shows, the
    // failing call leaves its name and the name of the error code.
    EXPECT_FALSE(CheckDXError(D3D_OK, "Lock Texture"));
    EXPECT_TRUE(CheckDXError(D3DERR_INVALIDCALL, "Lock Texture"));
    std::string value;
    ASSERT_TRUE(app.RegistryReadString("Test3D\\RuntimeError", value));
    EXPECT_EQ(value, "Lock Texture: D3DERR_INVALIDCALL");
    EXPECT_GE(log_count("Lock Texture: D3DERR_INVALIDCALL"), 1);
}

// ---- Device creation ----

class Creation : public InterfaceTest {};

TEST_F(Creation, LimitsAndFramePacingComeFromTheDevice) {
    // The script stretches the limits: textures of 4096, an aspect ratio of 0 and a display rate
    // of 0. The interface cuts the size to 2048, takes the aspect 0 as 65536 and paces at 16 ms,
    // so no zero reaches a division.
    const d3d9kit::AdapterScript script(fwtest::scratch(), "adapter\nmax_texture 4096 4096\naspect 0\ncurrent 1024 768 0 X8R8G8B8\n"
                                                             "mode X8R8G8B8 1024 768 0\n");
    ASSERT_TRUE(start(64, 48));
    const TextureLimits& l = texture_limits();
    EXPECT_EQ(l.max_width, 2048);
    EXPECT_EQ(l.max_height, 2048);
    EXPECT_EQ(l.min_width, 2);
    EXPECT_EQ(l.max_aspect, 65536);
    EXPECT_EQ(l.formats, 7);
    EXPECT_FALSE(l.power_of_two);
    EXPECT_EQ(iface().ms_per_frame(), 16) << "a display without a rate paces at 16 ms";
    EXPECT_EQ(iface().content_rect(), Rect(0, 0, 64, 48));
}

TEST_F(Creation, PerfHudAdapterUsesTheReferenceDevice) {
    const d3d9kit::AdapterScript script(fwtest::scratch(),
                                        "adapter\ndescription Plain\ncurrent 1024 768 75 X8R8G8B8\n"
                                        "mode X8R8G8B8 1024 768 75\npow2 1\n"
                                        "adapter\ndescription NVIDIA PerfHUD\ncurrent 1024 768 75 X8R8G8B8\n"
                                        "mode X8R8G8B8 1024 768 75\npow2 1\n");
    // The two adapters differ in their description alone, so the choice of the second one, ordinal
    // 1, rests on that text.
    ASSERT_TRUE(start(64, 48));
    EXPECT_EQ(device().device_type(), d3d::device_ref);
    ASSERT_NE(device().adapter_record(), nullptr);
    EXPECT_EQ(device().adapter_record()->ordinal, 1);
    EXPECT_EQ(iface().refresh_rate(), 75);
    // 1000 / 75 = 13.3, cut to 13 whole milliseconds.
    EXPECT_EQ(iface().ms_per_frame(), 13);
    EXPECT_TRUE(texture_limits().power_of_two);
}

TEST_F(Creation, AnUnknownDisplayFormatFailsTheDevice) {
    // Set before start(), because the display format is asked for while the device is being made.
    d3d9_standin::faults().display_mode_unknown = true;
    EXPECT_FALSE(start(64, 48));
}

TEST(Limits, WithoutATextureMaximumTheSmallLimitsStay) {
    D3DCAPS9 caps{};
    // One missing maximum is enough: the height of 4096 and the aspect of 8 are ignored too, and
    // the set of 64 x 64 with aspect 1 stays. Once the width is given, the size is cut to 2048 and
    // the aspect of 8 is taken over.
    caps.MaxTextureWidth = 0;
    caps.MaxTextureHeight = 4096;
    caps.MaxTextureAspectRatio = 8;
    set_texture_limits(caps);
    EXPECT_EQ(texture_limits().max_width, 64);
    EXPECT_EQ(texture_limits().max_height, 64);
    EXPECT_EQ(texture_limits().min_width, 64);
    EXPECT_EQ(texture_limits().max_aspect, 1);
    caps.MaxTextureWidth = 4096;
    set_texture_limits(caps);
    EXPECT_EQ(texture_limits().max_width, 2048);
    EXPECT_EQ(texture_limits().max_aspect, 8);
    // The limits are shared by the whole process, so they are put back for the tests that follow.
    reset_texture_limits();
}

// ---- Frame, screen and bars ----

class Screen : public InterfaceTest {
protected:
    // Presents a frame of the app's screen showing the picture at its corner.
    void present(appkit::FakeApp& app, Image* picture) {
        // Marks the frame as drawn, so the redraw does not take it for one without drawing.
        app.mFramesSinceFlush = 1;
        Image* screen = iface().screen_image();
        screen->begin_draw();
        {
            // The Graphics has to be gone before redraw() finishes the frame it draws on.
            Graphics g(screen);
            g.DrawImage(picture, 0, 0);
        }
        iface().redraw();
    }
};

TEST_F(Screen, ContentRectangleOfThePicture) {
    struct Row {
        int W, H;
        RECT content;
        bool target;
    };
    // The picture is 1024 x 768. In 1920 x 1080 the height decides: 1080 / 768 * 1024 = 1440
    // columns, and (1920 - 1440) / 2 = 240 are left on each side. In 1280 x 1024 an exact fit
    // would be 960 rows with bars of 32, yet the picture is expected to fill the window. At its
    // own size it needs no offscreen target, as nothing is stretched.
    for (Row r : {Row{1920, 1080, {240, 0, 1680, 1080}, true}, Row{1280, 1024, {0, 0, 1280, 1024}, true},
                  Row{1024, 768, {0, 0, 1024, 768}, false}}) {
        ASSERT_TRUE(start(r.W, r.H));
        D3dScreenImage screen(&iface());
        screen.set_size(1024, 768);
        EXPECT_EQ(screen.content().left, r.content.left) << r.W;
        EXPECT_EQ(screen.content().top, r.content.top) << r.W;
        EXPECT_EQ(screen.content().right, r.content.right) << r.W;
        EXPECT_EQ(screen.content().bottom, r.content.bottom) << r.W;
        screen.create_target();
        EXPECT_EQ(screen.offscreen_target() != nullptr, r.target) << r.W;
        // The targets go while the interface and its device still exist. After that the interface
        // is dropped before its window, and the next row starts anew.
        screen.release_targets();
        iface_.reset();
        window_.reset();
    }
}

TEST_F(Screen, FlushCopiesThePictureAndClearsOnlyTheBars) {
    // A 4:3 picture in a 16:9 window: bars left and right.
    appkit::FakeApp app;
    app.mWidth = 96;
    app.mHeight = 72;
    app.mFramesSinceFlush = 1;
    ASSERT_TRUE(start_on(&app, 192, 108));
    // 108 / 72 = 1.5, so the picture is 96 * 1.5 = 144 wide and each bar is (192 - 144) / 2 = 24.
    // The rectangle holds position and size, not two corners.
    EXPECT_EQ(iface().content_rect(), Rect(24, 0, 144, 108));
    // White everywhere first: a bar that reads black afterwards was really cleared, and was not
    // just black from the start.
    device().clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0, 1.0f);
    Image* screen = iface().screen_image();
    screen->begin_draw();
    {
        Graphics g(screen);
        g.SetColor(Color(0, 255, 0));
        g.FillRect(0, 0, 96, 72);
    }
    EXPECT_TRUE(iface().redraw());
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = back_buffer(w, h);
    ASSERT_EQ(w, 192);
    // Column 10 lies in the left bar, which ends at 23, and column 180 in the right one, which
    // begins at 24 + 144 = 168.
    EXPECT_EQ(px[50 * w + 10] & 0xFFFFFF, 0u) << "left bar";
    EXPECT_EQ(px[50 * w + 180] & 0xFFFFFF, 0u) << "right bar";
    EXPECT_EQ(px[50 * w + 96] & 0xFFFFFF, 0x00FF00u) << "the stretched picture";
    EXPECT_EQ(px[0 * w + 30] & 0xFFFFFF, 0x00FF00u);
}

// A picture filling the back buffer stays in it after the present.
TEST_F(Screen, APictureFillingTheBackBufferIsKeptAfterThePresent) {
    appkit::FakeApp app;
    app.mWidth = 32;
    app.mHeight = 32;
    ASSERT_TRUE(start_on(&app, 32, 32));
    auto picture = fwtest::pattern(32, 32, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 8) << 16 | std::uint32_t(y * 8); });
    present(app, picture.get());
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = back_buffer(w, h);
    ASSERT_EQ(w, 32);
    // Pixel (7, 5) has red 7 * 8 = 56 and blue 5 * 8 = 40, so a picture that was shifted, flipped
    // or lost would not match here.
    EXPECT_EQ(px[5 * 32 + 7] & 0xFFFFFF, picture->GetBits()[5 * 32 + 7] & 0xFFFFFF);
}

TEST_F(Screen, ALostDeviceDrawsTheSameFrameAfterItsReset) {
    appkit::FakeApp app;
    app.mWidth = 32;
    app.mHeight = 32;
    ASSERT_TRUE(start_on(&app, 64, 64));
    auto picture = fwtest::pattern(32, 32, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 8) << 16 | std::uint32_t(y * 8); });
    auto frame = [&] {
        present(app, picture.get());
        int w = 0, h = 0;
        return back_buffer(w, h);
    };
    const std::vector<std::uint32_t> before = frame();
    // The first draw made the texture. The check at the end shows that it exists again after the
    // reset threw it away.
    EXPECT_NE(picture->mTextureData, nullptr);
    // One present reports the device as lost. The frames after it have to take the interface
    // through the reset without help from the test.
    d3d9_standin::faults().lost_frames = 1;
    frame(); // presented while lost
    frame(); // the device resets: every texture goes and is made again
    EXPECT_GE(d3d9_standin::call_count(d3d9_standin::Method::Reset), 1u);
    // The reference is the frame from before the loss, compared whole, so a render state or
    // texture that was not restored would show.
    EXPECT_EQ(frame(), before);
    EXPECT_NE(picture->mTextureData, nullptr);
}

// Opaque pictures and fills on the screen replace what lies under them
// without blending (a fill by a clear of its clipped rectangle); translucent
// ones drawn after them blend again.
TEST_F(Screen, OpaquePicturesCoverWhatLiesUnderAndTranslucentOnesStillBlend) {
    appkit::FakeApp app;
    app.mWidth = 64;
    app.mHeight = 64;
    app.mFramesSinceFlush = 1;
    ASSERT_TRUE(start_on(&app, 64, 64));
    auto opaque = fwtest::pattern(16, 16, [](int x, int y) {
        return 0xFF000000u | std::uint32_t(x * 16) << 16 | std::uint32_t(y * 16) << 8 | 0x40u;
    });
    auto glass = fwtest::pattern(16, 16, [](int, int) { return 0x800000FFu; });
    Image* screen = iface().screen_image();
    screen->begin_draw();
    {
        Graphics g(screen);
        g.SetColor(Color(255, 0, 0));
        g.FillRect(0, 0, 64, 64);
        g.DrawImage(opaque.get(), 4, 4);
        g.DrawImage(glass.get(), 24, 4);
        // The same spot gets an opaque picture and then a translucent one, which shows that
        // blending switched off for the first is on again for the second.
        g.DrawImage(opaque.get(), 44, 24);
        g.DrawImage(glass.get(), 44, 24);
        // An opaque fill inside a clip.
        g.SetClipRect(0, 44, 20, 10);
        // The clip leaves columns 0 to 19 and rows 44 to 53 of a fill asked for the whole screen.
        g.SetColor(Color(0, 255, 0));
        g.FillRect(0, 0, 64, 64);
    }
    // The picture is the back buffer itself: read before the present.
    screen->end_draw();
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = back_buffer(w, h);
    ASSERT_EQ(w, 64);
    // Allows a difference of 1 in each of the three colour channels, since blending may round
    // either way. Alpha is not compared.
    auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 1) return false;
        return true;
    };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const std::uint32_t texel = opaque->GetBits()[y * 16 + x];
            EXPECT_EQ(px[std::size_t(4 + y) * 64 + std::size_t(4 + x)] & 0xFFFFFF, texel & 0xFFFFFF) << x << ", " << y;
            // Half the glass over the red fill and over the opaque picture.
            EXPECT_TRUE(near(px[std::size_t(4 + y) * 64 + std::size_t(24 + x)], 0x7F0080u)) << x << ", " << y;
            const std::uint32_t r = (texel >> 16) & 0xFF, gr = (texel >> 8) & 0xFF, b = texel & 0xFF;
            // The glass is blue with alpha 128, so 127 / 255 of the picture remains and blue gains
            // 128. A texel with red 240 and blue 64 gives red 119 and blue 31 + 128 = 159.
            const std::uint32_t mixed = (r * 127 / 255) << 16 | (gr * 127 / 255) << 8 | (b * 127 / 255 + 128);
            EXPECT_TRUE(near(px[std::size_t(24 + y) * 64 + std::size_t(44 + x)], mixed)) << x << ", " << y;
        }
    // The three probes are inside the clip at (10, 48), to its right at (30, 48) and above it at
    // (10, 40). The last two keep the red of the first fill.
    EXPECT_EQ(px[48 * 64 + 10] & 0xFFFFFF, 0x00FF00u) << "inside the clip";
    EXPECT_EQ(px[48 * 64 + 30] & 0xFFFFFF, 0xFF0000u) << "beside the clip";
    EXPECT_EQ(px[40 * 64 + 10] & 0xFFFFFF, 0xFF0000u) << "above the clip";
}

// The frame log hears the draws of the interface made for its app, and of no
// other: the observer goes with that interface even when the log was closed
// before it (the interface does not ask its app again as it goes, the app may
// be gone by then).
TEST_F(Screen, TheFrameLogHearsOnlyTheInterfaceMadeForItsApp) {
    const std::string file = (fwtest::scratch().path() / "frames.log").string();
    appkit::FakeApp app;
    app.mWidth = 32;
    app.mHeight = 32;
    auto picture = fwtest::pattern(32, 32, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 8) << 16 | std::uint32_t(y * 8); });
    // Presents one frame, closes it in the log and counts the lines that begin with "draw ". A
    // result of 0 for rfind with position 0 means the line starts with that text.
    auto draws = [&] {
        present(app, picture.get());
        app.mFrameLog.EndFrame(0, 0, 0, true);
        std::ifstream in(file);
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.rfind("draw ", 0) == 0;
        return n;
    };
    ASSERT_TRUE(app.mFrameLog.Open(file));
    ASSERT_TRUE(start_on(&app, 64, 64));
    EXPECT_GT(draws(), 0) << "the app's own interface";
    // An empty name closes the log while the interface still exists, so the interface goes at a
    // time when its app has no log open.
    app.mFrameLog.Open("");
    iface_.reset();
    // The new interface has no app, and present() uses the app for its frame mark alone. The file
    // is then opened again; the count covers the whole file, so 0 also means that the lines of the
    // first part are gone.
    ASSERT_TRUE(start_on(nullptr, 64, 64));
    ASSERT_TRUE(app.mFrameLog.Open(file));
    EXPECT_EQ(draws(), 0) << "an interface of no app after the app's went";
}

// ---- Cursor ----

class Cursor : public InterfaceTest {};

TEST_F(Cursor, DrawerChangesAreReported) {
    ASSERT_TRUE(start(64, 48));
    EXPECT_FALSE(iface().set_cursor_image(nullptr)) << "no drawer was set";
    auto drawer = std::make_shared<CursorImageDrawer>(nullptr);
    // The return value tells whether anything changed, so setting the same drawer twice gives true
    // and then false.
    EXPECT_TRUE(iface().set_cursor_drawer(drawer));
    EXPECT_FALSE(iface().set_cursor_drawer(drawer));
    // Setting a picture replaces the drawer by a CursorImageDrawer for it, and setting none
    // removes the drawer altogether.
    EXPECT_TRUE(iface().set_cursor_image(std::shared_ptr<Image>(fwtest::solid(4, 4, 0xFFFFFFFF))));
    EXPECT_NE(std::dynamic_pointer_cast<CursorImageDrawer>(iface().cursor_drawer()), nullptr);
    EXPECT_TRUE(iface().set_cursor_image(nullptr));
    EXPECT_EQ(iface().cursor_drawer(), nullptr);
    // The position is kept as given, below zero and beyond 16 bits, with no cut to the window.
    iface().set_cursor_position(-5, 70000);
    EXPECT_EQ(iface().cursor_position(), Point(-5, 70000));
}

TEST_F(Cursor, RedrawDrawsTheCursorOnThePicture) {
    ASSERT_TRUE(start(64, 48));
    iface().set_cursor_image(std::shared_ptr<Image>(fwtest::solid(5, 5, 0xFF0000FF)));
    iface().set_cursor_position(20, 10);
    d3d9_standin::reset_call_counts();
    // Black everywhere, so each blue pixel found later comes from the cursor.
    device().clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 1.0f);
    // Read the picture before the bars (here the whole back buffer) are cleared.
    std::vector<std::uint32_t> seen;
    d3d9_standin::set_call_log(nullptr);
    // Draws the cursor by hand between begin_drawing() and end_drawing() and reads the back buffer
    // before the frame is finished.
    iface().begin_drawing();
    {
        Graphics g(iface().screen_image());
        iface().cursor_drawer()->draw(&g, 20, 10);
    }
    int w = 0, h = 0;
    seen = back_buffer(w, h);
    iface().end_drawing();
    EXPECT_EQ(seen[10 * w + 20] & 0xFFFFFF, 0x0000FFu);
    // 5 / 2 = 2, so the cursor covers columns 18 to 22 and rows 8 to 12. (18, 8) is its first
    // corner and (17, 7) lies just outside.
    EXPECT_EQ(seen[8 * w + 18] & 0xFFFFFF, 0x0000FFu) << "centred on the position";
    EXPECT_EQ(seen[7 * w + 17] & 0xFFFFFF, 0u);
    EXPECT_TRUE(iface().redraw());
    // One draw came from the cursor drawn by hand since the counts were reset, so a second one has
    // to come from redraw().
    EXPECT_GE(d3d9_standin::call_count(d3d9_standin::Method::DrawPrimitiveUP), 2u) << "the redraw drew the cursor";
}

// ---- Drawing state ----

class State : public InterfaceTest {};

TEST_F(State, FirstDrawOfAFrameRunsWithTheFrameDefaults) {
    ASSERT_TRUE(start(64, 48));
    auto rt = target(16, 16);
    Graphics g(rt.get());
    // These settings go against the frame's defaults on purpose, so the checks can tell which of
    // the two the device received.
    g.SetAlphaTest(false, 0, d3d9::CMP_ALWAYS);
    g.SetWrap(0, true, true);
    g.mAlphaOp = d3d9::TOP_SELECTARG1;
    g.FillRect(0, 0, 4, 4);
    EXPECT_TRUE(iface().scene_begun());
    EXPECT_EQ(g.mFrameRect.mWidth, 640.0f) << "the picture size of an interface without application";
    // The first draw opens the scene and leaves the defaults in force: alpha test on with "greater
    // than 0", clamped addressing and modulated alpha. The wishes of the Graphics are not applied
    // yet.
    EXPECT_EQ(device().render_state(D3DRS_ALPHATESTENABLE), DWORD(TRUE));
    EXPECT_EQ(device().render_state(D3DRS_ALPHAREF), 0u);
    EXPECT_EQ(device().render_state(D3DRS_ALPHAFUNC), DWORD(D3DCMP_GREATER));
    EXPECT_EQ(device().sampler_state(0, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_CLAMP));
    EXPECT_EQ(device().texture_stage_state(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(device().render_state(D3DRS_FILLMODE), DWORD(D3DFILL_SOLID));
    // The scene is open now, so this draw brings in the settings of the Graphics itself.
    g.FillRect(4, 4, 4, 4);
    EXPECT_EQ(device().render_state(D3DRS_ALPHATESTENABLE), DWORD(FALSE));
    EXPECT_EQ(device().sampler_state(0, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(device().texture_stage_state(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_SELECTARG1));
    EXPECT_EQ(device().render_state(D3DRS_SCISSORTESTENABLE), DWORD(TRUE));
    // The scissor ends at the target's width of 16, not at the window's 64.
    EXPECT_EQ(device().scissor_rect().right, 16);
}

TEST_F(State, BlendModesAndAddressing) {
    ASSERT_TRUE(start(64, 48));
    Graphics g;
    g.mSrcBlend = d3d9::BLEND_DESTCOLOR;
    g.mDestBlend = d3d9::BLEND_ZERO;
    g.SetWrap(0, true, true);
    g.SetWrap(1, true, false);
    struct Row {
        int mode;
        DWORD src, dest;
    };
    // Mode 0 uses the two factors stored in the Graphics. The other modes bring their own pair and
    // ignore those: 1 adds, while 2 and 3 multiply what is there by the source colour.
    for (Row r : {Row{0, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO}, Row{1, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                  Row{2, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR}, Row{3, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR}}) {
        iface().set_blend_mode(r.mode, nullptr, &g);
        EXPECT_EQ(device().render_state(D3DRS_SRCBLEND), r.src) << r.mode;
        EXPECT_EQ(device().render_state(D3DRS_DESTBLEND), r.dest) << r.mode;
    }
    // Without a Graphics there are no stored factors, so mode 0 falls back to blending by source
    // alpha.
    iface().set_blend_mode(0, nullptr, nullptr);
    EXPECT_EQ(device().render_state(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
    auto odd = fwtest::solid(100, 64, 0xFFFFFFFF);
    auto even = fwtest::solid(128, 64, 0xFFFFFFFF);
    // The wish to wrap is not enough: 100 is no power of two, so both texture stages are clamped.
    // With 128 x 64 each stage and direction follows SetWrap, so stage 1 wraps along U and clamps
    // along V.
    iface().set_blend_mode(0, odd.get(), &g);
    EXPECT_EQ(device().sampler_state(0, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_CLAMP)) << "100 x 64 never wraps";
    EXPECT_EQ(device().sampler_state(1, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_CLAMP));
    iface().set_blend_mode(0, even.get(), &g);
    EXPECT_EQ(device().sampler_state(0, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(device().sampler_state(0, D3DSAMP_ADDRESSV), DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(device().sampler_state(1, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(device().sampler_state(1, D3DSAMP_ADDRESSV), DWORD(D3DTADDRESS_CLAMP));
    iface().set_blend_mode(0, even.get(), nullptr);
    EXPECT_EQ(device().sampler_state(0, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_CLAMP)) << "without a Graphics it clamps";
}

TEST_F(State, LinearFilterFollowsTheFlag) {
    ASSERT_TRUE(start(64, 48));
    set_linear_filter(device(), true);
    EXPECT_EQ(device().sampler_state(0, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_LINEAR));
    EXPECT_TRUE(texture_limits().linear_filter);
    d3d9_standin::reset_call_counts();
    // Asking for the filter that is already set must not cost a call to the device; the count
    // below has to stay 0.
    set_linear_filter(device(), true);
    EXPECT_EQ(d3d9_standin::call_count(d3d9_standin::Method::SetSamplerState), 0u);
    set_linear_filter(device(), false);
    EXPECT_EQ(device().sampler_state(0, D3DSAMP_MINFILTER), DWORD(D3DTEXF_POINT));
}

TEST_F(State, PolygonsNeedThreePoints) {
    ASSERT_TRUE(start(64, 48));
    auto rt = target(16, 16);
    rt->begin_draw();
    // Reset after begin_draw(), so the count holds the polygon call alone.
    d3d9_standin::reset_call_counts();
    const Point two[2] = {Point(0, 0), Point(10, 10)};
    {
        Graphics g(rt.get());
        // Two points enclose no area. The call reports success, although nothing is sent to the
        // device.
        EXPECT_TRUE(rt->PolyFill3D(two, 2, nullptr, Color::White, 0, 0, 0));
    }
    EXPECT_EQ(d3d9_standin::call_count(d3d9_standin::Method::DrawPrimitiveUP), 0u);
    const Point square[4] = {Point(2, 2), Point(10, 2), Point(10, 10), Point(2, 10)};
    // The clip ends before column 6 and the square spans columns 2 to 9, so (4, 4) is painted
    // while (8, 4), inside the square but beyond the clip, stays empty.
    const Rect clip(0, 0, 6, 16);
    {
        Graphics g(rt.get());
        rt->PolyFill3D(square, 4, &clip, Color(255, 0, 0), 0, 0, 0);
    }
    // The drawing is closed before the pixels are read back.
    rt->end_draw();
    EXPECT_EQ(rt->do_get_pixel(4, 4), Color(255, 0, 0, 255));
    EXPECT_EQ(rt->do_get_pixel(8, 4), Color(0, 0, 0, 0)) << "clipped";
}

} // namespace
