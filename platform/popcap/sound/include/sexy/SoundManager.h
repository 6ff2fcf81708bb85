#pragma once
// Sounds decoded whole at load and played through instances, mixed in
// software over the shared audio device.
//
// Loading and releasing may run on any thread; instances, volumes and Update
// belong to the main thread.

#include "sexy/AudioDevice.h"
#include "sexy/SoundDecoder.h"
#include "sexy/SoundInstance.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Sexy {


class SoundManager {
public:
    static constexpr int MAX_SOURCE_SOUNDS = 512;
    static constexpr int MAX_CHANNELS = 64;

    // Opens the default device (SDL, else the null sink).
    SoundManager();
    explicit SoundManager(std::shared_ptr<AudioDevice> device);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Loads a sound file -> id, or -1. A name without an extension is probed
    // with ".wav", ".ogg" and ".mp3" in that order. A name loaded before
    // (letter case and '/' or '\' do not matter) gives its id again.
    int LoadSound(const std::string& path);
    // Loads into a given id (see GetFreeSoundId), replacing what it held.
    bool LoadSound(int id, const std::string& path);
    // A silent sound of the given length made in memory under a name; later
    // loads of that name give its id. -1 when every id is taken.
    int CreateSilentSound(const std::string& name, double seconds);
    // Adopts decoded data under a name (empty: unnamed) -> id or -1.
    int AddSound(const std::string& name, PcmBuffer data);
    // Lowest id without a sound, -1 when all MAX_SOURCE_SOUNDS are in use.
    int GetFreeSoundId();
    // Frees an id; instances still playing it keep their data to their end.
    void ReleaseSound(int id);
    void ReleaseSounds();

    void SetBaseVolume(int id, double volume); // 0..1
    void SetBasePan(int id, int pan);          // -10000..10000

    // A new instance, or null when the id is empty or no channel is free.
    SoundInstance* GetSoundInstance(int id);

    int GetNumSounds();
    // Bytes of decoded PCM; 0 for an empty id.
    size_t GetSoundDataSize(int id);
    // Seconds; 0 for an empty id.
    double GetSoundLength(int id);
    // Channels held by instances, of those the playing ones, and free ones.
    void GetChannelCounts(int& allocated, int& playing, int& free);

    void SetVolume(double masterVolume);
    double GetMasterVolume() const { return mMasterVolume; }
    // Gives back auto-release instances that have ended; advances the null sink.
    void Update();
    void StopAllSounds();
    // Frees every instance the caller still holds.
    void ReleaseChannels();
    // A DirectSound notion; nothing to do here.
    void SetCooperativeWindow(void* window, bool isWindowed);

    AudioDevice& Device() { return *mDevice; }

private:
    friend class SoundInstance;
    struct Entry {
        std::shared_ptr<const PcmBuffer> data;
        std::string key;
        float baseVolume = 1.0f;
        int basePan = 0;
    };

    static std::string NameKey(const std::string& path);
    int Insert(const std::string& key, std::shared_ptr<const PcmBuffer> data, int wantId);
    void Destroy(SoundInstance* instance);
    void PurgeEnded();

    std::shared_ptr<AudioDevice> mDevice;
    std::mutex mTableLock; // guards mSounds and mNames
    std::vector<Entry> mSounds;
    std::unordered_map<std::string, int> mNames;
    std::unordered_set<SoundInstance*> mInstances; // main thread
    double mMasterVolume = 1.0;
};

} // namespace Sexy
