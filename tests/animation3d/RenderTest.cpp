// Drawing as the graphics layer sees it: chunks, batches, states, matrices.
#include "A3dTestSupport.h"

#include "RecordingGraphics.h"

#include <sexy/Graphics.h>

namespace a3dtest {
namespace {

// Logs the drawing state of the Graphics with each triangle call.
class StateImage : public test_kit::RecordingImage {
public:
    // The size matters to the tests of skipped batches: content below row 768 or right of column
    // 1024 lies outside the target.
    StateImage() : RecordingImage(1024, 768) {}
    void BltTrianglesTex(Sexy::Image* texture, const Sexy::TriVertex (*v)[3], int count, const Sexy::Rect& clip,
                         const Sexy::Color& c, int mode, float tx, float ty, bool blend) override {
        // The base class logs the call and the state is added straight after, so the n-th entry of
        // `states` belongs to the n-th triangle call as long as both are cleared together.
        RecordingImage::BltTrianglesTex(texture, v, count, clip, c, mode, tx, ty, blend);
        record_state();
    }
    void BltTrianglesTex3D(Sexy::Image* texture, const Sexy::TriVertex (*v)[3], int count, const Sexy::Rect& clip,
                           const Sexy::Color& c, int mode, float tx, float ty, bool blend) override {
        RecordingImage::BltTrianglesTex3D(texture, v, count, clip, c, mode, tx, ty, blend);
        record_state();
        // The matrices are copied during the call because the renderer puts the state of the
        // Graphics back when it has finished. Only this 3D variant records them; the other one
        // receives vertices already in screen positions.
        const Sexy::Graphics* g = GetGraphics();
        worlds.push_back(g->mWorldMatrix);
        views.push_back(g->mViewMatrix);
        projections.push_back(g->mProjectionMatrix);
        texture_matrices.push_back(g->mTextureMatrix0);
    }
    // Writes the state as one line of text, so that a single comparison checks all of it. The four
    // wrap digits are U0, V0, U1, V1, and a missing second texture is shown as "-".
    void record_state() {
        const Sexy::Graphics* g = GetGraphics();
        const Sexy::Color& c = g->GetColor();
        states.push_back("colour " + std::to_string(c.mRed) + "," + std::to_string(c.mGreen) + "," +
                         std::to_string(c.mBlue) + "," + std::to_string(c.mAlpha) + " mode " +
                         std::to_string(g->GetDrawMode()) + " cull_none " + std::to_string(g->mCullNone) +
                         " wrap " + std::to_string(g->mWrapU0) + std::to_string(g->mWrapV0) +
                         std::to_string(g->mWrapU1) + std::to_string(g->mWrapV1) + " second " +
                         (g->mMaskImage ? g->mMaskImage->mFilePath : std::string("-")) + " fog " +
                         std::to_string(g->mFogEnabled) + " 3d " + std::to_string(g->mIs3D));
    }
    // `clear()` belongs to the base class and does not empty these vectors. A test that draws
    // twice and reads states by index has to clear them itself.
    std::vector<std::string> states;
    std::vector<Sexy::SexyMatrix4> worlds, views, projections, texture_matrices;
};

// An object of n triangles over one texture.
a3d::ObjectPtr triangles(int n, std::shared_ptr<Sexy::Image> texture, float x = 0, float y = 0) {
    auto object = screen_quad(std::move(texture), x, y, 10, 10);
    // The same three corners are repeated n times. That gives any triangle count with the quad's
    // few vertices, and the covered area does not grow with n.
    object->mesh.indices.clear();
    for (int i = 0; i < n; ++i)
        object->mesh.indices.insert(object->mesh.indices.end(), {0, 1, 2});
    return object;
}

// `g` draws into `target`, so `target` has to be declared first. The shared texture is 64 x 64, a
// power of two in both directions, which batching requires.
struct Render : ::testing::Test {
    StateImage target;
    Sexy::Graphics g{&target};
    std::shared_ptr<Sexy::Image> tex = test_kit::make_named_image("tex", 64, 64);

