// The star sky board: finding stars under presses, joining neighbours in
// the highest constellation, the selection markers, completion, restored
// skies, hints and a sky played until every constellation is joined.
#include "popcap/gui/GuiTestSupport.h"

#include "TestFont.h"

#include "orvex/brisvale/HintRenderables.h"
#include "orvex/brisvale/StarSkyMiniGameControl.h"

#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Skin.h>

namespace bv = orvex::brisvale;
using Point = orvex::math::Point2<int>;
using Size = orvex::math::Dimensions2<int>;

namespace {

// The nesting of the XML in open() must spell out this same path, since the fake host hands it to
// the board as the place of its properties.
const std::string board_path = "root/scenes/hall/mini_games/sky";

// Stands in for the scene object behind the board, with its data in public containers that the
// tests fill and inspect directly. It needs no scene: stars, constellations and images come from
// memory, and sounds are noted by name instead of being played.
class FakeSkyHost : public bv::StarSkyBoardHost {
public:
    std::string board_properties_name() const override { return board_path; }
    std::string board_property_manager_id() const override { return "hall"; }
    // An unknown name gives null rather than an error. Game images are looked up in the same map,
    // so one set of keys serves both calls.
    orvex::popcap_game::ImagePtr scene_image(const std::string& name) override {
        const auto found = images.find(name);
        return found == images.end() ? nullptr : found->second;
    }
    orvex::popcap_game::ImagePtr game_image(const std::string& name) override { return scene_image(name); }
    void play_sound(const std::string& name) override { sounds.push_back(name); }
    std::size_t star_count() const override { return stars.size(); }
    bv::StarSkyStarPtr star(std::size_t i) const override { return stars.at(i); }
    // records runs parallel to stars, and index i must mean the same star in both; add_star keeps
    // them in step by appending to each.
    const orvex::popcap::PopCapPropertyHolder& star_data(std::size_t i) const override { return *records.at(i); }
    // Constellations hold star names rather than pointers, so a name has to be turned back into a
    // star here. The first match wins, and an unknown name gives null.
    bv::StarSkyStarPtr find_star(const std::string& name) const override {
        for (const auto& s : stars)
            if (s->name() == name) return s;
        return nullptr;
    }
    std::size_t constellation_count() const override { return constellations.size(); }
    bv::StarSkyConstellationPtr constellation(std::size_t i) const override { return constellations.at(i); }
    // The constellation's name becomes the last part of the path, so "bear" and "cub" must also be
    // element names in the XML.
    std::string constellation_properties_name(std::size_t i) const override {
        return board_path + "/constellations/" + constellations.at(i)->name();
    }
    // An empty weak pointer locks to null, so the board runs here without scene resources.
    boost::weak_ptr<bv::SceneResourcesObject> scene_resources() const override { return {}; }
    orvex::popcap_game::FontPtr game_font(const std::string& name) override {
        return name == "titles" ? font : nullptr;
    }
    void add_star(const std::string& name, Point corner, Size size = {20, 20}) {
        stars.push_back(std::make_shared<bv::StarSkyStar>(name, corner, size));
        records.push_back(std::make_unique<orvex::popcap::PopCapPropertyHolder>(board_path + "/stars/" + name, "hall"));
    }

