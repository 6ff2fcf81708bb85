// In design mode the objects file their mouse pickers and text selecters
// with the property window's registry: clicked items of containers and
// circles, clicked dependencies of a by-name item, the shadow's offset
// clicked from its picture, a text object's skin text and a hint's name.
#include "KindsTestSupport.h"

#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/TakeableSceneObject.h"
#include "orvex/brisvale/TextSceneObject.h"
#include "orvex/brisvale/ValuePickers.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <appkit/AppKit.h>
#include <orvex/popcap/Events.h>
#include <orvex/properties/PropertyView.h>
#include <sexy/MemoryImage.h>

namespace {

using namespace kinds_test;
namespace props = orvex::properties;
using ObjectPicker = bv::SelectMaterialObjectPropertyValueSelecter;

// One object of each type that the tests look up, plus the lamp as the thing to click. The
// positions are at least 100 apart and the pictures are 8 by 6, so a click near the lamp cannot
// land on another object.
const char* const kLayers = R"(<root>
  <chest object_type="container" position="0; 0" deep_level="1"/>
  <ring object_type="circles" position="100; 0" deep_level="1"/>
  <cup object_type="item_by_name" position="200; 0" deep_level="3"/>
  <lamp object_type="material" position="300; 300" deep_level="5"/>
  <sign object_type="text" position="400; 400" deep_level="2"/>
</root>)";

// Opens a hall with the selecter registry in place, then plays the property window's part: a test
// looks up the selecter an object filed under its node and property name, starts a selection and
// feeds input events to the picker. The scene source, the registry and design mode are shared
// state outside the fixture, so their setup and removal have an order to keep.
class PickerRegistrations : public KindsFixture {
protected:
    void TearDown() override {
        // The source set in open() captures this fixture, so it is cleared first, while the
        // fixture and its scene still exist. Left in place, it would point to a destroyed fixture
        // in the next test.
        bv::set_current_scene_source({});
        props::destroy_property_value_selecters();
        KindsFixture::TearDown();
    }
    // The hall in design mode (or not), with the selecter registry.
    void open(bool design) {
        // Design mode and the registry come before the hall is opened, because the objects file
        // their selecters as they are made and do so in design mode alone.
        set_design_mode(design);
        props::create_property_value_selecters();
        for (const char* name : {"chest", "ring", "cup", "lamp", "sign"})
            write_png(std::string("data/objects/hall/") + name + ".png", 8, 6, 0xFFFFFFFF);
        write_file("data/objects/hall/layer_positions.xml", kLayers);
        // The lists are left empty, but their elements are present, so each object has the
        // settings node under which its selecter is looked up.
        open_hall("<chest><container items=\"\"/></chest><ring><circles items=\"\"/></ring>"
                  "<cup><task dependencies=\"\"/></cup><sign><text text_key=\"root/t/@a\"/></sign>");
        // The lambda reads scene_ when it is called, not now, so it follows the fixture if the
        // scene is changed later.
        bv::set_current_scene_source([this] { return scene_; });
    }
    static std::string node_of(const bv::RenderableSceneObject& object) {
        return object.property_holder()->properties_name();
    }
    template <class Control>
    void click(Control& picker, Point at) {
        // The press event carries no position, so the cursor is placed and a position event sent
        // before it. The picker works from the input's cursor: the results match the point given
        // here, not the {0, 0} in the event.
        input_.set_cursor_position(at);
        picker.process_event(orvex::popcap::PositionEvent(&input_, {0, 0}));
        picker.process_event(orvex::popcap::SelectPressEvent(&input_));
    }
    // Picks the lamp and ends with Enter.
    std::string pick_lamp(ObjectPicker& selecter) {
        // The picker comes into being with begin_select, so it is fetched afterwards and checked
        // for null. The texts in angle brackets cannot be mistaken for an object name and show in
        // a failed comparison which step went wrong.
        selecter.begin_select("");
        if (!selecter.picker()) return "<no pick>";
        // The point is 2 pixels right of and below the lamp's position, within its 8 by 6 picture.
        click(*selecter.picker(), {302, 302});
        selecter.picker()->process_event(orvex::popcap::KeyPressEvent(&input_, 13));
        // The value is read before end_select closes the selection.
        const std::string value = selecter.is_selected() ? selecter.selected_value() : "<not finished>";
        selecter.end_select();
        return value;
    }

    appkit::FakeApp app_;
    orvex::popcap::Input input_;
};

