/*
 * Checks how property holders read and write the sets of the manager they name. The fixture
 * registers a common and a language file with a selecter and publishes it, because holders made
 * with true, false or an id get no manager pointer and find theirs through that instance. A read
 * with a default creates a missing property, and an updater passed along hears later changes,
 * whether they come from the property itself or from a base it follows. The later tests build on
 * this with rectangles, controls, views and value selecters. Several of these use program-wide
 * instances, which have to be cleared again before the next test.
 */
#include "../orvex/popcap/DataTestSupport.h"

#include "orvex/popcap/DesignMode.h"
#include "orvex/popcap/PropertyControlHolder.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/properties/PropertyView.h"

using namespace orvex;
using namespace orvex::properties;
using namespace orvex::popcap;
using datatest::read_file;
using datatest::write_file;

namespace {

// A published selecter with the common and the language property files.
class PropertyHolders : public ::testing::Test {
protected:
    void SetUp() override {
        // Each file holds a property that a test asks for through the other manager: only_lang
        // here and t in the language file. The set root/shared is in both files.
        write_file("common.xml", "<root><shared only_lang=\"no\"/></root>");
        write_file("lang.xml", "<root><shared title=\"Hello\"/><texts t=\"x\"/></root>");
        selecter_ = std::make_shared<PropertyManagerSelecter>();
        // Must come before the first holder is made in a test.
        PropertyManagerSelecter::set_instance(selecter_);
        selecter_->register_property_manager(common_property_manager_id, "common.xml");
        selecter_->register_property_manager(lang_property_manager_id, "lang.xml");
    }
    void TearDown() override {
        PropertyManagerSelecter::set_instance(nullptr);
        selecter_.reset();
        // Done here and not in the test that creates the views, so that it also happens when a
        // failed assertion ends that test early. It runs after tests that created none as well.
        destroy_property_view_holder();
    }
    // Made with the fixture object, so it is in place before SetUp writes the two files.
    datatest::Scratch scratch_;
    std::shared_ptr<PropertyManagerSelecter> selecter_;
};

} // namespace

TEST_F(PropertyHolders, FirstReadCreatesThePropertyAndTheFileGetsIt) {
    PopCapPropertyHolder h("root/screen", true);
    EXPECT_EQ(h.int_property("width", 640), 640);
    EXPECT_EQ(h.point_property("origin", {3, 4}), (math::Point2<int>{3, 4}));
    EXPECT_EQ(h.color_property("tint", Sexy::Color(1, 2, 3)), Sexy::Color(1, 2, 3, 255));
    // The stored text wins over the default: "True" with a capital does not read as true, so the
    // result is false although the default is true.
    h.properties()->own_property("width")->set_value("True");
    EXPECT_FALSE(h.bool_property("width", true));
    common_property_manager()->save();
    EXPECT_NE(read_file("common.xml").find("origin=\"3; 4\""), std::string::npos);
    // The colour was given without alpha, and the file gets all four parts, with 255 for the last.
    EXPECT_NE(read_file("common.xml").find("tint=\"1; 2; 3; 255\""), std::string::npos);
}

TEST_F(PropertyHolders, CommonHolderMovesALanguageProperty) {
    PopCapPropertyHolder common("root/texts", true);
    // The holder works on the common manager, but t is only in the language file. The read takes
    // it over with its value "x", so the default is not used.
    EXPECT_EQ(common.property("t", "default"), "x");
    EXPECT_EQ(lang_property_manager()->find_properties("root/texts"), nullptr); // emptied and removed
    ASSERT_NE(common_property_manager()->find_properties("root/texts"), nullptr);
    // The same move in the other direction. only_lang was the one property of the common set, so
    // that set goes, while title was in the language set from the start.
    PopCapPropertyHolder lang("root/shared", false);
    EXPECT_EQ(lang.property("only_lang", "?"), "no");
    EXPECT_EQ(common_property_manager()->find_properties("root/shared"), nullptr);
    EXPECT_EQ(lang.property("title", "?"), "Hello");
}