    std::vector<bv::StarSkyStarPtr> stars;
    std::vector<std::unique_ptr<orvex::popcap::PopCapPropertyHolder>> records;
    std::vector<bv::StarSkyConstellationPtr> constellations;
    std::map<std::string, orvex::popcap_game::ImagePtr> images;
    std::shared_ptr<test_kit::TestFont> font = std::make_shared<test_kit::TestFont>();
    std::vector<std::string> sounds;
};

// These repeat the values of not_connected_line_color, connected_line_color and line_color_hint in
// the XML of open(); a change there must be made here too.
const Sexy::Color grey(100, 100, 100, 255), gold(250, 200, 0, 255), blue(0, 0, 255, 200);

class StarSkyBoard : public guitest::SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        // The content size is global state, which TearDown sets back to zero so that it does not
        // reach other tests.
        orvex::popcap::set_content_dimensions(1024, 768);
        // s1 overlaps s0; "cub" repeats the pair s1-s2 of "bear".
        host_.add_star("s0", {100, 100});
        // This star covers 110 to 130 both ways and s0 covers 100 to 120, so they share the square
        // from 110 to 120. Being added later, s1 is the higher of the two.
        host_.add_star("s1", {110, 110});
        host_.add_star("s2", {300, 100});
        host_.add_star("s3", {300, 300});
        host_.add_star("s4", {500, 500}, {10, 10});
        // "bear" has the three pairs s0-s1, s1-s2 and s2-s3, while "cub" has s1-s2 alone. As the
        // later entry "cub" ranks higher, so it takes the shared pair first and is complete with
        // that single join.
        host_.constellations = {std::make_shared<bv::StarSkyConstellation>("bear", std::vector<std::string>{"s0", "s1", "s2", "s3"}),
                                std::make_shared<bv::StarSkyConstellation>("cub", std::vector<std::string>{"s1", "s2"})};
        host_.images = {{"marker", std::make_shared<Sexy::MemoryImage>(30, 30)},
                        {"game/hint", std::make_shared<Sexy::MemoryImage>(8, 8)},
                        {"dot", std::make_shared<Sexy::MemoryImage>(2, 2)}};
    }
    void TearDown() override {
        // The board goes before the base class takes down the skin it was built under.
        board_.reset();
        orvex::popcap::set_content_dimensions(0, 0);
        SkinTest::TearDown();
    }
    // The skin and the properties must be in place before the board is built, as init() reads
    // them. Joins made on the constellations before this call look to the board like a restored
    // game; joins made after it are new ones.
    bv::StarSkyMiniGameControl& open() {
        make_skin("", "<titles bear=\"Bear\" cub=\"Cub\"/>");
        use_property_managers("", "", {{"hall",
            "<scenes><hall><mini_games><sky connection_dot_image=\"dot\" active_star_image=\"marker\""
            " titles_on_sky_font=\"titles\" titles_on_task_font=\"titles\" not_connected_line_color=\"100; 100; 100; 255\""
            " connected_line_color=\"250; 200; 0; 255\" line_color_hint=\"0; 0; 255; 200\"><constellations>"
            "<bear><thumb image_id=\"bear_thumb\" position=\"10; 600\" dimensions=\"100; 50\"/>"
            "<on_sky_title title_key=\"root/titles/@bear\" position=\"200; 20\"/></bear>"
            "<cub><thumb image_id=\"cub_thumb\" position=\"200; 600\"/><on_sky_title title_key=\"root/titles/@cub\"/></cub>"
            "</constellations></sky></mini_games></hall></scenes>"}});
        board_ = std::make_unique<bv::StarSkyMiniGameControl>(&host_);
        board_->init();
        // A step of zero seconds brings the layers up to date without using up any animation time.
        board_->update(0);
        return *board_;
    }
    bool press(int x, int y) {
        input_.set_cursor_position({x, y});
        return board_->process_event(orvex::popcap::SelectPressEvent(&input_));
    }
    std::string name_at(int x, int y) {
        const auto star = board_->star_at({x, y});
        return star ? star->name() : "";
    }
    // Joined pairs are drawn on layer 3 and hint lines on layer 4. The cast skips whatever else
    // shares the layer, such as the hint marker, and a layer that does not exist yet gives an
    // empty list. The pointers are borrowed from the layer, so ask again after an update that may
    // drop lines.
    std::vector<bv::StarSkyStarConnectionRenderable*> lines(int layer = 3) {
        std::vector<bv::StarSkyStarConnectionRenderable*> out;
        if (board_->layers().layer_count() > std::size_t(layer))
            for (const auto& r : board_->layers().layer(std::size_t(layer)).renderables)
                if (auto* l = dynamic_cast<bv::StarSkyStarConnectionRenderable*>(r.get())) out.push_back(l);
        return out;
    }
    bv::StarSkyConstellation& constellation(std::size_t i) { return *host_.constellations[i]; }
    void run(float seconds) {
        // Time is fed in steps of 0.05 seconds. The small margin stops the rounding error of the
        // float sum from adding a step: run(0.1f) makes two steps, not three.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) board_->update(0.05f);
    }

    FakeSkyHost host_;
    // The board keeps the address of host_, so it is declared after the host and is destroyed
    // before it.
    std::unique_ptr<bv::StarSkyMiniGameControl> board_;
    orvex::popcap::Input input_;
};