    // The texture of each triangle call.
    std::vector<std::string> drawn() const {
        // Takes what stands between the first and the last space: "BltTrianglesTex tex 2" gives
        // "tex".
        std::vector<std::string> out;
        for (const std::string& c : triangle_calls())
            out.push_back(c.substr(c.find(' ') + 1, c.rfind(' ') - c.find(' ') - 1));
        return out;
    }
    // Cuts the vertex list off each logged call and leaves the function, the texture and the
    // triangle count. The comparison is by prefix, so calls of the 3D variant are included.
    std::vector<std::string> triangle_calls() const {
        std::vector<std::string> out;
        for (const std::string& c : target.calls())
            if (c.rfind("BltTrianglesTex", 0) == 0)
                out.push_back(c.substr(0, c.find(" [")));
        return out;
    }
};

TEST_F(Render, WithoutACameraTheScreenHasYDownAndHalfAPixelShift) {
    a3d::Animation a;
    a.objects.push_back(screen_quad(tex, 0, 0, 10, 5));
    // The return value is the number of triangles drawn, two for a quad.
    EXPECT_EQ(a.render_at(g, 100, 200, 0, 1, Sexy::Color::White), 2);
    ASSERT_EQ(target.calls().size(), 1u);
    // Half a pixel is taken off after placing the quad at (100, 200): its left edge is at 99.5,
    // its right edge at 100 + 10 - 0.5 = 109.5 and its bottom at 200 + 5 - 0.5 = 204.5. The search
    // from position 0 tests for a prefix, because more vertices follow.
    EXPECT_EQ(target.calls()[0].rfind("BltTrianglesTex tex 2 [99.5,199.5:0,0 109.5,199.5:1,0 99.5,204.5:0,1", 0), 0u)
        << target.calls()[0];
    EXPECT_EQ(target.states[0], "colour 255,255,255,255 mode 0 cull_none 1 wrap 1111 second - fog 0 3d 1");
    // The state is put back afterwards.
    EXPECT_FALSE(g.mIs3D);
    EXPECT_TRUE(g.mCullNone);
    EXPECT_FALSE(g.mWrapU0);
    // The dimensions include the half pixel but not the position passed to the drawing call.
    EXPECT_EQ(a.dimensions(0), (a3d::Box{-0.5f, -0.5f, 9.5f, 4.5f}));
}

TEST_F(Render, FiltersForcedModesAlphaAndVisibility) {
    a3d::Animation a;
    auto normal = screen_quad(test_kit::make_named_image("normal", 64, 64), 0, 0, 4, 4);
    auto additive = screen_quad(test_kit::make_named_image("additive", 64, 64), 0, 0, 4, 4);
    additive->material.blend_mode = 1;
    auto hidden = screen_quad(test_kit::make_named_image("hidden", 64, 64), 0, 0, 4, 4);
    hidden->visibility = 0;
    a.objects = {normal, additive, hidden};
    a.render_at(g, 0, 0, 0, 1, Sexy::Color::White, -1);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"normal", "additive"}));
    target.clear();
    // The last argument filters by blend mode, and 1 keeps just the additive object. The argument
    // before it forces a draw mode; -1 leaves either one open.
    a.render(g, math::Matrix4::identity(), 0, Sexy::Color::White, -1, 1);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"additive"}));
    target.clear();
    // The states of the earlier drawing would otherwise remain at the front, and the indices below
    // would read those.
    target.states.clear();
    a.render(g, math::Matrix4::identity(), 0, Sexy::Color::White, 2, -1);
    ASSERT_EQ(target.states.size(), 2u);
    // The first 30 characters end just after the mode, so the rest of the state does not matter
    // here.
    EXPECT_EQ(target.states[0].substr(0, 30), "colour 255,255,255,255 mode 2 ");
    EXPECT_EQ(target.states[1].substr(0, 30), "colour 255,255,255,255 mode 2 ");
    // With a colour of alpha 0 no call reaches the target at all.
    target.clear();
    a.render(g, math::Matrix4::identity(), 0, Sexy::Color(255, 255, 255, 0), -1, -1);
    EXPECT_TRUE(target.calls().empty());
}

