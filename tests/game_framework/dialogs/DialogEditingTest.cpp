// Design-mode editing of dialog definitions: the default dialog copied once,
// the page entries of the property window's context menu behind their
// questions, and pages inserted and deleted with every page reference
// renumbered.
#include "DialogTestSupport.h"

#include <m/error_report.h>
#include <orvex/popcap/DesignMode.h>
#include <win/user.h>

using namespace dialog_test;

namespace {

using Nodes = std::map<std::string, std::string>;

// These tests touch state shared by the whole process: the property managers, the message box hook
// and the property window instance. Expected trees are written as Nodes, keyed by the path below
// the dialog, so one map comparison checks both the renamed nodes and their renumbered
// "die_on_page" values.
class DialogEditingTest : public DialogFixture {
protected:
    // The hook set by answer() captures this fixture, so it is cleared before the fixture is
    // destroyed. Releasing the window keeps its menu handlers and refresh count out of the next
    // test.
    void TearDown() override {
        orvex::set_message_box_function({});
        popcap::PropertyWnd::release_instance();
        DialogFixture::TearDown();
    }
    // Four pages: a spot of page 1 dying on page 2 with actions for pages 1
    // and 2, a spot of page 2 dying on page 3, one of page 4 dying on page 4;
    // texts of pages 1 and 2 in the language manager.
    void four_pages() {
        // The language manager holds nodes for two of the four pages, so a change must renumber a
        // tree that is sparser than the definition's own.
        managers("", "<scenes><hall><dialogs><d><page_1 n=\"1\"><s text=\"a\"/></page_1><page_2 n=\"2\"><t text=\"b\"/>"
                     "</page_2></d></dialogs></hall></scenes>");
        orvex::test::write_file(
            "hall.xml",
            "<root><scenes><hall><dialogs><d pages_count=\"4\"><page_1 n=\"1\"><s die_on_page=\"2\"><page_1_actions a=\"1\"/>"
            "<page_2_actions a=\"2\"/></s></page_1><page_2 n=\"2\"><t die_on_page=\"3\"/></page_2><page_3 n=\"3\"/>"
            "<page_4 n=\"4\"><u die_on_page=\"4\"/></page_4></d></dialogs></hall></scenes></root>");
        selecter_->register_property_manager("hall", "hall.xml");
    }
    // The sets below the dialog with their "die_on_page" (or "-") in a manager.
    static Nodes nodes(const char* manager) {
        Nodes out;
        // The trailing slash leaves out the dialog's own set and any sibling whose name merely
        // begins the same, such as "d2".
        const std::string prefix = std::string(dialog) + "/";
        for (const auto& set : popcap::property_manager(manager)->sets())
            if (set->name().compare(0, prefix.size(), prefix) == 0) {
                const properties::Property* die = set->own_property("die_on_page");
                out[std::string(set->name().substr(prefix.size()))] = die ? std::string(die->value()) : "-";
            }
        return out;
    }
    // The index counts from 0 while node names count from 1, so request(1) means page_2.
    static gui::DialogManager::InsertDeletePageData request(std::int32_t index) { return {dialog, "hall", index}; }
    // Answers every box with the button and records its caption and text.
    void answer(int button) {
        // Wrong buttons are not asserted here but added to the recorded text, so the later
        // comparison of boxes_ fails and shows them.
        orvex::set_message_box_function([this, button](const std::string& caption, const std::string& text, int buttons) {
            boxes_.push_back(caption + ": " + text + (buttons == win::windows_box_buttons(MB_YESNO | MB_ICONQUESTION)
                                                          ? ""
                                                          : " (other buttons)"));
            return button;
        });
    }
    std::unique_ptr<gui::DialogManager> manager(bool design = true) {
        return std::make_unique<gui::DialogManager>(nullptr, page_reader(), sounds_.player(), design);
    }
    // Grows across calls of answer(), which changes the button but does not clear the list.
    std::vector<std::string> boxes_;
};

TEST_F(DialogEditingTest, InsertingAtPageTwoMovesTheLaterPagesAndTheirReferences) {
    four_pages();
    auto m = manager();
    // The new page takes number 2, so old pages 2, 3 and 4 become 3, 4 and 5. References follow
    // the same rule: "die_on_page" 2, 3 and 4 turn into 3, 4 and 5, and page_2_actions into
    // page_3_actions, while page_1_actions lies before the insertion and stays.
    m->insert_page(request(1));
    EXPECT_EQ(value("hall", dialog, "pages_count"), "5");
    // There is no page_2 here: the inserted page raises the count but gets no node of its own.
    EXPECT_EQ(nodes("hall"), (Nodes{{"page_1", "-"},
                                    {"page_1/s", "3"},
                                    {"page_1/s/page_1_actions", "-"},
                                    {"page_1/s/page_3_actions", "-"},
                                    {"page_3", "-"},
                                    {"page_3/t", "4"},
                                    {"page_4", "-"},
                                    {"page_5", "-"},
                                    {"page_5/u", "5"}}));
    EXPECT_EQ(value("hall", std::string(dialog) + "/page_1/s/page_3_actions", "a"), "2") << "values move along";
    // The "n" values were written with the old numbers, so they tell which page's content ended up
    // under a name: old page 2 is now page_3.
    EXPECT_EQ(value("hall", std::string(dialog) + "/page_3", "n"), "2");
    EXPECT_EQ(value("hall", std::string(dialog) + "/page_5", "n"), "4");
    EXPECT_EQ(nodes(popcap::lang_property_manager_id),
              (Nodes{{"page_1", "-"}, {"page_1/s", "-"}, {"page_3", "-"}, {"page_3/t", "-"}}));
    EXPECT_EQ(value(popcap::lang_property_manager_id, std::string(dialog) + "/page_3/t", "text"), "b");
}

TEST_F(DialogEditingTest, DeletingPageTwoDropsItsNodesAndItsActionsNodes) {
    four_pages();
    auto m = manager();
    // Page 2 goes with its child t and with the page_2_actions node under page 1; old pages 3 and
    // 4 become 2 and 3. The spot of page 1 that died on the deleted page 2 now dies on page 1, and
    // u's 4 becomes 3.
    m->delete_page(request(1));
    EXPECT_EQ(value("hall", dialog, "pages_count"), "3");
    EXPECT_EQ(nodes("hall"), (Nodes{{"page_1", "-"},
                                    {"page_1/s", "1"},
                                    {"page_1/s/page_1_actions", "-"},
                                    {"page_2", "-"},
                                    {"page_3", "-"},
                                    {"page_3/u", "3"}}));
    EXPECT_EQ(nodes(popcap::lang_property_manager_id), (Nodes{{"page_1", "-"}, {"page_1/s", "-"}}));
    EXPECT_EQ(value("hall", std::string(dialog) + "/page_2", "n"), "3");
}

// Only the page number moves: text after it in the node name stays, so a
// node such as "page_2_old" never lands on another page's node.
TEST_F(DialogEditingTest, TextAfterThePageNumberStaysInTheName) {
    managers("", "");
    orvex::test::write_file("hall.xml", "<root><scenes><hall><dialogs><d pages_count=\"2\"><page_1 n=\"1\"/>"
                                        "<page_2 n=\"2\"/><page_2_old n=\"old\"><s k=\"v\"/></page_2_old>"
                                        "</d></dialogs></hall></scenes></root>");
    selecter_->register_property_manager("hall", "hall.xml");
    auto m = manager();
    // Inserting at the front moves page_1 to page_2 and page_2 to page_3, so each target name is
    // still taken by a page that has to move as well. The "n" values below show that neither
    // overwrote the other.
    m->insert_page(request(0));
    EXPECT_EQ(nodes("hall"), (Nodes{{"page_2", "-"}, {"page_3", "-"}, {"page_3_old", "-"}, {"page_3_old/s", "-"}}));
    EXPECT_EQ(value("hall", std::string(dialog) + "/page_3", "n"), "2");
    EXPECT_EQ(value("hall", std::string(dialog) + "/page_3_old", "n"), "old");
    // The page at index 0 is the one just inserted and has no node, so deleting it restores the
    // starting names with nothing lost.
    m->delete_page(request(0));
    EXPECT_EQ(nodes("hall"), (Nodes{{"page_1", "-"}, {"page_2", "-"}, {"page_2_old", "-"}, {"page_2_old/s", "-"}}));
    EXPECT_EQ(value("hall", std::string(dialog) + "/page_2", "n"), "2");
    EXPECT_EQ(value("hall", std::string(dialog) + "/page_2_old", "n"), "old");
}

TEST_F(DialogEditingTest, RefusedChangesLeaveTheDefinitionAsItWas) {
    struct Row {
        const char* name;
        const char* pages_count;
        bool bind_holder;
        bool insert;
    };
    // Both changes would have to rename page_3, to page_4 on insertion and to page_2 on deletion,
    // which is why one bound holder there serves both rows. The text "four" gives no count to
    // raise.
    for (const Row& row : {Row{"the only page", "1", false, false}, Row{"a bound holder", "4", true, true},
                           Row{"a bound holder", "4", true, false}, Row{"no number", "four", false, true}}) {
        SCOPED_TRACE(row.name);
        four_pages();
        edit("hall", dialog, "pages_count", row.pages_count);
        // Declared outside the condition so that the holder stays bound during the change and the
        // checks after it.
        std::unique_ptr<popcap::PopCapPropertyHolder> bound;
        if (row.bind_holder) bound = std::make_unique<popcap::PopCapPropertyHolder>(std::string(dialog) + "/page_3", "hall");
        // Taken after the count was edited, so the comparison sees just what the refused call did.
        const Nodes before = nodes("hall");
        auto m = manager();
        if (row.insert) m->insert_page(request(1));
        else m->delete_page(request(0));
        EXPECT_EQ(nodes("hall"), before);
        EXPECT_EQ(value("hall", dialog, "pages_count"), row.pages_count);
    }
}

TEST_F(DialogEditingTest, AMissingDefinitionIsCopiedFromTheDefaultDialogOnce) {
    managers("<common><default_dialog pages_count=\"2\"><page_1 spots=\"b\"/></default_dialog></common>",
             "<common><default_dialog><page_1><b text_key=\"hello\"/></page_1></default_dialog></common>");
    orvex::test::write_file("hall.xml", "<root/>");
    selecter_->register_property_manager("hall", "hall.xml");
    auto m = manager();
    // Handed straight to show_dialog, so the copy is tested without the queue or an update.
    const gui::DialogManager::PushedDialog d{resources_, dispatcher_, dialog, "hall", {}, 0};
    m->show_dialog(d);
    EXPECT_EQ(value("hall", dialog, "pages_count"), "2");
    EXPECT_EQ(value("hall", std::string(dialog) + "/page_1", "spots"), "b");
    // The default dialog's language part is copied as well, into the language manager under the
    // same path.
    EXPECT_EQ(value(popcap::lang_property_manager_id, std::string(dialog) + "/page_1/b", "text_key"), "hello");
    ASSERT_TRUE(m->current_control());
    EXPECT_EQ(m->current_control()->pages().size(), 2u);
    // A second copy would put "b" back, so the edited value shows whether the next show leaves an
    // existing definition alone.
    edit("hall", std::string(dialog) + "/page_1", "spots", "mine");
    m->show_dialog(d);
    EXPECT_EQ(value("hall", std::string(dialog) + "/page_1", "spots"), "mine") << "copied once";

    auto plain = manager(false);
    const gui::DialogManager::PushedDialog other{resources_, dispatcher_, "root/scenes/hall/dialogs/e", "hall", {}, 0};
    plain->show_dialog(other);
    // The default dialog says 2, so a 1 here means that nothing was taken from it.
    EXPECT_EQ(value("hall", "root/scenes/hall/dialogs/e", "pages_count"), "1") << "no copy outside design mode";
}

TEST_F(DialogEditingTest, ThePageEntriesAreOfferedOnPageNodesOfTheShownDialog) {
    four_pages();
    popcap::PropertyWnd& window = popcap::PropertyWnd::instance();
    auto m = manager();
    EXPECT_EQ(m->menu_handler(), 0);
    const std::string page_2 = std::string(dialog) + "/page_2";
    EXPECT_TRUE(window.context_menu_entries(page_2).empty()) << "no dialog shown";
    m->push_dialog(resources_, dispatcher_, dialog, "hall");
    // Pushing only queues the dialog; the entries depend on the shown one, so an update has to
    // come first.
    m->update(0);
    EXPECT_EQ(window.context_menu_entries(page_2), (std::vector<std::string>{"Insert Page", "Delete Page"}));
    // Refused in turn: a node below a page, the dialog itself, a page number below 1, and a page
    // of another dialog.
    for (const std::string& path : {page_2 + "/t", std::string(dialog), std::string(dialog) + "/page_0",
                                    std::string("root/scenes/hall/dialogs/e/page_1")})
        EXPECT_TRUE(window.context_menu_entries(path).empty()) << path;
    m.reset();
    EXPECT_EQ(window.context_menu_handler_count(), 0u) << "removed with the manager";
    EXPECT_EQ(manager(false)->menu_handler(), -1);
    auto late = manager();
    // Here the window goes first, so the manager's destructor has no window left to remove its
    // handler from.
    popcap::PropertyWnd::release_instance();
    late.reset();
    EXPECT_EQ(popcap::PropertyWnd::existing(), nullptr) << "a manager outliving the window makes no new one";
}

TEST_F(DialogEditingTest, AConfirmedInsertionIsServedByTheNextUpdateAndTheDialogShowsAgain) {
    four_pages();
    popcap::PropertyWnd& window = popcap::PropertyWnd::instance();
    auto m = manager();
    m->push_dialog(resources_, dispatcher_, dialog, "hall");
    m->update(0);
    // Leaves the start page, so that index 0 after the insertion proves the dialog was shown anew.
    m->current_control()->next_page();
    const std::string page_2 = std::string(dialog) + "/page_2";

    answer(IDNO);
    window.run_context_menu_command("Insert Page", page_2);
    EXPECT_FALSE(m->pending_insert()) << "answered no";
    answer(IDYES);
    window.run_context_menu_command("Rename", page_2);
    window.run_context_menu_command("Insert Page", page_2 + "/t");
    EXPECT_EQ(boxes_.size(), 1u) << "no question for other commands or nodes";
    window.run_context_menu_command("Insert Page", page_2);
    // Insertion and deletion wait in separate slots, so the second request does not replace the
    // first.
    window.run_context_menu_command("Delete Page", std::string(dialog) + "/page_4");
    ASSERT_TRUE(m->pending_insert());
    EXPECT_EQ(m->pending_insert()->path, dialog);
    EXPECT_EQ(m->pending_insert()->property_manager_id, "hall");
    EXPECT_EQ(m->pending_insert()->page_index, 1);
    EXPECT_EQ(boxes_, (std::vector<std::string>{"Вставка страницы: Вставить страницу?",
                                                "Вставка страницы: Вставить страницу?",
                                                "Удаление страницы: Удалить страницу?"}));

    m->update(0);
    EXPECT_FALSE(m->pending_insert());
    ASSERT_TRUE(m->pending_delete()) << "one request a frame, insertion first";
    EXPECT_EQ(value("hall", dialog, "pages_count"), "5");
    EXPECT_EQ(nodes("hall").count("page_5/u"), 1u);
    EXPECT_EQ(window.refreshes(), 1);
    EXPECT_EQ(window.selected_set(), dialog);
    ASSERT_TRUE(m->current_control());
    EXPECT_EQ(m->current_control()->page_index(), 0) << "shown again from its start page";
    EXPECT_EQ(m->current_control()->pages().size(), 5u);

    // The deletion still means the number it was asked for. After the insertion the old third page
    // is page_4 and u's page is page_5; deleting page_4 brings u back to page_4.
    m->update(0);
    EXPECT_FALSE(m->pending_delete());
    EXPECT_EQ(value("hall", dialog, "pages_count"), "4");
    EXPECT_EQ(nodes("hall").count("page_4/u"), 1u) << "page 4 (the old third) was deleted";
}

} // namespace
