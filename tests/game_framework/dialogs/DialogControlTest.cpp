// The dialog control: pages from the start page, the skip delay, clicks and
// right-click skipping, page actions once per page, and which cursor input
// passes to the scene.
#include "DialogTestSupport.h"

using namespace dialog_test;

namespace {

// Drives a dialog control as a scene would and reads back the front page, the recorded action runs
// and the completions. A test writes the level, builds the control from it, moves time on with
// update and sends press or position events. Time passes only through update, so the skip delay of
// 0.5 s that applies by default runs down by the seconds given there. A page's actions run when
// the page is left, which makes the record of runs a trace of the pages gone through.
class DialogControlTest : public DialogFixture {
protected:
    // Five pages with actions; the numbers listed cannot be skipped.
    void five_pages(const std::set<int>& unskippable = {}, const std::string& extra = "") {
        // Each page gets an action so that leaving it shows in the dispatcher's runs. With
        // unskippable = {3}, page_3 alone gets can_skip="false"; extra goes to the dialog's own
        // attributes.
        std::string pages;
        for (int i = 1; i <= 5; ++i)
            pages += "<page_" + std::to_string(i) + (unskippable.count(i) ? " can_skip=\"false\"" : "") +
                     "><actions actions=\"go\"/></page_" + std::to_string(i) + ">";
        level("pages_count=\"5\" " + extra, pages);
    }
};

TEST_F(DialogControlTest, PagesLoadFromTheStartPageAndTheControlCoversTheApplication) {
    five_pages({}, "dimensions=\"\"");
    orvex::properties::PropertyManager* hall = popcap::property_manager("hall");
    // The property must be absent, not just empty, when the control is built; the control then
    // takes the application's size and writes it to the node.
    hall->find_properties(dialog)->remove_property("dimensions");
    // The start page counts from 0 and the node names from 1: start 2 loads page_3, page_4 and
    // page_5.
    auto c = control(2);
    EXPECT_EQ(c->page_index(), 2);
    ASSERT_EQ(c->pages().size(), 3u);
    EXPECT_EQ(page_path(*c), std::string(dialog) + "/page_3");
    EXPECT_EQ(c->dimensions(), popcap::application_dimensions());
    // The level set no deny_skip, so this is the default that the control wrote back.
    EXPECT_EQ(value("hall", dialog, "deny_skip"), "0.5");
    EXPECT_EQ(value("hall", dialog, "dimensions"), properties::point_to_string(c->dimensions().width,
                                                                                c->dimensions().height));
}

TEST_F(DialogControlTest, MoreThanTwentyFivePagesAreNotLoaded) {
    // The pages need no nodes of their own; the count alone asks for 40.
    level("pages_count=\"40\"");
    EXPECT_EQ(control()->pages().size(), 25u);
}

TEST_F(DialogControlTest, ClicksAdvanceOnlyAfterTheSkipDelay) {
    five_pages();
    auto c = control();
    c->update(0.4f);
    send<popcap::SelectPressEvent>(*c, {10, 10});
    EXPECT_EQ(c->page_index(), 0) << "0.4 s after creation";
    // 0.4 + 0.2 = 0.6 s is past the 0.5 s delay, and the remaining delay stops at 0 instead of
    // going below it.
    c->update(0.2f);
    EXPECT_EQ(c->skip_delay(), 0);
    send<popcap::SelectPressEvent>(*c, {10, 10});
    EXPECT_EQ(c->page_index(), 1) << "0.6 s after creation";
    // The refused click ran nothing, and page_2, now in front, has not been left yet.
    EXPECT_EQ(dispatcher_->runs, (std::vector<std::string>{"page_1"}));
}

TEST_F(DialogControlTest, ANegativeSkipDelayAllowsSkippingAtOnce) {
    five_pages({}, "deny_skip=\"-1\"");
    auto c = control();
    EXPECT_EQ(c->skip_delay(), 0);
    send<popcap::SelectPressEvent>(*c, {10, 10});
    EXPECT_EQ(c->page_index(), 1);
    // Even the unforced skip is accepted, since no delay is left.
    EXPECT_TRUE(c->skip(false));
}

TEST_F(DialogControlTest, ARightClickSkipsUpToAPageThatCannotBeSkipped) {
    five_pages({3});
    auto c = control();
    c->update(0.6f);
    // One right click leaves pages 1 and 2 and stops in front of page 3, whose actions therefore
    // have not run.
    send<popcap::ContextPressEvent>(*c, {10, 10});
    EXPECT_EQ(page_path(*c), std::string(dialog) + "/page_3");
    EXPECT_EQ(dispatcher_->runs, (std::vector<std::string>{"page_1", "page_2"}));
    EXPECT_FALSE(c->try_next_page());
    // Force overrides the delay but not a page's can_skip.
    EXPECT_FALSE(c->skip(true));
    EXPECT_TRUE(c->next_page()) << "the scene can still move it on";
    EXPECT_EQ(page_path(*c), std::string(dialog) + "/page_4");
}

TEST_F(DialogControlTest, SkipDuringTheDelayNeedsForce) {
    five_pages();
    auto c = control();
    EXPECT_FALSE(c->skip(false));
    EXPECT_EQ(c->page_index(), 0);
    EXPECT_TRUE(dispatcher_->runs.empty());
    // The forced skip goes through all five pages in one call, runs each list in order and
    // completes the dialog.
    EXPECT_TRUE(c->skip(true));
    EXPECT_EQ(dispatcher_->runs, (std::vector<std::string>{"page_1", "page_2", "page_3", "page_4", "page_5"}));
    EXPECT_EQ(completed_, 1);
    EXPECT_TRUE(c->is_finished());
    EXPECT_EQ(c->pages().size(), 1u) << "the last page stays drawn";
}

TEST_F(DialogControlTest, PageActionsRunOncePerPageTheLastBeforeCompletion) {
    five_pages();
    auto c = control();
    std::vector<std::string> order;
    // Copies the runs at the moment of completion, so page_5 in the copy proves that the last
    // page's actions came first. It raises completed_ itself because the checks below read it.
    c->set_on_complete([&] { order = dispatcher_->runs; order.push_back("complete"); ++completed_; });
    c->update(0.6f);
    // Five clicks without an update in between: the delay counts once from the creation of the
    // dialog, not again for each page.
    for (int i = 0; i < 5; ++i) send<popcap::SelectPressEvent>(*c, {5, 5});
    EXPECT_EQ(order, (std::vector<std::string>{"page_1", "page_2", "page_3", "page_4", "page_5", "complete"}));
    // Further input, next_page and skip leave the completed dialog alone.
    send<popcap::SelectPressEvent>(*c, {5, 5});
    send<popcap::ContextPressEvent>(*c, {5, 5});
    EXPECT_FALSE(c->next_page());
    EXPECT_FALSE(c->try_next_page());
    EXPECT_FALSE(c->skip(true));
    c->update(0.1f);
    EXPECT_EQ(dispatcher_->runs.size(), 5u);
    EXPECT_EQ(completed_, 1);
}

TEST_F(DialogControlTest, ACompletePageIsLeftAndTheNextUpdatedInTheSameFrame) {
    level("pages_count=\"2\"", "<page_1 duration=\"0.5\"/><page_2/>");
    auto c = control();
    // The update that completes the page does not leave it; page 1 is still in front afterwards.
    c->update(0.5f);
    EXPECT_TRUE(c->pages().front()->is_complete());
    c->update(0.25f);
    EXPECT_EQ(page_path(*c), std::string(dialog) + "/page_2");
    // Page 2 gets the whole 0.25 s of the update that brought it in front.
    EXPECT_FLOAT_EQ(c->pages().front()->clock(), 0.25f);
}

TEST_F(DialogControlTest, WhichCursorInputPassesToTheScene) {
    // One case: the dialog's and the page's settings, whether spots catch input, whether the
    // cursor is on the spot, and whether the control should keep the input (processed) or let it
    // through to the scene.
    struct Row {
        bool transparent_dialog;
        const char* page_mode;
        bool spots_catch;
        bool on_spot;
        bool processed;
    };
    // The page's mode decides, and "unset" falls back to the dialog's. A transparent result lets
    // input through unless the cursor is on a spot and spots catch: rows five and six differ only
    // in the cursor. In the last row the cursor is on the spot, but spots do not catch, so the
    // input passes.
    const Row rows[] = {
        {false, "unset", false, false, true},           {false, "transparent", false, false, false},
        {false, "non_transparent", false, false, true}, {true, "unset", false, false, false},
        {true, "unset", true, true, true},              {true, "unset", true, false, false},
        {true, "transparent", true, true, true},        {true, "non_transparent", false, false, true},
        {false, "transparent", true, true, true},       {true, "unset", false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.page_mode) + (row.transparent_dialog ? " transparent dialog" : "") +
                     (row.spots_catch ? " spots catch" : "") + (row.on_spot ? " on the spot" : ""));
        level(std::string("input_transparancy=\"") + (row.transparent_dialog ? "true" : "false") +
                  "\" non_transparent_spots=\"" + (row.spots_catch ? "true" : "false") + "\"",
              std::string("<page_1 spots=\"image\" input_transparancy=\"") + row.page_mode +
                  "\"><image image=\"pic\" position=\"100; 100\" actions=\"show\"/></page_1>");
        resources_->add("pic", 20, 20);
        auto c = control();
        // Shows the image but stays well within the skip delay, so the press cannot leave the page
        // before the move is sent.
        c->update(0.01f);
        // Starts from the opposite of the expected value, so a flag that is never written fails
        // the check.
        bool processed = !row.processed;
        send<popcap::SelectPressEvent>(*c, row.on_spot ? Point2<int>{105, 105} : Point2<int>{500, 500}, &processed);
        EXPECT_EQ(processed, row.processed);
        send_position(*c, row.on_spot ? Point2<int>{105, 105} : Point2<int>{500, 500}, &processed);
        EXPECT_EQ(processed, row.processed) << "moves follow the same rules";
    }
}

