// VP8 video images on clips the tests encode with libvpx: the IVF header's
// durations, the colour conversion, playback forward and back, play once and
// loop, the alpha video beside a clip, and damaged files.
#include "d3d/framework/VP8VideoImage.h"
#include "d3d/framework/D3DInterface.h"
#include "d3d/framework/TextureData.h"

#include "framework_test_util.h"
#include "vp8_clip.h"

#include <d3d9kit/D3d9Kit.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <vector>

namespace {

using namespace Sexy;
using vp8clip::Clip;
using vp8clip::encode;
using vp8clip::luma_of;

d3d9kit::Scratch& scratch() {
    static d3d9kit::Scratch* s = &d3d9kit::Scratch::for_process("vp8_video");
    return *s;
}

// Names may contain folders, such as "pair/a.ivf", so the parent is created first. An existing
// file of the same name is replaced.
std::string write(const std::string& name, const std::string& bytes) {
    const auto path = scratch().path() / name;
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a caller opens the returned path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

std::string clip_file(const std::string& name, const Clip& clip = Clip{}) { return write(name, encode(clip)); }

std::uint32_t at(VP8VideoImage& image, int x, int y) { return image.GetBits()[y * image.mWidth + x]; }

// The grey of a frame, as the conversion makes it from its luma.
int grey_of(int frame) { return int(yuv_to_rgb(luma_of(frame), 128, 128) & 0xFF); }

// The frame whose grey the pixel shows.
int frame_shown(std::uint32_t argb) {
    // A grey has equal channels, so the blue byte is enough. The nearest of the ten greys wins if
    // it is at most 4 away, which leaves room for the loss of the encoding; otherwise the result
    // is -1, and no frame matches.
    const int g = int(argb & 0xFF);
    int best = -1, distance = 256;
    for (int i = 0; i < 10; ++i)
        if (std::abs(grey_of(i) - g) < distance) best = i, distance = std::abs(grey_of(i) - g);
    return distance <= 4 ? best : -1;
}

TEST(Vp8Conversion, LimitedRangeBlackAndWhite) {
    // In limited range luma 16 is black and 235 is white, and chroma 128 adds no colour.
    EXPECT_EQ(yuv_to_rgb(16, 128, 128), 0x000000u);
    EXPECT_EQ(yuv_to_rgb(235, 128, 128), 0xFFFFFFu);
    // Sums of the conversion can leave the range of a byte, so clamp() has to accept negative
    // arguments and ones above 255.
    EXPECT_EQ(yuv_tables().clamp(-227), 0);
    EXPECT_EQ(yuv_tables().clamp(481), 255);
    // Red: V high, U low.
    const std::uint32_t red = yuv_to_rgb(81, 90, 240);
    EXPECT_GT(int(red >> 16), 240);
    EXPECT_LT(int(red & 0xFF), 15);
}

TEST(Vp8Conversion, PairsShareChromaAndAnOddLastPixelIsConverted) {
    vpx_image_t frame;
    ASSERT_NE(vpx_img_alloc(&frame, VPX_IMG_FMT_I420, 3, 2, 1), nullptr);
    const std::uint8_t ys[3] = {16, 235, 126};
    for (int y = 0; y < 2; ++y) std::memcpy(frame.planes[0] + y * frame.stride[0], ys, 3);
    // I420 stores one chroma sample for two columns and two rows, rounded up: a 3 by 2 frame has 2
    // samples in one row of each chroma plane.
    for (int c = 1; c <= 2; ++c) std::memset(frame.planes[c], 128, 2);
    MemoryImage image(3, 2);
    image.Fill(0x80123456);
    VP8VideoImage::copy_to_texture(&frame, &image);
    const std::uint32_t* px = image.GetBits();
    EXPECT_EQ(px[0], 0x80000000u) << "colour set, alpha kept";
    EXPECT_EQ(px[1], 0x80FFFFFFu);
    EXPECT_EQ(px[2] & 0xFFFFFF, yuv_to_rgb(126, 128, 128)) << "the odd last pixel";
    EXPECT_EQ(px[5] & 0xFFFFFF, yuv_to_rgb(126, 128, 128));
    // The second pass runs over the result of the first. It replaces only the top byte, so
    // 0x80FFFFFF becomes 0xFFFFFFFF and the colours stay.
    VP8VideoImage::copy_to_texture_alpha_mode(&frame, &image);
    EXPECT_EQ(px[0], 0x00000000u) << "only the alpha: the blue of the sample";
    EXPECT_EQ(px[1], 0xFFFFFFFFu);
    vpx_img_free(&frame);
}

TEST(Vp8Stream, DurationsFromTheHeader) {
    struct Row {
        Clip clip;
        float frame;
        float total;
    };
    Clip ms;
    ms.rate = 1000;
    ms.ms_stamps = true;
    Clip uncounted;
    uncounted.count = 0;
    Clip unstamped;
    unstamped.rate = 1000;
    unstamped.frames = 1;
    Clip timeless; // a scale of 0 would make every frame due at once
    timeless.scale = 0;
    // Plain clips take 1/15 s per frame from the header. With a rate of 1000 the stamps decide,
    // giving 0.033 s; a single frame has no second stamp to measure against and gets 0.03 s, as
    // does a scale of 0. A header count of 0 is made good by counting the frames in the file.
    for (const Row& r : {Row{Clip{}, 1.0f / 15, 10.0f / 15}, Row{ms, 0.033f, 0.33f},
                         Row{uncounted, 1.0f / 15, 10.0f / 15}, Row{unstamped, 0.03f, 0.03f},
                         Row{timeless, 0.03f, 0.3f}}) {
        VP8Stream stream(clip_file("durations.ivf", r.clip));
        EXPECT_FLOAT_EQ(stream.frame_duration(), r.frame) << r.clip.rate << " " << r.clip.count;
        EXPECT_NEAR(stream.total_duration(), r.total, 1e-5) << r.clip.rate << " " << r.clip.count;
        EXPECT_EQ(stream.width(), 64);
        int frames = 0;
        while (stream.read_frame()) ++frames;
        EXPECT_EQ(frames, r.clip.frames) << "the header scan rewound the file";
    }
}

TEST(Vp8Stream, FilesThatCannotBePlayedThrowClearly) {
    const std::string missing = (scratch().path() / "none.ivf").string();
    try {
        VP8Stream stream(missing);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
    }
    // The text is longer than the 32 bytes of an IVF header, so it is refused for its content and
    // not for being short.
    const std::string text = write("text.ivf", "plainly not a video file at all, but long enough");
    try {
        VP8Stream stream(text);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), text + " is not an IVF file.");
    }
    std::string versioned = encode(Clip{});
    // Byte 4 is the low byte of the IVF version, just after the four signature bytes, which stay
    // intact. Another version only warns and does not throw.
    versioned[4] = 1;
    std::stringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    VP8Stream stream(write("v1.ivf", versioned));
    std::cerr.rdbuf(old);
    EXPECT_EQ(err.str(), "Error: Unrecognized IVF version! This file may not decode properly.\n");
    EXPECT_TRUE(stream.read_frame()) << "and reading goes on";
}