TEST_F(PickerRegistrations, ItemsAndDependenciesArePickedByClickingObjects) {
    open(true);
    const auto chest = find<bv::ContainerSceneObject>("chest");
    const auto ring = find<bv::CirclesSceneObject>("ring");
    const auto cup = find<bv::ItemByNameSceneObject>("cup");
    ASSERT_TRUE(chest && ring && cup && ring->circles_holder());
    // Each pair is the node name and property a selecter is filed under. The container and task
    // settings are child nodes of their object's node, while the circles have a property holder of
    // their own that gives the full name.
    const std::pair<std::string, std::string> places[] = {
        {node_of(*chest) + "/container", "items"},
        {ring->circles_holder()->properties_name(), "items"},
        {node_of(*cup) + "/task", "dependencies"},
    };
    for (const auto& [set, property] : places) {
        SCOPED_TRACE(set + " " + property);
        const auto selecter = DesignMode::registered<ObjectPicker>(set, property);
        ASSERT_TRUE(selecter);
        // These properties are lists, so one click does not finish the pick. That is why pick_lamp
        // sends Enter after clicking.
        EXPECT_TRUE(selecter->multiple());
        EXPECT_EQ(pick_lamp(*selecter), "lamp");
    }
}

TEST_F(PickerRegistrations, TheShadowOffsetIsClickedFromThePicturesPosition) {
    props::create_property_value_selecters();
    // The registry is made once, ahead of the loop, and the pass without design mode runs first.
    // An entry filed by the second pass therefore cannot hide a wrong one in the first.
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design);
        set_design_mode(design);
        auto node = std::make_shared<orvex::popcap::PopCapPropertyHolder>("root/scenes/hall/stars/star", "hall");
        auto star = boost::make_shared<bv::SceneObjectRenderable>(std::make_shared<Sexy::MemoryImage>(10, 10),
                                                                  std::make_shared<Sexy::MemoryImage>(10, 10),
                                                                  node, 0);
        star->set_position(Point{40, 50});
        const auto selecter = DesignMode::registered<orvex::popcap::PositionOnWindowPropertyValueSelecter>(
            node->properties_name(), "shadow_offset");
        // On the first pass the lookup has to come back empty, and the rest of the loop body is
        // skipped.
        ASSERT_EQ(selecter != nullptr, design) << "only in design mode";
        if (!selecter) continue;
        // The origin comes from the picture's current position, which was set after the picture
        // was made.
        EXPECT_EQ(selecter->origin(), (Point{40, 50}));
        selecter->begin_select("3; 4");
        ASSERT_TRUE(selecter->picker());
        // The picker starts at the stored text "3; 4", read as an offset and not as a point on the
        // screen.
        EXPECT_EQ(selecter->picker()->start(), (Point{3, 4}));
        EXPECT_FALSE(selecter->picker()->preview()) << "the offset has no live preview";
        // The click is turned into an offset by taking away the origin: 44 - 40 = 4 and 57 - 50 =
        // 7, giving "4; 7".
        click(*selecter->picker(), {44, 57});
        EXPECT_EQ(selecter->selected_value(), "4; 7");
        selecter->end_select();
        // The selecter outlives the picture, so it must neither keep it alive nor read from it
        // afterwards. With the picture gone the origin falls back to (0, 0).
        star.reset();
        EXPECT_EQ(selecter->origin(), (Point{0, 0})) << "the picture is gone";
    }
}

TEST_F(PickerRegistrations, ATextObjectTakesTheChosenSkinTextAtOnce) {
    open(true);
    const auto sign = find<bv::TextSceneObject>("sign");
    ASSERT_TRUE(sign);
    const auto selecter =
        DesignMode::registered<orvex::popcap::SkinTextPropertyValueSelecter>(node_of(*sign) + "/text", "text_key");
    ASSERT_TRUE(selecter);
    // The markup reads the stored backslash "n" as a line break.
    selecter->set_text("root/t/@a", "Hi\r\nthere", true);
    EXPECT_EQ(sign->markup().text(), L"Hi\nthere");
    // The selecter found before the detach is used again, and the sign still exists, so the
    // unchanged text shows that being attached is what lets a new text through.
    detach(scene_);
    selecter->set_text("root/t/@a", "later", true);
    EXPECT_EQ(sign->markup().text(), L"Hi\nthere") << "a detached object is left alone";
}

TEST_F(PickerRegistrations, AHintWithAPropertyBaseOffersSkinTextsForItsName) {
    open(true);
    // The first hint names the node that its "name" property belongs to; the second gives no such
    // base.
    dispatch("set_hint", {{"name", "root/hints/@a"}, {"prop_base", "root/n/hint"}});
    dispatch("set_hint", {{"name", "root/hints/@b"}});
    EXPECT_TRUE(DesignMode::registered<orvex::popcap::SkinTextPropertyValueSelecter>("root/n/hint", "name"));
    // A hint without a base must not be filed under an empty node name, where unrelated hints
    // would share one entry.
    EXPECT_FALSE(props::property_value_selecters()->get("", "name")) << "nothing without a base";
    const auto selecter = DesignMode::registered<orvex::popcap::SkinTextPropertyValueSelecter>("root/n/hint", "name");
    ASSERT_TRUE(selecter);
    // For a hint the selecter merely offers texts, unlike the text object, which reacts to the
    // choice. Choosing a text must therefore work with nobody to notify.
    EXPECT_NO_THROW(selecter->set_text("root/hints/@a", "x", true)) << "no change function to call";
}

} // namespace
