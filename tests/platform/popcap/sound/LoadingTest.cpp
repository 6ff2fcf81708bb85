// Loading sounds: name probing, ids, the WAV reader, Vorbis and MP3, and
// damaged files.

#include "SoundTestUtil.h"
#include "sexy/FileHooks.h"
#include "sexy/SoundManager.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace soundtest;

namespace {

// Each test gets its own directory, log and manager, so ids and loaded names do not carry over
// from one test to the next.
class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Sexy::SetSoundLog([this](const std::string& text) { log.push_back(text); });
    }
    // The log function holds a pointer to this fixture and must be removed before the fixture is
    // destroyed. The manager is destroyed after this point, so whatever it reports then no longer
    // reaches the log.
    void TearDown() override { Sexy::SetSoundLog({}); }

    ScratchDir dir;
    std::vector<std::string> log;
    Sexy::SoundManager manager{ManualDevice()};
};

TEST_F(LoadingTest, ProbesWavThenOggThenMp3) {
    // The OGG is written before the WAV, so neither file age nor order of creation can explain why
    // the WAV is chosen.
    WriteFile(dir.file("a.ogg"), OggBytes(Sine(440, 0.2, 32000), 32000, 1));
    WriteFile(dir.file("a.wav"), WavBytes(Sine(440, 0.2, 11025), 11025, 1, 16));
    WriteFile(dir.file("b.ogg"), OggBytes(Sine(440, 0.2, 32000), 32000, 1));
    // The path is relative: the tests must be started in a directory that contains data/tone.mp3.
    std::filesystem::copy_file("data/tone.mp3", dir.file("b.mp3"));
    std::filesystem::copy_file("data/tone.mp3", dir.file("c.mp3"));
    // The data size tells which file was taken: 0.2 s at 11,025 Hz (WAV),
    // 0.2 s at 32,000 Hz (OGG) or 0.5 s at 44,100 Hz (MP3).
    struct Case { const char* name; double bytes; };
    // Mono samples take 2 bytes each, so the expected sizes are 4410, 12800 and 44100 bytes. They
    // lie much further apart than the tolerance below.
    for (const Case& c : {Case{"a", 0.2 * 11025 * 2}, Case{"b", 0.2 * 32000 * 2}, Case{"c", 0.5 * 44100 * 2}}) {
        int id = manager.LoadSound(dir.file(c.name));
        ASSERT_GE(id, 0) << c.name;
        // The tolerance of 2304 bytes is one MP3 frame of 1152 mono samples at 2 bytes each.
        EXPECT_NEAR(double(manager.GetSoundDataSize(id)), c.bytes, 2 * 1152) << c.name;
    }
    EXPECT_EQ(manager.LoadSound(dir.file("missing")), -1);
    EXPECT_TRUE(log.empty()); // a missing sound is no error
}

TEST_F(LoadingTest, AnExplicitExtensionIsLoadedAsIs) {
    WriteFile(dir.file("x.wav"), WavBytes(Sine(440, 0.1, 8000), 8000, 1, 16));
    WriteFile(dir.file("x.ogg"), OggBytes(Sine(440, 0.3, 8000), 8000, 1));
    // The two files differ in length, 0.1 s against 0.3 s, so the length shows that the WAV was
    // not probed first.
    int id = manager.LoadSound(dir.file("x.ogg"));
    EXPECT_NEAR(manager.GetSoundLength(id), 0.3, 1e-3);
    // ".au" is not supported: nothing is found under it.
    WriteFile(dir.file("y.au"), ".snd garbage");
    EXPECT_EQ(manager.LoadSound(dir.file("y")), -1);
}

TEST_F(LoadingTest, SameNameGivesSameIdWhateverCaseAndSlashes) {
    std::filesystem::create_directories(dir.path() / "snd");
    WriteFile(dir.file("snd/click.wav"), WavBytes(Sine(440, 0.1, 22050), 22050, 1, 16));
    int id = manager.LoadSound(dir.file("snd/click"));
    ASSERT_GE(id, 0);
    // Where a backslash is not a path separator, no such file exists, so the id has to come from
    // the entry that is already loaded. The count of one confirms that no second sound was made.
    EXPECT_EQ(manager.LoadSound(dir.file("snd\\click")), id);
    EXPECT_EQ(manager.GetNumSounds(), 1);
    manager.ReleaseSound(id);
    EXPECT_EQ(manager.GetNumSounds(), 0);
    // The id of a released sound may still be asked for its length and answers zero. Loading the
    // name again afterwards must work.
    EXPECT_EQ(manager.GetSoundLength(id), 0.0);
    EXPECT_GE(manager.LoadSound(dir.file("snd/click")), 0);
}

