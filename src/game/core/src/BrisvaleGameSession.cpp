#include "orvex/brisvale/BrisvaleGameSession.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/GuideUnlockedScenesProfileObject.h"
#include "orvex/brisvale/TutorialProfileObject.h"

#include <m/clock.h>
#include <m/crypt/md5.h>
#include <m/file_system.h>
#include <m/log.h>
#include <m/ptr.h>
#include <m/stream_file.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/logic/Events.h>
#include <sexy/DemoFile.h>
#include <sexy/SexyAppBase.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

LogChannel& save_channel() {
    static LogChannel channel("saved_games", log_warning);
    return channel;
}

constexpr int backup_count = 10;

std::string digest_line(std::string_view bytes) {
    crypt::Md5 md5;
    md5.init();
    md5.update(bytes.data(), bytes.size());
    const unsigned char* digest = md5.finish();
    static const char hex[] = "0123456789abcdef";
    std::string line;
    for (unsigned i = 0; i < crypt::Md5::digest_size; ++i) {
        line += hex[digest[i] >> 4];
        line += hex[digest[i] & 15];
    }
    return line + " " + std::to_string(bytes.size()) + "\n";
}

// The digest line kept beside the save; empty when there is none or the
// digest file is damaged itself.
std::string recorded_digest(const std::string& save) {
    std::string text;
    if (!read_whole_file(saved_game_digest_name(save), text) || text.size() % 2 != 0) return {};
    const std::string line = text.substr(0, text.size() / 2);
    if (line + line != text || line.size() < 35 || line.size() > 60 || line[32] != ' ' || line.back() != '\n')
        return {};
    return line;
}

enum class Digest { none, matches, differs };

Digest check_digest(const std::string& save) {
    const std::string digest = recorded_digest(save);
    if (digest.empty()) return Digest::none;
    std::string bytes;
    return read_whole_file(save, bytes) && digest_line(bytes) == digest ? Digest::matches : Digest::differs;
}

// A file a game was read from, or null; why tells what was wrong.
logic::BaseGamePtr read_saved_game(const std::string& name, std::string& why) {
    logic::BaseGamePtr game;
    try {
        popcap::DemoIFStream in(name);
        if (!in.is_open()) return {};
        // The digest is checked on the files of the disk only: a played demo reads its own.
        if (!is_playing_demo() && check_digest(name) == Digest::differs) {
            why = "its bytes do not match its digest";
            return {};
        }
        in.exceptions(io::file_stream_exceptions);
        io::read_shared(in, game);
        if (!game) why = "it holds no game";
    } catch (const std::exception& e) {
        why = e.what();
        game.reset();
    } catch (...) {
        why = "unknown error";
        game.reset();
    }
    return game;
}

// A save with its digest is read only when it has none (saved before digests were kept).
bool is_sound_save(const std::string& name) {
    const Digest digest = check_digest(name);
    if (digest != Digest::none) return digest == Digest::matches;
    std::string why;
    return read_saved_game(name, why) != nullptr;
}

// Moves a save and its digest; a digest left at the target from before goes.
void move_save(const std::string& from, const std::string& to) {
    delete_file(saved_game_digest_name(to));
    move_file(from, to);
    move_file(saved_game_digest_name(from), saved_game_digest_name(to));
}

// Shifts the backups up by one (backup 10 goes; gaps stay gaps) and makes
// backup 1 of the save, which stays under its own name until the new save
// replaces it. A save that cannot be read is kept aside instead, and the
// backups stay as they are.
void rotate_backups(const logic::User& user) {
    const std::string save = saved_game_file_name(user, 0);
    if (!file_exists(save)) return;
    if (!is_sound_save(save)) {
        ORVEX_LOG(save_channel(), log_warning) << "\"" << save << "\" cannot be read; it is kept as \"" << save
                                               << ".damaged\" and the backups stay as they are" << std::endl;
        keep_backup(save, save + ".damaged");
        return;
    }
    int highest = 0;
    for (int n = backup_count; n >= 1; --n)
        if (file_exists(saved_game_file_name(user, n))) {
            highest = n;
            break;
        }
    if (highest == backup_count) {
        delete_file(saved_game_file_name(user, backup_count));
        delete_file(saved_game_digest_name(saved_game_file_name(user, backup_count)));
        highest = backup_count - 1;
    }
    for (int k = highest; k >= 1; --k) move_save(saved_game_file_name(user, k), saved_game_file_name(user, k + 1));
    const std::string first = saved_game_file_name(user, 1);
    keep_backup(save, first);
    if (!keep_backup(saved_game_digest_name(save), saved_game_digest_name(first)))
        delete_file(saved_game_digest_name(first));
}

} // namespace

bool is_playing_demo() { return Sexy::gSexyAppBase && Sexy::gSexyAppBase->IsPlaying(); }

std::string saved_game_file_name(const logic::User& user, int number) {
    return popcap_game::save_file_path(user.folder(), number);
}

std::string saved_game_digest_name(const std::string& save) { return save + ".sum"; }

bool save_game(const logic::BaseGamePtr& game, const logic::UserPtr& user) {
    if (is_playing_demo() || !game || !user) return false;
    ProfileScope scope("save_game");
    const std::string save = saved_game_file_name(*user, 0);
    create_directories(save);
    std::stringbuf bytes(std::ios_base::out | std::ios_base::binary);
    try {
        io::OStream os(&bytes);
        os.exceptions(io::file_stream_exceptions);
        os.open();
        io::write_shared(os, game);
        os.close();
    } catch (const std::exception& e) {
        ORVEX_LOG(save_channel(), log_warning) << "game not saved: " << e.what() << std::endl;
        return false;
    }
    ReplaceOptions options;
    const std::string digest_name = saved_game_digest_name(save);
    options.before_rename = [&] {
        rotate_backups(*user);
        // Until the new digest is written the save has none, and is checked by reading it.
        return !file_exists(digest_name) || delete_file(digest_name);
    };
    if (replace_file(save, bytes.view(), options)) {
        // A digest file cut short or damaged tells itself apart (its two lines differ), so it needs
        // no sync: the worst it does is leave the save to be checked by reading.
        const std::string digest = digest_line(bytes.view()), temporary = digest_name + ".tmp";
        std::ofstream out(native_path(temporary), std::ios::binary | std::ios::trunc);
        out << digest << digest;
        out.close();
        if (!out || std::rename(native_path(temporary).c_str(), native_path(digest_name).c_str()) != 0)
            delete_file(temporary);
        return true;
    }
    ORVEX_LOG(save_channel(), log_warning) << "game not saved to \"" << save << "\"" << std::endl;
    return false;
}

logic::BaseGamePtr load_game(const logic::UserPtr& user, SavedGameReport* report) {
    if (!user) return {};
    ProfileScope scope("load_game");
    for (int n = 0; n <= backup_count; ++n) {
        const std::string name = saved_game_file_name(*user, n);
        std::string why;
        logic::BaseGamePtr game = read_saved_game(name, why);
        if (game) {
            if (report) report->number = n;
            return game;
        }
        if (why.empty()) continue; // no such file
        ORVEX_LOG(save_channel(), log_warning) << "\"" << name << "\" unreadable: " << why << std::endl;
        if (report) report->unreadable.push_back(n);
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
