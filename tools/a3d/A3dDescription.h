// Builds an a3d animation from a small XML description, so tests and the demo
// data can make animations without the makers' exporter. Numbers are read
// locale-free; lists are separated by blanks.
//
//   <animation hardware_transform="false">
//     <object name="hero" kind="mesh|morph|sprite|none" visibility="1" depth_bias="0" link="">
//       <material alpha="1" blend="0" color="255 255 255" two_sided="true">
//         <diffuse texture="hero.png" wrap="true true">
//           <frame name="run_0" uv="0 0 1 1" size="32 32" offset="0 0"/>
//           <switcher loop="1" begin="0" end="0.4"><key time="0" frame="0"/></switcher>
//           <sequence count="8" frame_time="0.1" start="0" loop="1"/>
//           <texture_transform loop="0" offset="0 0" scale="1 1" angle="0">
//             <offset_u time="0" value="0"/> (also offset_v, scale_u, scale_v, angle)
//           </texture_transform>
//         </diffuse>
//         <second texture="mask.png"/>
//         <alpha loop="0"><key time="0" value="1"/></alpha>
//         <color loop="0"><key time="0" value="1 1 1 1"/></color>
//       </material>
//       <quad box="x0 y0 x1 y1" uv="0 0 1 1" color="FFFFFFFF"/>   (screen box, y down)
//       <mesh><vertex pos="x y z" uv="u v" color="FFFFFFFF"/><indices>0 1 2</indices></mesh>
//       <morph><frame><vertex .../></frame><key time="0" frame="0"/><indices>..</indices>
//              <time loop="0"><key time="0" value="0"/></time></morph>
//       <transform loop="0" position="x y z" rotation="x y z w" scale="x y z" initial="16 floats">
//         (sprites default to the rotation 0.70710677 0 0 0.70710677: standing up)
//         <position time="0" value="x y z"/> <rotation time="0" value="x y z w"/> <scale time="0" value="x y z"/>
//       </transform>
//       <visibility loop="0" discrete="false"><key time="0" value="1"/></visibility>
//     </object>
//     <transformation name="position"> (as transform) </transformation>
//     <camera name="main" viewport="0 0 800 600" fov="1" near="1" far="1000" orthographic="false">
//       <transform>...</transform>
//     </camera>
//     <camera_switch><key time="0" camera="main"/></camera_switch>
//     <fog enabled="true" density="0.01" color="FF808080"/>
//     <sounds loop="false"><sound name="step" start="0.5" stop="0" loop="false" fade_in="false"/></sounds>
//   </animation>
#pragma once

#include <orvex/popcap/a3d/Animation.h>

#include <string>

namespace orvex::a3d_tools {

// Fills the animation from the description; false with the reason on a
// malformed description.
bool build_animation(const std::string& xml, popcap::a3d::Animation& animation, std::string& error);

} // namespace orvex::a3d_tools
