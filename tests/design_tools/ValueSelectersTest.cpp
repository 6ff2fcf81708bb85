// The name lists the property window offers: where each gets its names,
// when it builds them and the options it answers.
#include "actions/ActionsTestSupport.h"

#include "orvex/brisvale/ValueSelecters.h"

#include <orvex/popcap_game/GameResources.h>
#include <sexy/ImageLib.h>

#include <boost/function.hpp>

#include <filesystem>

using namespace actions_test;

namespace {

using Names = std::vector<std::string>;
namespace props = orvex::properties;

// Lists what each selecter offers by calling size() once and then value() by index, so a test sees
// just what those two calls yield. The tests compare that list with expected names, and call the
// option methods both to check their answers and, for the cursors, to start the reading. Selecters
// that depend on a scene get it through a source the fixture installs, which hands out whatever
// scene_ holds at that moment. Tests therefore change the outcome by adding resources, resetting
// scene_ or adding files between two listings, and the order of these steps is what they check.
Names names(props::StringListPropertyValueSelecter& selecter) {
    Names out;
    for (std::size_t i = 0, n = selecter.size(); i < n; ++i) out.push_back(selecter.value(i));
    return out;
}

struct Options {
    bool a, b, c;
};

Options options(props::StringListPropertyValueSelecter& selecter) {
    // Option d is expected true for whichever selecter comes here, so it is checked on the spot
    // and left out of the returned set.
    EXPECT_TRUE(selecter.list_option_d());
    return {selecter.list_option_a(), selecter.list_option_b(), selecter.list_option_c()};
}

// Starts the level "hall" for each test and lends its scene to the selecters. The source set here
// captures the fixture, so it must be cleared before the fixture goes away.
class Lists : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        start(level_xml("hall"));
        // The lambda reads scene_ on each call, not now, so it may be set before scene_ is filled,
        // and a later scene_.reset() makes it answer null.
        bv::set_current_scene_source([this] { return scene_; });
        scene_ = boost::static_pointer_cast<bv::BrisvaleScene>(game_->current_scene());
    }
    void TearDown() override {
        // Undone in reverse: the source goes first, so nothing can ask for a scene through this
        // fixture while the session and game are taken down.
        bv::set_current_scene_source({});
        scene_.reset();
        if (session_) session_->set_resources({});
        PlayFixture::TearDown();
    }
    // Game resources over data/gui holding these pictures.
    boost::shared_ptr<orvex::popcap_game::GameResources> resources_with(const Names& pictures) {
        // White 4 by 4 pictures at four bytes a pixel, hence the row length of 16 passed below.
        // Only their names matter to the tests.
        std::vector<std::uint32_t> bits(4 * 4, 0xFFFFFFFFu);
        for (const std::string& picture : pictures) {
            const std::filesystem::path path = "data/gui/" + picture + ".png";
            std::filesystem::create_directories(path.parent_path());
            EXPECT_TRUE(ImageLib::WritePNGImage(path.string(), bits.data(), 4, 4, 16));
        }
        auto resources = boost::make_shared<orvex::popcap_game::GameResources>("data", "data", "fonts", "gui", "sounds");
        // The scan comes after the pictures are written; pictures added later would need another
        // scan to be found.
        resources->scan_folders();
        session_->set_resources(resources);
        return resources;
    }

    boost::shared_ptr<bv::BrisvaleScene> scene_;
};