TEST(StarSkyConstellationTest, JoinsNeighboursOfItsListBothWays) {
    bv::StarSkyConstellation c("bear", {"a", "b", "c"});
    EXPECT_TRUE(c.can_join("b", "a"));
    // "a" and "c" are two places apart in the list, so no line may link them directly.
    EXPECT_FALSE(c.can_join("a", "c"));
    EXPECT_FALSE(c.is_complete());
    c.join("a", "b");
    EXPECT_TRUE(c.is_joined("b", "a"));
    std::set<std::string> joined;
    c.joined_with("b", joined);
    EXPECT_EQ(joined, (std::set<std::string>{"a"}));
    // The names come in the reverse of list order, and the join still counts as the missing second
    // pair.
    c.join("c", "b");
    EXPECT_TRUE(c.is_complete());
    // One star has no pairs, so nothing is left to join.
    EXPECT_TRUE(bv::StarSkyConstellation("one", {"a"}).is_complete());
}

TEST_F(StarSkyBoard, FindsTheHighestStarUnderThePointElseTheNearestWithinTenPixels) {
    open();
    EXPECT_EQ(name_at(115, 115), "s1");  // both rectangles
    EXPECT_EQ(name_at(105, 105), "s0");
    // The point is outside the star's rectangle, which ends at x = 510, so the distance decides;
    // exactly 10 still counts.
    EXPECT_EQ(name_at(515, 505), "s4");  // 10 from its centre (505, 505)
    EXPECT_EQ(name_at(515, 508), "");    // 10.44
    EXPECT_EQ(name_at(700, 700), "");
}

TEST_F(StarSkyBoard, JoinsNeighboursInTheHighestConstellationOnly) {
    auto& board = open();
    // Layer 5 holds one picture for each of the five stars in the order they were added, so the
    // last star is drawn on top.
    EXPECT_EQ(board.layers().layer(5).renderables.size(), 5u);
    EXPECT_EQ(board.layers().layer(5).renderables.back(), board.star_picture("s4"));
    // Moves inside are taken; presses select.
    input_.set_cursor_position({5, 5});
    EXPECT_TRUE(board.process_event(orvex::popcap::PositionEvent(&input_, {0, 0})));
    EXPECT_TRUE(press(120, 120));
    EXPECT_EQ(board.active_star()->name(), "s1");
    ASSERT_TRUE(board.star_marker("s1"));
    // The 30 pixel marker is centred on the star: the centre is (120, 120), less 15 each way.
    EXPECT_EQ(board.star_marker("s1")->position(), (orvex::popcap_game::FloatPoint{105, 105}));
    EXPECT_FALSE(board.is_idle());
    // A non-neighbour only moves the selection.
    press(310, 310);
    // s1 and s3 are two places apart in "bear", and "cub" does not hold s3, so no constellation
    // accepts the pair.
    EXPECT_EQ(board.active_star()->name(), "s3");
    EXPECT_TRUE(lines().empty());
    press(120, 120);
    press(310, 110);
    EXPECT_TRUE(constellation(1).is_joined("s1", "s2"));
    EXPECT_FALSE(constellation(0).is_joined("s1", "s2"));
    // The new line reaches its layer with the next update, not with the press.
    board.update(0);
    ASSERT_EQ(lines().size(), 1u);
    // This join has already completed "cub", yet its line starts in the unconnected colour at zero
    // length; gold comes later, once the line has grown.
    EXPECT_EQ(lines()[0]->color(), grey);
    EXPECT_NEAR(lines()[0]->growth(), 0.0f, 1e-6f);
    // The same pair again joins it in the other constellation.
    press(120, 120);
    press(310, 110);
    EXPECT_TRUE(constellation(0).is_joined("s1", "s2"));
    // Pressing the active star again or nothing twice changes nothing.
    press(310, 110);
    EXPECT_EQ(board.active_star()->name(), "s2");
    press(900, 50);
    EXPECT_FALSE(board.active_star());
    press(900, 50);
    EXPECT_FALSE(board.active_star());
    run(0.6f);
    EXPECT_FALSE(board.star_marker("s2"));
}

