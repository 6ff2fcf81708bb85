/*
 * Plays the songs of a named mode one after another, with an optional pause between them.
 * set_mode() fades out the current song and resets the state; regular update() calls unload a song
 * once it has stopped, wait out the delay and start the next one. Only one song is loaded at a
 * time, so a new mode is heard only after the old song has finished fading.
 */
#include "orvex/brisvale/MusicModesManager.h"

#include <m/log.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/resources/Sounds.h>
#include <orvex/popcap_game/GameFolders.h>
#include <paklib/PakInterface.h>
#include <win/crt.h>

#include <vector>

namespace orvex::brisvale {

namespace {
constexpr double fade_speed = 0.008;

// What a player driving the game from outside checks the music by.
LogChannel& music_info() {
    static LogChannel channel("music", log_info);
    return channel;
}
} // namespace

bool MusicBackEnd::exists(const std::string& path) { return pak_file_exists(path.c_str()); }
int MusicBackEnd::load(const std::string& path) { return popcap::load_music(path); }
void MusicBackEnd::play(int song) { popcap::play_music(song, 0, true); }
bool MusicBackEnd::is_playing(int song) { return popcap::is_music_playing(song); }
void MusicBackEnd::fade_out(int song, double speed) { popcap::fade_out_music(song, true, speed); }
void MusicBackEnd::unload(int song) { popcap::unload_music(song); }
void MusicBackEnd::stop(int song) { popcap::stop_music(song); }
void MusicBackEnd::fade_in(int song, int offset, double speed) { popcap::fade_in_music(song, offset, speed, true); }

std::string music_file_name(const std::string& mode, int number) {
    std::string name = popcap_game::data_folder() + "/musics/" + mode;
    // Number 0 is the plain name: mode "menu" gives menu.ogg for 0 and menu_2.ogg for 2.
    if (number != 0) name += "_" + std::to_string(number);
    return name + ".ogg";
}

void MusicModesManager::set_mode(const std::string& mode) {
    if (mode == mode_) return;
    // song_id_ is kept during the fade, because update() still has to unload the song when it
    // stops.
    if (song_id_ != -1 && back_end_->is_playing(song_id_)) back_end_->fade_out(song_id_, fade_speed);
    playlist_.clear();
    mode_ = mode;
    // The first song of a new mode does not wait for song_delay.
    countdown_ = 0.0f;
    if (mode.empty()) return;
    auto settings = mode_settings_.find(mode);
    if (settings == mode_settings_.end()) {
        popcap::PopCapPropertyHolder holder("root/common/music/" + mode, popcap::common_property_manager_id);
        ModeSettings read;
        read.song_delay = holder.float_property("song_delay", 0.0f);
        read.random_shuffle = holder.bool_property("random_shuffle", false);
        settings = mode_settings_.emplace(mode, read).first;
    }
    song_delay_ = settings->second.song_delay;
    random_shuffle_ = settings->second.random_shuffle;
}

void MusicModesManager::update(float seconds) {
    if (song_id_ != -1 && !back_end_->is_playing(song_id_)) {
        back_end_->unload(song_id_);
        song_id_ = -1;
    }
    if (song_id_ != -1 || mode_.empty()) return;
    // Reached only with no song loaded, so the delay runs from the end of one song to the start of
    // the next.
    countdown_ -= seconds;
    if (countdown_ > 0.0f) return;
    countdown_ = song_delay_;
    if (playlist_.empty()) build_playlist(-1);
    // Noted before play_next() removes it: the refill below needs the last number to avoid an
    // immediate repeat after a shuffle.
    const int last = playlist_.size() == 1 ? playlist_.front() : -1;
    if (!playlist_.empty()) play_next();
    if (playlist_.empty()) build_playlist(last);
}

void MusicModesManager::build_playlist(int avoid) {
    playlist_.clear();
    if (back_end_->exists(music_file_name(mode_, 0))) playlist_.push_back(0);
    // The numbering must have no gaps: with _1 and _3 present but no _2, the search stops after
    // _1.
    for (int n = 1; back_end_->exists(music_file_name(mode_, n)); ++n) playlist_.push_back(n);
    if (!random_shuffle_ || playlist_.size() < 2) return;
    std::vector<int> songs(playlist_.begin(), playlist_.end());
    win::crt::random_shuffle(songs.begin(), songs.end());
    playlist_.assign(songs.begin(), songs.end());
    // A repeat at the front moves to the back: 2, 0, 1 with avoid 2 becomes 0, 1, 2.
    if (avoid >= 0 && playlist_.front() == avoid) {
        playlist_.pop_front();
        playlist_.push_back(avoid);
    }
}

void MusicModesManager::play_next() {
    const std::string file = music_file_name(mode_, playlist_.front());
    song_id_ = back_end_->load(file);
    if (song_id_ != -1) {
        back_end_->play(song_id_);
        ORVEX_LOG(music_info()) << "Music playing: " << file << std::endl;
    }
    // Removed even when loading failed, so the list moves on to the next song after the delay.
    playlist_.pop_front();
}

} // namespace orvex::brisvale
