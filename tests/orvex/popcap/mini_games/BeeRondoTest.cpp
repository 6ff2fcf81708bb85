#include "MiniGameTestSupport.h"

#include <orvex/popcap/mini_games/BeeRondoMiniGameControl.h>

#include "LogCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

using namespace minigametest;
using orvex::popcap::mini_games::BeeRondoMiniGameControl;
using Log = std::vector<std::string>;
using Bools = std::vector<bool>;

constexpr std::uint32_t red = 0xFFFF0000u, white = 0xFFFFFFFFu, back = 0xFF202020u;

// A bee-rondo that turns and rolls within one 20 ms frame each; the disc
// (200 x 200, centre (400, 250)) at (300, 150); the bees in a row at y 500.
// The bees numbered in unplaced have neither roll nor bee placed; those in
// no_rolls only lack their roll.
std::string rondo(const std::string& extra = "", std::initializer_list<int> unplaced = {},
                  std::initializer_list<int> no_rolls = {}) {
    std::string bees;
    for (int n = 1; n <= 8; ++n) {
        bees += "<button_" + std::to_string(n) + " position=\"" + std::to_string(20 + 30 * (n - 1)) +
                "; 500\" dimensions=\"20; 20\"";
        if (std::find(unplaced.begin(), unplaced.end(), n) != unplaced.end())
            bees += " item_placed=\"false\" button_placed=\"false\"";
        if (std::find(no_rolls.begin(), no_rolls.end(), n) != no_rolls.end()) bees += " item_placed=\"false\"";
        bees += "/>";
    }
    return "<mini_games><mg rotate_speed=\"100\" roll_speed=\"100\" circle_pos=\"300; 150\" " + extra +
           "><bee_buttons>" + bees + "</bee_buttons></mg></mini_games>";
}

// A white disc of radius 90, transparent outside: it looks the same turned.
std::shared_ptr<Sexy::MemoryImage> disc() {
    auto image = picture(200, 200, 0x00000000u);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if ((x - 100) * (x - 100) + (y - 100) * (y - 100) < 90 * 90) image->GetBits()[y * 200 + x] = white;
    return image;
}

// The moves that solve the rondo from its start.
constexpr int solution[] = {0, 2, 1, 2, 2, 4, 4, 3, 5, 7, 4, 6};

class BeeRondoTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        auto background = picture(800, 600, back);
        // A transparent corner.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) background->GetBits()[y * 800 + x] = 0x00202020u;
        resources->images = {{"background", background}, {"circle", disc()}, {"roll", picture(20, 10, red)}};
        for (int n = 1; n <= 8; ++n)
            resources->images["bee_" + std::to_string(n) + "_normal"] = picture(20, 20, 0xFF00FF00u);
    }
    std::unique_ptr<BeeRondoMiniGameControl> open(BeeRondoMiniGameControl::SaveableDataPtr record) {
        return open_board<BeeRondoMiniGameControl>(std::move(record));
    }
    // Clicks bee i (0 to 7) with the mouse.
    void click(int bee) {
        const int x = 30 + 30 * bee;
        screen.move(x, 510);
        screen.press(x, 510);
        screen.release(x, 510);
    }
    // A click followed by the roll frame and the turn frame.
    void play(int bee) {
        click(bee);
        frames(2, 20);
    }
    std::shared_ptr<BeeRondoMiniGameControl::SaveableData> data =
        std::make_shared<BeeRondoMiniGameControl::SaveableData>();
};

TEST_F(BeeRondoTest, PlaceTakesTheItemsAndBeesOfThisGameByTheirTrailingNumber) {
    configure(rondo("", {1, 3}));
    auto board = open(data);
    EXPECT_EQ(callback->take(), (Log{"ready false"}));
    EXPECT_FALSE(board->circle()->bees()[2].button->is_visible());
    struct Case {
        const char* name;
        bool taken;
    } cases[] = {{"mg_item_3", true},           {"mg_item_3", false}, // placed already
                 {"mg_button_1", true},         {"mg_item", false},   {"123", false},
                 {"y_item_3", false},           {"mg_item_0", false}, {"mg_item_99999999999", false},
                 {"mg_item_9", false},          {"mg_button_3", true}};
    for (const Case& c : cases) EXPECT_EQ(board->place(c.name), c.taken) << c.name;
    EXPECT_TRUE(board->circle()->bees()[2].button->is_visible());
    EXPECT_EQ(data->items_placed, (Bools{false, true, true, true, true, true, true, true}));
    EXPECT_TRUE(callback->take().empty()); // not yet everything
    // Clicks are ignored until everything is placed.
    play(0);
    EXPECT_EQ(data->bee_rolls, Bools(8, false));
    EXPECT_TRUE(board->place("mg_item_1"));
    EXPECT_EQ(callback->take(), (Log{"ready true"}));
    play(0);
    EXPECT_TRUE(data->bee_rolls[0]);
}