TEST_F(LoadingTest, CaseInsensitiveNamesMeetThroughHooksThatIgnoreCase) {
    // Package lookups ignore case; stdio does not, so the key alone is tested.
    WriteFile(dir.file("Big.wav"), WavBytes(Sine(440, 0.1, 22050), 22050, 1, 16));
    int id = manager.LoadSound(dir.file("Big"));
    ASSERT_GE(id, 0);
    // On a case-sensitive disk neither of these spellings exists, so the answer can only come from
    // the name kept by the first load.
    EXPECT_EQ(manager.LoadSound(dir.file("BIG")), id);
    EXPECT_EQ(manager.LoadSound(dir.file("bIg")), id);
}

TEST_F(LoadingTest, IdsRunOutAtFiveHundredTwelve) {
    // The names are all distinct, so each sound needs a slot of its own. The ids are handed out in
    // order from 0 to 511.
    for (int i = 0; i < Sexy::SoundManager::MAX_SOURCE_SOUNDS; ++i)
        ASSERT_EQ(manager.CreateSilentSound("silent" + std::to_string(i), 0.01), i);
    EXPECT_EQ(manager.GetFreeSoundId(), -1);
    WriteFile(dir.file("one.wav"), WavBytes(Sine(440, 0.1, 22050), 22050, 1, 16));
    // The file exists and is valid, so the -1 can only mean that no slot is left.
    EXPECT_EQ(manager.LoadSound(dir.file("one")), -1);
    EXPECT_EQ(manager.GetNumSounds(), 512);
    // With one slot freed in the middle, 77 is the only id that can be given out. Loading into it
    // by number also registers the name, as the next lookup by name shows.
    manager.ReleaseSound(77);
    EXPECT_EQ(manager.GetFreeSoundId(), 77);
    EXPECT_TRUE(manager.LoadSound(77, dir.file("one")));
    EXPECT_EQ(manager.LoadSound(dir.file("one")), 77);
    // One past the last valid id, 511.
    EXPECT_FALSE(manager.LoadSound(512, dir.file("one")));
}

TEST_F(LoadingTest, SilentSoundIsMadeInMemory) {
    // The directory in this name is never created, so the later check on it would notice if a file
    // had been written.
    const std::string name = dir.file("sounds/missing_step");
    int id = manager.CreateSilentSound(name, 0.25);
    ASSERT_GE(id, 0);
    EXPECT_NEAR(manager.GetSoundLength(id), 0.25, 1e-3);
    EXPECT_EQ(manager.LoadSound(name), id);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "sounds"));
    EXPECT_GT(manager.CreateSilentSound("", 0.0), id); // unnamed, at least one frame
    // A released name is made again, not answered with its emptied id.
    manager.ReleaseSound(id);
    // The new length of 0.5 s differs from the first 0.25 s, so old data cannot be mistaken for
    // the new sound.
    const int again = manager.CreateSilentSound(name, 0.5);
    ASSERT_GE(again, 0);
    EXPECT_NEAR(manager.GetSoundLength(manager.LoadSound(name)), 0.5, 1e-3);
}

TEST_F(LoadingTest, BaseVolumeAndPanOfEmptyIdsAreIgnored) {
    // Both ids lie outside 0 to 511. The calls have no result to check; the test is that they
    // return without harm.
    manager.SetBaseVolume(-1, 0.5);
    manager.SetBasePan(9999, 100);
    EXPECT_EQ(manager.GetSoundDataSize(-1), 0u);
}

struct WavCase { int bits, channels, rate; };

// LoadingTest already derives from the gtest base class, so the parameter interface is added
// alone; TestWithParam would bring in that base a second time.
class WavTable : public LoadingTest, public ::testing::WithParamInterface<WavCase> {};

