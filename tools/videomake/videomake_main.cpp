// videomake <description.xml> <video.ogv | video.ivf> [--alpha <alpha.ivf>]
// Draws the described video and writes it as Ogg Theora or as VP8 in IVF;
// with --alpha, also the VP8 video of its alpha.
#include "VideoDescription.h"
#include "VideoWriters.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace vt = orvex::video_tools;

namespace {

// The length test comes first because the subtraction would wrap for a text shorter than the
// ending. Case counts, so ".OGV" does not match.
bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Returns 2, which sets a wrong command line apart from the 1 of a failed run.
int usage() {
    std::cerr << "usage: videomake <description.xml> <video.ogv | video.ivf> [--alpha <alpha.ivf>]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) return usage();
    const std::string source = argv[1], output = argv[2];
    // An empty name stands for "no alpha video" from here on.
    const std::string alpha = argc == 5 ? argv[4] : std::string();
    if (argc == 5 && (std::string(argv[3]) != "--alpha" || !ends_with(alpha, ".ivf"))) return usage();
    const bool theora = ends_with(output, ".ogv");
    if (!theora && !ends_with(output, ".ivf")) return usage();

    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::cerr << "videomake: cannot read " << source << "\n";
        return 1;
    }
    std::ostringstream text;
    // An empty source leaves the text empty, and read_description then refuses it as not being
    // XML.
    text << in.rdbuf();
    vt::VideoDescription video;
    std::string error;
    // Checked before any output is opened, since opening truncates: a bad description leaves an
    // earlier video as it was.
    if (!vt::read_description(text.str(), video, error)) {
        std::cerr << "videomake: " << source << ": " << error << "\n";
        return 1;
    }
    std::unique_ptr<vt::VideoWriter> colour =
        theora ? vt::open_theora(output, video.width, video.height, video.fps, error)
               : vt::open_vp8(output, video.width, video.height, video.fps, vt::Plane::colour, error);
    std::unique_ptr<vt::VideoWriter> mask;
    // Tried only once the colour file is open, so error still holds the first failure.
    if (colour && !alpha.empty()) mask = vt::open_vp8(alpha, video.width, video.height, video.fps, vt::Plane::alpha, error);
    if (!colour || (!alpha.empty() && !mask)) {
        std::cerr << "videomake: " << error << "\n";
        return 1;
    }
    const int frames = video.frame_count();
    for (int n = 0; n < frames; ++n) {
        // Each frame is drawn once and given to both writers, which keeps colour and alpha in
        // step. Without --alpha the second pointer is null and is skipped.
        const vt::Frame frame = vt::draw_frame(video, n);
        for (vt::VideoWriter* writer : {colour.get(), mask.get()})
            if (writer && !writer->add(frame)) {
                std::cerr << "videomake: " << writer->error() << "\n";
                return 1;
            }
    }
    // The files are complete only after this: Theora still holds its last frame, and the VP8
    // header still says 0 frames.
    for (vt::VideoWriter* writer : {colour.get(), mask.get()})
        if (writer && !writer->finish()) {
            std::cerr << "videomake: " << writer->error() << "\n";
            return 1;
        }
    return 0;
}
