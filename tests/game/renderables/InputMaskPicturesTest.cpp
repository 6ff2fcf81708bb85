/*
 * Draws the picture of an object's input mask on a cleared canvas and reads the alpha of single
 * pixels. One object is turned, hidden and destroyed in sequence, and the same picture must follow
 * each change because it reads the object's state anew.
 */
#include <gtest/gtest.h>

#include "SolidImage.h"

#include "orvex/brisvale/InputMaskImage.h"
#include "orvex/brisvale/InputMaskRenderables.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <boost/make_shared.hpp>

#include <cmath>

namespace {

namespace bv = orvex::brisvale;
using Point = orvex::math::Point2<int>;

using renderables_test::solid;

// A 20 x 4 mask at (50, 50) + (2, 3) over a picture at depth 7.
boost::shared_ptr<bv::MaterialSceneObject> masked_object() {
    auto object = boost::make_shared<bv::MaterialSceneObject>("lever", 7);
    object->set_renderable(boost::make_shared<bv::SceneObjectRenderable>(
        solid(20, 4), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), 7));
    auto mask = std::make_shared<bv::InputMaskImage>();
    // A fully opaque source makes the whole 20 x 4 rectangle part of the mask.
    mask->build(*solid(20, 4));
    object->set_input_mask(mask, {2, 3});
    object->set_position(Point{50, 50});
    return object;
}

// Every probe draws on its own cleared canvas, so a result shows only the object's present state.
std::uint32_t alpha_at(bv::MaterialObjectInputMaskRenderable& picture, int x, int y) {
    Sexy::MemoryImage canvas(120, 120);
    canvas.Clear();
    {
        Sexy::Graphics g(&canvas);
        picture.draw(g);
    }
    return canvas.GetBits()[y * 120 + x] >> 24;
}

TEST(InputMaskPicture, HalfTransparentAboveItsObjectTurnedWithItAndHiddenWithIt) {
    auto object = masked_object();
    bv::MaterialObjectInputMaskRenderable picture(object);
    picture.update(0.0f);
    EXPECT_EQ(picture.depth(), object->renderable()->depth() + 1);
    // The mask covers x 52 to 71 and y 53 to 56. (62, 54) is inside and (62, 60) is below it.
    EXPECT_NEAR(int(alpha_at(picture, 62, 54)), 128, 2);  // inside the mask at (52, 53)
    EXPECT_EQ(alpha_at(picture, 62, 60), 0u);
    // A quarter turn about the mask's corner: the mask now runs down the screen.
    object->set_rotation(float(M_PI / 2), {2.0f, 3.0f});
    EXPECT_GT(alpha_at(picture, 51, 62), 0u);
    EXPECT_EQ(alpha_at(picture, 62, 54), 0u);
    object->hide();
    // The same point was lit before hide(), so zero here comes from the hiding and not from the
    // turn.
    EXPECT_EQ(alpha_at(picture, 51, 62), 0u);
    // The picture must not own its object. Its next update finds the object gone and marks the
    // picture as removed.
    object.reset();
    picture.update(0.0f);
    EXPECT_TRUE(picture.is_removed());
}

} // namespace