TEST_F(Render, ChunkColoursComeFromTheMaterialAndTheColour) {
    a3d::Animation a;
    auto object = screen_quad(tex, 0, 0, 4, 4);
    object->material.diffuse = Sexy::Color(200, 100, 50, 255);
    object->material.alpha = 0.5f;
    object->visibility = 0.5f;
    object->material.two_sided = false;
    // Turns off one of the four wrap flags, which is the single 0 in "1011" below.
    object->material.diffuse_map.wrap_v = false;
    object->material.second_map.texture = test_kit::make_named_image("second", 8, 8);
    a.objects.push_back(object);
    a.fog.enabled = true;
    a.render_at(g, 0, 0, 0, 1, Sexy::Color(128, 255, 255, 200));
    // The object's 0.5 x 0.5 x 255 = 63.75 must stay a fraction until it meets the 200: 200 x
    // 63.75 / 255 is 50, while cutting it to 63 first would give 49. Green and blue are multiplied
    // by 255 / 255 and stay 100 and 50.
    ASSERT_EQ(target.states.size(), 1u);
    // Alpha: 200 x (0.25 x 255) / 255 = 50; red 200 x 128 / 255 = 100.
    EXPECT_EQ(target.states[0], "colour 100,100,50,50 mode 0 cull_none 0 wrap 1011 second second fog 1 3d 1");
    // The second texture and the fog are set for this drawing only. Left in place, they would
    // affect whatever is drawn next through the same Graphics.
    EXPECT_EQ(g.mMaskImage, nullptr);
    EXPECT_FALSE(g.mFogEnabled);
}

TEST_F(Render, BatchesJoinEqualStatesOnPowerOfTwoTexturesWithinTheirLimits) {
    struct Case {
        const char* name;
        // One object is made for each entry, with that many triangles.
        std::vector<int> chunks;
        int width;
        std::vector<std::string> calls;
    };
    // Each row isolates one rule. 10 + 20 + 30 joins to 60, whereas 3000 + 3000 = 6000 passes the
    // limit of 5000 and is split. The 1001 row would fit within 5000 but its batch is already too
    // large to continue. In the 5001 row the oversized chunk is dropped and the next one is still
    // drawn.
    const Case cases[] = {
        {"small chunks join", {10, 20, 30}, 64, {"BltTrianglesTex tex 60"}},
        {"two of 3000 exceed 5000", {3000, 3000}, 64, {"BltTrianglesTex tex 3000", "BltTrianglesTex tex 3000"}},
        {"a batch above 1000 is not continued", {1001, 10}, 64, {"BltTrianglesTex tex 1001", "BltTrianglesTex tex 10"}},
        {"5001 triangles are never drawn", {5001, 7}, 64, {"BltTrianglesTex tex 7"}},
        {"a 100 x 64 texture never batches", {10, 10}, 100, {"BltTrianglesTex tex 10", "BltTrianglesTex tex 10"}},
    };
    for (const Case& c : cases) {
        target.clear();
        auto texture = test_kit::make_named_image("tex", c.width, 64);
        a3d::Animation a;
        for (int n : c.chunks)
            a.objects.push_back(triangles(n, texture));
        a.render_at(g, 0, 0, 0, 1, Sexy::Color::White);
        EXPECT_EQ(triangle_calls(), c.calls) << c.name;
    }
    // Another colour or texture ends a batch.
    target.clear();
    a3d::Animation a;
    a.objects = {triangles(1, tex), triangles(1, tex), triangles(1, test_kit::make_named_image("b", 64, 64))};
    // The first two objects share a texture, so the colour alone has to separate them.
    a.objects[1]->material.diffuse = Sexy::Color(1, 2, 3);
    a.render_at(g, 0, 0, 0, 1, Sexy::Color::White);
    EXPECT_EQ(triangle_calls().size(), 3u);
}

TEST_F(Render, BatchesOutsideTheTargetAreSkipped) {
    a3d::Animation a;
    // Three different textures keep the objects in separate batches, so each is tested against the
    // target on its own. This one spans -50 to -40 and lies wholly to the left.
    a.objects = {triangles(1, test_kit::make_named_image("left", 64, 64), -50, 0),
                 triangles(1, test_kit::make_named_image("inside", 32, 32), 20, 20),
                 triangles(1, test_kit::make_named_image("below", 16, 16), 0, 900)};
    // Skipped batches are not counted in the result, which is 1 and not 3.
    EXPECT_EQ(a.render_at(g, 0, 0, 0, 1, Sexy::Color::White), 1);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"inside"}));
    // The Graphics' translation counts.
    target.clear();
    // Moving by 60 brings the left object to about 10 to 20, inside the target. The one at y = 900
    // is still below row 768.
    g.SetTranslation(60, 0);
    a.render_at(g, 0, 0, 0, 1, Sexy::Color::White);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"left", "inside"}));
}

