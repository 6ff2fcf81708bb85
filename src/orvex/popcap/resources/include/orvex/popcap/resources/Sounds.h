// Sounds and music by name over the framework's sound manager and music
// interface: reference-counted sound ids, remembered failures, numbered
// playing instances, random variants and silent stand-ins for missing sounds.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Sexy {
class MusicInterface;
class SoundManager;
} // namespace Sexy

namespace orvex::popcap {

// The framework objects the functions below use; the application binds
// them at start-up and unbinds them (nulls) before destroying them.
struct SoundSystem {
    Sexy::SoundManager* sound_manager = nullptr;
    Sexy::MusicInterface* music = nullptr;
    std::function<void(double)> set_sfx_master_volume;   // 0..1
    std::function<void(double)> set_music_master_volume; // 0..1
};
void bind_sound_system(SoundSystem system);

// A shared holder of one framework sound id; the last holder releases it.
class Sound {
public:
    explicit Sound(int id = -1) : id_(id) {}
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    int id() const { return id_; }

private:
    int id_;
};
using SoundPtr = std::shared_ptr<Sound>;

void set_sfx_volume(int percent);
void set_music_volume(int percent);

// "a/b.ogg" -> "a\b": separators to '\' and the extension dropped.
std::string path_without_extension(const std::string& name);

// Loads a sound by name -> id or -1. With the placeholder flag a missing
// sound becomes a silent sound made in memory under its name.
int load_sound(const std::string& name, bool placeholder);
void release_sound(int id);
// -> playing-instance id from 1 upward, 0 on failure.
int play_sound(int id, bool looping);
int load_and_play_sound(const std::string& name, bool looping, bool placeholder);
// Plays one of name_0, name_1, ... chosen uniformly, or name itself.
int load_sound_variants(const std::string& name, bool looping);
int sound_data_size(int id);
float sound_length(int id);
// Registers a silent sound in memory under the name -> its id or -1.
// Nothing is written to disk.
int create_silent_wav(const std::string& name);
// The references load_sound holds for an id (0 when none).
int sound_ref_count(int id);

void stop_sound(int instance);
void fade_out_sound(int instance, bool stop, double speed);
void fade_in_sound(int instance, double speed);
void set_sound_volume(int instance, float volume);
void set_sound_volume_percent(int instance, int percent);
float sound_volume(int instance);
bool is_sound_playing(int instance);
void set_sound_position(int instance, float seconds);
void purge_finished_sounds();

int load_music(const std::string& path);
void unload_music(int song);
void play_music(int song, int offset, bool no_loop);
void stop_music(int song);
void fade_in_music(int song, int offset, double speed, bool no_loop);
void fade_out_music(int song, bool stop, double speed);
bool is_music_playing(int song);
void set_song_volume_percent(int song, int percent);

// Seeds the variant choice; for tests and demo playback.
void seed_sound_variants(unsigned seed);

namespace detail {
// Forgets every table (ids, failures, instances, song ids); for tests.
void reset_sounds();
} // namespace detail

} // namespace orvex::popcap