TEST_F(PropertyHolders, ManagerIdLiteralNamesThatManager) {
    // In overload resolution a character pointer prefers a bool parameter to a std::string one.
    // Taken as true, the id would mean the common manager, and the read below would move t out of
    // the language file.
    PopCapPropertyHolder lang("root/texts", lang_property_manager_id);
    EXPECT_EQ(lang.property("t", "default"), "x");
    EXPECT_NE(lang_property_manager()->find_properties("root/texts"), nullptr) << "not moved to the common file";
}

TEST_F(PropertyHolders, BaseHolderValuesAndTheirEnd) {
    auto base = std::make_shared<PopCapPropertyHolder>("root/style", true);
    base->float_property("alpha", 0.5f);
    {
        PopCapPropertyHolder derived("root/button", true);
        derived.set_base_holder(base);
        float seen = 0;
        // The base's 0.5 wins over the default 1.0. The updater stays connected, so the change to
        // the base's property below reaches seen without another read.
        EXPECT_FLOAT_EQ(derived.float_property("alpha", 1.0f, make_value_updater(&seen)), 0.5f);
        base->properties()->own_property("alpha")->set_value("0.25");
        EXPECT_FLOAT_EQ(seen, 0.25f);
    }
    // A new holder on the same set, after the first one and its updater are gone.
    PopCapPropertyHolder derived("root/button", true);
    auto base2 = std::make_shared<PopCapPropertyHolder>("root/style2", true);
    base2->property("gamma", "g");
    derived.set_base_holder(base2);
    derived.property("gamma", "x");
    ASSERT_NE(derived.properties()->own_property("gamma"), nullptr);
    // Detaching the holder does not remove gamma, which still follows the property of base2. It
    // goes when base2 does.
    derived.set_base_holder(std::shared_ptr<PropertyHolder>());
    base2.reset(); // the base holder's followers are removed
    EXPECT_EQ(derived.properties()->own_property("gamma"), nullptr);
}

TEST_F(PropertyHolders, EveryReaderOfAFollowerHearsItsBaseUntilItGoes) {
    auto base = std::make_shared<PopCapPropertyHolder>("root/style", true);
    base->property("alpha", "0.5");
    // Declared before the two holders, so it outlives the updaters that write to it.
    std::vector<std::string> heard;
    auto updater = [&heard](std::string tag) {
        return make_property_value_updater<std::string>(
            [&heard, tag](std::string v) { heard.push_back(tag + "=" + v); });
    };
    PopCapPropertyHolder first("root/button", true);
    first.set_base_holder(base);
    first.property("alpha", "1", updater("first"));
    Property* alpha = base->properties()->own_property("alpha");
    {
        // A second reader of the property the first one made.
        PopCapPropertyHolder second("root/button", true);
        // This holder has no base of its own. It hears the base because the property in the shared
        // set already follows it.
        second.property("alpha", "1", updater("second"));
        // Drops whatever the first reads reported, so that only the change below is counted.
        heard.clear();
        alpha->set_value("0.25");
        // The updaters are called in the order they were added.
        EXPECT_EQ(heard, (std::vector<std::string>{"first=0.25", "second=0.25"}));
    }
    // The second holder is gone: nothing may reach its updater any more.
    heard.clear();
    alpha->set_value("0.75");
    EXPECT_EQ(heard, (std::vector<std::string>{"first=0.75"}));
    // The end of the second holder takes away its updater only. The link to the base belongs to
    // the property and stays for the first holder.
    EXPECT_TRUE(first.properties()->own_property("alpha")->follows_base());
}

TEST_F(PropertyHolders, TwoUpdatersBothHearEveryChange) {
    PopCapPropertyHolder h("root/x", true);
    int a = 0, b = 0;
    h.int_property("n", 1, make_value_updater(&a));
    // The second updater joins the first on the same property and does not replace it.
    h.int_property("n", 1, make_value_updater(&b));
    h.properties()->own_property("n")->set_value("7");
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(h.properties()->own_listener_count("n"), 2u);
}