TEST_F(Render, ChunksAreSortedByDepthLargerFirstAndBuiltOncePerTime) {
    a3d::Animation a;
    auto near_one = screen_quad(test_kit::make_named_image("near", 64, 64), 0, 0, 4, 4);
    auto far_one = screen_quad(test_kit::make_named_image("far", 64, 64), 0, 0, 4, 4);
    // The larger z puts this object farther away. It is listed second but has to be drawn first,
    // so that the nearer one covers it.
    for (auto& v : far_one->mesh.vertices)
        v.z = 5;
    a.objects = {near_one, far_one};
    a.render_at(g, 0, 0, 0, 1, Sexy::Color::White);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"far", "near"}));
    // The address of the list's data is kept to show that drawing again at the same time reuses
    // the chunks. Building them anew for each call would repeat the work without changing the
    // picture.
    const auto* first = a.get_render_chunks(0).data();
    a.render_at(g, 0, 0, 0, 1, Sexy::Color::White);
    EXPECT_EQ(a.get_render_chunks(0).data(), first);
    EXPECT_EQ(a.chunks_time, 0.0f);
}

TEST_F(Render, ObjectsNearerThanTheNearPlaneHaveNoChunk) {
    // A camera at the origin looking along -y with z up; near plane at 5.
    a3d::Animation a;
    auto camera = boost::make_shared<a3d::Camera>();
    camera->viewport = {0, 0, 100, 100};
    camera->fov = 1.5707964f;
    camera->near = 5;
    camera->far = 1000;
    a.cameras["main"] = camera;
    a.camera_switch = boost::make_shared<a3d::Animation::CameraSwitch>();
    // The entry names the camera and the time from which it applies; the name has to be a key of
    // `cameras`.
    a.camera_switch->insert({"main", 0});
    auto in_front = screen_quad(tex, -2, -2, 4, 4, "front");
    auto too_near = screen_quad(tex, -2, -2, 4, 4, "near");
    for (auto& v : in_front->mesh.vertices) {
        // z must take the old y before y is overwritten. The quad then stands upright in the x-z
        // plane, facing the camera at distance 10, beyond the near plane.
        v.z = v.y;
        v.y = -10;
    }
    for (auto& v : too_near->mesh.vertices) {
        v.z = v.y;
        // Distance 2 is closer than the near plane at 5, so this object must not produce a chunk.
        v.y = -2;
    }
    a.objects = {in_front, too_near};
    const auto& chunks = a.get_render_chunks(0);
    ASSERT_EQ(chunks.size(), 1u);
    // The chunk points at the material inside the object and does not hold a copy, so the object
    // has to outlive the chunk list.
    EXPECT_EQ(chunks[0].material, &in_front->material);
    EXPECT_EQ(a.camera, camera.get());
}

TEST_F(Render, UntransformedDrawingHandsTheMatricesToTheGraphics) {
    a3d::Animation a;
    // With this flag the vertices are passed on as they are and the 3D call is used. The logged
    // corners are therefore (0, 0), (8, 0) and (0, -8), with y still pointing up and no half pixel
    // removed.
    a.hardware_transform = true;
    auto object = screen_quad(tex, 0, 0, 8, 8);
    object->material.diffuse_map.texture_matrix.m[2][0] = 0.25f;
    a.objects.push_back(object);
    // The clip rectangle acts as the viewport: its half sizes, 100 and 50, are the factors that
    // turn the projected point into pixels below.
    g.SetClipRect(0, 0, 200, 100);
    math::Matrix4 place = math::Matrix4::identity();
    math::translate(place, {30, 40, 0});
    EXPECT_EQ(a.render(g, place, 0, Sexy::Color::White), 2);
    ASSERT_EQ(target.worlds.size(), 1u);
    EXPECT_EQ(target.calls()[0].rfind("BltTrianglesTex3D tex 2 [0,0:0,0 8,0:1,0 0,-8:0,1", 0), 0u) << target.calls()[0];
    EXPECT_EQ(target.texture_matrices[0].m[2][0], 0.25f);
    // world x view x projection maps the animation point (8, -8) to the
    // screen point (8 + 30 - 0.5, 8 + 40 - 0.5) of the clip rectangle.
    const Sexy::SexyMatrix4 all = target.worlds[0] * target.views[0] * target.projections[0];
    float p[4];
    all.Transform(8, -8, 0, 1, p);
    // Dividing by the fourth component gives a range of -1 to 1. Adding 1 and multiplying by 100
    // gives x; y is subtracted from 1 because it points up before projection and down on the
    // screen.
    EXPECT_NEAR((p[0] / p[3] + 1) * 100, 37.5f, 1e-3f);
    EXPECT_NEAR((1 - p[1] / p[3]) * 50, 47.5f, 1e-3f);
    EXPECT_FALSE(g.mIs3D);
}

} // namespace
} // namespace a3dtest