TEST_F(DialogControlTest, AnotherControlsEventIsLeftAlone) {
    five_pages();
    auto c = control();
    // Past the skip delay, so the delay cannot be the reason why the page stays.
    c->update(0.6f);
    popcap::Input input;
    popcap::SelectPressEvent event(&input);
    popcap::Control other;
    // Marks the event as taken by another control, which is why this one must refuse it.
    event.set_processing_control(&other);
    EXPECT_FALSE(c->process_event(event));
    EXPECT_EQ(c->page_index(), 0);
}

} // namespace

// A new layout drops what the spots composed from their nodes, but a picture
// given to an image spot from outside stays; a new image name drops it again.
TEST_F(DialogControlTest, ANewLayoutKeepsAGivenPictureAndLoadsTheNamedOnesAgain) {
    level("pages_count=\"1\"", "<page_1 spots=\"image_1; image_2\"><image_1 image=\"pic\"/><image_2 image=\"pic\"/></page_1>");
    resources_->add("pic", 10, 10);
    auto c = control();
    const auto& spots = c->pages().front()->spots();
    auto* given = dynamic_cast<gui::DialogPageImageSpot*>(spots.at("image_1").get());
    auto* named = dynamic_cast<gui::DialogPageImageSpot*>(spots.at("image_2").get());
    ASSERT_TRUE(given && named);
    const auto composed = std::make_shared<Sexy::MemoryImage>(30, 20);
    // Set before anything loads the named picture, so this spot does not ask for "pic" and the
    // count of 1 below is the other spot's.
    given->set_image(composed);
    named->loaded_image();
    EXPECT_EQ(resources_->requests["pic"], 1);
    // Only asks for the layout; the update that follows carries it out.
    c->request_layout();
    c->update(0.1f);
    EXPECT_EQ(given->loaded_image(), composed);
    named->loaded_image();
    EXPECT_EQ(resources_->requests["pic"], 2) << "the named picture is loaded again";
    // The name equals the one in the level, yet setting it still drops the given picture.
    given->set_image_name("pic");
    EXPECT_NE(given->loaded_image(), composed);
}