TEST(Vp8Video, PlaysForwardAndReopensWhenTheClockGoesBack) {
    VP8VideoImage video;
    video.open(clip_file("clips/forward.ivf"));
    EXPECT_EQ(video.mWidth, 64);
    EXPECT_EQ(at(video, 10, 10), 0xFFFFFFFFu) << "white until a frame is shown";
    EXPECT_NEAR(video.duration(), 10.0f / 15, 1e-5);
    video.set_clock(0);
    EXPECT_EQ(frame_shown(at(video, 10, 10)), 0);
    // At 15 frames per second 0.35 s is 5.25 frames, so frame 5 is due and six frames are decoded.
    // None may be skipped in decoding, since VP8 frames build on earlier ones.
    video.set_clock(0.35f);
    EXPECT_EQ(video.frames_done(), 6);
    EXPECT_EQ(frame_shown(at(video, 10, 10)), 5) << "the skipped frames decoded, the last shown";
    EXPECT_EQ(at(video, 10, 10) >> 24, 0xFFu) << "no alpha video: opaque";
    // An earlier time can only be reached by decoding from the first frame again. 0.1 s is 1.5
    // frames, which makes two frames done and frame 1 shown.
    video.set_clock(0.1f);
    EXPECT_EQ(video.frames_done(), 2) << "decoded again from the start";
    EXPECT_EQ(frame_shown(at(video, 63, 63)), 1);
    // Once: past the end the last frame stays and play stops.
    video.set_clock(2.0f);
    EXPECT_EQ(frame_shown(at(video, 10, 10)), 9);
    EXPECT_EQ(video.play_mode(), 0);
}

