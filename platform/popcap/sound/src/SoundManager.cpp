/*
 * Keeps a fixed table of decoded sounds, found by id or by name, and hands out instances that each
 * play one of them on a mixer voice. Loading decodes outside the table lock and then enters the
 * result through Insert; GetSoundInstance copies an entry, claims a voice for it and records the
 * new instance. The table lock guards the entries and the name map, while voice state is under the
 * mixer's own mutex. Update has to be called regularly, since it destroys the auto-release
 * instances that have ended.
 */
#include "sexy/SoundManager.h"

#include "Mixer.h"
#include "sexy/FileHooks.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Sexy {
namespace {

// The dot must lie in the last path part, with text on both sides if a slash comes before it:
// "a/.wav" has its slash at 1 and its dot at 2, and 2 > 2 fails. "a.b/c" and "tick." fail too.
bool HasExtension(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1) &&
           dot + 1 < path.size();
}

// Decodes the first candidate file that exists. Damaged files are logged.
std::shared_ptr<const PcmBuffer> DecodeByName(const std::string& path) {
    std::vector<std::string> candidates;
    FileHooks& hooks = GetFileHooks();
    if (HasExtension(path) && hooks.Exists(path.c_str())) candidates.push_back(path);
    // The endings are added to the full path, so a missing "boom.wav" is also tried as
    // "boom.wav.ogg".
    for (const char* ext : {".wav", ".ogg", ".mp3"}) candidates.push_back(path + ext);
    for (const std::string& name : candidates) {
        if (!hooks.Exists(name.c_str())) continue;
        auto data = std::make_shared<PcmBuffer>();
        std::string error;
        // A file that fails doesn't end the search; the next candidate still gets its turn.
        if (DecodeSoundFile(name, *data, &error)) return data;
        SoundLog("can't decode sound '" + name + "': " + error);
    }
    return nullptr;
}

} // namespace

SoundManager::SoundManager() : SoundManager(AudioDevice::Open()) {}

SoundManager::SoundManager(std::shared_ptr<AudioDevice> device)
    : mDevice(std::move(device)), mSounds(MAX_SOURCE_SOUNDS) {
    if (!mDevice) mDevice = AudioDevice::Open(NullSinkConfig());
}

// Instances go first, while the device and table are still whole. Pointers to them that callers
// kept are dead after this.
SoundManager::~SoundManager() {
    ReleaseChannels();
    ReleaseSounds();
}

// Makes "Sounds\Pop" and "sounds/pop" the same key. Only the key is folded; files are looked up by
// the path as given. The cast matters because tolower must not be given a negative char.
std::string SoundManager::NameKey(const std::string& path) {
    std::string key = path;
    for (char& c : key) c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// With wantId below 0 the sound takes the lowest free slot, or the call gives -1 when the table is
// full. Otherwise it replaces whatever slot wantId holds, and the caller must have checked the
// range.
int SoundManager::Insert(const std::string& key, std::shared_ptr<const PcmBuffer> data, int wantId) {
    // Declared before the lock, so a replaced buffer is freed after the lock is gone.
    std::shared_ptr<const PcmBuffer> old;
    std::lock_guard lock(mTableLock);
    int id = wantId;
    if (id < 0) {
        if (!key.empty()) {
            auto it = mNames.find(key);
            if (it != mNames.end()) return it->second; // another thread was first
        }
        for (int i = 0; i < MAX_SOURCE_SOUNDS && id < 0; ++i)
            if (!mSounds[size_t(i)].data) id = i;
        if (id < 0) return -1;
    }
    Entry& e = mSounds[size_t(id)];
    old = std::move(e.data);
    if (!e.key.empty()) {
        // Two slots can share a key: after loading "a" into 3 and then into 5, the name still maps
        // to 3, because emplace doesn't overwrite. Emptying 5 must therefore leave the name alone.
        auto it = mNames.find(e.key);
        if (it != mNames.end() && it->second == id) mNames.erase(it);
    }
    // Base volume and pan start afresh here, so they have to be set after loading, not before.
    e = Entry{std::move(data), key, 1.0f, 0};
    if (!key.empty()) mNames.emplace(key, id);
    return id;
}

int SoundManager::LoadSound(const std::string& path) {
    const std::string key = NameKey(path);
    {
        std::lock_guard lock(mTableLock);
        auto it = mNames.find(key);
        if (it != mNames.end()) return it->second;
    }
    // Decoding can be slow and runs without the lock. Another thread may enter the same name
    // meanwhile, which is why Insert looks it up again.
    auto data = DecodeByName(path);
    if (!data) return -1;
    return Insert(key, std::move(data), -1);
}

bool SoundManager::LoadSound(int id, const std::string& path) {
    if (id < 0 || id >= MAX_SOURCE_SOUNDS) return false;
    auto data = DecodeByName(path);
    if (!data) return false;
    return Insert(NameKey(path), std::move(data), id) == id;
}

int SoundManager::CreateSilentSound(const std::string& name, double seconds) {
    auto data = std::make_shared<PcmBuffer>();
    data->rate = 22050;
    data->channels = 1;
    double clamped = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, 3600.0);
    // At least one sample is kept, so the sound is never empty: 0.5 seconds gives 11025 samples, 0
    // seconds gives 1.
    data->samples.assign(std::max<size_t>(1, size_t(clamped * data->rate)), 0);
    const std::string key = NameKey(name);
    {
        std::lock_guard lock(mTableLock);
        auto it = mNames.find(key);
        // A name already in the table wins, so silence doesn't replace a loaded sound.
        if (!key.empty() && it != mNames.end()) return it->second;
    }
    return Insert(key, std::move(data), -1);
}