TEST_F(StarSkyBoard, ACompletedConstellationTurnsGoldAndShowsItsTitles) {
    auto& board = open();
    const auto& cub = board.thumbs().at("cub");
    EXPECT_EQ(cub.thumb->resource_id(), "cub_thumb");
    // The thumbnail is 100 wide from x = 10, so its centre is 60, and half of 32 less gives 44.
    // Its top 600 plus its height 50 gives 650.
    ASSERT_TRUE(board.thumbs().at("bear").task_title);
    // Centred under the thumbnail: "Bear" is 32 wide.
    EXPECT_EQ(board.thumbs().at("bear").task_title->position(), (orvex::popcap_game::FloatPoint{44, 650}));
    EXPECT_FALSE(cub.task_title->is_visible());
    run(1.0f);
    EXPECT_TRUE(board.is_idle());
    press(120, 120);
    press(310, 110);
    board.update(0.05f);
    // "bear" is unfinished but has no join yet, and a constellation gets an entry here with its
    // first join.
    EXPECT_TRUE(board.open_constellations().count(host_.constellations[0]) == 0);
    EXPECT_TRUE(board.thumbs().at("cub").task_title->is_visible());
    EXPECT_EQ(board.thumbs().at("cub").thumb->resource_id(), "cub_thumb_complete");
    board.update(0);
    // Two task titles and the sky title of "cub".
    EXPECT_EQ(board.layers().layer(2).renderables.size(), 3u);
    run(0.5f);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_TRUE(lines()[0]->is_fading());
    EXPECT_FALSE(board.is_idle());
    // About 1 second has passed since the join and the line is still changing colour; the next 0.1
    // seconds finish it. Growth and fade follow each other, so the board must stay busy through
    // both.
    run(0.45f);
    EXPECT_FALSE(board.is_idle());
    run(0.1f);
    EXPECT_TRUE(board.is_idle());
    EXPECT_EQ(lines()[0]->color(), gold);
}

TEST_F(StarSkyBoard, ARestoredCompleteConstellationShowsItsEndAtOnce) {
    // s1-s2 is joined in both constellations, which makes three joins over two different pairs of
    // stars.
    constellation(1).join("s1", "s2");
    constellation(0).join("s0", "s1");
    constellation(0).join("s1", "s2");
    auto& board = open();
    run(0.1f);
    // One line per pair, however many constellations hold it.
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(board.open_constellations().size(), 1u);
    // The entry of "bear" holds its two joined pairs, while "cub" is complete and has no entry.
    EXPECT_EQ(board.open_constellations().begin()->second.size(), 2u);
    EXPECT_EQ(board.thumbs().at("cub").thumb->resource_id(), "cub_thumb_complete");
    EXPECT_EQ(board.thumbs().at("bear").thumb->resource_id(), "bear_thumb");
    EXPECT_TRUE(board.thumbs().at("cub").task_title->is_visible());
    // Task titles of both and the cub's sky title, shown without a fade.
    ASSERT_EQ(board.layers().layer(2).renderables.size(), 3u);
    for (const auto& title : board.layers().layer(2).renderables)
        EXPECT_FLOAT_EQ(static_cast<orvex::popcap_game::ImageRenderable&>(*title).alpha(), 1.0f);
    EXPECT_TRUE(board.is_idle());
}

