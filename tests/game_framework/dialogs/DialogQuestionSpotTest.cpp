// The question spot: which answers are offered, where their rows lie, the
// hover and select sounds, which actions a choice runs, and the answers drawn
// live with the spot's alpha.
#include "DialogTestSupport.h"

#include <orvex/popcap_game/gui/DialogPageQuestionSpot.h>

#include <TestFont.h>

using namespace dialog_test;

namespace {

// The same path is used in two managers: the level's own for attributes and actions, and the
// language manager for fonts and colours.
constexpr const char* spot_path = "root/scenes/hall/dialogs/d/page_1/q";

// Answers refused by name; a run records the action list it was given.
class ConditionDispatcher : public RecordingDispatcher {
public:
    // Each path is recorded before the decision, so refused answers appear in checked too, in the
    // order they were asked about.
    bool is_active(const std::string& path) override {
        checked.push_back(path);
        // The slashes on both sides make the whole node name match: refusing "a" does not refuse
        // "maybe".
        for (const std::string& name : refused)
            if (path.find("/actions/" + name + "/active") != std::string::npos) return false;
        return true;
    }
    // Fill this before make(), because the answers on offer are chosen while the spot is being
    // made.
    std::set<std::string> refused;
    std::vector<std::string> checked;
};

// Each answer's list as one record carrying the list text.
gui::ReadPageActions list_reader() {
    // The list text is stored under page, from where it shows up in the recorded runs: the list
    // "first" is seen as "first(idle)". The two paths are ignored.
    return [](const std::string& list, const std::string&, const std::string&, gui::ActionRecords& out) {
        auto record = std::make_shared<orvex::popcap_game::NamedProperties>("answer");
        record->set_param("page", list);
        out.push_back(record);
    };
}

class DialogQuestionSpotTest : public DialogFixture {
protected:
    // The question node q (text key "root/x/@q"), a common tooltip "tip" and
    // the common button node; both answer looks use the font "a".
    void question(const std::string& attributes, const std::string& children = "",
                  const std::string& common_button = "", const std::string& text_key = "root/x/@q") {
        // Fonts and state colours go into the language manager. The balloon node and the optional
        // button node go into the common one.
        managers("<tip/>" + common_button,
                 "<scenes><hall><dialogs><d><page_1><q font=\"f\"><answer_states><normal font=\"a\" "
                 "color=\"0, 0, 255, 255\"/><active font=\"a\" color=\"255, 0, 0, 255\"/></answer_states></q>"
                 "</page_1></d></dialogs></hall></scenes>");
        // The file has to be written before it is registered below, and both before make() reads
        // the spot's attributes.
        orvex::test::write_file("hall.xml", "<root><scenes><hall><dialogs><d><page_1><q tooltip_base=\"tip\" "
                                            "text_key=\"" + text_key + "\" " +
                                                attributes + ">" + children +
                                                "</q></page_1></d></dialogs></hall></scenes></root>");
        selecter_->register_property_manager("hall", "hall.xml");
        resources_->fonts["f"] = std::make_shared<test_kit::TestFont>();
        // The fixture keeps this font, so a test can change its metrics before make() and read
        // afterwards what was drawn with it. The question uses the separate font f, which keeps
        // its text out of those records.
        resources_->fonts["a"] = answer_font_;
    }
    std::unique_ptr<gui::DialogPageQuestionSpot> make(bool reader = true) {
        // Reads design_ at this moment, so a test must set it earlier. Without the reader the spot
        // gets an empty function.
        auto spot = std::make_unique<gui::DialogPageQuestionSpot>(resources_.get(), conditions_.get(),
                                                                  reader ? list_reader() : gui::ReadPageActions{},
                                                                  nullptr, spot_path, "hall", design_);
        // Builds the picture straight away, so the sizes and answer rows are laid out before a
        // test asks for them.
        spot->picture();
        return spot;
    }
    static std::vector<std::string> names(const gui::DialogPageQuestionSpot& q) {
        std::vector<std::string> out;
        for (const auto& a : q.answers()) out.push_back(a->name);
        return out;
    }
    // Inside row i of the spot.
    static Point2<int> in_row(const gui::DialogPageQuestionSpot& q, std::size_t i) {
        // One pixel in from the top left corner. The row must exist, since an index past the end
        // gives an empty rectangle.
        const orvex::math::Rect2 r = q.answer_rect(i);
        return {r.left + 1, r.top + 1};
    }