TEST_F(Lists, FixedListsHoldTheirNamesInOrderWithTheirOptions) {
    const struct {
        std::shared_ptr<props::StringListPropertyValueSelecter> selecter;
        std::size_t count;
        const char* first;
        const char* last;
        bool a, b, c;
    } rows[] = {
        {bv::ActionsPropertyValueSelecter::instance(), 91, "set_mark", "survey", false, true, true},
        {bv::ConditionsPropertyValueSelecter::instance(), 26, "have_marks", "false", true, false, false},
        {bv::MiniGamePropertyValueSelecter::instance(), 10, "find_differencies", "inventory_item_lock", false, false, true},
        {bv::ObjectTypePropertyValueSelecter::instance(), 15, "image", "text", false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        const Names list = names(*row.selecter);
        // Stops here on a wrong size, since front() and back() on an empty list would be
        // undefined.
        ASSERT_EQ(list.size(), row.count);
        EXPECT_EQ(list.front(), row.first);
        EXPECT_EQ(list.back(), row.last);
        const Options o = options(*row.selecter);
        EXPECT_EQ(o.a, row.a);
        EXPECT_EQ(o.b, row.b);
        EXPECT_EQ(o.c, row.c);
        // The count is the first index past the end: with 91 actions the last is at 90, and
        // value(91) must throw.
        EXPECT_THROW(row.selecter->value(row.count), std::out_of_range);
    }
    EXPECT_EQ(names(*bv::ConditionsPropertyValueSelecter::instance()),
              (Names{"have_marks", "have_not_marks", "have_global_marks", "have_not_global_marks", "circle_taked",
                     "circle_base_taked", "item_in_task", "task_active", "task_complete", "item_in_inventory",
                     "inventory_item_can_take", "item_in_hand", "group_collected", "object_visible", "object_state",
                     "objects_crossing", "items_by_name_collected", "blink_enabled", "skipable_block_entered",
                     "lua_function", "random", "hint_battery_full", "current_scene", "survey_mode", "true",
                     "false"}));
    const Names actions = names(*bv::ActionsPropertyValueSelecter::instance());
    // Spot checks inside the long list, where a moved name would leave the count and both ends
    // unchanged.
    EXPECT_EQ(actions[44], "lantern_off");
    EXPECT_EQ(actions[10], "set_hint");
    EXPECT_EQ(bv::ObjectTypePropertyValueSelecter::instance(), bv::ObjectTypePropertyValueSelecter::instance());
}

TEST_F(Lists, TheActionsListIsBuiltOnceWithWhatItsProvidersAdd) {
    auto& providers = bv::ActionsPropertyValueSelecter::name_providers();
    // An empty provider throws, as an empty function object does.
    providers.push_back({});
    // A selecter of its own, because a list already built would no longer call the providers. Its
    // first size() builds the list and so meets the empty provider.
    bv::ActionsPropertyValueSelecter fresh;
    try {
        fresh.size();
        ADD_FAILURE() << "no throw";
    } catch (const boost::bad_function_call& error) {
        EXPECT_STREQ(error.what(), "call to empty boost::function");
    }
    // name_providers() hands out one shared list, so the throwing entry must go before the next
    // build. The clear at the end likewise keeps these lambdas out of later tests.
    providers.clear();
    providers.push_back([](Names& list) { list.push_back("open_gate"); });
    bv::ActionsPropertyValueSelecter selecter;
    // The 91 fixed names come first and the provider's name follows them, so it lands at index 91
    // and the size is 92.
    EXPECT_EQ(selecter.size(), 92u);
    EXPECT_EQ(selecter.value(91), "open_gate");
    providers.push_back([](Names& list) { list.push_back("late"); });
    EXPECT_EQ(names(selecter).size(), 92u) << "a provider registered later is absent";
    providers.clear();
}

TEST_F(Lists, CursorsBeginWithNoneAndAreReadWhenTheFirstOptionIsAsked) {
    const auto cursors = bv::CursorsPropertyValueSelecter::create();
    EXPECT_NE(cursors, bv::CursorsPropertyValueSelecter::create()) << "a new one each time";
    EXPECT_EQ(cursors->size(), 0u) << "nothing before the window asks";
    // Asking for option a is what reads the cursors; the answer itself is false whether or not any
    // are found.
    EXPECT_FALSE(cursors->list_option_a());
    EXPECT_EQ(names(*cursors), Names{"none"}) << "without cursor resources";

    const auto resources = resources_with({"cursors/hand", "cursors/eye", "buttons/ok"});
    EXPECT_EQ(names(*cursors), Names{"none"}) << "size() alone reads nothing";
    EXPECT_FALSE(cursors->list_option_a());
    // The folder prefix is dropped and buttons/ok is left out. The order is by name after "none",
    // not the order in which the pictures were written.
    EXPECT_EQ(names(*cursors), (Names{"none", "eye", "hand"}));

    scene_.reset();
    EXPECT_FALSE(cursors->list_option_a());
    // Without a scene even "none" is gone, unlike the case of a scene without cursor resources.
    EXPECT_EQ(names(*cursors), Names{}) << "no current scene";
}

TEST_F(Lists, GlobalInventoryItemsAreOneLevelDeepAndReadOnEverySize) {
    const auto items = bv::GlobalInventoryItemsPropertyValueSelecter::create();
    EXPECT_EQ(names(*items), Names{});
    const auto resources = resources_with({"inventory/a", "inventory/a/b", "inventory/key", "cursors/hand"});
    // No option is asked first: size() itself reads. "inventory/a/b" lies one folder too deep and
    // "cursors/hand" outside the inventory, which leaves "a" and "key".
    EXPECT_EQ(names(*items), (Names{"a", "key"}));
    const Options o = options(*items);
    EXPECT_FALSE(o.a || o.b || o.c);
    scene_.reset();
    EXPECT_EQ(names(*items), Names{});
}

TEST_F(Lists, ScenesAreTheLevelFilesButTheCommonSceneBuiltOnce) {
    for (const char* file : {"a.b.xml", "common_scene.xml", "notes.txt"}) write_file(std::string("xml/levels/") + file, "<root/>");
    // A folder with a matching extension, which must not be taken for a level.
    std::filesystem::create_directories("xml/levels/folder.xml");
    const auto scenes = bv::ScenesPropertyValueSelecter::instance();
    Names list = names(*scenes);
    // Sorted because the test does not rely on the order of the files. Only the last extension is
    // cut, so "a.b.xml" gives "a.b"; garden and hall are the fixture's own levels.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (Names{"a.b", "garden", "hall"}));
    write_file("xml/levels/later.xml", "<root/>");
    EXPECT_EQ(scenes->size(), 3u) << "built once";
}

TEST_F(Lists, FontsAreReadOnceFromTheInstalledResourcesWhileTheyExist) {
    const auto fonts = bv::FontsPropertyValueSelecter::instance();
    EXPECT_EQ(fonts->size(), 0u) << "nothing installed";
    {
        // The only owner here ends with this block, so the list stays empty afterwards only if
        // install() does not keep the resources alive.
        auto gone = boost::make_shared<orvex::popcap_game::GameResources>("data", "data", "fonts", "gui", "sounds");
        bv::FontsPropertyValueSelecter::install(gone);
    }
    EXPECT_EQ(fonts->size(), 0u) << "the resources are gone";
    std::filesystem::create_directories("data/fonts");
    std::vector<std::uint32_t> bits(16 * 16, 0xFFFFFFFFu);
    ASSERT_TRUE(ImageLib::WritePNGImage("data/fonts/label.png", bits.data(), 16, 16, 16 * 4));
    // Written before resources_with(), whose scan has to find the font. Picture and description
    // share the base name and give the single entry "label".
    write_file("data/fonts/label.txt", "brisvale-font 1\nimage label.png\nascent 8\nheight 10\nglyph 65 0 0 4 8 0 0 5\n");
    const auto resources = resources_with({"cursors/hand"});
    bv::FontsPropertyValueSelecter::install(resources);
    // The two empty answers above were not kept as the built list, otherwise the font would be
    // missing here.
    EXPECT_EQ(names(*fonts), Names{"label"});
    bv::FontsPropertyValueSelecter::install({});
    EXPECT_EQ(names(*fonts), Names{"label"}) << "kept once built";
}

TEST_F(Lists, ItemKindsAreAFixedStringsList) {
    const auto kinds = std::dynamic_pointer_cast<props::StringListPropertyValueSelecter>(bv::item_kinds_value_list());
    // The function returns a more general pointer; a failed cast gives null, and the test must
    // stop before using it.
    ASSERT_TRUE(kinds);
    EXPECT_EQ(names(*kinds), (Names{"inventory", "item_by_name", "item_by_contour", "tasks", "inventory_item_task"}));
    const Options o = options(*kinds);
    EXPECT_TRUE(o.a);
    EXPECT_FALSE(o.b || o.c);
}

} // namespace
