// Plays a sound and a song that fades in and out, through the real audio
// device where one exists, else SDL's dummy driver or the null sink.
//
//   sound_example [sound-file [song-file]]
//
// Without files it makes a chime and a short chord of its own (WAV files in
// the temp folder).

#include "sexy/MusicInterface.h"
#include "sexy/SoundManager.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

void put(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xff);
}

// Writes a 16-bit mono WAV of a sum of sines with a soft decay.
std::string MakeWav(const std::filesystem::path& path, std::vector<double> hz, double seconds, double decay) {
    const int rate = 22050;
    const int frames = int(seconds * rate);
    std::string data;
    for (int f = 0; f < frames; ++f) {
        double t = double(f) / rate, x = 0;
        for (double h : hz) x += std::sin(2 * M_PI * h * t);
        x *= 0.25 * std::exp(-decay * t);
        put(data, uint16_t(int16_t(std::lrint(x * 32767))), 2);
    }
    std::string wav = "RIFF";
    put(wav, uint32_t(36 + data.size()), 4);
    wav += "WAVEfmt ";
    put(wav, 16, 4);
    put(wav, 1, 2);
    put(wav, 1, 2);
    put(wav, rate, 4);
    put(wav, rate * 2, 4);
    put(wav, 2, 2);
    put(wav, 16, 2);
    wav += "data";
    put(wav, uint32_t(data.size()), 4);
    std::ofstream(path, std::ios::binary) << wav << data;
    return path.string();
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

} // namespace

int main(int argc, char** argv) {
    const auto temp = std::filesystem::temp_directory_path();
    std::string soundPath = argc > 1 ? argv[1] : MakeWav(temp / "bv_chime.wav", {880, 1320}, 1.0, 4.0);
    std::string songPath = argc > 2 ? argv[2] : MakeWav(temp / "bv_chord.wav", {220, 277.2, 329.6}, 6.0, 0.1);

    auto device = Sexy::AudioDevice::Open();
    std::printf("audio: %s at %d Hz\n", device->DriverName().c_str(), device->Rate());
    Sexy::SoundManager sounds(device);
    Sexy::MusicInterface music(device);

    int id = sounds.LoadSound(soundPath);
    if (id < 0) {
        std::fprintf(stderr, "can't load sound %s\n", soundPath.c_str());
        return 1;
    }
    std::printf("sound: %s, %.2f s, %zu bytes\n", soundPath.c_str(), sounds.GetSoundLength(id),
                sounds.GetSoundDataSize(id));
    if (!music.LoadMusic(0, songPath)) {
        std::fprintf(stderr, "can't load song %s\n", songPath.c_str());
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

    Sexy::SoundInstance* chime = sounds.GetSoundInstance(id);
    chime->Play(false, false);
    while (chime->IsPlaying() && elapsed() < 10) {
        sounds.Update();
        Sleep(0.01);
    }
    std::printf("sound ended after %.2f s\n", elapsed());
    chime->Release();

    music.FadeIn(0, 0, 0.01, true); // 1 s up
    Sleep(2.0);
    music.FadeOut(0, true, 0.005); // 2 s down
    const double fadeStart = elapsed();
    while (music.IsPlaying(0) && elapsed() < 20) {
        music.Update();
        Sleep(0.01);
    }
    std::printf("song faded out in %.2f s\n", elapsed() - fadeStart);
    return 0;
}
