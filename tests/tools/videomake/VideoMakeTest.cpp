// videomake: descriptions read and drawn, and the videos it writes played by
// the game's own video images, Theora and VP8 with its alpha video.
#include "ScratchFolder.h"
#include "VideoDescription.h"
#include "VideoWriters.h"

#include <d3d/framework/VP8VideoImage.h>
#include <orvex/popcap/TheoraVideoImage.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace vt = orvex::video_tools;

namespace {

// A red disc that moves from the left to the right over one second, over a
// blue backdrop.
const char* const moving_disc = R"(<video width="64" height="32" fps="10" seconds="1">
  <gradient top="0 0 200" bottom="0 0 200"/>
  <disc x="12" y="16" radius="8" color="220 20 20"><key time="0" x="12"/><key time="1" x="52"/></disc>
</video>)";

// A yellow disc on nothing: clear around it.
const char* const clear_disc = R"(<video width="32" height="32" fps="10" seconds="0.5">
  <disc x="16" y="16" radius="10" color="250 220 40"/>
</video>)";

// A failed parse is only recorded, with the parser's reason in the message; the test goes on with
// whatever was read by then.
vt::VideoDescription read(const char* xml) {
    vt::VideoDescription video;
    std::string error;
    EXPECT_TRUE(vt::read_description(xml, video, error)) << error;
    return video;
}

// Red, green, blue, alpha of a drawn pixel, 0 to 255.
std::array<int, 4> drawn(const vt::Frame& frame, int x, int y) {
    // Pixels lie row after row with four floats each, so in a frame 64 wide the pixel at (12, 16)
    // starts at (16 * 64 + 12) * 4 = 4144.
    const float* p = &frame.rgba[(std::size_t(y) * std::size_t(frame.width) + std::size_t(x)) * 4];
    // Adding a half before the cast rounds to the nearest whole number; the cast alone would turn
    // 219.99 into 219. Nothing is clamped, so a channel drawn outside 0 to 1 shows up as a number
    // outside 0 to 255.
    return {int(p[0] * 255 + 0.5f), int(p[1] * 255 + 0.5f), int(p[2] * 255 + 0.5f), int(p[3] * 255 + 0.5f)};
}

// Red, green, blue, alpha of a video image's pixel.
std::array<int, 4> shown(const std::uint32_t* bits, int width, int x, int y) {
    // A pixel is one word with alpha in the top byte, then red, green and blue: 0xFFDC1414 comes
    // apart as 220, 20, 20, 255.
    const std::uint32_t p = bits[y * width + x];
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF), int(p >> 24)};
}

