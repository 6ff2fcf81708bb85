// Dialog pages: duration and sounds, timed show and hide, input order by
// depth, spots carried into later pages, and design-mode edits.
#include "DialogTestSupport.h"

using namespace dialog_test;

namespace {

class DialogPageTest : public DialogFixture {
protected:
    // Looks the first page up anew on each call, so after next_page() it gives the page that has
    // become current. The control must still hold a page.
    gui::DialogPage& front(gui::DialogControl& c) { return *c.pages().front(); }
    // The names of the front page's spots.
    static std::vector<std::string> names(const gui::DialogPage& page) {
        std::vector<std::string> out;
        // The expected lists in these tests compare the order as well, and they are written in
        // ascending name order.
        for (const auto& entry : page.spots()) out.push_back(entry.first);
        return out;
    }
};

TEST_F(DialogPageTest, ADurationCompletesThePageInTheUpdateReachingIt) {
    level("pages_count=\"2\"", "<page_1 duration=\"2.5\"/><page_2/>");
    auto c = control();
    gui::DialogPage& page = front(*c);
    // Four steps of 0.5 give 2.0, still short of 2.5, and the fifth reaches it exactly. 0.5 has an
    // exact binary form, so no rounding blurs the boundary.
    for (int i = 0; i < 4; ++i) page.update(0.5f);
    EXPECT_FALSE(page.is_complete());
    page.update(0.5f);
    EXPECT_TRUE(page.is_complete());
    // Without a duration a page never ends by time.
    gui::DialogPage& second = *c->pages().back();
    second.update(1000.0f);
    EXPECT_FALSE(second.is_complete());
}

TEST_F(DialogPageTest, ASoundStartsAtItsTimeAndItsEndCompletesThePage) {
    level("", "<page_1><sounds sounds=\"voice; music\"><voice start_time=\"1\" page_complete_on_play_over=\"true\"/>"
              "<music res_id=\"tune\" common=\"true\" stop_on_page_complete=\"false\"/></sounds></page_1>");
    auto c = control();
    gui::DialogPage& page = front(*c);
    // The music has no start_time and starts in this first update. The voice still has 1 - 0.5 =
    // 0.5 to wait.
    page.update(0.5f);
    EXPECT_EQ(sounds_.played, (std::vector<std::string>{"tune(common)"}));
    page.update(0.5f);
    EXPECT_EQ(sounds_.played, (std::vector<std::string>{"tune(common)", "voice"})) << "its delay reached 0";
    // Time alone does not end a sound. The page asks whether it is still playing, so it stays open
    // until the id leaves the playing set.
    page.update(3.0f);
    EXPECT_FALSE(page.is_complete()) << "still playing";
    // Ids follow the order of starting: the tune is 1 and the voice 2, although the voice comes
    // first in the list.
    sounds_.playing.erase(2);
    page.update(0.1f);
    EXPECT_TRUE(page.is_complete());
    c.reset();
    EXPECT_TRUE(sounds_.stopped.empty()) << "voice ended, music is not stopped with the page";
}

TEST_F(DialogPageTest, DestructionStopsTheSoundsMarkedForIt) {
    // Sound a is listed without a node of its own and so runs on the defaults: it starts at once
    // and is stopped when the page goes. Only b opts out, which leaves id 1 as the single stop.
    level("", "<page_1><sounds sounds=\"a; b\"><b stop_on_page_complete=\"false\"/></sounds></page_1>");
    auto c = control();
    front(*c).update(0.1f);
    c.reset();
    EXPECT_EQ(sounds_.stopped, (std::vector<std::int32_t>{1}));
}

TEST_F(DialogPageTest, ACompletingSoundThatCannotPlayCompletesThePage) {
    // With no duration and can_skip off, the voice's end is what this page waits for. If a failed
    // start did not count as that end, the page would stay open.
    level("", "<page_1 can_skip=\"false\"><sounds sounds=\"voice\"><voice page_complete_on_play_over=\"true\"/>"
              "</sounds></page_1>");
    sounds_.missing.insert("voice");
    auto c = control();
    front(*c).update(0.1f);
    EXPECT_TRUE(front(*c).is_complete());
    EXPECT_TRUE(front(*c).sounds().empty());
}

TEST_F(DialogPageTest, InputModeIsExactText) {
    for (const auto& [text, mode] : std::vector<std::pair<std::string, int>>{
             {"unset", 0}, {"transparent", 1}, {"non_transparent", 2}, {"Transparent", 0}, {"other", 0}}) {
        level("", "<page_1 input_transparancy=\"" + text + "\"/>");
        // The control is a temporary that lives until the end of this expression, so the page
        // reference from front() is still valid when the mode is read. Matching is case-sensitive,
        // and an unknown text falls back to 0.
        EXPECT_EQ(front(*control()).input_mode(), mode) << text;
    }
}

TEST_F(DialogPageTest, ShowFadesInAndHideWithoutParametersHidesAtOnce) {
    level("", "<page_1 spots=\"image\"><image image=\"pic\" actions=\"show; hide\">"
              "<show show_time=\"2\"/><hide start_time=\"3\"/></image></page_1>");
    auto c = control();
    gui::DialogPage& page = front(*c);
    const gui::DialogPageSpotPtr spot = page.spots().at("image");
    EXPECT_EQ(spot->alpha(), 0) << "spots start hidden";
    // The zero-length update starts the show without using up any of its fade. The next 0.5 of a
    // show_time of 2 then gives 0.5 / 2 = 0.25, and 1.5 more completes it.
    page.update(0);
    page.update(0.5f);
    EXPECT_FLOAT_EQ(spot->alpha(), 0.25f);
    page.update(1.5f);
    EXPECT_FLOAT_EQ(spot->alpha(), 1.0f);
    EXPECT_FALSE(spot->fade());
    // The finished show has left the list, so the waiting hide is now at the front. Its parameters
    // have been filled in: missing ones get defaults, numbers are written with two decimals, and
    // name is the spot's own.
    const auto& hide = page.spot_actions().at("image").front();
    EXPECT_EQ(hide->params().at("hide_time"), "0.00");
    EXPECT_EQ(hide->params().at("alpha"), "0.00");
    EXPECT_EQ(hide->params().at("start_time"), "3.00");
    EXPECT_EQ(hide->params().at("name"), "image");
    // The steps add up to 0 + 0.5 + 1.5 + 1.0 = 3.0, the hide's start_time. With a hide_time of 0
    // the alpha drops within this same update.
    page.update(1.0f);
    EXPECT_EQ(spot->alpha(), 0);
    // The spot's entry goes along with its last action, so the map itself is empty and does not
    // keep a key with an empty list.
    EXPECT_TRUE(page.spot_actions().empty());
}

TEST_F(DialogPageTest, InputGoesFromTheTopAndEqualDepthsToTheLaterName) {
    level("", "<page_1 spots=\"image_1; image_2; image_3\">"
              "<image_1 image=\"pic\" deep_level=\"5\" actions=\"show\"/>"
              "<image_2 image=\"pic\" actions=\"show\"/>"
              "<image_3 image=\"pic\"/></page_1>");
    // The three spots share this 10 x 10 picture and have no position of their own, so (5, 5) lies
    // in the picture and (50, 50) outside it.
    resources_->add("pic", 10, 10);
    auto c = control();
    gui::DialogPage& page = front(*c);
    page.update(0.1f);
    EXPECT_EQ(page.hit_spot({5, 5}), page.spots().at("image_1")) << "the highest depth";
    orvex::properties::PropertyManager* hall = popcap::property_manager("hall");
    // The depth changes on the live property node while the set of spots stays the same. The next
    // update does not sort again, so image_1 keeps the place its depth of 5 gave it.
    hall->find_properties(std::string(dialog) + "/page_1/image_1")->own_property("deep_level")->set_value("0");
    page.update(0.1f);
    EXPECT_EQ(page.hit_spot({5, 5}), page.spots().at("image_1")) << "input order is kept until the spots change";
    EXPECT_EQ(page.hit_spot({50, 50}), nullptr);
}

TEST_F(DialogPageTest, EqualDepthsOfferInputToTheLaterName) {
    level("", "<page_1 spots=\"image_1; image_2\">"
              "<image_1 image=\"pic\" actions=\"show\"/>"
              "<image_2 image=\"pic\" actions=\"show\"/></page_1>");
    resources_->add("pic", 10, 10);
    auto c = control();
    front(*c).update(0.1f);
    // Neither spot sets deep_level, so the depths tie and the name decides: image_2 comes after
    // image_1 and is asked first.
    EXPECT_EQ(front(*c).hit_spot({5, 5}), front(*c).spots().at("image_2"));
}

TEST_F(DialogPageTest, SpotsLiveOnUnderTheirCarriedNamesUntilTheirLastPage) {
    level("pages_count=\"5\"",
          "<page_1 spots=\"image; image_2; image_3\"><actions actions=\"go\"/>"
          "<image die_on_page=\"3\" image=\"pic\" actions=\"show\">"
          "<page_2_actions actions=\"hide\"/><page_3_actions actions=\"show\"/></image>"
          "<image_2 die_on_page=\"0\" unload_resource_on_die=\"true\" image=\"pic\"/>"
          "<image_3 unload_resource_on_die=\"true\" image=\"pic\"/></page_1>"
          "<page_2 spots=\"image\"><image unload_resource_on_die=\"true\" image=\"other\"/></page_2>"
          "<page_3/><page_4/><page_5/>");
    auto c = control();
    front(*c).update(0.1f);
    // Holding the pointer lets the later checks prove that the very same spot object moves on,
    // with its alpha, and is not built again from its node.
    const gui::DialogPageSpotPtr carried = front(*c).spots().at("image");
    EXPECT_EQ(carried->alpha(), 1);
    c->next_page();
    // The page_1_ prefix keeps the carried image apart from page 2's own spot, which is also
    // called image. image_2 has a die_on_page of 0, which carries it along without a last page.
    EXPECT_EQ(names(front(*c)), (std::vector<std::string>{"image", "page_1_image", "page_1_image_2"}));
    EXPECT_EQ(front(*c).spots().at("page_1_image"), carried);
    EXPECT_EQ(resources_->unloaded, (std::vector<std::string>{"pic"})) << "image_3 died with page 1";
    ASSERT_EQ(front(*c).spot_actions().count("page_1_image"), 1u);
    // The page_2_actions node under the carried spot supplies its actions here. Its first list,
    // the show, is not run again.
    EXPECT_EQ(front(*c).spot_actions().at("page_1_image").front()->name(), "hide");
    front(*c).update(0.1f);
    EXPECT_EQ(carried->alpha(), 0) << "page 2 hid it, state kept";
    c->next_page();
    EXPECT_EQ(names(front(*c)), (std::vector<std::string>{"page_1_image", "page_1_image_2"}));
    EXPECT_EQ(resources_->unloaded, (std::vector<std::string>{"pic", "other"})) << "page 2's own image died";
    EXPECT_EQ(front(*c).spot_actions().at("page_1_image").front()->name(), "show") << "from page_3_actions";
    front(*c).update(0.1f);
    EXPECT_EQ(carried->alpha(), 1);
    c->next_page();
    // A die_on_page of 3 names the last page the spot lives on, so it is gone on page 4. It has no
    // unload flag, and its death adds nothing to the unloaded list.
    EXPECT_EQ(names(front(*c)), (std::vector<std::string>{"page_1_image_2"})) << "image died on page 4";
    c->next_page();
    // This step leaves page 5, the last one. Only now does image_2 die and unload, which adds the
    // final pic.
    c->next_page();
    EXPECT_EQ(resources_->unloaded, (std::vector<std::string>{"pic", "other", "pic"})) << "image_2 at the end";
}

TEST_F(DialogPageTest, UnknownKindsMakeNoSpot) {
    // Only image matches a kind. Image differs in case, and wobble_2 has the numbered form that
    // image_2 uses but an unknown kind.
    level("", "<page_1 spots=\"image; Image; wobble_2\"/>");
    EXPECT_EQ(names(front(*control())), (std::vector<std::string>{"image"}));
}

TEST_F(DialogPageTest, ADesignModeSpotsEditKeepsTheSpotsThatStay) {
    design_ = true;
    orvex::properties::create_property_value_selecters();
    level("", "<page_1 spots=\"image_1\"><image_1 actions=\"show\"/></page_1>");
    auto c = control();
    front(*c).update(0.1f);
    const gui::DialogPageSpotPtr kept = front(*c).spots().at("image_1");
    EXPECT_EQ(kept->alpha(), 1);
    // The edit keeps image_1 in the list and adds image_2. The spot that stays must be the same
    // object: a new one would start at alpha 0, as image_2 does.
    edit("hall", std::string(dialog) + "/page_1", "spots", "image_1; image_2");
    EXPECT_EQ(names(front(*c)), (std::vector<std::string>{"image_1", "image_2"}));
    EXPECT_EQ(front(*c).spots().at("image_1"), kept);
    EXPECT_EQ(kept->alpha(), 1) << "its state stays";
    EXPECT_EQ(front(*c).spots().at("image_2")->alpha(), 0);
    EXPECT_EQ(choices(std::string(dialog) + "/page_1", "input_transparancy"),
              (std::vector<std::string>{"unset", "transparent", "non_transparent"}));
    // image_2 exists only since the edit, so this also shows that a spot added later gets its
    // choice list.
    EXPECT_EQ(choices(std::string(dialog) + "/page_1/image_2", "actions"), (std::vector<std::string>{"show", "hide"}));
    EXPECT_EQ(choices(std::string(dialog) + "/page_1", "spots").size(), 8u);
}

TEST_F(DialogPageTest, ADesignModePagesCountEditReloadsThePages) {
    design_ = true;
    // Only the count is given and no page nodes, so the count alone decides how many pages there
    // are.
    level("pages_count=\"2\"");
    auto c = control();
    edit("hall", dialog, "pages_count", "4");
    EXPECT_EQ(c->pages().size(), 4u);
}

} // namespace
