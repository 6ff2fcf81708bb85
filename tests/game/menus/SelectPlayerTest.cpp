// The select-player screen: slots in UTF-16 order rebuilt every frame and
// reused by name, selection by press, double click and deletion, the
// buttons' rules, and closing after the new-player screen made a user.
#include "MenusTestSupport.h"

#include "orvex/brisvale/NewPlayerScreen.h"
#include "orvex/brisvale/SelectPlayerScreen.h"

#include <orvex/popcap/TextSpot.h>
#include <orvex/popcap_game/logic/Users.h>
#include <m/error_report.h>
#include <win/user.h>
#include <orvex/popcap_game/gui/StringPushButtonProp.h>

using namespace menus_test;
using bv::SelectPlayerScreen;
using orvex::math::Point2;

namespace {

// Slot n at (10, 40 n), 200 x 30; the fourth right-aligned.
std::string slot_nodes() {
    // Six nodes, counted from 1, are more than the five profiles a test opens with, so each listed
    // slot finds a node. Node 3, for example, stands at "10; 120".
    std::string nodes;
    for (int n = 1; n <= 6; ++n)
        nodes += "<slot_" + std::to_string(n) + " position=\"10; " + std::to_string(40 * n) +
                 "\" dimensions=\"200; 30\"" + (n == 4 ? " h_align=\"right\"" : "") + "/>";
    return "<gui><select_player><slots>" + nodes + "</slots></select_player></gui>";
}

class SelectPlayer : public MenuFixture {
protected:
    // The nodes and the profiles come before the screen, and the frame at the end lists the
    // profiles in slots. The order of names does not matter to the screen, which sorts them
    // itself.
    std::shared_ptr<SelectPlayerScreen> open(const std::vector<std::wstring>& names, bool fade = false) {
        system(slot_nodes());
        make_profiles(names);
        auto screen = std::make_shared<SelectPlayerScreen>(&system(), fade);
        screens->push_popup(screen);
        frame();
        return screen;
    }
    // Walks the slots in their own order, so comparing the result checks the order as well as the
    // names.
    static std::vector<std::wstring> listed(const SelectPlayerScreen& screen) {
        std::vector<std::wstring> out;
        for (const auto& [name, slot] : screen.slots()) out.push_back(name);
        return out;
    }
    // The middle of slot n.
    static Point2<int> in_slot(int n) { return {110, 40 * n + 15}; }
};

TEST_F(SelectPlayer, SlotsFollowUtf16CodeUnitsAndEveryProfileIsListed) {
    // In UTF-16 the smile begins with the unit D83D, which is below FF21, so it sorts before the
    // wide A although its code point is higher. Capitals come before small letters, hence Zed
    // before ad, and ad comes before adam as its prefix.
    const std::wstring smile(1, static_cast<wchar_t>(0x1F600));
    const std::wstring wide_a(1, static_cast<wchar_t>(0xFF21));
    auto screen = open({L"adam", wide_a, L"Zed", smile, L"ad"});
    EXPECT_EQ(listed(*screen), (std::vector<std::wstring>{L"Zed", L"ad", L"adam", smile, wide_a}));
    // The limit of 4 only stops new profiles from being made; a fifth that already exists is still
    // listed.
    EXPECT_FALSE(screen->new_button().is_enabled()) << "five profiles, max_slots 4";
    EXPECT_EQ(screen->slot_at(in_slot(1)), L"Zed");
    EXPECT_EQ(screen->slot_at(in_slot(5)), wide_a);
    // The height 55 is within slot 1, which covers 40 to 69, but x = 5 is left of its edge at 10.
    // An empty name means that no slot was hit.
    EXPECT_EQ(screen->slot_at({5, 55}), L"");
    EXPECT_EQ(get_property("root/gui/select_player", "max_slots"), "4");
}

TEST_F(SelectPlayer, TheButtonsFollowTheSlotsAndTheSelection) {
    auto screen = open({});
    EXPECT_TRUE(screen->slots().empty());
    EXPECT_FALSE(screen->ok_button().is_enabled());
    EXPECT_FALSE(screen->delete_button().is_enabled());
    EXPECT_TRUE(screen->new_button().is_enabled());
    make_profiles({L"Ann"});
    frame();
    ASSERT_EQ(screen->slots().size(), 1u) << "a profile made meanwhile is listed at the next frame";
    screen->on_press(in_slot(1));
    // The buttons are brought up to date by the frame, so it has to run between the press and the
    // checks on them.
    frame();
    EXPECT_EQ(screen->selected(), L"Ann");
    EXPECT_TRUE(screen->ok_button().is_enabled());
    EXPECT_TRUE(screen->delete_button().is_enabled());
    screen->on_press({500, 5});
    EXPECT_EQ(screen->selected(), L"Ann") << "a press on empty space keeps the selection";
    // Ann is still selected here, so a double click that accepted the selection without looking at
    // the point would log her in.
    screen->on_double_click({500, 5});
    EXPECT_FALSE(session().user());
}

TEST_F(SelectPlayer, TheLastLoggedUserIsSelectedOnlyWhenItsProfileExists) {
    // open() is not used, because the last user must be set before the screen is built: the
    // selection is made in the constructor, with no frame needed.
    system(slot_nodes());
    make_profiles({L"Ann", L"Bob"});
    users().set_last_logged_user(L"Bob");
    EXPECT_EQ(SelectPlayerScreen(&system(), false).selected(), L"Bob");
    users().set_last_logged_user(L"Gone");
    // A last user without a profile leaves nothing selected; the screen does not fall back to Ann
    // or Bob.
    EXPECT_EQ(SelectPlayerScreen(&system(), false).selected(), L"");
}

// No frame runs between the deletions, so delete_selected() has to move the selection itself.
// After b it goes on to c, the next name; after c, which was last, it goes back to a; after a
// nothing is left and it is empty.
TEST_F(SelectPlayer, DeletingMovesTheSelectionToTheNextOrTheNewLastSlot) {
    auto screen = open({L"a", L"b", L"c"});
    screen->on_press(in_slot(2));
    screen->delete_selected();
    EXPECT_FALSE(users().exists(L"b"));
    EXPECT_EQ(screen->selected(), L"c");
    screen->delete_selected();
    EXPECT_EQ(screen->selected(), L"a") << "the last slot went: the new last one";
    screen->delete_selected();
    EXPECT_EQ(screen->selected(), L"");
    frame();
    EXPECT_TRUE(screen->slots().empty());
    EXPECT_FALSE(screen->ok_button().is_enabled());
    EXPECT_FALSE(screen->delete_button().is_enabled());
    EXPECT_TRUE(users().names().empty());
}

TEST_F(SelectPlayer, SlotsAfterADeletionTakeTheNewNodesRectangleAndKeepTheirAlignment) {
    auto screen = open({L"a", L"b", L"c", L"d", L"e"});
    // at() throws for a name that is not listed, so a missing slot fails the test instead of
    // yielding an empty one.
    const auto slot_of = [&](const std::wstring& name) { return screen->slots().at(name); };
    const auto d_slot = slot_of(L"d");
    // d is the fourth name and takes its alignment from node 4, the one with h_align="right"; e on
    // node 5 has no such attribute and gets 0.
    EXPECT_EQ(d_slot->spot->rect_alignment_hor(), 2);
    EXPECT_EQ(slot_of(L"e")->spot->rect_alignment_hor(), 0);
    EXPECT_EQ(slot_of(L"a")->spot->rect_alignment_ver(), 1);
    // Deleting b moves the names behind it up by one: d goes from node 4 to node 3, so its y falls
    // from 160 to 120, and e goes from node 5 to node 4.
    screen->on_press(in_slot(2));
    screen->delete_selected();
    frame();
    EXPECT_EQ(slot_of(L"d"), d_slot) << "reused by name";
    EXPECT_EQ(d_slot->holder->properties_name(), SelectPlayerScreen::slot_node(3));
    EXPECT_EQ(d_slot->spot->position(), (Point2<int>(10, 120)));
    EXPECT_EQ(d_slot->spot->rect_alignment_hor(), 2) << "the alignment is read once";
    EXPECT_EQ(screen->slot_at(in_slot(4)), L"e");
    // An edit of a dropped slot's alignment reaches nobody.
    set_property(SelectPlayerScreen::slot_node(5), "h_align", "center");
    // e now stands on node 4, and neither the right alignment of that node nor the edit of node 5
    // changes the 0 it began with.
    EXPECT_EQ(slot_of(L"e")->spot->rect_alignment_hor(), 0);
}

TEST_F(SelectPlayer, AcceptingMakesTheProfileCurrentAndCloses) {
    auto screen = open({L"Ann", L"Bob"});
    screen->accept();
    EXPECT_FALSE(session().user()) << "nothing selected";
    // One double click both selects Bob and accepts him; no press or frame is needed before it.
    screen->on_double_click(in_slot(2));
    ASSERT_TRUE(session().user());
    EXPECT_EQ(session().user()->name(), L"Bob");
    EXPECT_EQ(users().last_logged_user(), L"Bob");
    frame();
    EXPECT_TRUE(screens->is_empty());
}

// A profile whose file cannot be read is told to the player, who starts its
// settings afresh (Yes: the saves and the damaged file stay) or leaves it (No).
TEST_F(SelectPlayer, AnUnreadableProfileIsToldAndStartsAfreshOnlyWhenThePlayerSaysSo) {
    for (const int answer : {IDNO, IDYES}) {
        auto screen = open({L"Ann"});
        // Both rounds expect Ann in folder 0, which is why the loop ends by removing her.
        const std::string folder = orvex::popcap_game::profiles_folder() + "/0";
        // The file is damaged only after open(), so the profile is already listed and the failure
        // appears when it is accepted.
        write_file(folder + "/user.dat", "damaged");
        write_file(folder + "/game.sav", "progress");
        std::vector<std::string> texts;
        orvex::MessageBoxFunction previous =
            orvex::set_message_box_function([&](const std::string&, const std::string& text, int) {
                texts.push_back(text);
                return answer;
            });
        screen->on_double_click(in_slot(1));
        // Put back before the first ASSERT, which would leave the test at once and let the
        // installed function keep references to locals that are gone.
        orvex::set_message_box_function(previous);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("The profile of \"Ann\" cannot be read."), std::string::npos) << texts[0];
        EXPECT_EQ(read_file(folder + "/game.sav"), "progress");
        // No must change nothing: nobody is logged in, the screen stays on top and the damaged
        // file is still in its place.
        if (answer == IDNO) {
            EXPECT_FALSE(session().user());
            EXPECT_TRUE(on_top(screen));
            EXPECT_EQ(read_file(folder + "/user.dat"), "damaged");
        } else {
            ASSERT_TRUE(session().user());
            EXPECT_EQ(session().user()->name(), L"Ann");
            // Yes moves the damaged record aside under a new name and writes a fresh one where it
            // was, which the load below proves readable. The game save next to it is untouched by
            // either answer.
            EXPECT_EQ(read_file(folder + "/user.dat.damaged"), "damaged");
            EXPECT_TRUE(users().load_user(L"Ann")) << "the fresh record reads";
        }
        screens->clear();
        users().remove_user(L"Ann");
    }
}