// Alpha is compared only when four channels are asked for. Callers that give just three colours
// leave the fourth element at zero, which an opaque pixel would not match.
void expect_near(std::array<int, 4> got, std::array<int, 4> want, int tolerance, const std::string& what,
                 int channels = 3) {
    for (int c = 0; c < channels; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << what << ", channel " << c;
}

// Returns the raw status from pclose, not the exit code: 0 is a clean exit, any other exit code is
// found with a shift by 8, and -1 means that the shell could not be started.
int run_videomake(const std::string& args, std::string& said) {
    said.clear();
    // The command goes through the shell, so callers quote the paths in their arguments. Standard
    // error is joined to the pipe because the tests look for the reasons and the usage text in
    // what was said.
    FILE* pipe = ::popen((std::string("\"") + BV_VIDEOMAKE + "\" " + args + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) said += buffer;
    // The pipe has been read to its end by now, and pclose waits for the program, so the files it
    // writes can be opened as soon as this returns.
    return ::pclose(pipe);
}

// Rows that share a reason reach it by different ways: widths 15 and 33 are odd, while 2048 is
// even and still refused.
TEST(VideoDescription, MalformedOrOutsideTheLimitsIsRefusedWithItsReason) {
    const struct {
        const char* xml;
        const char* reason;
    } cases[] = {
        {"<video", "not XML"},
        {"<film/>", "no <video>"},
        {R"(<video width="15" height="32" seconds="1"/>)", "even whole numbers"},
        {R"(<video width="33" height="32" seconds="1"/>)", "even whole numbers"},
        {R"(<video width="2048" height="32" seconds="1"/>)", "even whole numbers"},
        {R"(<video width="32" height="32" fps="0" seconds="1"/>)", "fps"},
        {R"(<video width="32" height="32" fps="12.5" seconds="1"/>)", "fps"},
        {R"(<video width="32" height="32" seconds="0"/>)", "seconds"},
        {R"(<video width="32" height="32" seconds="nan"/>)", "not a number"},
        {R"(<video width="32" height="32" seconds="90"/>)", "seconds"},
        {R"(<video width="32" height="32" seconds="1"><stars count="20000"/></video>)", "10000 stars"},
        {R"(<video width="32" height="32" seconds="1"><square/></video>)", "unknown element <square>"},
        {R"(<video width="32" height="32" seconds="1"><disc color="300 0 0"/></video>)", "colour"},
        {R"(<video width="32" height="32" seconds="1"><disc x="1,5"/></video>)", "not a number"},
        {R"(<video width="32" height="32" seconds="1"><disc><key time="0.5"/><key time="0.2"/></disc></video>)",
         "times must rise"},
        {R"(<video width="32" height="32" seconds="1"><disc><key time="2"/></disc></video>)", "times must rise"},
    };
    for (const auto& c : cases) {
        vt::VideoDescription video;
        std::string error;
        EXPECT_FALSE(vt::read_description(c.xml, video, error)) << c.xml;
        // The refusal alone could come from some other rule, so part of the reason is looked for
        // as well. The rest of the wording is free to change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.xml << ": " << error;
    }
}

// The disc's x runs from 12 to 52 within one second, so half a second gives 12 + 40 * 0.5 = 32.
TEST(VideoDescription, KeysMoveAShapeLinearlyAndHoldOutsideThem) {
    const vt::VideoDescription video = read(moving_disc);
    EXPECT_EQ(video.frame_count(), 10);
    const vt::Shape& disc = video.shapes.at(0);
    EXPECT_FLOAT_EQ(disc.value("x", 0.5f), 32);
    EXPECT_FLOAT_EQ(disc.value("x", 2.0f), 52) << "after the last key";
    EXPECT_FLOAT_EQ(disc.value("radius", 0.5f), 8) << "not keyed: the attribute";
    // At 10 frames a second, frame 5 is the picture at 0.5 s. The disc then covers about x 24 to
    // 40, so x 12 must be backdrop again.
    const vt::Frame first = vt::draw_frame(video, 0), middle = vt::draw_frame(video, 5);
    expect_near(drawn(first, 12, 16), {220, 20, 20, 255}, 1, "the disc at its start");
    expect_near(drawn(first, 52, 16), {0, 0, 200, 255}, 1, "the backdrop where it will be");
    expect_near(drawn(middle, 32, 16), {220, 20, 20, 255}, 1, "the disc half way");
    expect_near(drawn(middle, 12, 16), {0, 0, 200, 255}, 1, "the backdrop where it was");
}

TEST(VideoDescription, AShapeOnNothingIsClearAroundItAndStarsTwinkleRoundTheLength) {
    const vt::Frame frame = vt::draw_frame(read(clear_disc), 0);
    expect_near(drawn(frame, 16, 16), {250, 220, 40, 255}, 1, "inside", 4);
    // No tolerance here: (1, 1) is some 21 pixels from the middle of a disc of radius 10, so
    // nothing may have touched it, not even a soft edge.
    expect_near(drawn(frame, 1, 1), {0, 0, 0, 0}, 0, "outside", 4);
    const vt::VideoDescription sky = read(R"(<video width="64" height="64" fps="10" seconds="2">
        <stars count="40" seed="3" size="2" twinkle="2"/></video>)");
    const vt::Frame start = vt::draw_frame(sky, 0), later = vt::draw_frame(sky, 3);
    EXPECT_NE(start.rgba, later.rgba) << "the stars twinkle";
    // The video has 20 frames, 0 to 19, so this draws frame 20, at exactly 2 s. It has to equal
    // frame 0, or a looped video would jump.
    const vt::Frame after = vt::draw_frame(sky, sky.frame_count());
    float most = 0;
    for (std::size_t i = 0; i < start.rgba.size(); ++i) most = std::max(most, std::abs(start.rgba[i] - after.rgba[i]));
    // Compared by the largest difference, not for equality, since floats worked out for two
    // different times may round differently. The limit is about half a step of an 8-bit channel.
    EXPECT_LT(most, 0.002f) << "the frame after the last is the first";
}

class VideoFiles : public ::testing::Test {
protected:
    // The extension stays in the source's name, so "a.ogv" is made from "a.ogv.xml" and does not
    // share a source with "a.ivf". The extra arguments are appended as they are and must start
    // with a space. The path is returned even if the run failed.
    std::string make(const char* xml, const std::string& name, const std::string& more = "") {
        const std::string source = scratch / (name + ".xml");
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the program starts.
        std::ofstream(source) << xml;
        std::string said;
        EXPECT_EQ(run_videomake("\"" + source + "\" \"" + (scratch / name) + "\"" + more, said), 0) << said;
        return scratch / name;
    }
    test_kit::ScratchFolder scratch{"bv_videomake"};
};

TEST_F(VideoFiles, TheGamesTheoraImagePlaysTheDrawnFrames) {
    const std::string path = make(moving_disc, "disc.ogv");
    Sexy::TheoraVideoImage image;
    image.open(path);
    ASSERT_TRUE(image.is_open());
    EXPECT_EQ(image.GetWidth(), 64);
    EXPECT_EQ(image.GetHeight(), 32);
    EXPECT_NEAR(image.duration(), 1.0f, 0.01f);
    // Moves the clock and refreshes until the count of copied frames rises, sleeping a millisecond
    // each round. False comes back after 3000 rounds, so a decoder that delivers nothing fails the
    // test and does not hang it.
    const auto wait_for_frame = [&](float t) {
        const long before = image.copied_frames();
        for (int i = 0; i < 3000 && image.copied_frames() == before; ++i) {
            // The clock creeps forward by at most 0.03 s in all, less than the 0.1 s a frame
            // lasts, so a long wait from 0.0 or 0.55 still ends within the same frame.
            image.set_clock(t + 0.00001f * float(i));
            image.refresh();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return image.copied_frames() > before;
    };
    ASSERT_TRUE(wait_for_frame(0.0f));
    // The tolerance is wide because Theora is lossy and stores its colours as luma and chroma, so
    // the drawn values do not come back exactly.
    expect_near(shown(image.GetBits(), 64, 12, 16), {220, 20, 20}, 24, "the disc at its start");
    expect_near(shown(image.GetBits(), 64, 58, 16), {0, 0, 200}, 24, "the backdrop");
    // 0.55 s is the middle of frame 5, away from both of its edges. That frame's disc is centred
    // on x 32, so x 34 lies inside it and x 8 well outside.
    ASSERT_TRUE(wait_for_frame(0.55f));
    expect_near(shown(image.GetBits(), 64, 34, 16), {220, 20, 20}, 24, "the disc half way");
    expect_near(shown(image.GetBits(), 64, 8, 16), {0, 0, 200}, 24, "where it was");
}

TEST_F(VideoFiles, TheGamesVp8ImagePlaysTheColourWithTheAlphaVideoBeside) {
    // The alpha video has the colour video's name with an underscore before it. Only the colour
    // path is given to the image below, which has to find the other by that name.
    const std::string path = make(clear_disc, "disc.ivf", " --alpha \"" + (scratch / "_disc.ivf") + "\"");
    Sexy::VP8VideoImage image;
    image.open(path);
    EXPECT_TRUE(image.has_alpha_stream());
    EXPECT_EQ(image.mWidth, 32);
    EXPECT_NEAR(image.duration(), 0.5f, 0.01f);
    image.set_clock(0.05f);
    expect_near(shown(image.GetBits(), 32, 16, 16), {250, 220, 40, 255}, 12, "inside the disc", 4);
    // All four channels are compared: a clear pixel must have lost its colour too, not just its
    // alpha.
    expect_near(shown(image.GetBits(), 32, 1, 1), {0, 0, 0, 0}, 12, "clear around it", 4);
}

// The copies differ in name and in time of writing, so neither may leak into the bytes. A random
// stream serial number in the Ogg file would be enough to fail this.
TEST_F(VideoFiles, TheSameDescriptionMakesTheSameFiles) {
    for (const char* name : {"a.ogv", "b.ogv", "a.ivf", "b.ivf"}) make(moving_disc, name);
    const auto bytes = [&](const char* name) {
        std::ifstream in(scratch / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // Files that could not be read would both give empty strings and compare equal, so content is
    // asked for first.
    EXPECT_FALSE(bytes("a.ogv").empty());
    EXPECT_EQ(bytes("a.ogv"), bytes("b.ogv"));
    EXPECT_EQ(bytes("a.ivf"), bytes("b.ivf"));
}

TEST_F(VideoFiles, ABadDescriptionOrCommandLineMakesNothing) {
    std::ofstream(scratch / "odd.xml") << R"(<video width="33" height="32" seconds="1"/>)";
    std::string said;
    // The exit code is in the status's second byte. A description that is refused ends with 1, a
    // command line that is refused with 2.
    EXPECT_EQ(run_videomake("\"" + (scratch / "odd.xml") + "\" \"" + (scratch / "odd.ogv") + "\"", said) >> 8, 1);
    EXPECT_NE(said.find("odd.xml: width and height"), std::string::npos) << said;
    // The output must not exist at all, so the description has to be judged before the file is
    // created, or the file taken away again.
    EXPECT_FALSE(std::ifstream(scratch / "odd.ogv").good());
    std::ofstream(scratch / "fine.xml") << clear_disc;
    // An unknown extension, an --alpha without its path, and an alpha video that is no .ivf. The
    // description itself is good, so the command line alone is at fault.
    for (const std::string& args : {"\"" + (scratch / "fine.xml") + "\" \"" + (scratch / "fine.mp4") + "\"",
                                   "\"" + (scratch / "fine.xml") + "\" \"" + (scratch / "fine.ogv") + "\" --alpha",
                                   "\"" + (scratch / "fine.xml") + "\" \"" + (scratch / "fine.ivf") + "\" --alpha \"" +
                                       (scratch / "_fine.png") + "\""}) {
        EXPECT_EQ(run_videomake(args, said) >> 8, 2) << args;
        EXPECT_NE(said.find("usage"), std::string::npos) << said;
    }
}

} // namespace
