// Sound decoding, one harness per format (BV_FUZZ_SOUND is the file
// extension): whole decoding as sound effects load, and streaming with a
// seek as music plays; both must give sound of the format's shape.
#include "fuzz_support.h"

#include "SoundTestUtil.h"

#include "sexy/SoundDecoder.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = bv::fuzz::scratch_file("input." BV_FUZZ_SOUND, bv::fuzz::bytes_of(data, size));
    Sexy::PcmBuffer pcm;
    std::string error;
    if (Sexy::DecodeSoundFile(path, pcm, &error, std::size_t(16) << 20)) {
        BV_FUZZ_CHECK(pcm.channels == 1 || pcm.channels == 2);
        BV_FUZZ_CHECK(pcm.rate > 0 && pcm.samples.size() % std::size_t(pcm.channels) == 0);
    }
    std::unique_ptr<Sexy::PcmStream> stream = Sexy::OpenPcmStream(path, &error);
    if (!stream) return 0;
    BV_FUZZ_CHECK(stream->channels() == 1 || stream->channels() == 2);
    std::vector<std::int16_t> frames(4096 * 2);
    long total = 0;
    for (int i = 0; i < 64; ++i) {
        const long got = stream->read(frames.data(), 4096);
        BV_FUZZ_CHECK(got >= -1 && got <= 4096);
        if (got <= 0) break;
        total += got;
        if (i == 1) stream->seek(0.0);
    }
    (void)total;
    return 0;
}

// Short tones from the sound tests' builders (MP3 seeds are the test files).
void bv::fuzz::write_seeds(const std::string& folder) {
    const std::string format = BV_FUZZ_SOUND;
    using namespace soundtest;
    const std::vector<float> tone = Sine(440, 0.05, 8000, 2, 0.5f);
    if (format == "wav") {
        write_seed(folder, "tone16.wav", WavBytes(tone, 8000, 2, 16));
        write_seed(folder, "tone8.wav", WavBytes(Sine(220, 0.05, 8000, 1), 8000, 1, 8));
    }
    if (format == "ogg") write_seed(folder, "tone.ogg", OggBytes(tone, 8000, 2));
}