TEST_F(PropertyHolders, InheritedHolderDrawsFromAStyleSet) {
    PopCapPropertyHolder button("root/buttons/ok", true);
    // Leaves a property button_style in the button's own set, marked as an inherit link, and
    // returns a holder that works on root/styles/plain.
    auto style = button.inherited_holder("button_style", "root/styles/plain");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->property("font", "arial"), "arial");
    ASSERT_NE(common_property_manager()->find_properties("root/styles/plain"), nullptr);
    EXPECT_EQ(button.properties()->property("font")->value(), "arial"); // created in the owner too
    EXPECT_TRUE(button.properties()->own_property("button_style")->is_inherit_link());
}

TEST_F(PropertyHolders, RectangleHolders) {
    RectanglePropertyHolder r("root/panel", {5, 6}, {0, 80}, true);
    // A zero size is replaced by 50 and the other part is kept, so {0, 80} is stored as "50; 80".
    // Without any size, as for panel2 below, both parts are 50.
    EXPECT_EQ(r.properties()->own_property("dimensions")->value(), "50; 80");
    EXPECT_EQ(r.position(), (math::Point2<int>{5, 6}));
    r.set_position({7, 8});
    EXPECT_EQ(r.properties()->own_property("position")->value(), "7; 8");
    EXPECT_TRUE(r.is_shown());
    PopCapVisualHoldersManager editor;
    PopCapVisualHoldersManager::set_instance(&editor);
    {
        RectanglePropertyHolder registered("root/panel2", true);
        // Holders register when they are made, so r, which is older than the editor, is not
        // counted.
        EXPECT_EQ(editor.holders().size(), 1u);
        EXPECT_EQ(registered.dimensions(), (math::Dimensions2<int>{50, 50}));
    }
    EXPECT_TRUE(editor.holders().empty());
    // The editor is a local object, so the published pointer has to go before it does.
    PopCapVisualHoldersManager::set_instance(nullptr);
}

TEST_F(PropertyHolders, SelecterRegistry) {
    // The empty id gives the same read-only manager on each call, while an unknown id gives null.
    EXPECT_EQ(selecter_->find(""), selecter_->find(""));
    EXPECT_TRUE(selecter_->find("")->read_only());
    EXPECT_EQ(selecter_->find("unknown"), nullptr);
    EXPECT_EQ(selecter_->file_id("lang.xml"), lang_property_manager_id);
    selecter_->register_property_manager("a_level", "level.xml");
    std::vector<std::string> ids;
    selecter_->ids(ids);
    // a_level was registered last and is listed first, so the order is not that of registration.
    EXPECT_EQ(ids, (std::vector<std::string>{"a_level", common_property_manager_id, lang_property_manager_id}));
    const PopCapPropertyHolderPtr& cached = selecter_->holder("root/level", "a_level");
    // A second request for the same set and manager returns the same holder and not a new one.
    EXPECT_EQ(cached, selecter_->holder("root/level", "a_level"));
    EXPECT_EQ(selecter_->holder("root/level", "nobody"), nullptr);
    selecter_->unregister_property_manager("a_level");
    EXPECT_EQ(selecter_->file_id("level.xml"), "");
    EXPECT_EQ(selecter_->find("a_level"), nullptr);

    // Also covers managers registered later: the new one accepts a property in memory, but its
    // save creates no file.
    selecter_->make_read_only();
    selecter_->register_property_manager("late", "late.xml");
    properties::PropertyManager* late = selecter_->find("late");
    EXPECT_TRUE(late->read_only());
    PopCapPropertyHolder h("root/x", "late");
    h.property("v", "1");
    late->save();
    EXPECT_FALSE(std::filesystem::exists("late.xml"));
}