TEST_P(WavTable, DecodesTheExpectedSamples) {
    const WavCase c = GetParam();
    const double seconds = 0.3;
    auto samples = Sine(500, seconds, c.rate, c.channels, 0.5f);
    WriteFile(dir.file("t.wav"), WavBytes(samples, c.rate, c.channels, c.bits));
    Sexy::PcmBuffer pcm;
    std::string error;
    ASSERT_TRUE(Sexy::DecodeSoundFile(dir.file("t.wav"), pcm, &error)) << error;
    EXPECT_EQ(pcm.rate, c.rate);
    EXPECT_EQ(pcm.channels, c.channels);
    // Adding 0.5 rounds to the nearest frame, because 0.3 has no exact binary form and the product
    // could land just below 6615 and be cut to 6614.
    EXPECT_EQ(pcm.frames(), size_t(seconds * c.rate + 0.5));
    EXPECT_NEAR(pcm.seconds(), seconds, 1e-4);
    // The decoded samples are 16 bits wide even for 8-bit files, hence the factor of 2 in every
    // case.
    EXPECT_EQ(pcm.bytes(), pcm.frames() * size_t(c.channels) * 2);
    // Sample values survive the trip (8 bits within one step of 8 bits).
    const double tolerance = c.bits == 8 ? 1.0 / 127 * 32768 : 2;
    // The step of 97 is odd, so in interleaved stereo the checks alternate between left and right.
    for (size_t i = 0; i < samples.size(); i += 97)
        EXPECT_NEAR(pcm.samples[i], samples[i] * 32767, tolerance) << i;
    int id = manager.LoadSound(dir.file("t"));
    EXPECT_NEAR(manager.GetSoundLength(id), seconds, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Formats, WavTable,
                         ::testing::Values(WavCase{8, 1, 22050}, WavCase{8, 2, 44100}, WavCase{16, 1, 22050},
                                           WavCase{16, 2, 22050}, WavCase{16, 1, 44100}, WavCase{16, 2, 44100}),
                         [](const ::testing::TestParamInfo<WavCase>& i) {
                             // gtest accepts only letters, digits and underscores here; the last
                             // case becomes 16bit_2ch_44100.
                             return std::to_string(i.param.bits) + "bit_" + std::to_string(i.param.channels) + "ch_" +
                                    std::to_string(i.param.rate);
                         });

TEST_F(LoadingTest, WavChunksAreWalkedAndExtraChannelsDropped) {
    // A LIST chunk of odd size (padded) before "fmt ", four channels.
    std::string wav = WavBytes(Sine(500, 0.1, 8000, 4), 8000, 4, 16);
    std::string list = "LIST";
    // The size field says 3, but four bytes follow, because RIFF chunks start at even offsets. A
    // reader that skips just 3 lands on the padding byte and does not find the format chunk.
    put32(list, 3);
    list += "abc";
    list += '\0';
    // Offset 12 is right after "RIFF", the size and "WAVE", where the first chunk begins.
    wav.insert(12, list);
    // The RIFF size counts everything after its own first 8 bytes and has to grow with the
    // inserted chunk. Copying the integer as it is relies on a little-endian machine.
    uint32_t riff = uint32_t(wav.size() - 8);
    std::memcpy(&wav[4], &riff, 4);
    WriteFile(dir.file("four.wav"), wav);
    Sexy::PcmBuffer pcm;
    ASSERT_TRUE(Sexy::DecodeSoundFile(dir.file("four.wav"), pcm));
    EXPECT_EQ(pcm.channels, 2);
    // 0.1 s at 8000 Hz. A frame count is independent of channels, so dropping two of the four must
    // leave it at 800.
    EXPECT_EQ(pcm.frames(), 800u);
}

TEST_F(LoadingTest, DamagedWavFilesFailCleanly) {
    const std::string good = WavBytes(Sine(500, 0.2, 22050), 22050, 1, 16);
    // Overwrites a 2- or 4-byte header field in a copy of the good file. On a little-endian
    // machine the low bytes come first, so patched(22, 200, 2) writes C8 00 over the channel
    // count.
    auto patched = [&](size_t at, uint32_t value, int width) {
        std::string s = good;
        std::memcpy(&s[at], &value, size_t(width));
        return s;
    };
    struct Case { const char* what; std::string bytes; };
    // Half a file leaves a data chunk that claims more than is there, and 30 bytes end inside the
    // format chunk. The two bombs state sizes of gigabytes, which must not be believed. A block
    // align of 7 contradicts 16-bit mono, where it is 2.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"header only", good.substr(0, 30)},
        {"size bomb", patched(40, 0x7FFFFFF0u, 4)},
        {"fmt bomb", patched(16, 0xFFFFFFF0u, 4)},
        {"no channels", patched(22, 0, 2)},
        {"many channels", patched(22, 200, 2)},
        {"24 bits", patched(34, 24, 2)},
        {"zero rate", patched(24, 0, 4)},
        {"not pcm", patched(20, 3, 2)},
        {"bad block align", patched(32, 7, 2)},
        {"garbage", std::string(64, '\x55')},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        WriteFile(dir.file("bad.wav"), c.bytes);
        // A new manager for each case keeps the count at zero and rules out an answer from an
        // earlier case, as the file name stays the same. The log function is shared, so the
        // reports of all of them arrive in this test's log.
        Sexy::SoundManager fresh{ManualDevice()};
        EXPECT_EQ(fresh.LoadSound(dir.file("bad")), -1) << c.what;
        EXPECT_EQ(fresh.GetNumSounds(), 0) << c.what;
    }
    EXPECT_FALSE(log.empty()); // damaged files are reported
}