TEST_F(BeeRondoTest, TheDefaultsAreReadyAtOnce) {
    configure(rondo());
    auto board = open(data);
    EXPECT_EQ(callback->take(), (Log{"ready true"}));
    EXPECT_EQ(data->circle_rolls, Bools(8, true));
    EXPECT_EQ(data->bee_rolls, Bools(8, false));
    EXPECT_EQ(value("/bee_buttons/button_4", "item_placed"), "true");
}

TEST_F(BeeRondoTest, InDesignModeABeeTakesTheSizeOfItsNormalPicture) {
    configure(rondo());
    callback->design_mode = true;
    resources->images["bee_2_normal"] = picture(24, 18, 0xFF00FF00u);
    auto board = open(data);
    EXPECT_EQ(value("/bee_buttons/button_2", "dimensions"), "24; 18");
    EXPECT_EQ(value("/bee_buttons/button_3", "dimensions"), "20; 20");
    // The fallbacks: active from normal, selected from active.
    EXPECT_EQ(board->circle()->bees()[1].button->selected_image(), resources->images["bee_2_normal"]);
}

TEST_F(BeeRondoTest, ClicksAreIgnoredWhileARollMovesOrTheDiscTurnsOrWhenBeeAndSlotAgree) {
    configure(rondo());
    auto board = open(data);
    click(0);
    EXPECT_EQ(board->circle()->rolling(), 0);
    EXPECT_EQ(data->circle_rolls, (Bools{false, true, true, true, true, true, true, true}));
    EXPECT_EQ(data->bee_rolls, (Bools{true, false, false, false, false, false, false, false}));
    // The bee buttons leave every event unprocessed for the host.
    for (bool processed : callback->events) EXPECT_FALSE(processed);
    click(1); // the roll still moves
    EXPECT_FALSE(data->bee_rolls[1]);
    frame(20);
    EXPECT_EQ(board->circle()->rolling(), -1);
    EXPECT_NE(board->circle()->angle(), board->circle()->target_angle());
    // Rather slow turning: a click now is ignored.
    edit("", "rotate_speed", "0.5");
    frame(20);
    click(1);
    EXPECT_FALSE(data->bee_rolls[1]);
    edit("", "rotate_speed", "100");
    frame(20);
    EXPECT_EQ(board->circle()->angle(), board->circle()->target_angle());
    // The list turned last to front.
    EXPECT_EQ(data->circle_rolls, (Bools{true, false, true, true, true, true, true, true}));
    // Bee 1 and its slot are both empty now, bee 0 and its slot both full.
    click(1);
    click(0);
    EXPECT_EQ(board->circle()->rolling(), -1);
    EXPECT_EQ(data->bee_rolls, (Bools{true, false, false, false, false, false, false, false}));
}

TEST_F(BeeRondoTest, SpeedsThatWouldNeverGetThereRollAndTurnAtOnce) {
    for (const char* speeds : {"0", "-1", "nan"}) {
        SCOPED_TRACE(speeds);
        configure(rondo());
        data = std::make_shared<BeeRondoMiniGameControl::SaveableData>();
        auto board = open(data);
        edit("", "roll_speed", speeds);
        edit("", "rotate_speed", speeds);
        play(0);
        EXPECT_EQ(board->circle()->rolling(), -1);
        EXPECT_EQ(board->circle()->angle(), board->circle()->target_angle());
        EXPECT_EQ(data->circle_rolls, (Bools{true, false, true, true, true, true, true, true}));
        play(2);
        EXPECT_TRUE(data->bee_rolls[2]) << "the next click is taken";
    }
}

using test_kit::LogCount;

TEST_F(BeeRondoTest, TheDiscLogsEachTimeItComesToRest) {
    configure(rondo());
    callback->game_name = "hive";
    auto board = open(data);
    edit("", "rotate_speed", "1");
    const std::string rest = "Mini-game at rest: hive";
    const std::size_t before = LogCount::count(rest);
    click(0);
    frame(20); // the roll
    frame(500); // half-way through the turn
    EXPECT_EQ(LogCount::count(rest), before);
    frame(500);
    EXPECT_EQ(LogCount::count(rest), before + 1);
    frame(500); // resting logs nothing more
    click(1); // ignored: bee and slot agree
    frames(3, 500);
    EXPECT_EQ(LogCount::count(rest), before + 1);
    click(2);
    frames(3, 500);
    EXPECT_EQ(LogCount::count(rest), before + 2);
}

TEST_F(BeeRondoTest, ScriptedClicksSolveTheRondoAtTheEndOfTheLastTurn) {
    configure(rondo());
    auto board = open(data);
    for (std::size_t i = 0; i + 1 < std::size(solution); ++i) play(solution[i]);
    EXPECT_FALSE(callback->complete);
    edit("", "rotate_speed", "1");
    click(solution[std::size(solution) - 1]);
    frame(20); // the roll
    EXPECT_EQ(data->bee_rolls, Bools(8, true));
    frame(500); // half-way through the turn
    EXPECT_FALSE(callback->complete);
    frame(500);
    EXPECT_TRUE(callback->complete);
    EXPECT_EQ(data->circle_rolls, Bools(8, false));
    // Further clicks are ignored as the host reports complete.
    click(0);
    EXPECT_EQ(board->circle()->rolling(), -1);
}