TEST_F(PropertyHolders, ViewsOnlyInDesignMode) {
    PopCapPropertyHolder h("root/v", true);
    h.int_property("n", 1);
    EXPECT_EQ(get_property_view("root/v", "n"), nullptr);
    create_property_view_holder();
    // A view is made during a read and only once the view holder exists, so n has to be read
    // again. The kind of read sets the type.
    h.int_property("n", 1);
    h.property("s", "x");
    ASSERT_NE(get_property_view("root/v", "n"), nullptr);
    EXPECT_EQ(get_property_view("root/v", "n")->type(), "integer");
    EXPECT_EQ(get_property_view("root/v", "s")->type(), "string");
}

TEST(ValueSelecters, StringsSelecter) {
    // The text is split at semicolons and the spaces around each part are cut.
    auto s = make_strings_selecter(" left ; center;right ", true, false, true);
    ASSERT_EQ(s->size(), 3u);
    EXPECT_EQ(s->value(0), "left");
    EXPECT_EQ(s->value(1), "center");
    EXPECT_EQ(s->value(2), "right");
    EXPECT_THROW(s->value(3), std::out_of_range);
    EXPECT_TRUE(s->list_option_a());
    EXPECT_FALSE(s->list_option_b());
    EXPECT_TRUE(s->list_option_c());
    EXPECT_TRUE(s->list_option_d());
    auto gaps = make_strings_selecter("a;;b", false, false, false);
    ASSERT_EQ(gaps->size(), 3u);
    // An empty part keeps its place, so the parts after it do not shift to a lower index.
    EXPECT_EQ(gaps->value(1), "");
    // Relies on earlier tests having destroyed the selecters, as this one does at its end. There
    // is no fixture here to do it.
    EXPECT_EQ(property_value_selecters(), nullptr);
    create_property_value_selecters();
    property_value_selecters()->set("root/x", "align", s);
    EXPECT_EQ(property_value_selecters()->get("root/x", "align"), s);
    EXPECT_EQ(property_value_selecters()->get("root/x", "other"), nullptr);
    destroy_property_value_selecters();
}

namespace {
// Has the members the control holder calls. The absolute position is 100 off the plain one on both
// axes, so a test can tell which of the two was used.
struct FakeControl {
    math::Point2<int> pos{10, 20};
    math::Dimensions2<int> size{30, 40};
    bool visible = true;
    bool on_top = false;
    math::Point2<int> position() const { return pos; }
    math::Dimensions2<int> dimensions() const { return size; }
    math::Point2<int> absolute_position() const { return {pos.x + 100, pos.y + 100}; }
    void move(math::Point2<int> p) { pos = p; }
    void resize(math::Dimensions2<int> d) { size = d; }
    bool is_visible() const { return visible; }
    bool is_on_top_screen() const { return on_top; }
};
} // namespace

TEST_F(PropertyHolders, ControlHolderMovesTheControl) {
    // Only the position is stored, so the size has to come from somewhere else.
    common_property_manager()->create_properties("root/dialog")->add_property(
        std::make_shared<Property>("position", "5; 6"));
    FakeControl control;
    // The holder works on the control through this pointer, so the control is declared first and
    // outlives it.
    BasicPropertyControlHolder<FakeControl> holder(&control, "root/dialog", true);
    EXPECT_EQ(control.pos, (math::Point2<int>{5, 6})); // the stored rectangle at once
    // The missing size is taken from the control, 30 by 40, and not from the 50 by 50 of a plain
    // rectangle holder.
    EXPECT_EQ(holder.properties()->own_property("dimensions")->value(), "30; 40");
    holder.set_dimensions({70, 80});
    EXPECT_EQ(control.size, (math::Dimensions2<int>{70, 80}));
    // The control now stands at 5, 6 and adds its 100 to each.
    EXPECT_EQ(holder.absolute_position(), (math::Point2<int>{105, 106}));
    // The control is visible all along. What decides here is whether it is on the top screen.
    EXPECT_FALSE(holder.is_shown());
    control.on_top = true;
    EXPECT_TRUE(holder.is_shown());
}
