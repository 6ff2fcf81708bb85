// Where the dialog control logs a shown page's answers: the places the page
// draws them. One test per program: the log file is opened once, in the folder
// current then.
#include "DialogTestSupport.h"

#include <orvex/popcap_game/gui/DialogControl.h>
#include <orvex/popcap_game/gui/DialogPageQuestionSpot.h>

#include <TestFont.h>

#include <m/log.h>

#include <fstream>
#include <sstream>

using namespace dialog_test;

namespace {

class DialogAnswerLogTest : public DialogFixture {};

// Shown at once, without a skip delay: the page is ready in its first update,
// before anything drew the question's balloon.
TEST_F(DialogAnswerLogTest, AnAnswerShownBeforeTheFirstDrawIsLoggedWhereItIsDrawn) {
    orvex::test::write_file(orvex::log_config_file_name(), "[!] +*\r\n[*] +*\r\n");
    orvex::reset_log_config_read();
    managers("<tip/>", "<scenes><hall><dialogs><d><page_1><question font=\"f\"><answer_states><normal font=\"a\"/>"
                       "<active font=\"a\"/></answer_states></question></page_1></d></dialogs></hall></scenes>");
    orvex::test::write_file("hall.xml", "<root><scenes><hall><dialogs><d deny_skip=\"-1\" dimensions=\"800; 600\">"
                                        "<page_1 spots=\"question\"><question actions=\"show\" tooltip_base=\"tip\" "
                                        "text_key=\"root/x/@q\" position=\"300; 200\" dimensions=\"20; 20\" "
                                        "answers=\"yes\"/></page_1></d></dialogs></hall></scenes></root>");
    selecter_->register_property_manager("hall", "hall.xml");
    resources_->fonts["f"] = std::make_shared<test_kit::TestFont>();
    resources_->fonts["a"] = std::make_shared<test_kit::TestFont>(10, 8, 10, 0);

    auto c = control();
    c->move({40, 30});
    c->update(0.02f);
    const auto& spots = c->pages().front()->spots();
    ASSERT_EQ(spots.count("question"), 1u);
    auto* q = dynamic_cast<gui::DialogPageQuestionSpot*>(spots.at("question").get());
    ASSERT_NE(q, nullptr);
    q->picture();
    const orvex::math::Rect2 r = q->answer_rect(0);
    ASSERT_GT(r.bottom - r.top, 0);

    std::ifstream in(orvex::default_log_stream()->file_buf().file_name());
    std::stringstream log;
    log << in.rdbuf();
    std::ostringstream line;
    line << "Dialog answer shown: " << dialog << "/page_1/question/yes at " << 40 + r.left << " " << 30 + r.top << " "
         << r.right - r.left << " " << r.bottom - r.top << "\n";
    EXPECT_NE(log.str().find(line.str()), std::string::npos) << line.str() << "in:\n" << log.str();
}

} // namespace