    // Each character advances 10, the baseline lies 8 below the top and a line is 10 high. The row
    // positions and the drawing height expected below follow from these numbers.
    std::shared_ptr<test_kit::TestFont> answer_font_ = std::make_shared<test_kit::TestFont>(10, 8, 10, 0);
    boost::shared_ptr<ConditionDispatcher> conditions_ = boost::make_shared<ConditionDispatcher>();
};

TEST_F(DialogQuestionSpotTest, OfferedAnswersKeepTheirOrderAndFailingOnesLeaveNoGap) {
    // The stray blanks around the names are deliberate: they must be trimmed, or the names and
    // condition paths below would not match.
    question("answers=\" yes ;  maybe; no\"");
    conditions_->refused = {"maybe"};
    auto q = make();
    EXPECT_EQ(names(*q), (std::vector<std::string>{"yes", "no"}));
    // Index 1 is the second answer asked about. Its condition lies under the answer's node in
    // actions, the same node that holds its action list.
    EXPECT_EQ(conditions_->checked.at(1), std::string(spot_path) + "/actions/maybe/active");
    // The part of the text key before the @ is kept and answers is put after it: root/x/@q gives
    // root/x/answers. Each answer then adds /@ and its name.
    EXPECT_EQ(q->answers_text_key_base(), "root/x/answers");
    EXPECT_EQ(q->answers().front()->text, L"root/x/answers/@yes") << "the key shows without a text";
    // Rows of 10 below the question (12 high), the refused answer's row closed up.
    const int top = q->draw_position().y + q->content_position().y;
    EXPECT_EQ(q->answer_rect(0).top - top, 12);
    // The second offered answer starts at 12 + 10 = 22. Had the refused one kept its row, it would
    // start at 32.
    EXPECT_EQ(q->answer_rect(1).top - top, 22);
    EXPECT_EQ(q->answer_rect(2), (orvex::math::Rect2{0, 0, 0, 0})) << "past the end";
    EXPECT_EQ(q->frame_size().height, 12 + 20) << "the balloon grows around the answers";
}

TEST_F(DialogQuestionSpotTest, TheDefaultAnswerBaseWithoutAnAt) {
    question("", "", "", "plain");
    EXPECT_EQ(make()->answers_text_key_base(), "root/dialogs/answers");
}

TEST_F(DialogQuestionSpotTest, AnswersAreCentredOnTheQuestionsWidth) {
    // The question is 200 wide (its minimum); "root/x/answers/@long" is 20 characters of 13.
    question("answers=\"long\"");
    // Must be set before make(), as the rows are measured while the picture is built.
    answer_font_->mAdvance = 13;
    auto q = make();
    EXPECT_EQ(q->question_size().width, 200);
    EXPECT_EQ(q->answers_size(), (orvex::math::Dimensions2<int>{260, 10}));
    EXPECT_EQ(q->frame_size().width, 260) << "the content is widened to the answer";
    // Centring 260 on 200 gives (200 - 260) / 2 = -30, so the row starts 30 to the left of the
    // content.
    EXPECT_EQ(q->answer_rect(0).left, q->draw_position().x + q->content_position().x - 30);
    EXPECT_EQ(q->answer_rect(0).right - q->answer_rect(0).left, 260);
}

TEST_F(DialogQuestionSpotTest, HoveringPlaysTheStateSoundsAndOverlappingRowsGoToTheLaterAnswer) {
    // An offset of -4 on rows 10 high starts each row 6 below the one before, so neighbouring rows
    // share 4 pixels.
    question("answers=\"a; b\" lines_offset=\"-4\"", "", "<common><dialog><button sound=\"snd/%state%.ogg\"/></dialog></common>");
    auto q = make();
    ASSERT_EQ(q->sound(), "snd/%state%.ogg") << "inherited from the common button node";
    // This point is 7 below the top of row 0, which reaches down to 10, so it lies in both rows.
    // The later answer must win.
    const Point2<int> overlap{q->answer_rect(1).left + 1, q->answer_rect(1).top + 1};
    ASSERT_LT(overlap.y, q->answer_rect(0).bottom);
    EXPECT_FALSE(q->on_position(overlap)) << "the move is never taken from the page";
    EXPECT_EQ(q->hovered(), q->answers()[1].get());
    EXPECT_EQ(q->answers()[1]->state, 1);
    EXPECT_FALSE(q->on_position(in_row(*q, 0)));
    EXPECT_EQ(q->answers()[1]->state, 0);
    q->on_position({-50, -50});
    q->on_position({-60, -60});
    EXPECT_EQ(q->hovered(), nullptr);
    // Going from one answer to the other plays the old one's sound first and then the new one's.
    // Leaving adds the last entry, and the second move outside adds nothing because no state
    // changes.
    EXPECT_EQ(sounds_.files, (std::vector<std::string>{"snd/activated.ogg", "snd/deactivated.ogg",
                                                       "snd/activated.ogg", "snd/deactivated.ogg"}));
}

TEST_F(DialogQuestionSpotTest, ChoosingAnAnswerRunsTheFirstOfItsNameAndKeepsItActive) {
    question("answers=\"a; b; a\"", "<actions><a actions=\"first\"/><b actions=\"second\"/></actions>");
    auto q = make();
    ASSERT_EQ(q->answers().size(), 3u);
    // A press acts on the answer hovered by an earlier on_position(), not on the point it is
    // given. That is why each press below follows a move.
    EXPECT_FALSE(q->on_select_press({0, 0})) << "nothing hovered";
    // The third answer is also called a. Actions are looked up by name, so it runs the list of the
    // a node, "first".
    q->on_position(in_row(*q, 2));
    EXPECT_TRUE(q->on_select_press(in_row(*q, 2)));
    q->on_position(in_row(*q, 1));
    EXPECT_TRUE(q->on_select_press(in_row(*q, 1)));
    EXPECT_EQ(conditions_->runs, (std::vector<std::string>{"first(idle)", "second(idle)"}));
    EXPECT_EQ(q->answers()[1]->state, 1);
    EXPECT_TRUE(sounds_.files.empty()) << "no sound template";

    auto silent = make(false);
    silent->on_position(in_row(*silent, 0));
    silent->on_select_press(in_row(*silent, 0));
    // The dispatcher is still called, but with no records, which it notes as "-". Both spots share
    // one dispatcher, so only the last run belongs to this one.
    EXPECT_EQ(conditions_->runs.back(), "-(idle)") << "without a reader the list is empty";
}

TEST_F(DialogQuestionSpotTest, AnswersAreDrawnLiveWithTheSpotsAlpha) {
    question("answers=\"a; b\"");
    auto q = make();
    // Hovering the second row puts it in state 1, so one draw covers both the normal and the
    // active colour.
    q->on_position(in_row(*q, 1));
    auto target = std::make_shared<Sexy::MemoryImage>(800, 600);
    Sexy::Graphics g(target.get());
    q->set_alpha(0.5f);
    q->draw(g);
    // The count runs from the font's creation, so it also proves that building the picture drew no
    // answers. Baked into the picture they could not follow the hover state.
    ASSERT_EQ(answer_font_->mDrawn.size(), 2u);
    const auto& normal = answer_font_->mDrawn[0];
    const auto& active = answer_font_->mDrawn[1];
    EXPECT_EQ(normal.color, Sexy::Color(0, 0, 255, 128)) << "0.5 x 255 rounded half away from zero";
    EXPECT_EQ(active.color, Sexy::Color(255, 0, 0, 128));
    EXPECT_EQ(active.x, q->answer_rect(1).left);
    EXPECT_EQ(active.y, q->answer_rect(1).top + 8) << "on the baseline";
    const auto screen = popcap::application_dimensions();
    EXPECT_EQ(normal.clip, Sexy::Rect(0, 0, screen.width, screen.height));
    // Emptied so that the last check sees only the draw at alpha 0.
    answer_font_->mDrawn.clear();
    q->set_alpha(0);
    q->draw(g);
    EXPECT_TRUE(answer_font_->mDrawn.empty());
}

TEST_F(DialogQuestionSpotTest, AStateWithoutAFontIsNeitherDrawnNorHit) {
    question("answers=\"a\"");
    auto q = make();
    // No font is registered as "none". The edit comes after the picture was built, so the rows
    // must follow the change on a spot that already exists.
    edit(popcap::lang_property_manager_id, std::string(spot_path) + "/answer_states/normal", "font", "none");
    EXPECT_EQ(q->answer_rect(0), (orvex::math::Rect2{0, 0, 0, 0}));
    EXPECT_EQ(q->answers_size().width, 0);
    // The empty rectangle sits at (0, 0), so this point tests its very corner: a rectangle without
    // size must contain no point.
    q->on_position({0, 0});
    EXPECT_EQ(q->hovered(), nullptr);
}

TEST_F(DialogQuestionSpotTest, DesignModeGivesTheCommonButtonNodeItsSoundTemplate) {
    question("answers=\"a\"");
    // question() gave the common manager no button node here. Design mode has to be on before
    // make(), which then writes the default template into that node for the spot to inherit.
    design_ = true;
    auto q = make();
    EXPECT_EQ(value(popcap::common_property_manager_id, gui::dialog_button_node, "sound"),
              "data/sounds/dialog_button_%state%");
    EXPECT_EQ(q->sound(), "data/sounds/dialog_button_%state%");
    q->apply_answer_state("selected");
    // The state's word replaces %state%. This is the only entry, so making the spot played
    // nothing.
    EXPECT_EQ(sounds_.files, (std::vector<std::string>{"data/sounds/dialog_button_selected"}));
}

TEST_F(DialogQuestionSpotTest, TheFactoryMakesQuestions) {
    question("answers=\"a\"");
    auto spot = gui::create_dialog_page_spot("question", spot_path, "hall", nullptr, resources_.get(), nullptr,
                                             conditions_, list_reader(), false);
    EXPECT_NE(dynamic_cast<gui::DialogPageQuestionSpot*>(spot.get()), nullptr);
    // Kinds are matched with their case, and an unknown one gives a null pointer, not an error.
    EXPECT_FALSE(gui::create_dialog_page_spot("Question", spot_path, "hall", nullptr, resources_.get(), nullptr,
                                              conditions_, list_reader(), false));
}

} // namespace
