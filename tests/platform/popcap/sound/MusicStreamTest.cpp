// A song's stream between its decoder and the mixer, when its decoding lags.

#include "Mixer.h"

#include <sexy/SoundDecoder.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An endless mono ramp at the rate given.
class Ramp final : public Sexy::PcmStream {
public:
    explicit Ramp(int rate) {
        mRate = rate;
        mChannels = 1;
    }
    long read(int16_t* out, long frames) override {
        for (long i = 0; i < frames; ++i) out[i] = int16_t(mPos++ % 30000);
        return frames;
    }
    bool seek(double seconds) override {
        mPos = long(seconds * mRate);
        return true;
    }
    long long length() const override { return -1; }

private:
    long mPos = 0;
};

// A song whose ring ran dry while the device played on goes on, once its
// data comes, from where it stopped, at any rate against the device's.
TEST(MusicStream, AfterRunningDryASongGoesOnFromWhereItStopped) {
    const int device_rate = 44100;
    for (int rate : {48000, 44100, 22050, 96000}) {
        SCOPED_TRACE(rate);
        Sexy::detail::Mixer mixer(device_rate);
        auto stream = std::make_shared<Sexy::detail::MusicStream>(std::make_unique<Ramp>(rate), true, 0.0);
        stream->fill(size_t(rate / 10));
        mixer.streams().push_back(stream);
        std::vector<int16_t> out(size_t(device_rate) * 2 * 2);
        mixer.render(out.data(), device_rate * 2); // the data, then a long wait
        const double stopped = stream->position();
        ASSERT_LT(stopped, 0.5) << "ran dry";
        stream->fill();
        mixer.render(out.data(), device_rate / 100);
        EXPECT_NEAR(stream->position() - stopped, 0.01, 0.002);
    }
}

} // namespace
