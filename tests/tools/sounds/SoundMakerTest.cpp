// The sound maker of the build (cmake/BrisvaleSounds.cmake in script mode):
// descriptions rendered by sox and oggenc into Ogg files the game decodes.
#include "ScratchFolder.h"

#include <sexy/SoundDecoder.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct Made {
    int status = -1;
    std::string output; // what the maker printed
};

class SoundMaker : public ::testing::Test {
protected:
    // Writes the description and makes "<name>.ogg" of it in the scratch folder.
    Made make(const std::string& name, const std::string& description) {
        std::ofstream(scratch / (name + ".sox")) << description;
        const std::string command = std::string("\"") + BV_CMAKE + "\" -DSOX=" + BV_SOX + " -DOGGENC=" + BV_OGGENC +
                                    " -DSOURCE=" + (scratch / (name + ".sox")) + " -DOUTPUT=" +
                                    (scratch / (name + ".ogg")) + " -P " + BV_SOUNDS_SCRIPT + " 2>&1";
        Made made;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe)) made.output += buffer;
            made.status = ::pclose(pipe);
        }
        return made;
    }
    // Seconds of the made sound, -1 when the game cannot decode it.
    double seconds(const std::string& name) {
        Sexy::PcmBuffer pcm;
        if (!Sexy::DecodeSoundFile(scratch / (name + ".ogg"), pcm) || pcm.rate <= 0) return -1;
        return double(pcm.frames()) / pcm.rate;
    }
    // The loudest sample of the made sound, 0 to 1.
    double peak(const std::string& name) {
        Sexy::PcmBuffer pcm;
        if (!Sexy::DecodeSoundFile(scratch / (name + ".ogg"), pcm)) return -1;
        int most = 0;
        for (int16_t s : pcm.samples) most = std::max(most, std::abs(int(s)));
        return most / 32768.0;
    }

    test_kit::ScratchFolder scratch{"bv_sounds"};
};

TEST_F(SoundMaker, PiecesOfAVoicePlayInTurnAndVoicesTogether) {
    struct Case {
        const char* name;
        const char* description;
        double seconds;
    } cases[] = {
        {"one", "voice: synth 0.5 sine 440\n", 0.5},
        // A continued line belongs to the voice above it; comments are dropped.
        {"chain", "# two notes\nvoice: synth 0.25 sine 440  # the first\n     : synth 0.5 sine 660\n", 0.75},
        // Mixed voices last as long as the longest.
        {"mixed", "voice: synth 0.3 sine 440\nvoice: synth 0.8 sine 220\n", 0.8},
        // The mix's effects apply to the whole.
        {"padded", "voice: synth 0.4 sine 440\nmix: pad 0 0.6\n", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Made made = make(c.name, c.description);
        ASSERT_EQ(made.status, 0) << made.output;
        EXPECT_NEAR(seconds(c.name), c.seconds, 0.01);
    }
}

TEST_F(SoundMaker, TheMixIsNotSilent) {
    // sox -m scales each voice down; the mix's own effects bring it back up.
    ASSERT_EQ(make("quiet", "voice: synth 0.2 sine 440 vol 0.1\nvoice: synth 0.2 sine 660 vol 0.1\n").status, 0);
    ASSERT_EQ(make("loud", "voice: synth 0.2 sine 440 vol 0.1\nvoice: synth 0.2 sine 660 vol 0.1\nmix: norm -1\n")
                  .status,
              0);
    EXPECT_GT(peak("quiet"), 0.02);
    EXPECT_LT(peak("quiet"), 0.2);
    EXPECT_GT(peak("loud"), 0.8);
}

TEST_F(SoundMaker, TheSameDescriptionMakesTheSameFile) {
    const std::string noisy = "voice: synth 0.3 whitenoise fade 0 0.3 0.2\n";
    ASSERT_EQ(make("first", noisy).status, 0);
    ASSERT_EQ(make("second", noisy).status, 0);
    std::ifstream a(scratch / "first.ogg", std::ios::binary), b(scratch / "second.ogg", std::ios::binary);
    const std::string first((std::istreambuf_iterator<char>(a)), {}), second((std::istreambuf_iterator<char>(b)), {});
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

TEST_F(SoundMaker, ABadDescriptionFailsNamingItsFileAndMakesNothing) {
    struct Case {
        const char* name;
        const char* description;
        const char* said;
    } cases[] = {
        {"empty", "# nothing\n", "no \"voice:\""},
        {"orphan", "synth 0.2 sine 440\nvoice: synth 0.2 sine 440\n", "orphan.sox:1: effects before the first"},
        {"unknown", "voice: synth 0.2 sine 440 wobble 3\n", "sox failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Made made = make(c.name, c.description);
        EXPECT_NE(made.status, 0);
        EXPECT_NE(made.output.find(c.said), std::string::npos) << made.output;
        EXPECT_NE(made.output.find(std::string(c.name) + ".sox"), std::string::npos) << made.output;
        EXPECT_FALSE(std::ifstream(scratch / (std::string(c.name) + ".ogg")).good());
    }
}

} // namespace