TEST_F(SelectPlayer, ItClosesAfterTheNewPlayerScreenMadeAUserAndStaysAfterACancel) {
    // Set before the new-player screen exists, because that screen takes its offered name from it
    // when it is built.
    login = L"Cid";
    auto screen = open({L"Ann"});
    screen->open_new_player();
    frame();
    ASSERT_TRUE(screen->new_player_screen());
    EXPECT_TRUE(screen->new_player_screen()->cancellable());
    screen->new_player_screen()->on_escape();
    frame();
    EXPECT_TRUE(on_top(screen));
    // A cancelled new-player screen is let go, so that a later open_new_player() starts with a new
    // one.
    EXPECT_FALSE(screen->new_player_screen());

    screen->open_new_player();
    frame();
    // The test takes its own pointer, as the select-player screen does not keep the new-player
    // screen for good.
    auto new_player = screen->new_player_screen();
    frame();
    new_player->accept();
    // Two frames are allowed: the new-player screen on top has to close, and the select-player
    // screen below has to notice the new user and close as well.
    frame();
    frame();
    EXPECT_TRUE(screens->is_empty());
    ASSERT_TRUE(session().user());
    EXPECT_EQ(session().user()->name(), L"Cid");
}

TEST_F(SelectPlayer, OnlyTheLogoffScreenFadesIn) {
    EXPECT_EQ(open({})->show_effect(), nullptr);
    EXPECT_NE(SelectPlayerScreen(&system(), true).show_effect(), nullptr);
}

} // namespace