int SoundManager::AddSound(const std::string& name, PcmBuffer data) {
    if (data.channels < 1 || data.channels > 2 || data.rate <= 0) return -1;
    return Insert(NameKey(name), std::make_shared<const PcmBuffer>(std::move(data)), -1);
}

int SoundManager::GetFreeSoundId() {
    std::lock_guard lock(mTableLock);
    for (int i = 0; i < MAX_SOURCE_SOUNDS; ++i)
        if (!mSounds[size_t(i)].data) return i;
    return -1;
}

void SoundManager::ReleaseSound(int id) {
    if (id < 0 || id >= MAX_SOURCE_SOUNDS) return;
    std::shared_ptr<const PcmBuffer> old; // freed after the lock is left
    std::lock_guard lock(mTableLock);
    Entry& e = mSounds[size_t(id)];
    old = std::move(e.data);
    if (!e.key.empty()) {
        auto it = mNames.find(e.key);
        if (it != mNames.end() && it->second == id) mNames.erase(it);
    }
    e = Entry{};
}

void SoundManager::ReleaseSounds() {
    // The lock is taken anew for each id, so another thread can load into a slot already passed.
    for (int i = 0; i < MAX_SOURCE_SOUNDS; ++i) ReleaseSound(i);
}

void SoundManager::SetBaseVolume(int id, double volume) {
    if (id < 0 || id >= MAX_SOURCE_SOUNDS) return;
    std::lock_guard lock(mTableLock);
    // Handed to a voice when it is allocated, so it counts for instances made later.
    mSounds[size_t(id)].baseVolume = float(std::clamp(volume, 0.0, 1.0));
}

void SoundManager::SetBasePan(int id, int pan) {
    if (id < 0 || id >= MAX_SOURCE_SOUNDS) return;
    std::lock_guard lock(mTableLock);
    mSounds[size_t(id)].basePan = std::clamp(pan, -10000, 10000);
}

