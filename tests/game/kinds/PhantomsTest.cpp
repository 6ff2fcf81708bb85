// Phantom owners: the phantoms the builder makes, the owner's picture that
// draws nothing and is never hit, the phantoms leaving with the owner, and
// the record with its object references.
#include "RecordingFixture.h"

#include "orvex/brisvale/HiddenObjectsSceneBuilder.h"
#include "orvex/brisvale/PhantomOwnerSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <m/ptr.h>
#include <m/stream.h>

#include "stream_test_support.h"

using namespace kinds_recording;

namespace {

// Builds a hall with one phantom owner through the real scene builder, from files written for the
// test, and finds the resulting objects by type and name.
class Phantoms : public RecordingFixture {
protected:
    boost::shared_ptr<bv::BrisvaleScene> build(int count) {
        write_png("data/objects/hall/vase.png", 6, 4, 0xFFFFFFFF);
        write_file("data/objects/hall/layer_positions.xml",
                   "<root><vase object_type=\"phantom_owner\" position=\"30; 40\"/></root>");
        // A negative count leaves the phantoms_count attribute out altogether, which differs from
        // 0, where it is written as "0". Both have to end with no phantoms.
        const std::string level = count < 0 ? "<root/>"
                                            : "<root><scenes><hall><objects><vase phantoms_count=\"" +
                                                  std::to_string(count) + "\"/></objects></hall></scenes></root>";
        auto scene = make_scene("hall", level);
        EXPECT_TRUE(bv::HiddenObjectsSceneBuilder().build({}, scene));
        return scene;
    }
    template <class T>
    static boost::shared_ptr<T> find(const bv::BrisvaleScene& scene, const std::string& name) {
        // An object must match in both type and name, and the first match wins. An empty pointer
        // means there is none, which the tests also use to show that a phantom has left.
        for (const auto& object : scene.objects())
            if (auto t = boost::dynamic_pointer_cast<T>(object); t && t->name() == name) return t;
        return {};
    }
};

TEST_F(Phantoms, TheBuilderMakesNamedPhantomsThatLeaveWithTheOwner) {
    // Each row pairs a count with the names expected from it. Numbering starts at 1, and -1 stands
    // for a level file that does not give a count.
    for (const auto& [count, names] : std::vector<std::pair<int, std::vector<std::string>>>{
             {3, {"vase_phantom_1", "vase_phantom_2", "vase_phantom_3"}},
             {0, {}},
             {-1, {}},
         }) {
        auto scene = build(count);
        const auto owner = find<bv::PhantomOwnerSceneObject>(*scene, "vase");
        ASSERT_TRUE(owner);
        ASSERT_EQ(owner->phantoms_count(), names.size());
        for (const std::string& name : names) {
            const auto phantom = find<bv::RenderableSceneObject>(*scene, name);
            ASSERT_TRUE(phantom) << name;
            EXPECT_EQ(phantom->image_id(), "vase") << "shows the owner's picture";
        }
        attach(scene);
        update();
        // One phantom is removed ahead of its owner, so the owner later has to cope with a phantom
        // that is no longer in the scene.
        if (!names.empty()) scene->remove_object(find<bv::RenderableSceneObject>(*scene, names[0]).get());
        // Counted after that single removal, so for a count of 3 it covers the owner and two
        // phantoms, along with whatever else the scene holds.
        const std::size_t before = scene->objects().size();
        scene->remove_object(owner.get());
        // The phantoms may leave during the removal or during this update; the count is taken
        // after both.
        update();
        // For three names, two phantoms are still there to go, so the scene shrinks by 1 + 2. The
        // check for an empty list keeps size() - 1 from wrapping round at zero.
        const std::size_t gone = names.empty() ? 0 : names.size() - 1;
        EXPECT_EQ(scene->objects().size(), before - 1 - gone) << count;
        for (const std::string& name : names) EXPECT_FALSE(find<bv::RenderableSceneObject>(*scene, name));
        detach(scene);
    }
}

TEST_F(Phantoms, TheOwnersPictureFollowsItAndIsNeverHit) {
    // The owner is used on its own here, with no scene around it.
    bv::PhantomOwnerSceneObject owner("vase", 3);
    owner.set_position({30, 40});
    owner.set_alpha(0.25f);
    const auto picture = owner.create_renderable(nullptr);
    ASSERT_TRUE(picture);
    // Both setters on the picture must have no effect. The values read back below are the owner's
    // position and alpha, not the ones given here.
    picture->set_position({0, 0});
    picture->set_alpha(1.0f);
    EXPECT_EQ(picture->position(), (orvex::math::Point2<int>{30, 40}));
    // It reports a size of 1 by 1 and claims to have a picture although it draws nothing, so
    // callers that ask for these get usable answers.
    EXPECT_EQ(picture->dimensions(), (orvex::math::Dimensions2<int>{1, 1}));
    EXPECT_FLOAT_EQ(picture->alpha(), 0.25f);
    EXPECT_FLOAT_EQ(picture->scale(), 1.0f);
    EXPECT_TRUE(picture->has_picture());
    // The point is the picture's own position, where a hit would be most likely, and it still does
    // not count as inside.
    EXPECT_FALSE(picture->inside({30, 40}));
}

TEST_F(Phantoms, TheRecordKeepsThePhantomsByReference) {
    // Saves an owner with one living phantom and one that has died, then checks that the loaded
    // owner points to the very object loaded beside it.
    auto owner = boost::make_shared<bv::PhantomOwnerSceneObject>("vase", 3);
    auto first = boost::make_shared<bv::RenderableSceneObject>("vase_phantom_1", 3);
    owner->add_phantom(first);
    {
        // This pointer is the phantom's only owner, so the phantom dies at the closing brace and
        // the owner is written with an expired reference in second place.
        auto gone = boost::make_shared<bv::RenderableSceneObject>("vase_phantom_2", 3);
        owner->add_phantom(gone);
    }
    // The owner is written first, so the living phantom is met through the owner's record before
    // it is written by itself. Reading must use the same order.
    const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) {
        orvex::io::write_shared(os, owner);
        orvex::io::write_shared(os, first);
    });
    orvex::test::OpenedInput in(bytes);
    boost::shared_ptr<bv::PhantomOwnerSceneObject> copy;
    boost::shared_ptr<bv::RenderableSceneObject> copy_first;
    orvex::io::read_shared(in.is, copy);
    orvex::io::read_shared(in.is, copy_first);
    ASSERT_FALSE(in.is.fail());
    ASSERT_TRUE(copy && copy_first);
    // The expired phantom still takes up a place in the record, so the count stays 2 and the
    // positions of the others do not shift.
    ASSERT_EQ(copy->phantoms_count(), 2u);
    // This compares pointers, not contents: a separate phantom with equal values would fail. The
    // owner holds its phantoms weakly, and copy_first is what surely keeps this one alive for
    // lock().
    EXPECT_EQ(copy->phantoms()[0].lock(), copy_first);
    EXPECT_TRUE(copy->phantoms()[1].expired());
}

} // namespace