TEST_F(StarSkyBoard, InDesignModeASkyTitleGivesItsSpotItsSize) {
    namespace cv = orvex::popcap::config_values;
    // Setting the configuration alone is not enough; the flag takes the new value when it is
    // loaded again.
    auto design = [](bool on) {
        orvex::popcap::app_config().set(cv::debug_design_mode.path(), on);
        cv::debug_design_mode.load();
    };
    design(true);
    constellation(1).join("s1", "s2");
    auto& board = open();
    // The flag is global and is needed just while the board is built. Turning it off before the
    // first ASSERT keeps a failure below from leaving it on for other tests.
    design(false);
    const auto& title = board.thumbs().at("cub").task_title;
    ASSERT_TRUE(title && title->image());
    orvex::popcap::PopCapPropertyHolder spot(board_path + "/constellations/cub/on_sky_title", "hall");
    // The XML gives this spot no dimensions, so anything but the fallback of zero was written by
    // the board. The task title can serve as the measure because it has the same text and font as
    // the sky title.
    EXPECT_EQ(spot.dimensions_property("dimensions", {0, 0}),
              (orvex::math::Dimensions2<int>(title->image()->GetWidth(), title->image()->GetHeight())));
}

TEST_F(StarSkyBoard, EachHintTracesTheWholeChainAndFadesAway) {
    constellation(0).join("s0", "s1");
    auto& board = open();
    board.show_hint(constellation(0));
    board.show_hint(constellation(0));
    EXPECT_EQ(board.hint_count(), 2u);
    board.update(0);
    // Two hints of three pairs each; the pair s0-s1 is traced although it is already joined.
    ASSERT_EQ(lines(4).size(), 6u);
    EXPECT_EQ(lines(4)[0]->color().mAlpha, 0);
    // The marker at the centre of the stars' box (100..320, 100..320).
    const auto* marker = dynamic_cast<bv::HintRenderable*>(board.layers().layer(4).renderables.front().get());
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->position(), (Point{210, 210}));
    EXPECT_FALSE(constellation(0).is_joined("s1", "s2"));
    run(2.05f);
    EXPECT_EQ(lines(4)[0]->color(), blue);
    // After some 2 seconds the lines have reached their full colour and start to fade out, which
    // takes about as long again.
    EXPECT_TRUE(lines(4)[0]->is_fading());
    run(2.05f);
    board.update(0);
    EXPECT_TRUE(lines(4).empty());
    EXPECT_EQ(board.hint_count(), 0u);
    EXPECT_GT(board.animation_timer(), 10.0f);
}

TEST_F(StarSkyBoard, ScriptedClicksJoinEveryConstellation) {
    auto& board = open();
    // The first four presses select s0, s1, s2 and s3 in turn: s0-s1 and s2-s3 go to "bear", but
    // s1-s2 goes to "cub". The last two presses repeat s1 and s2, and with "cub" already holding
    // that pair it now goes to "bear". The step from s3 back to s1 joins nothing.
    for (Point p : {Point{105, 105}, Point{120, 120}, Point{310, 110}, Point{310, 310}, Point{120, 120}, Point{310, 110}})
        press(p.x, p.y);
    run(1.2f);
    EXPECT_TRUE(constellation(0).is_complete());
    EXPECT_TRUE(constellation(1).is_complete());
    EXPECT_TRUE(board.open_constellations().empty());
    // s1-s2 was joined in each constellation: a line for each join.
    ASSERT_EQ(lines().size(), 4u);
    for (auto* l : lines()) EXPECT_EQ(l->color(), gold);
    EXPECT_TRUE(board.is_idle());
}

} // namespace
