#pragma once
// Songs streamed from their files while they play: a worker thread decodes
// each playing song into a ring buffer that the audio mixer reads. Several
// songs may play at once (one fading out while the next starts).
// All calls belong to the main thread.

#include "sexy/AudioDevice.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Sexy {

namespace detail { class MusicStream; }

class MusicInterface {
public:
    // Opens the default device (SDL, else the null sink).
    MusicInterface();
    explicit MusicInterface(std::shared_ptr<AudioDevice> device);
    ~MusicInterface();
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;

    // Checks that the file opens as a sound and keeps its name under the id.
    bool LoadMusic(int songId, const std::string& path);
    void UnloadMusic(int songId);
    void UnloadAllMusic();

    // offset: 0 from the start, -1 from where the song was left (a song
    // still playing just goes on), otherwise seconds.
    void PlayMusic(int songId, int offset = 0, bool noLoop = false);
    void PlayMusic(int songId, double offset, bool noLoop);
    void StopMusic(int songId);
    void StopAllMusic();
    // Starts from silence and rises by `speed` per 10 ms of output audio.
    void FadeIn(int songId, int offset = -1, double speed = 0.002, bool noLoop = false);
    // Falls by `speed` per 10 ms; stops at silence when `stopSong`.
    void FadeOut(int songId, bool stopSong = true, double speed = 0.004);

    void SetSongVolume(int songId, double volume); // 0..1
    void SetVolume(double masterVolume);
    double GetVolume() const { return mMasterVolume; }
    bool IsPlaying(int songId);
    // Seconds into the song where it plays now, or where it was left.
    double GetPosition(int songId);
    // Frees songs that have ended; advances the null sink.
    void Update();

    AudioDevice& Device() { return *mDevice; }

private:
    struct Song {
        std::string path;
        double volume = 1.0;
        double resumeAt = 0.0;
        std::shared_ptr<detail::MusicStream> stream;
    };

    void Start(Song& song, double offset, bool noLoop, double fadeSpeed);
    void Detach(Song& song);
    void Worker();

    std::shared_ptr<AudioDevice> mDevice;
    std::map<int, Song> mSongs;
    double mMasterVolume = 1.0;

    std::mutex mWorkLock; // guards mWork and mQuit
    std::condition_variable mWake;
    std::vector<std::shared_ptr<detail::MusicStream>> mWork;
    bool mQuit = false;
    std::thread mThread;
};

} // namespace Sexy
