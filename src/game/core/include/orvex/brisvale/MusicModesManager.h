// The background music: a mode's numbered songs one after another, each
// once, with the mode's pause between them, optionally shuffled per cycle.
// The empty mode is silence.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>

namespace orvex::brisvale {

// Where the songs play: by default the application's music functions and
// the package archives (or the disk) for existence.
class MusicBackEnd {
public:
    virtual ~MusicBackEnd() = default;
    virtual bool exists(const std::string& path);
    // A song id, -1 on failure.
    virtual int load(const std::string& path);
    // Once, from the start.
    virtual void play(int song);
    virtual bool is_playing(int song);
    // With the stop flag, at that speed.
    virtual void fade_out(int song, double speed);
    virtual void unload(int song);
    virtual void stop(int song);
    // Without looping, from the offset, at that speed.
    virtual void fade_in(int song, int offset, double speed);
};

class MusicModesManager {
public:
    struct ModeSettings {
        float song_delay = 0.0f;
        bool random_shuffle = false;
    };

    MusicModesManager() : back_end_(std::make_shared<MusicBackEnd>()) {}
    void set_back_end(std::shared_ptr<MusicBackEnd> back_end) { back_end_ = std::move(back_end); }
    // Neither stops nor unloads the loaded song.
    ~MusicModesManager() = default;

    // A name equal to the current mode changes nothing.
    void set_mode(const std::string& mode);
    void update(float seconds);

    const std::string& mode() const { return mode_; }
    float song_delay() const { return song_delay_; }
    bool random_shuffle() const { return random_shuffle_; }
    const std::list<int>& playlist() const { return playlist_; }
    float countdown() const { return countdown_; }
    int song_id() const { return song_id_; }
    const std::map<std::string, ModeSettings>& mode_settings() const { return mode_settings_; }

private:
    // Avoid < 0 avoids nothing.
    void build_playlist(int avoid);
    void play_next();

    std::string mode_;
    float song_delay_ = 0.0f;
    bool random_shuffle_ = false;
    std::list<int> playlist_;
    float countdown_ = 0.0f;
    int song_id_ = -1;
    std::map<std::string, ModeSettings> mode_settings_;
    std::shared_ptr<MusicBackEnd> back_end_;
};

// "data/musics/" + mode [+ "_" + n] + ".ogg"; song 0 has no number.
std::string music_file_name(const std::string& mode, int number);

} // namespace orvex::brisvale
