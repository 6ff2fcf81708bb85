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

// Writes the game through the save's ".tmp" file, then rotates the backups
// and puts the new save in place; nothing while a demo plays back. A failed
// write leaves the previous save and every backup as they were. True when
// the game was written.
bool save_game(const popcap_game::logic::BaseGamePtr& game, const popcap_game::logic::UserPtr& user);
// The newest readable game of the save and its backups; empty when none.
popcap_game::logic::BaseGamePtr load_game(const popcap_game::logic::UserPtr& user);
bool has_saved_game(const popcap_game::logic::UserPtr& user);
// Deletes the save itself; the backups stay.
void remove_saved_game(const popcap_game::logic::UserPtr& user);

// Whether the running application plays back a recorded demo.
bool is_playing_demo();

} // namespace orvex::brisvale
