// The menu screens' show effect: the veil and the picture of the pushed
// screen follow the progress, advanced by the logic step per screen update.
#include "GuiTestSupport.h"

#include <orvex/popcap/BasicScreen.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap_game/gui/FaderPushScreenEffect.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <cmath>
#include <limits>

using namespace gui_test;
using orvex::popcap_game::gui::FaderPushScreenEffect;

namespace {

// Checks the show effect in two ways: its timing, by calling is_running() until the fade ends, and
// its drawing, by reading single pixels of a software image. is_running() is no plain query,
// because each call moves the progress by one update, so the number of calls matters in the tests
// below. start() has to come first: it sets the progress back to 0 and makes the picture that
// draw() puts over the veil.
std::uint32_t pixel(Sexy::MemoryImage& image, int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; }

class Fader : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The content size is process-wide state, so TearDown sets it back to 0 x 0 for the tests
        // that follow. The screen is smaller than the content, which leaves a border where the
        // veil alone can be sampled.
        orvex::popcap::set_content_dimensions(1024, 768);
        screen->control()->resize({600, 400});
    }
    void TearDown() override {
        orvex::popcap::set_content_dimensions(0, 0);
        AppFixture::TearDown();
    }
    std::shared_ptr<orvex::popcap::BasicScreen> screen = std::make_shared<orvex::popcap::BasicScreen>("");
};

TEST_F(Fader, AQuarterSecondFadeEndsOnTheTwentyFifthUpdate) {
    FaderPushScreenEffect effect(screen.get(), &system(), 0.25f);
    EXPECT_FLOAT_EQ(effect.step(), 0.01f);
    effect.start();
    // Starts at 1 because the call that returns false is an update too but does not enter the loop
    // body: 24 calls return true and the 25th ends the fade. The limit of 100 keeps a fade that
    // never ends from hanging the test.
    int updates = 1;
    while (effect.is_running() && updates < 100) ++updates;
    EXPECT_EQ(updates, 25);
    EXPECT_EQ(effect.progress(), 1.0f);

    FaderPushScreenEffect short_fade(screen.get(), &system(), 0.005f);
    short_fade.start();
    EXPECT_FALSE(short_fade.is_running()) << "a fade not longer than one frame ends at its first update";
    EXPECT_EQ(short_fade.progress(), 1.0f);
}

TEST_F(Fader, AFadeThatCannotAdvanceEndsAtItsFirstUpdate) {
    const float inf = std::numeric_limits<float>::infinity();
    // The first row has a usable duration but no system to give the frame time; the others have a
    // system and a duration that is zero, negative, NaN or infinite.
    const struct {
        bool with_system;
        float seconds;
    } cases[] = {{false, 0.25f}, {true, 0.0f}, {true, -0.25f}, {true, std::nanf("")}, {true, inf}, {true, -inf}};
    for (const auto& c : cases) {
        FaderPushScreenEffect effect(screen.get(), c.with_system ? &system() : nullptr, c.seconds);
        effect.start();
        EXPECT_FALSE(effect.is_running()) << c.with_system << " " << c.seconds;
        EXPECT_EQ(effect.progress(), 1.0f) << c.with_system << " " << c.seconds;
    }
}

TEST_F(Fader, TheVeilDarkensToHalfAndThePictureIsCentred) {
    FaderPushScreenEffect effect(screen.get(), &system(), 0.25f);
    effect.start();
    ASSERT_NE(effect.picture(), nullptr);
    EXPECT_EQ(effect.picture()->GetWidth(), 600);
    EXPECT_EQ(effect.picture()->GetHeight(), 400);
    // Opaque red tells the picture from the black veil and the white target. It must follow
    // start(), which makes the picture.
    effect.picture()->Fill(0xFFFF0000u);
    Sexy::MemoryImage target(1024, 768);
    const auto drawn = [&] {
        target.Fill(0xFFFFFFFFu);
        Sexy::Graphics g(&target);
        // An unusual colour, so that the check after draw() shows the caller's colour was put
        // back.
        g.SetColor(Sexy::Color(1, 2, 3, 4));
        effect.draw(&g);
        EXPECT_EQ(g.GetColor(), Sexy::Color(1, 2, 3, 4));
    };
    drawn();
    EXPECT_EQ(pixel(target, 0, 0), 0xFFFFFFFFu) << "transparent at the start";
    // The picture's first pixel: (1024 - 600) / 2 = 212 and (768 - 400) / 2 = 184. Its last one is
    // 811, 583.
    EXPECT_EQ(pixel(target, 212, 184), 0xFFFFFFFFu);
    // The body is empty because the condition itself advances the fade.
    while (effect.is_running()) {
    }
    drawn();
    // 1 x 0.5 x 255 + 0.5 = 128 of black over white.
    const std::uint32_t veil = pixel(target, 0, 0);
    EXPECT_NEAR(static_cast<int>(veil & 0xFF), 127, 1);
    // The expected value is blended by the same Graphics code, so the exact comparison does not
    // depend on how blending rounds.
    Sexy::MemoryImage half(1, 1);
    half.Fill(0xFFFFFFFFu);
    Sexy::Graphics plain(&half);
    plain.SetColor(Sexy::Color(0, 0, 0, 128));
    plain.FillRect(0, 0, 1, 1);
    EXPECT_EQ(veil, pixel(half, 0, 0)) << "the veil's alpha is 128, rounded up from 127.5";
    EXPECT_EQ(pixel(target, 1023, 767), veil);
    EXPECT_EQ(pixel(target, 212, 184), 0xFFFF0000u);
    EXPECT_EQ(pixel(target, 811, 583), 0xFFFF0000u);
    EXPECT_EQ(pixel(target, 211, 184), veil);
    EXPECT_EQ(pixel(target, 812, 583), veil);
}

TEST_F(Fader, StartingAgainMakesANewPictureAndRestartsTransparent) {
    FaderPushScreenEffect effect(screen.get(), &system(), 0.25f);
    effect.start();
    // Ten of the 25 updates leave the fade part way, so a progress of 0 afterwards can only come
    // from the restart.
    for (int i = 0; i < 10; ++i) effect.is_running();
    Sexy::MemoryImage* first = effect.picture();
    // Marks the old picture. The test then looks at the pixels and not at the address, since a new
    // picture could be allocated where the old one was.
    first->Fill(0xFFFF0000u);
    effect.start();
    EXPECT_EQ(effect.progress(), 0.0f);
    ASSERT_NE(effect.picture(), nullptr);
    EXPECT_NE(pixel(*effect.picture(), 0, 0), 0xFFFF0000u) << "a new rendering of the screen";
}

} // namespace
