// a3d animations (".a3d", or with BV_FUZZ_A3D_SOUNDS their ".snd" sound
// lists) read as the resource loaders read them; what reads is posed, drawn
// in software, measured and picked with a picture on every map.
#include "fuzz_support.h"

#include "A3dDescription.h"
#include "A3dWriter.h"

#include <orvex/popcap/a3d/Animation.h>
#include <orvex/popcap/a3d/Reader.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <sstream>

namespace {

namespace a3d = orvex::popcap::a3d;

#ifndef BV_FUZZ_A3D_SOUNDS
// Runs an animation that was read without failure through drawing, measuring and picking at
// several times, looking for crashes and not for particular results. The entry point below reads
// the input into an animation and calls this only if the stream did not fail; in the sounds build
// it stops after reading. The seeds for both builds come from one description, to which broken
// variants with huge counts are added.
void exercise(a3d::Animation& animation) {
    auto picture = std::make_shared<Sexy::MemoryImage>(4, 4);
    picture->Fill(0xFF808080u);
    for (const a3d::ObjectPtr& object : animation.objects)
        for (a3d::Map* map : {&object->material.diffuse_map, &object->material.second_map}) {
            // Pictures are set by hand because the input carries none. One is assigned for each
            // frame, so frame_images matches frames in length.
            map->texture = picture;
            map->frame_images.assign(map->frames.size(), picture);
        }
    Sexy::MemoryImage screen(64, 64);
    Sexy::Graphics g(&screen);
    for (float time : {0.0f, 0.5f, 3.0f}) {
        animation.render_at(g, 32, 32, time, 1, Sexy::Color::White);
        // Each time is drawn both ways. The flag is turned once per round, so the next time starts
        // with the other way: off and on, then on and off, then off and on.
        animation.hardware_transform = !animation.hardware_transform;
        animation.render_at(g, 32, 32, time, 1, Sexy::Color::White);
        animation.dimensions(time);
        animation.pick(time, {0, 0, -100}, {0, 0, 100});
        animation.get_pixel({0, 0}, time, true, 1);
        for (const auto& [name, transformation] : animation.named_transformations)
            animation.get_named_point(name, time);
    }
    animation.play_time();
    animation.is_looped();
    animation.memory_size();
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Called before any reading, since it silences the log and moves the process into its scratch
    // folder.
    bv::fuzz::scratch();
    std::stringbuf buffer(std::string(bv::fuzz::bytes_of(data, size)));
    orvex::io::IStream is(&buffer);
    is.open();
    a3d::Animation animation;
#ifdef BV_FUZZ_A3D_SOUNDS
    animation.read_animation_sounds(is);
#else
    a3d::read_animation(is, animation);
    // A failed read may leave the animation half filled, so it is not drawn.
    if (!is.fail())
        exercise(animation);
#endif
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    // Every feature of a description, the bytes a3dmake makes of it.
    const char* const description = R"(<animation>
      <object name="hero" kind="mesh" link="hand">
        <material alpha="0.5" blend="1"><diffuse texture="a.png"><switcher loop="1"><key time="0" frame="0"/></switcher>
          <texture_transform loop="2"><offset_u time="0" value="0"/><offset_u time="1" value="1"/></texture_transform>
          </diffuse><second texture="b"/><alpha><key time="0" value="1"/></alpha></material>
        <quad box="0 0 10 20"/>
        <transform loop="1"><position time="0" value="0 0 0"/><position time="1" value="10 0 0"/>
          <rotation time="0" value="0 0 0 1"/></transform>
        <visibility><key time="0" value="0"/><key time="1" value="1"/></visibility>
      </object>
      <object name="blob" kind="morph"><morph><frame><vertex pos="0 0 0"/><vertex pos="1 0 0"/><vertex pos="0 1 0"/></frame>
        <key time="0" frame="0"/><indices>0 1 2</indices><time><key time="0" value="0"/></time></morph></object>
      <object name="spark" kind="sprite"><material><diffuse texture="s"><frame name="s0" size="8 8"/>
        <switcher><key time="0" frame="0"/></switcher></diffuse></material></object>
      <transformation name="hand"><position time="0" value="1 1 1"/></transformation>
      <camera name="main" viewport="0 0 64 64" fov="1.2" near="1" far="100"><transform position="0 20 0"/></camera>
      <camera_switch><key time="0" camera="main"/></camera_switch>
      <fog enabled="true" density="0.02" color="FF404850"/>
      <sounds loop="true"><sound name="step" start="0.5" stop="1.5" fade_in="true"/></sounds>
    </animation>)";
    // Both kinds of seed start from this one animation. If the description no longer builds, the
    // run aborts instead of writing seeds that cover less.
    a3d::Animation animation;
    std::string error;
    if (!orvex::a3d_tools::build_animation(description, animation, error))
        std::abort();
#ifdef BV_FUZZ_A3D_SOUNDS
    std::stringbuf sounds;
    {
        // The inner block ends the stream before the buffer's text is taken.
        orvex::io::OStream os(&sounds);
        os.open();
        orvex::a3d_tools::write_animation_sounds(os, animation);
    }
    write_seed(folder, "sounds.snd", sounds.str());
    // Version 0 (times and names), and version 3 with a count of 2^30.
    auto le = [](auto v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
    // The numbers are copied as they lie in memory, so the seeds come out little-endian only on a
    // little-endian machine.
    const std::string header = "orvex::io::Stream" + le(2u);
    write_seed(folder, "version0.snd",
               header + le(0u) + le(2u) + le(1.0f) + le(1u) + "a" + le(2.0f) + le(1u) + "b" + '\1');
    // Nothing follows the count, so a reader that reserves room for it before reading entries
    // would ask for 2^30 of them.
    write_seed(folder, "count_bomb.snd", header + le(3u) + le(0x40000000u));
#else
    const std::string bytes = orvex::a3d_tools::animation_bytes(animation);
    write_seed(folder, "every_feature.a3d", bytes);
    // The same with the object count 2^30.
    std::string bomb = bytes;
    // The count is little-endian at bytes 25 to 28, so 00 00 00 40 reads as 0x40000000. The sound
    // header gives the same offset: 17 characters, a four-byte number and a four-byte version. A
    // change of header moves it.
    bomb[25] = 0;
    bomb[26] = 0;
    bomb[27] = 0;
    bomb[28] = 0x40;
    write_seed(folder, "count_bomb.a3d", bomb);
#endif
}
