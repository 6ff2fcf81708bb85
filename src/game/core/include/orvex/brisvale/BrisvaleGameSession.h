// The game's session: the player profiles, the high-score table and the
// music, and the saving and loading of the current player's game with ten
// numbered backups.
#pragma once

#include "orvex/brisvale/HighScores.h"
#include "orvex/brisvale/MusicModesManager.h"

#include <orvex/popcap_game/logic/Objects.h>
#include <orvex/popcap_game/logic/Users.h>

#include <memory>
#include <string>
#include <vector>

namespace orvex::brisvale {

class BrisvaleGameSession : public popcap_game::logic::BaseGameSession {
public:
    BrisvaleGameSession();
    ~BrisvaleGameSession() override;

    // A new "tutorial" profile object for the new user (an existing one stays).
    void on_user_changed() override;
    // Music, then a requested save, then a requested load.
    void on_update(float seconds) override;

    popcap_game::logic::Users& users() { return *users_; }
    HighScores& high_scores() { return high_scores_; }
    MusicModesManager& music_modes_manager() { return music_; }
    bool save_requested() const { return save_requested_; }
    bool load_requested() const { return load_requested_; }

private:
    void on_action(const popcap_game::logic::BaseAction& action);

    std::unique_ptr<popcap_game::logic::Users> users_;
    HighScores high_scores_;
    MusicModesManager music_;
    bool save_requested_ = false;
    bool load_requested_ = false;
    std::unique_ptr<popcap_game::logic::PacketActionRegistrator> registrations_;
};

// The user's save (number 0) or backup n (1 newest .. 10).
std::string saved_game_file_name(const popcap_game::logic::User& user, int number);

// The digest file beside a save or backup: "<md5 hex> <size>" on two equal
// lines, so that a damaged digest file tells itself apart.
std::string saved_game_digest_name(const std::string& save);

// Writes the game through the save's ".tmp" file, then rotates the backups
// and puts the new save in place with its digest; nothing while a demo plays
// back. A save that cannot be read or fails its digest is not rotated into
// the backups but kept as "game.sav.damaged". A failed write leaves the
// previous save and every backup as they were. True when the game was written.
bool save_game(const popcap_game::logic::BaseGamePtr& game, const popcap_game::logic::UserPtr& user);

// How load_game went: the number of the file the game came from (0 the save,
// n backup n; -1 none) and the files passed over as unreadable, newest first.
struct SavedGameReport {
    int number = -1;
    std::vector<int> unreadable;
};
// The newest readable game of the save and its backups; empty when none. A
// file whose digest does not match its bytes is unreadable.
popcap_game::logic::BaseGamePtr load_game(const popcap_game::logic::UserPtr& user,
                                          SavedGameReport* report = nullptr);
bool has_saved_game(const popcap_game::logic::UserPtr& user);
// Deletes the save itself; the backups stay.
void remove_saved_game(const popcap_game::logic::UserPtr& user);

// Whether the running application plays back a recorded demo.
bool is_playing_demo();

} // namespace orvex::brisvale