SoundInstance* SoundManager::GetSoundInstance(int id) {
    if (id < 0 || id >= MAX_SOURCE_SOUNDS) return nullptr;
    Entry entry;
    {
        std::lock_guard lock(mTableLock);
        // The copy lets the table lock go before the mixer's is taken, and keeps the samples alive
        // if the sound is released meanwhile.
        entry = mSounds[size_t(id)];
    }
    if (!entry.data) return nullptr;
    auto& mixer = mDevice->Mixer();
    int voice;
    {
        std::lock_guard lock(mixer.mutex());
        voice = mixer.allocateVoice(entry.data, entry.baseVolume, entry.basePan);
    }
    if (voice < 0) {
        // PurgeEnded locks the mixer itself, so the first lock must be gone by now. Ended
        // auto-release instances give back their voices, and allocation is tried once more.
        PurgeEnded();
        std::lock_guard lock(mixer.mutex());
        voice = mixer.allocateVoice(entry.data, entry.baseVolume, entry.basePan);
    }
    if (voice < 0) return nullptr;
    auto* instance = new SoundInstance(this, voice, entry.data->seconds());
    mInstances.insert(instance);
    return instance;
}

int SoundManager::GetNumSounds() {
    std::lock_guard lock(mTableLock);
    return int(std::count_if(mSounds.begin(), mSounds.end(), [](const Entry& e) { return bool(e.data); }));
}

size_t SoundManager::GetSoundDataSize(int id) {
    if (id < 0 || id >= MAX_SOURCE_SOUNDS) return 0;
    std::lock_guard lock(mTableLock);
    const auto& data = mSounds[size_t(id)].data;
    return data ? data->bytes() : 0;
}

double SoundManager::GetSoundLength(int id) {
    if (id < 0 || id >= MAX_SOURCE_SOUNDS) return 0.0;
    std::lock_guard lock(mTableLock);
    const auto& data = mSounds[size_t(id)].data;
    return data ? data->seconds() : 0.0;
}

void SoundManager::GetChannelCounts(int& allocated, int& playing, int& free) {
    mDevice->Pump();
    auto& mixer = mDevice->Mixer();
    std::lock_guard lock(mixer.mutex());
    allocated = playing = 0;
    for (int i = 0; i < detail::Mixer::kVoices; ++i) {
        const auto& v = mixer.voice(i);
        allocated += v.allocated;
        playing += v.playing;
    }
    free = MAX_CHANNELS - allocated;
}

void SoundManager::SetVolume(double masterVolume) {
    mDevice->Pump();
    mMasterVolume = std::clamp(masterVolume, 0.0, 1.0);
    auto& mixer = mDevice->Mixer();
    std::lock_guard lock(mixer.mutex());
    mixer.sfxVolume = float(mMasterVolume);
}

void SoundManager::Update() {
    mDevice->Pump();
    PurgeEnded();
}

// Destroy erases from mInstances and locks the mixer, so the ended instances are gathered first
// and destroyed after the loop and its lock.
void SoundManager::PurgeEnded() {
    std::vector<SoundInstance*> ended;
    {
        auto& mixer = mDevice->Mixer();
        std::lock_guard lock(mixer.mutex());
        for (SoundInstance* instance : mInstances)
            if (instance->mAutoRelease && !mixer.voice(instance->mVoice).playing) ended.push_back(instance);
    }
    for (SoundInstance* instance : ended) Destroy(instance);
}

void SoundManager::StopAllSounds() {
    mDevice->Pump();
    auto& mixer = mDevice->Mixer();
    std::lock_guard lock(mixer.mutex());
    // Voices stay allocated; auto-release instances stopped here go at the next purge.
    for (int i = 0; i < detail::Mixer::kVoices; ++i) {
        auto& v = mixer.voice(i);
        v.playing = false;
        v.pos = 0;
    }
}

void SoundManager::ReleaseChannels() {
    // A copy, because Destroy changes the set.
    std::vector<SoundInstance*> all(mInstances.begin(), mInstances.end());
    for (SoundInstance* instance : all) Destroy(instance);
}

void SoundManager::SetCooperativeWindow(void*, bool) {}

void SoundManager::Destroy(SoundInstance* instance) {
    // A pointer that isn't in the set is ignored without being read.
    if (!mInstances.erase(instance)) return;
    // Outlives the lock below, so if this is the last reference the samples are freed without
    // holding up the mixer.
    std::shared_ptr<const PcmBuffer> data;
    {
        auto& mixer = mDevice->Mixer();
        std::lock_guard lock(mixer.mutex());
        data = mixer.freeVoice(instance->mVoice);
    }
    delete instance;
}

} // namespace Sexy