TEST(Vp8Video, LoopsByReopening) {
    VP8VideoImage video;
    video.set_play_mode(3);
    video.open(clip_file("loop.ivf"));
    video.set_clock(0);
    // The clip ends at 10 / 15 = 0.667 s. The overshoot is dropped and the new round counts from
    // 0.7: at 0.93 it is 0.23 s in, frame 3, and at 1.0 it is 0.3 s in, frame 4.
    video.set_clock(0.7f);
    EXPECT_EQ(video.play_mode(), 3);
    EXPECT_EQ(frame_shown(at(video, 10, 10)), 0) << "the end reopened the video at its start";
    EXPECT_FLOAT_EQ(video.position(), 0.0f);
    video.set_clock(0.93f);
    EXPECT_EQ(frame_shown(at(video, 10, 10)), 3);
    video.set_clock(1.0f);
    EXPECT_EQ(frame_shown(at(video, 10, 10)), 4);
}

TEST(Vp8Video, AlphaComesFromTheUnderscoredVideoBeside) {
    Clip alpha;
    alpha.luma = [](int) { return 126; };
    const std::string colour = clip_file("pair/a.ivf");
    // The alpha file has the clip's name with an underscore in front and lies in the same folder.
    // It must exist before open(), which looks for it.
    clip_file("pair/_a.ivf", alpha);
    // The alpha is the blue of the converted sample, here luma 126 with neutral chroma, so it is
    // computed from the same tables. The tolerance of 3 below allows for the lossy encoding.
    const int expected = yuv_tables().clamp(126 + yuv_tables().ub[128]);
    VP8VideoImage video;
    video.open(colour);
    EXPECT_TRUE(video.has_alpha_stream());
    video.set_clock(0.22f);
    EXPECT_NEAR(int(at(video, 5, 5) >> 24), expected, 3);
    EXPECT_EQ(frame_shown(at(video, 5, 5)), 3);
    // The alpha file played on its own: white with its alpha.
    VP8VideoImage only;
    // This mode is set before open(), so the file itself serves as the alpha stream and no second
    // file is needed.
    only.set_alpha_only(true);
    only.open((scratch().path() / "pair" / "_a.ivf").string());
    EXPECT_TRUE(only.has_alpha_stream());
    only.set_clock(0.1f);
    EXPECT_EQ(at(only, 5, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NEAR(int(at(only, 5, 5) >> 24), expected, 3);
}

TEST(Vp8Video, OddWidthsFillTheLastColumn) {
    Clip odd;
    odd.width = 63;
    VP8VideoImage video;
    video.open(clip_file("odd.ivf", odd));
    EXPECT_EQ(video.mWidth, 63);
    video.set_clock(0.15f);
    // Column 62 is the last of 63 and has no partner in its chroma pair, so a loop over pairs
    // alone would leave it white.
    EXPECT_EQ(frame_shown(at(video, 62, 30)), 2);
    EXPECT_EQ(frame_shown(at(video, 0, 30)), 2);
}

TEST(Vp8Video, EmptyAndTruncatedFilesEndWithoutSpinning) {
    Clip none;
    none.frames = 0;
    none.count = 0;
    // Mode 1 plays once and mode 3 loops. With no frames the loop meets the end straight after
    // each reopening, so it must give up instead of trying again; the picture stays white.
    for (int mode : {1, 3}) {
        VP8VideoImage video;
        video.set_play_mode(mode);
        video.open(clip_file("empty.ivf", none));
        EXPECT_EQ(video.duration(), 0.0f);
        video.set_clock(0);
        video.set_clock(1.0f);
        EXPECT_EQ(at(video, 3, 3), 0xFFFFFFFFu) << mode;
    }
    // A header whose time base gives frames no duration: a looping video
    // must not reopen and replay forever within one update.
    Clip timeless;
    timeless.scale = 0;
    {
        VP8VideoImage video;
        video.set_play_mode(3);
        video.open(clip_file("timeless.ivf", timeless));
        video.set_clock(0);
        // Frames without a duration get 0.03 s each, and 0.1 / 0.03 = 3.3 makes frame 3 due.
        video.set_clock(0.1f);
        EXPECT_EQ(frame_shown(at(video, 10, 10)), 3);
    }
    const std::string whole = encode(Clip{});
    // One cut falls in the middle of the clip. The other leaves 5 bytes after the 32-byte file
    // header, less than the 12 bytes of a frame header, so not even the first frame can be read.
    for (std::size_t cut : {whole.size() / 2, std::size_t(32 + 5)}) {
        VP8VideoImage video;
        video.set_play_mode(3);
        video.open(write("cut.ivf", whole.substr(0, cut)));
        video.set_clock(0);
        video.set_clock(5.0f);
        EXPECT_LT(video.frames_done(), 10) << cut;
    }
}

TEST(Vp8Video, DamagedClipsNeverCrash) {
    const std::string whole = encode(Clip{});
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(42);
    int played = 0;
    for (int round = 0; round < 150; ++round) {
        std::string bytes = whole;
        const int changes = 1 + int(random() % 6);
        for (int k = 0; k < changes; ++k) bytes[random() % bytes.size()] = char(random());
        // Every fifth round is also shortened, possibly to nothing.
        if (round % 5 == 0) bytes.resize(random() % bytes.size());
        VP8VideoImage video;
        video.set_play_mode(round % 2 ? 3 : 1);
        try {
            video.open(write("mutant.ivf", bytes));
        } catch (const std::exception&) {
            // Refusing a file with an exception is a valid outcome; only files that open go on to
            // playback.
            continue;
        }
        ++played;
        // The step from 1.5 back to 0.2 makes the damaged file go through reopening as well as
        // forward play.
        for (float t : {0.0f, 0.3f, 1.5f, 0.2f, 3.0f}) video.set_clock(t);
    }
    // Guards against a test that passes only because every damaged file was refused on opening.
    EXPECT_GT(played, 0);
}

class Vp8Textures : public fwtest::InterfaceTest {};

// The alpha of a video with an alpha file reaches its textures; a video
// without one stays opaque.
TEST_F(Vp8Textures, AVideoWithAnAlphaFileGetsTexturesWithAlpha) {
    ASSERT_TRUE(start());
    Clip alpha;
    alpha.luma = [](int) { return 126; };
    const std::string colour = clip_file("textures/a.ivf");
    clip_file("textures/_a.ivf", alpha);
    const std::string plain = clip_file("textures/plain.ivf");
    struct Row {
        std::string path;
        bool alpha_only;
        bool opaque;
    };
    for (const Row& r : {Row{colour, false, false}, Row{plain, false, true},
                         Row{(scratch().path() / "textures" / "_a.ivf").string(), true, false}}) {
        VP8VideoImage video;
        video.set_alpha_only(r.alpha_only);
        video.open(r.path);
        // Until a frame is shown the image is opaque white, so the clock has to move before the
        // upload for the alpha to be there.
        video.set_clock(0.1f);
        ASSERT_TRUE(iface().prepare_image(&video)) << r.path;
        EXPECT_EQ(video.mTextureData->format, texture_format_a8r8g8b8) << r.path;
        const std::vector<std::uint32_t> texels = d3d9kit::read_texture(video.mTextureData->pieces[0].texture, 4);
        ASSERT_FALSE(texels.empty());
        EXPECT_EQ((texels[0] >> 24) == 0xFF, r.opaque) << r.path << " alpha " << (texels[0] >> 24);
        iface().remove_image(&video);
    }
}

} // namespace