TEST_F(LoadingTest, OggEncodedHereDecodesToItsLength) {
    WriteFile(dir.file("song.ogg"), OggBytes(Sine(440, 1.0, 44100, 2), 44100, 2));
    Sexy::PcmBuffer pcm;
    ASSERT_TRUE(Sexy::DecodeSoundFile(dir.file("song.ogg"), pcm));
    EXPECT_EQ(pcm.rate, 44100);
    EXPECT_EQ(pcm.channels, 2);
    // The count is exact because the last Ogg page states the end position, by which the decoder
    // trims the padding of the final block.
    EXPECT_EQ(pcm.frames(), 44100u);
    // Still a 440 Hz tone after the round trip.
    std::vector<int16_t> stereo(pcm.samples.begin(), pcm.samples.end());
    EXPECT_NEAR(ZeroCrossingHz(stereo, 0, 44100), 440.0, 1.0);
}

TEST_F(LoadingTest, DamagedOggFailsCleanly) {
    std::string ogg = OggBytes(Sine(440, 0.5, 22050), 22050, 1);
    // 60 bytes are too few for the three headers that a Vorbis stream needs before any audio.
    WriteFile(dir.file("cut.ogg"), ogg.substr(0, 60));
    EXPECT_EQ(manager.LoadSound(dir.file("cut")), -1);
    std::string scrambled = ogg;
    // The first 200 bytes stay intact and every third byte after them is changed, so the stream
    // starts like a valid one and breaks further on.
    for (size_t i = 200; i < scrambled.size(); i += 3) scrambled[i] = char(scrambled[i] ^ 0x5a);
    WriteFile(dir.file("noise.ogg"), scrambled);
    int id = manager.LoadSound(dir.file("noise")); // whatever it gives, no crash
    // Both outcomes are allowed. If a sound is made, it must not be far longer than the 0.5 s that
    // were encoded.
    if (id >= 0) {
        EXPECT_LT(manager.GetSoundLength(id), 1.0);
    }
}

// A chained file whose second link has broken headers is streamed: its first
// link plays to the end and starts again for a loop. So is one where a
// damaged copy of a first-stream page follows the broken link: the decoder
// library skips the copy, so the broken link is still the last it finds.
TEST_F(LoadingTest, ChainedOggWithABrokenLinkIsStreamedAndLoops) {
    const std::string tone = OggBytes(Sine(440, 0.2, 8000), 8000, 1);
    // Each Ogg page starts with "OggS", so the last match is the start of the final page. Changing
    // its last byte breaks the page checksum, which is what makes the library pass over it.
    std::string damagedLastPage = tone.substr(tone.rfind("OggS"));
    damagedLastPage.back() = char(damagedLastPage.back() ^ 0x5a);
    // Reads until the stream returns zero or less and gives the total number of frames. One read
    // may return fewer than asked for, so the loop adds them up. The buffer of 4096 values is
    // enough because the tone is mono.
    const auto play = [](Sexy::PcmStream& stream) {
        std::vector<int16_t> frames(4096);
        long total = 0;
        for (long got; (got = stream.read(frames.data(), 4096)) > 0;) total += got;
        return total;
    };
    struct Case { const char* name; std::string bytes; };
    for (const Case& c : {Case{"broken link last", tone + BrokenVorbisLinkPage(7)},
                          Case{"damaged first-stream page after it", tone + BrokenVorbisLinkPage(7) + damagedLastPage}}) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.file("chain.ogg"), c.bytes);
        std::unique_ptr<Sexy::PcmStream> stream = Sexy::OpenPcmStream(dir.file("chain.ogg"));
        ASSERT_TRUE(stream);
        // 0.2 s at 8000 Hz are 1600 frames: the first link is complete and the broken one adds
        // nothing. The second pass after the seek must give the same count.
        EXPECT_EQ(play(*stream), 1600);
        ASSERT_TRUE(stream->seek(0.0));
        EXPECT_EQ(play(*stream), 1600);
        // Decoded whole, it gives the first link (and, under the leak
        // checker, leaves nothing behind).
        Sexy::PcmBuffer pcm;
        ASSERT_TRUE(Sexy::DecodeSoundFile(dir.file("chain.ogg"), pcm));
        EXPECT_EQ(pcm.frames(), 1600u);
    }
}