TEST_F(BeeRondoTest, RollsStandClockwiseFromTheRightAndTheDecorationIsDrawnLast) {
    configure(rondo("decor_pos=\"395; 145\"", {}, {1, 2, 4, 5, 6, 7, 8}));
    resources->images["circle_decor"] = picture(10, 10, 0xFF0000FFu);
    auto board = open(data);
    auto image = draw(*board);
    // Only roll 3 (a quarter turn), at 100 to 120 pixels below the centre.
    EXPECT_EQ(pixel(*image, 400, 360), red);
    EXPECT_EQ(pixel(*image, 400, 140), back);
    EXPECT_EQ(pixel(*image, 510, 250), back);
    EXPECT_EQ(pixel(*image, 400, 250), white);     // the disc over the background
    EXPECT_EQ(pixel(*image, 400, 150), 0xFF0000FFu); // the decoration over the disc
}

TEST_F(BeeRondoTest, APressOnATransparentPixelLeavesOnlyWhenAsked) {
    configure(rondo());
    auto board = open(data);
    screen.move(10, 10);
    screen.press(10, 10);
    screen.release(10, 10);
    EXPECT_FALSE(callback->leave);
    edit("", "leave_on_transparent_pixel_click", "true");
    screen.move(700, 400);
    screen.press(700, 400); // opaque
    screen.release(700, 400);
    EXPECT_FALSE(callback->leave);
    // A press another control took does not leave.
    {
        Cover cover(*board);
        screen.move(10, 10);
        screen.press(10, 10);
        screen.release(10, 10);
        EXPECT_FALSE(callback->leave);
    }
    screen.move(10, 10);
    screen.press(10, 10);
    EXPECT_TRUE(callback->leave);
}

TEST_F(BeeRondoTest, AHalfPlayedRondoRestoredFromItsBytesDrawsAndPlaysTheSame) {
    configure(rondo());
    Log original_log;
    std::string bytes;
    std::vector<std::uint32_t> pixels;
    {
        auto board = open(data);
        for (int i = 0; i < 3; ++i) play(solution[i]);
        bytes = record_bytes(*data);
        auto image = draw(*board);
        pixels.assign(image->GetBits(), image->GetBits() + 800 * 600);
        callback->take();
        for (std::size_t i = 3; i < std::size(solution); ++i) play(solution[i]);
        original_log = callback->take();
    }
    EXPECT_EQ(original_log.back(), "complete true");
    // Version, then four lists of a u32 count and eight bytes.
    ASSERT_EQ(bytes.size(), 4u + 4 * 12);
    EXPECT_EQ(bytes.substr(0, 8), u32(0) + u32(8));
    auto restored = std::make_shared<BeeRondoMiniGameControl::SaveableData>();
    ASSERT_TRUE(read_record(bytes, *restored));
    EXPECT_EQ(std::count(restored->bee_rolls.begin(), restored->bee_rolls.end(), true), 3);
    callback->complete = false;
    auto board = open(restored);
    EXPECT_EQ(callback->take(), (Log{"ready true"}));
    // The same pixels, but for the disc's rim: the disc's angle is not
    // recorded, and turned edges sample differently.
    auto image = draw(*board);
    int differing = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const int d2 = (x - 400) * (x - 400) + (y - 250) * (y - 250);
            if (d2 > 86 * 86 && d2 < 94 * 94) continue;
            differing += pixel(*image, x, y) != pixels[y * 800 + x];
        }
    EXPECT_EQ(differing, 0);
    for (std::size_t i = 3; i < std::size(solution); ++i) play(solution[i]);
    EXPECT_EQ(callback->take(), original_log);
}

TEST_F(BeeRondoTest, ListsOfOtherLengthsReadAsAFirstOpening) {
    BeeRondoMiniGameControl::SaveableData record;
    record.circle_rolls.assign(7, true);
    record.bee_rolls.assign(8, false);
    record.items_placed.assign(8, true);
    record.bees_placed.assign(8, true);
    BeeRondoMiniGameControl::SaveableData read;
    EXPECT_FALSE(read_record(record_bytes(record), read));
    EXPECT_TRUE(read.circle_rolls.empty() && read.bee_rolls.empty() && read.items_placed.empty() &&
                read.bees_placed.empty());
    // All empty is a first opening too, and reads cleanly.
    EXPECT_TRUE(read_record(record_bytes(BeeRondoMiniGameControl::SaveableData{}), read));
    // The count marker is accepted.
    const std::string eight(8, '\1');
    const std::string list = u32(0xFFFFFFFEu) + u32(8) + eight;
    ASSERT_TRUE(read_record(u32(0) + list + list + list + list, read));
    EXPECT_EQ(read.bee_rolls, Bools(8, true));
}

} // namespace
