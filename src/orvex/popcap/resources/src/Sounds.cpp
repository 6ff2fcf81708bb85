/*
 * Keeps the bookkeeping between the game's sound calls and the bound sound manager and music
 * interface. Loading turns a name into a sound id with a reference count, and playing turns that
 * id into a separate instance id, which the volume, fade and stop calls look up. Sound ids fail as
 * -1 and instance ids as 0, and calls made with those values or without a bound system do nothing.
 * All state sits in one table set: one mutex guards counts, failures and the random generator,
 * another the bound system, and the instance table has none.
 */
#include "orvex/popcap/resources/Sounds.h"

#include "sexy/MusicInterface.h"
#include "sexy/SoundManager.h"

#include <m/log.h>

#include <paklib/PakInterface.h>

#include <map>
#include <mutex>
#include <random>
#include <set>

namespace orvex::popcap {

namespace {

// Two samples at 22050 Hz: the length of the silent stand-in.
constexpr double silent_seconds = 2.0 / 22050.0;

struct SoundTables {
    std::mutex lock; // sound_lock: refs and failures
    std::map<int, int> refs;
    std::set<std::string> failed;
    // Taken on its own or while lock is already held, as in release_sound, which calls sounds()
    // under lock. Taking lock while holding this one would reverse that order and could deadlock.
    std::mutex system_lock;
    SoundSystem system;
    std::map<int, Sexy::SoundInstance*> instances; // main thread
    int next_instance = 1;
    int next_song = 0;
    std::mt19937 random{std::random_device{}()};
};

SoundTables& tables() {
    static SoundTables t;
    return t;
}

// Hands out a copy, so the volume callbacks run after system_lock is released and may call back
// into this code without blocking on it.
SoundSystem system() {
    SoundTables& t = tables();
    std::lock_guard lock(t.system_lock);
    return t.system;
}

Sexy::SoundManager* sounds() {
    SoundTables& t = tables();
    std::lock_guard lock(t.system_lock);
    return t.system.sound_manager;
}

Sexy::MusicInterface* music() {
    SoundTables& t = tables();
    std::lock_guard lock(t.system_lock);
    return t.system.music;
}

// Finished, stopped and never issued ids all give null, which turns a call on an old handle into a
// no-op. Id 0 is never in the table, because play_sound numbers from 1.
Sexy::SoundInstance* instance(int id) {
    auto& map = tables().instances;
    auto found = map.find(id);
    return found == map.end() ? nullptr : found->second;
}

std::string to_backslashes(std::string name) {
    for (char& c : name)
        if (c == '/') c = '\\';
    return name;
}

struct NameParts {
    std::string folder, stem, extension;
};

// Splits "sfx/door.open.ogg" into folder "sfx", stem "door.open" and extension ".ogg". The dot is
// searched for after the last slash only, so a dot in a folder name is not taken for an extension.
NameParts split_name(const std::string& name) {
    NameParts parts;
    const auto slash = name.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    if (slash != std::string::npos) parts.folder = name.substr(0, slash);
    const auto dot = file.rfind('.');
    parts.stem = dot == std::string::npos ? file : file.substr(0, dot);
    if (dot != std::string::npos) parts.extension = file.substr(dot);
    return parts;
}

int load_locked(Sexy::SoundManager& manager, const std::string& name) {
    return manager.LoadSound(path_without_extension(name));
}

} // namespace

// Binding the same manager again keeps its playing instances and swaps only the rest of the
// system. The comparison must come before the assignment, which overwrites the old manager
// pointer.
void bind_sound_system(SoundSystem system) {
    SoundTables& t = tables();
    std::lock_guard lock(t.system_lock);
    // Playing instances belong to the manager bound so far: they are given
    // back while it still exists, and no later call reaches them.
    if (system.sound_manager != t.system.sound_manager) {
        for (auto& [id, inst] : t.instances) inst->Release();
        t.instances.clear();
    }
    t.system = std::move(system);
}

Sound::~Sound() { release_sound(id_); }

void set_sfx_volume(int percent) {
    if (auto set = system().set_sfx_master_volume) set(percent / 100.0);
}

void set_music_volume(int percent) {
    if (auto set = system().set_music_master_volume) set(percent / 100.0);
}

std::string path_without_extension(const std::string& name) {
    const NameParts parts = split_name(to_backslashes(name));
    return parts.folder.empty() ? parts.stem : parts.folder + "\\" + parts.stem;
}

// Each successful call adds one reference and needs one release_sound. Without placeholder, a name
// that failed before returns -1 without asking the manager again; with it, the load is retried and
// a silent sound takes its place on failure. Failures are keyed by the backslashed name, so
// "a/b.ogg" and "a\b.ogg" share one entry.
int load_sound(const std::string& raw_name, bool placeholder) {
    Sexy::SoundManager* manager = sounds();
    if (!manager) return -1;
    const std::string name = to_backslashes(raw_name);
    SoundTables& t = tables();
    std::lock_guard lock(t.lock);
    if (!placeholder && t.failed.count(name)) return -1;
    int id = load_locked(*manager, name);
    if (id < 0) {
        if (!placeholder) {
            t.failed.insert(name);
            return -1;
        }
        id = manager->CreateSilentSound(path_without_extension(name), silent_seconds);
        if (id < 0) {
            t.failed.insert(name);
            ORVEX_LOG(general_error_channel()) << "can't load sound: " << name
                                               << " num loaded sources: " << manager->GetNumSounds()
                                               << std::endl;
            return -1;
        }
    }
    ++t.refs[id];
    return id;
}

// With a count of 2, the first call leaves 1 and returns, and the second reaches 0, drops the
// entry and frees the sound in the manager. An id without an entry starts at 0, falls to -1 and is
// freed at once.
void release_sound(int id) {
    if (id == -1) return;
    SoundTables& t = tables();
    std::lock_guard lock(t.lock);
    int& count = t.refs[id];
    if (--count > 0) return;
    t.refs.erase(id);
    if (Sexy::SoundManager* manager = sounds()) manager->ReleaseSound(id);
}

// Uses find rather than the index operator, so that asking about an unknown id does not leave a
// zero entry behind.
int sound_ref_count(int id) {
    SoundTables& t = tables();
    std::lock_guard lock(t.lock);
    auto found = t.refs.find(id);
    return found == t.refs.end() ? 0 : found->second;
}

// The id is returned without a reference being counted, unlike the silent sound that load_sound
// makes.
int create_silent_wav(const std::string& name) {
    Sexy::SoundManager* manager = sounds();
    if (!manager) return -1;
    return manager->CreateSilentSound(path_without_extension(name), silent_seconds);
}

// Purging first gives finished instances back to the manager before a new one is requested. The
// result is an instance id for the calls below, not the sound id passed in, and 0 means nothing
// was started.
int play_sound(int id, bool looping) {
    purge_finished_sounds();
    Sexy::SoundManager* manager = sounds();
    if (id == -1 || !manager) return 0;
    Sexy::SoundInstance* inst = manager->GetSoundInstance(id);
    if (!inst) return 0;
    SoundTables& t = tables();
    int instance_id = t.next_instance == 0 ? 1 : t.next_instance;
    while (t.instances.count(instance_id) || instance_id <= 0)
        instance_id = instance_id <= 0 ? 1 : instance_id + 1; // after a wrap, skip ids in use
    t.next_instance = instance_id + 1;
    inst->Play(looping, false);
    t.instances[instance_id] = inst;
    return instance_id;
}

int load_and_play_sound(const std::string& name, bool looping, bool placeholder) {
    const int id = load_sound(name, placeholder);
    return id == -1 ? 0 : play_sound(id, looping);
}

// For "sfx/hit.ogg" this looks for sfx\hit_0.ogg, sfx\hit_1.ogg and so on, and stops at the first
// gap: with 0, 1 and 3 present, only 0 and 1 can be picked. When there is no hit_0 the plain name
// is loaded instead.
int load_sound_variants(const std::string& name, bool looping) {
    const NameParts parts = split_name(name);
    std::vector<std::string> candidates;
    for (int k = 0;; ++k) {
        std::string candidate = (parts.folder.empty() ? "" : parts.folder + "\\") + parts.stem + "_" +
                                std::to_string(k) + parts.extension;
        bool exists = false;
        if (!parts.extension.empty()) {
            exists = pak_file_exists(candidate.c_str());
        } else {
            // The extension found is not added to the candidate, since load_sound strips
            // extensions before it asks the manager.
            for (const char* ext : {".wav", ".ogg", ".mp3", ".au"})
                if (pak_file_exists((candidate + ext).c_str())) {
                    exists = true;
                    break;
                }
        }
        if (!exists) break;
        candidates.push_back(std::move(candidate));
    }
    int id;
    if (candidates.empty()) {
        id = load_sound(name, true);
    } else {
        std::size_t pick;
        {
            // The generator is shared, so drawing needs the lock. The scope ends before
            // load_sound, which takes the same non-recursive mutex and would otherwise deadlock.
            SoundTables& t = tables();
            std::lock_guard lock(t.lock);
            pick = std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(t.random);
        }
        id = load_sound(candidates[pick], true);
    }
    return id == -1 ? 0 : play_sound(id, looping);
}

int sound_data_size(int id) {
    Sexy::SoundManager* manager = sounds();
    if (id == -1 || !manager) return 0;
    return static_cast<int>(manager->GetSoundDataSize(id));
}

float sound_length(int id) {
    Sexy::SoundManager* manager = sounds();
    if (id == -1 || !manager) return 0;
    return static_cast<float>(manager->GetSoundLength(id));
}

// The entry goes together with the release, so a second stop with the same id finds nothing and
// cannot release twice.
void stop_sound(int id) {
    if (Sexy::SoundInstance* inst = instance(id)) {
        inst->Stop();
        inst->Release();
        tables().instances.erase(id);
    }
}

void fade_out_sound(int id, bool stop, double speed) {
    if (Sexy::SoundInstance* inst = instance(id)) inst->FadeOut(stop, speed);
}

void fade_in_sound(int id, double speed) {
    if (Sexy::SoundInstance* inst = instance(id)) inst->FadeIn(speed);
}

void set_sound_volume(int id, float volume) {
    if (Sexy::SoundInstance* inst = instance(id)) inst->SetVolume(volume);
}

void set_sound_volume_percent(int id, int percent) { set_sound_volume(id, percent / 100.0f); }

float sound_volume(int id) {
    Sexy::SoundInstance* inst = instance(id);
    return inst ? static_cast<float>(inst->GetVolume()) : 0.0f;
}

bool is_sound_playing(int id) {
    Sexy::SoundInstance* inst = instance(id);
    return inst && inst->IsPlaying();
}

void set_sound_position(int id, float seconds) {
    if (Sexy::SoundInstance* inst = instance(id)) inst->SetPosition(seconds);
}

// Runs at the start of each play_sound. A handle whose sound has ended stays valid until then, and
// afterwards is unknown to the other calls. Erasing continues from the iterator that erase
// returns, because the old one is invalid.
void purge_finished_sounds() {
    auto& map = tables().instances;
    for (auto it = map.begin(); it != map.end();) {
        if (!it->second->IsPlaying()) {
            it->second->Release();
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

// The song number advances only after a successful load, so a failed attempt leaves it for the
// next one. The first song is 0, and -1 reports failure.
int load_music(const std::string& path) {
    Sexy::MusicInterface* m = music();
    if (!m) return -1;
    SoundTables& t = tables();
    if (!m->LoadMusic(t.next_song, path)) return -1;
    return t.next_song++;
}

void unload_music(int song) {
    if (Sexy::MusicInterface* m = music()) m->UnloadMusic(song);
}

void play_music(int song, int offset, bool no_loop) {
    if (Sexy::MusicInterface* m = music()) m->PlayMusic(song, offset, no_loop);
}

void stop_music(int song) {
    if (Sexy::MusicInterface* m = music()) m->StopMusic(song);
}

void fade_in_music(int song, int offset, double speed, bool no_loop) {
    if (Sexy::MusicInterface* m = music()) m->FadeIn(song, offset, speed, no_loop);
}

void fade_out_music(int song, bool stop, double speed) {
    if (Sexy::MusicInterface* m = music()) m->FadeOut(song, stop, speed);
}

bool is_music_playing(int song) {
    Sexy::MusicInterface* m = music();
    return m && m->IsPlaying(song);
}

void set_song_volume_percent(int song, int percent) {
    if (Sexy::MusicInterface* m = music()) m->SetSongVolume(song, percent / 100.0);
}

// A fixed seed makes the variant picks repeatable for the same sequence of calls and candidate
// counts.
void seed_sound_variants(unsigned seed) {
    SoundTables& t = tables();
    std::lock_guard lock(t.lock);
    t.random.seed(seed);
}

namespace detail {
// Instances are released before the table forgets them. The bound system and the state of the
// random generator are kept.
void reset_sounds() {
    SoundTables& t = tables();
    for (auto& [id, inst] : t.instances) inst->Release();
    t.instances.clear();
    t.next_instance = 1;
    t.next_song = 0;
    std::lock_guard lock(t.lock);
    t.refs.clear();
    t.failed.clear();
}
} // namespace detail

} // namespace orvex::popcap
