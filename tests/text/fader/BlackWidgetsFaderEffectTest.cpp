/*
 * Draws small stacks of widgets into a software image and reads pixels back to check the veil that
 * the fader lays over what is beneath its target. In the fixture, stack() adds the widgets and
 * names the target, draw() runs one pass through the WidgetManager, and pixel() reads the outcome.
 * The last test reaches the same effect through a ScreenSystem with a pop-up.
 */
#include <sexy/BlackWidgetsFaderEffect.h>

#include <d3d/framework/D3DImage.h>

#include <orvex/popcap/BasicScreen.h>
#include <orvex/popcap/ScreenSystem.h>
#include <orvex/popcap/Skin.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/WidgetManager.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// Fills its whole rectangle, and a little beyond it, with one colour.
class Filled : public Sexy::Widget {
public:
    explicit Filled(Sexy::Color color) : color_(color) {}
    void Draw(Sexy::Graphics* g) override {
        g->SetColor(color_);
        // Paints 4 pixels too far on each side, so a missing clip would show as colour outside the
        // rectangle.
        g->FillRect(-4, -4, mWidth + 8, mHeight + 8);
    }

private:
    Sexy::Color color_;
};

class FaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.mWidth = 64;
        manager.mHeight = 48;
        // Opaque blue differs from both widget colours, so a wrong pixel tells which layer it came
        // from.
        target.Fill(0xFF0000FF);
        top.Resize(40, 0, 10, 10);
    }
    void TearDown() override {
        manager.RemoveWidget(&below);
        manager.RemoveWidget(&top);
    }
    // The white widget at the rectangle (unless null) beneath the green target.
    void stack(const Sexy::Rect* rect) {
        if (rect) {
            below.Resize(*rect);
            manager.AddWidget(&below);
        }
        // Added second, so it lies above the white widget and the fader treats that one as beneath
        // the target.
        manager.AddWidget(&top);
        manager.SetFaderTarget(&top, fader);
    }
    // Rows lie one after another without padding, and the coordinates are not checked, so they
    // must be inside the image.
    std::uint32_t pixel(int x, int y) { return target.GetBits()[y * target.GetWidth() + x]; }
    void draw() {
        Sexy::Graphics g(&target);
        manager.DrawWidgetsTo(&g);
    }

    Filled below{Sexy::Color(255, 255, 255)};
    Filled top{Sexy::Color(0, 200, 0)};
    Sexy::WidgetManager manager;
    Sexy::MemoryImage target{64, 48};
    std::shared_ptr<Sexy::BlackWidgetsFaderEffect> fader = std::make_shared<Sexy::BlackWidgetsFaderEffect>();
};

TEST_F(FaderTest, AWidgetBeneathTheTargetIsVeiledAndTheTargetIsNot) {
    // The point (8, 8) is outside this rectangle but inside the overdraw, which starts at 6; it
    // can only stay blue if the clip works.
    const Sexy::Rect rect(10, 10, 20, 20);
    stack(&rect);
    draw();
    EXPECT_EQ(pixel(15, 15), 0xFF7F7F7Fu);  // white under the veil
    EXPECT_EQ(pixel(10, 10), 0xFF7F7F7Fu);  // drawn at its absolute position
    EXPECT_EQ(pixel(8, 8), 0xFF00007Fu);    // clipped to its rectangle
    // The green of 200 is C8 in hexadecimal, with no darkening.
    EXPECT_EQ(pixel(45, 5), 0xFF00C800u);   // the target is drawn normally
    EXPECT_FALSE(fader->is_active());
}

TEST_F(FaderTest, WithNothingBeneathTheVeilStillCoversTheArea) {
    stack(nullptr);
    draw();
    EXPECT_EQ(pixel(0, 0), 0xFF00007Fu);
    EXPECT_EQ(pixel(63, 47), 0xFF00007Fu);
    EXPECT_EQ(pixel(45, 5), 0xFF00C800u);
    // The render target is made when a widget beneath is drawn, and here there was none.
    EXPECT_EQ(fader->render_target(), nullptr);
}

TEST_F(FaderTest, OneRenderTargetServesEveryPassAndStartsEachPassCleared) {
    const Sexy::Rect rect(0, 0, 10, 10);
    stack(&rect);
    draw();
    Sexy::MemoryImage* first = fader->render_target();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWidth(), 64);
    EXPECT_EQ(first->GetHeight(), 48);
    // The widget moves from 0..9 to 20..29, so (5, 5) would show leftovers and (25, 25) shows the
    // new place.
    below.Move(20, 20);
    // The first pass has already darkened the background; without a refill the second veil would
    // darken it again and the expected 7F would not hold.
    target.Fill(0xFF0000FF);
    draw();
    EXPECT_EQ(fader->render_target(), first);
    EXPECT_EQ(pixel(5, 5), 0xFF00007Fu); // nothing left of the previous pass
    EXPECT_EQ(pixel(25, 25), 0xFF7F7F7Fu);
}

// The target is a render-target image (here in software, without a 3D
// interface); a pass left unfinished does not keep its pixels for the next.
TEST_F(FaderTest, TheTargetIsARenderTargetImageAndAnUnfinishedPassIsNotKept) {
    const Sexy::Rect rect(0, 0, 10, 10);
    stack(&rect);
    fader->start();
    // Called by hand, outside a manager's pass, to leave the widget's pixels behind in the render
    // target.
    fader->draw_widget(&below); // never finished
    ASSERT_NE(dynamic_cast<Sexy::RTImage*>(fader->render_target()), nullptr);
    below.Move(20, 20);
    draw();
    EXPECT_EQ(pixel(5, 5), 0xFF00007Fu) << "nothing left of the unfinished pass";
    EXPECT_EQ(pixel(25, 25), 0xFF7F7F7Fu);
}

TEST(ScreenFader, APopUpVeilsTheScreensBeneathItWithTheBlackFader) {
    orvex::popcap::set_content_dimensions(1024, 768);
    Sexy::WidgetManager manager;
    manager.mWidth = 1024;
    manager.mHeight = 768;
    orvex::popcap::ScreenSystem system(&manager, nullptr);
    auto base = std::make_shared<orvex::popcap::BasicScreen>("");
    auto popup = std::make_shared<orvex::popcap::BasicScreen>("");
    // Much smaller than the content area, so most of the base screen stays uncovered.
    popup->control()->resize({100, 100});
    system.push(base);
    system.push_popup(popup);
    system.calculate();
    Sexy::MemoryImage target(1024, 768);
    target.Fill(0xFFFFFFFF);
    Sexy::Graphics g(&target);
    manager.DrawWidgetsTo(&g);
    // The test never made this effect itself and has no pointer to compare, so it checks the type.
    EXPECT_NE(dynamic_cast<Sexy::BlackWidgetsFaderEffect*>(manager.GetFaderEffect().get()), nullptr);
    manager.DrawWidgetsTo(&g);
    EXPECT_EQ(target.GetBits()[0] & 0xFFu, 0x7Fu); // veiled once per pass
    system.clear();
}

} // namespace
