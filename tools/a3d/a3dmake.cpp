// a3dmake: turns an XML description of an animation (see A3dDescription.h)
// into an ".a3d" file and, when it lists sounds, the ".snd" beside it.
//
//   a3dmake <description.xml> <output.a3d>
#include "A3dDescription.h"
#include "A3dWriter.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: a3dmake <description.xml> <output.a3d>\n";
        return 2;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << "a3dmake: cannot read " << input << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    orvex::popcap::a3d::Animation animation;
    std::string error;
    if (!orvex::a3d_tools::build_animation(text.str(), animation, error)) {
        std::cerr << "a3dmake: " << input << ": " << error << "\n";
        return 1;
    }
    if (!orvex::a3d_tools::save_animation(output, animation, &error)) {
        std::cerr << "a3dmake: " << error << "\n";
        return 1;
    }
    const std::string::size_type dot = output.rfind('.');
    const std::string sounds = (dot == std::string::npos ? output : output.substr(0, dot)) + ".snd";
    if (!animation.sounds.empty() && !orvex::a3d_tools::save_animation_sounds(sounds, animation, &error)) {
        std::cerr << "a3dmake: " << error << "\n";
        return 1;
    }
    return 0;
}
