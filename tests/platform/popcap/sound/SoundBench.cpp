// Mixing cost as a fraction of real time, and whole-file Vorbis decoding.

#include "SoundTestUtil.h"
#include "sexy/SoundManager.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace soundtest;

namespace {

// 32 voices, half 22,050 Hz mono and half 44,100 Hz stereo, half of them
// fading, mixed into 10 s of 44.1 kHz output. The counter is the CPU time
// per second of audio: the fraction of real time the mixer needs.
void BM_Mix32Voices(benchmark::State& state) {
    auto device = ManualDevice();
    Sexy::SoundManager manager(device);
    auto make = [&](int rate, int channels) {
        Sexy::PcmBuffer b;
        b.rate = rate;
        b.channels = channels;
        for (float x : Sine(440, 2.0, rate, channels, 0.05f)) b.samples.push_back(int16_t(x * 32767));
        return manager.AddSound("", std::move(b));
    };
    const int mono = make(22050, 1), stereo = make(44100, 2);
    std::vector<int16_t> block(1024 * 2);
    double mixing = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Sexy::SoundInstance*> voices;
        for (int i = 0; i < 32; ++i) {
            auto* v = manager.GetSoundInstance(i % 2 ? stereo : mono);
            v->Play(true, false);
            v->SetPan((i % 5 - 2) * 1000);
            if (i % 4 < 2) v->FadeOut(false, 0.001);
            voices.push_back(v);
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int done = 0; done < 441000; done += 1024) device->Render(block.data(), 1024);
        benchmark::DoNotOptimize(block.data());
        mixing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        for (auto* v : voices) v->Release();
        state.ResumeTiming();
    }
    state.counters["fraction_of_real_time"] = mixing / (10.0 * double(state.iterations()));
}
BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMillisecond);

void BM_Decode60sOgg(benchmark::State& state) {
    static ScratchDir dir;
    static const std::string path = [] {
        std::string p = dir.file("sixty.ogg");
        WriteFile(p, OggBytes(Sine(440, 60.0, 44100, 2, 0.5f), 44100, 2));
        return p;
    }();
    double decoding = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Sexy::PcmBuffer pcm;
        if (!Sexy::DecodeSoundFile(path, pcm)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pcm.samples.data());
        decoding += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["fraction_of_real_time"] = decoding / (60.0 * double(state.iterations()));
}
BENCHMARK(BM_Decode60sOgg)->Unit(benchmark::kMillisecond);

} // namespace
