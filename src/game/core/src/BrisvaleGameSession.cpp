#include "orvex/brisvale/BrisvaleGameSession.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/GuideUnlockedScenesProfileObject.h"
#include "orvex/brisvale/TutorialProfileObject.h"

#include <m/clock.h>
#include <m/file_system.h>
#include <m/log.h>
#include <m/ptr.h>
#include <m/stream_file.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/logic/Events.h>
#include <sexy/DemoFile.h>
#include <sexy/SexyAppBase.h>

#include <exception>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

LogChannel& save_channel() {
    static LogChannel channel("saved_games", log_warning);
    return channel;
}

constexpr int backup_count = 10;

// Shifts the backups up by one (backup 10 goes; gaps stay gaps) and makes
// backup 1 of the save, which stays under its own name until the new save
// replaces it.
void rotate_backups(const logic::User& user) {
    const std::string save = saved_game_file_name(user, 0);
    if (!file_exists(save)) return;
    int highest = 0;
    for (int n = backup_count; n >= 1; --n)
        if (file_exists(saved_game_file_name(user, n))) {
            highest = n;
            break;
        }
    if (highest == backup_count) {
        delete_file(saved_game_file_name(user, backup_count));
        highest = backup_count - 1;
    }
    for (int k = highest; k >= 1; --k) move_file(saved_game_file_name(user, k), saved_game_file_name(user, k + 1));
    keep_backup(save, saved_game_file_name(user, 1));
}

} // namespace

bool is_playing_demo() { return Sexy::gSexyAppBase && Sexy::gSexyAppBase->IsPlaying(); }

std::string saved_game_file_name(const logic::User& user, int number) {
    return popcap_game::save_file_path(user.folder(), number);
}

bool save_game(const logic::BaseGamePtr& game, const logic::UserPtr& user) {
    if (is_playing_demo() || !game || !user) return false;
    ProfileScope scope("save_game");
    const std::string save = saved_game_file_name(*user, 0);
    create_directories(save);
    ReplaceOptions options;
    options.before_rename = [&user] {
        rotate_backups(*user);
        return true;
    };
    try {
        if (io::write_stream_file(save, [&game](io::OStream& os) { io::write_shared(os, game); }, options))
            return true;
        ORVEX_LOG(save_channel(), log_warning) << "game not saved to \"" << save << "\"" << std::endl;
    } catch (const std::exception& e) {
        ORVEX_LOG(save_channel(), log_warning) << "game not saved: " << e.what() << std::endl;
    }
    return false;
}

logic::BaseGamePtr load_game(const logic::UserPtr& user) {
    if (!user) return {};
    ProfileScope scope("load_game");
    for (int n = 0; n <= backup_count; ++n) {
        const std::string name = saved_game_file_name(*user, n);
        logic::BaseGamePtr game;
        try {
            popcap::DemoIFStream in(name);
            if (!in.is_open()) continue;
            in.exceptions(io::file_stream_exceptions);
            io::read_shared(in, game);
        } catch (const std::exception& e) {
            ORVEX_LOG(save_channel(), log_warning) << "\"" << name << "\" unreadable: " << e.what() << std::endl;
            game.reset();
        } catch (...) {
            game.reset();
        }
        if (game) return game;
    }
    return {};
}

bool has_saved_game(const logic::UserPtr& user) { return user && file_exists(saved_game_file_name(*user, 0)); }

void remove_saved_game(const logic::UserPtr& user) {
    if (!user) return;
    const std::string save = saved_game_file_name(*user, 0);
    if (file_exists(save)) delete_file(save);
}

BrisvaleGameSession::BrisvaleGameSession()
    : users_(std::make_unique<logic::Users>(popcap_game::profiles_folder())),
      registrations_(std::make_unique<logic::PacketActionRegistrator>(&action_dispatcher())) {
    high_scores_.load();
    const logic::ActionHandler handler = [this](const logic::BaseAction& action) { on_action(action); };
    registrations_->register_action(logic::events::save_game, handler);
    registrations_->register_action(logic::events::load_game, handler);
}

BrisvaleGameSession::~BrisvaleGameSession() {
    // A scene still loading in the background is entered (and saved) first.
    if (auto* running = dynamic_cast<BrisvaleGame*>(game().get())) running->wait_loading();
    if (user()) users_->save_user(*user());
    registrations_.reset();
}

void BrisvaleGameSession::on_action(const logic::BaseAction& action) {
    if (action.id == logic::events::save_game)
        save_requested_ = true;
    else if (action.id == logic::events::load_game)
        load_requested_ = true;
}

void BrisvaleGameSession::on_user_changed() {
    if (!user()) return;
    user()->add_profile_object(logic::BaseProfileObjectPtr(new TutorialProfileObject()));
    user()->add_profile_object(logic::BaseProfileObjectPtr(new GuideUnlockedScenesProfileObject()));
}

void BrisvaleGameSession::on_update(float seconds) {
    music_.update(seconds);
    if (save_requested_) {
        save_requested_ = false;
        save_game(game(), user());
    }
    if (load_requested_) {
        load_requested_ = false;
        if (logic::BaseGamePtr loaded = load_game(user())) attach_game(loaded, 1);
    }
}

} // namespace orvex::brisvale