TEST_F(LoadingTest, CommittedMp3DecodesToItsLength) {
    Sexy::PcmBuffer pcm;
    std::string error;
    ASSERT_TRUE(Sexy::DecodeSoundFile("data/tone.mp3", pcm, &error)) << error;
    EXPECT_EQ(pcm.rate, 44100);
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_NEAR(pcm.seconds(), 0.5, 1152.0 / 44100); // within one MP3 frame
    std::vector<int16_t> stereo;
    // Each mono sample is written twice to form interleaved stereo, the layout that the Ogg test
    // also passes to ZeroCrossingHz.
    for (int16_t s : pcm.samples) {
        stereo.push_back(s);
        stereo.push_back(s);
    }
    EXPECT_NEAR(ZeroCrossingHz(stereo, 0, 44100), 440.0, 2.0);
}

TEST_F(LoadingTest, DecodingGoesThroughTheFileHooks) {
    // Hooks that serve one WAV from memory under a name no disk holds.
    struct MemoryHooks final : Sexy::FileHooks {
        std::string bytes;
        struct H { size_t pos = 0; };
        int opens = 0;
        void* Open(const char* name, const char*) override {
            // The comparison is exact, so probing for other extensions or with a backslash finds
            // nothing.
            if (std::string(name) != "pak/beep.wav") return nullptr;
            ++opens;
            return new H;
        }
        // Frees the handle that Open created; each successful Open needs one Close.
        int Close(void* f) override { delete static_cast<H*>(f); return 0; }
        int Seek(void* f, long off, int origin) override {
            auto* h = static_cast<H*>(f);
            long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? long(h->pos) : long(bytes.size());
            // A position before the start is refused and the old one kept. A position past the end
            // is allowed; reads from there give nothing.
            if (base + off < 0) return -1;
            h->pos = size_t(base + off);
            return 0;
        }
        long Tell(void* f) override { return long(static_cast<H*>(f)->pos); }
        size_t Read(void* buf, size_t size, size_t count, void* f) override {
            auto* h = static_cast<H*>(f);
            // The amount is limited to what is left, and the test on pos keeps the unsigned
            // subtraction from wrapping when the position is past the end.
            size_t n = std::min(size * count, h->pos < bytes.size() ? bytes.size() - h->pos : 0);
            std::memcpy(buf, bytes.data() + h->pos, n);
            h->pos += n;
            // Like fread, this returns whole items: with 10 bytes left and a size of 4, all 10 are
            // copied but 2 is returned. A size of zero must not reach the division.
            return size ? n / size : 0;
        }
        // True as soon as the position reaches the end, whereas stdio reports it only after a read
        // has tried to go further.
        int Eof(void* f) override { return static_cast<H*>(f)->pos >= bytes.size(); }
        bool Exists(const char* name) override { return std::string(name) == "pak/beep.wav"; }
    } hooks;
    hooks.bytes = WavBytes(Sine(440, 0.1, 22050), 22050, 1, 16);
    Sexy::SetFileHooks(&hooks);
    int id = manager.LoadSound("pak\\beep"); // backslashes reach the hooks as given
    int id2 = manager.LoadSound("pak/beep");
    // The hooks are a local object, so they are removed before the first assertion. A failed
    // ASSERT returns at once and would otherwise leave a pointer to a destroyed object for later
    // tests.
    Sexy::SetFileHooks(nullptr);
    EXPECT_EQ(id, -1); // the hooks above only know '/'
    ASSERT_GE(id2, 0);
    EXPECT_GE(hooks.opens, 1);
    EXPECT_NEAR(manager.GetSoundLength(id2), 0.1, 1e-3);
}

} // namespace
