// The writer and the XML descriptions of a3dmake: everything written reads
// back equal.
#include "A3dTestSupport.h"

#include "A3dDescription.h"

namespace a3dtest {
namespace {

// One object of each kind (mesh, morph, sprite) plus the parts that belong to the whole animation.
// The names tie together: "hero" links to the transformation "hand", and the camera switch uses
// "main" and "top". The round trip below checks only what appears here, so a new attribute needs a
// place in this text. The counts and indices asserted in the test depend on it as well.
const char* const every_feature = R"(<animation hardware_transform="true">
  <object name="hero" kind="mesh" visibility="0.75" depth_bias="3" link="hand">
    <material alpha="0.5" blend="1" color="10 20 30" two_sided="false">
      <diffuse texture="hero.png" wrap="1 0">
        <frame name="f0" uv="0 0 0.5 1" size="16 32" offset="1 -2"/>
        <frame name="f1" uv="0.5 0 1 1"/>
        <switcher loop="1"><key time="0" frame="0"/><key time="0.5" frame="1"/></switcher>
        <texture_transform loop="2" offset="0.1 0.2" scale="1 2" angle="0.3">
          <offset_u time="0" value="0"/><offset_u time="1" value="1"/><angle time="0.5" value="2"/>
        </texture_transform>
      </diffuse>
      <second texture="mask.png" wrap="0 1">
        <sequence count="4" frame_time="0.25" start="0.5" loop="1"/>
      </second>
      <alpha loop="0"><key time="0" value="0"/><key time="1" value="1"/></alpha>
      <color><key time="0" value="1 0 0 1"/><key time="2" value="0 0 1 1"/></color>
    </material>
    <quad box="0 0 10 20" uv="0 0 1 1" color="FF00FF00"/>
    <mesh><vertex pos="1 2 3" uv="0.5 0.5" color="80FFFFFF"/><indices>4 0 1</indices></mesh>
    <transform loop="1" position="1 2 3" rotation="0 0 0 1" scale="2 2 2"
               initial="1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1">
      <position time="0" value="0 0 0"/><position time="1" value="10 0 0"/>
      <rotation time="0" value="0 0 0 1"/><rotation time="2" value="0 0 0.70710677 0.70710677"/>
      <scale time="0.5" value="1 1 1"/>
    </transform>
    <visibility loop="0"><key time="0" value="0"/><key time="1" value="1"/></visibility>
  </object>
  <object name="blob" kind="morph">
    <material><diffuse texture="blob"/></material>
    <morph>
      <frame><vertex pos="0 0 0"/><vertex pos="1 0 0"/><vertex pos="0 1 0"/></frame>
      <frame><vertex pos="0 0 1"/><vertex pos="2 0 0"/><vertex pos="0 2 0"/></frame>
      <key time="0" frame="0"/><key time="1" frame="1"/>
      <indices>0 1 2</indices>
      <time loop="1"><key time="0" value="0"/><key time="1" value="1"/></time>
    </morph>
    <visibility discrete="true"><key time="0" value="1"/><key time="3" value="0"/></visibility>
  </object>
  <object name="spark" kind="sprite">
    <material><diffuse texture="spark"><frame name="s0" size="8 8"/><switcher><key time="0" frame="0"/></switcher></diffuse></material>
  </object>
  <transformation name="hand" loop="0"><position time="0" value="1 1 1"/><position time="4" value="2 2 2"/></transformation>
  <camera name="main" viewport="0 0 800 600" fov="1.2" near="2" far="500"><transform position="0 100 0"/></camera>
  <camera name="top" viewport="0 0 400 300" fov="0.5" near="1" far="100" orthographic="true"/>
  <camera_switch><key time="0" camera="main"/><key time="2" camera="top"/></camera_switch>
  <fog enabled="true" density="0.02" color="FF404850"/>
  <sounds loop="true">
    <sound name="step" start="0.5" stop="1.5" loop="false" fade_in="true"/>
    <sound name="wind_loop" start="0" loop="true"/>
  </sounds>
</animation>)";

// Builds a model from the description, checks a few values by hand, then writes it, reads it into
// a second model and compares the two. The hand checks matter because a value lost while building
// would be missing from both models and still compare equal.
TEST(Writer, EveryFeatureOfADescriptionReadsBackEqual) {
    a3d::Animation built;
    std::string error;
    // An ASSERT, because the lines below index into built.objects and would run past its end after
    // a failed build.
    ASSERT_TRUE(orvex::a3d_tools::build_animation(every_feature, built, error)) << error;
    // The description as the model holds it.
    ASSERT_EQ(built.objects.size(), 3u);
    const a3d::Object& hero = *built.objects[0];
    // Four corners from the quad and one vertex from the mesh element: both go into the same
    // vertex list.
    EXPECT_EQ(hero.mesh.vertices.size(), 5u);
    // The quad gives the triangles 0 1 2 and 3 2 1. The mesh's own "4 0 1" is kept as written, so
    // its indices count from the start of the object's list: 4 is the mesh vertex, 0 and 1 are
    // quad corners.
    EXPECT_EQ(hero.mesh.indices, (std::vector<std::uint16_t>{0, 1, 2, 3, 2, 1, 4, 0, 1}));
    EXPECT_EQ(hero.mesh.vertices[2].y, -20.0f); // the quad's box is on the screen, y down
    // The switcher and the texture transform; the frames do not count as controllers.
    EXPECT_EQ(hero.material.diffuse_map.controllers().size(), 2u);
    EXPECT_EQ(built.cameras.size(), 2u);
    EXPECT_EQ(built.sounds.size(), 2u);

    a3d::Animation read;
    ASSERT_TRUE(read_model(orvex::a3d_tools::animation_bytes(built), read));
    std::stringbuf sounds;
    {
        // Sounds are written and read by calls of their own, apart from the model bytes. The inner
        // block ends the writer's life before sounds.str() is read, so it cannot still be holding
        // bytes.
        io::OStream os(&sounds);
        os.open();
        orvex::a3d_tools::write_animation_sounds(os, built);
    }
    ByteStream sound_stream(sounds.str());
    // Reads into the same animation as the model bytes, so that read is complete before the
    // comparison.
    read.read_animation_sounds(*sound_stream);
    ASSERT_FALSE(sound_stream->fail());
    // Comparing text dumps makes a failure print both models, which shows the differing value.
    EXPECT_EQ(model_text(read), model_text(built));
}

// Every case must fail to build and must name its cause.
TEST(Writer, BadDescriptionsSayWhy) {
    struct Case {
        const char* xml;
        // A fragment that the message must contain, so the rest of the wording may change freely.
        const char* error;
    };
    const Case cases[] = {
        {"<animation>", "not XML"},
        {"<scene/>", "no <animation>"},
        {"<animation><object kind=\"cube\"/></animation>", "kind is mesh"},
        {"<animation><object><quad box=\"1 2 3\"/></object></animation>", "box needs 4 numbers"},
        {"<animation><object><mesh><vertex pos=\"1,5 2 x\"/></mesh></object></animation>", "bad number"},
        {"<animation><sounds><sound start=\"1\"/></sounds></animation>", "needs a name"},
    };
    for (const Case& c : cases) {
        // A fresh animation and error string for each case, so text left by one cannot satisfy the
        // next.
        a3d::Animation a;
        std::string error;
        EXPECT_FALSE(orvex::a3d_tools::build_animation(c.xml, a, error)) << c.xml;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.xml << ": " << error;
    }
}

} // namespace
} // namespace a3dtest
