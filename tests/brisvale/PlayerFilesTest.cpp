// The built game started on damaged player files: names list, profiles and
// saves are kept or the player is told, read from outside after it quits.
#include "ProgramFiles.h"

#include "orvex/popcap_game/logic/Users.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using orvex::popcap_game::logic::Users;

namespace {

using program_files::read_file;
using program_files::write_file;

// "Ann" as the names files hold it: UTF-16 units.
const std::string ann_utf16("A\0n\0n\0", 6);

class PlayerFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        root_ = scratch_.path();
        game_ = root_ / "game";
        const fs::path bin = BRISVALE_BIN_DIR, demo = BRISVALE_DEMO_DIR;
        fs::create_directories(game_);
        fs::copy_file(bin / "brisvale", game_ / "brisvale");
        fs::copy(bin / "packages", game_ / "packages", fs::copy_options::recursive);
        fs::copy(demo / "config", game_ / "config", fs::copy_options::recursive);
        fs::copy_file(demo / "language_id.xml", game_ / "language_id.xml");
        write_file(game_ / "brisvale.log.ini", "[!] +*\n[*] +*\n");
        profiles_ = root_ / "home" / "share" / "Orvexworks" / "Brisvale" / "pellark" / "profiles";
        fs::create_directories(profiles_);
    }

    // A player "Ann" who logged in last, with a real save: the game is started
    // once with the fast start, which enters the first scene and saves it.
    void make_ann_with_a_save() {
        {
            Users users(profiles_.string());
            users.save_user(*users.create_new_user(L"Ann"));
            users.set_last_logged_user(L"Ann");
        }
        const std::string plain = fast_start(true);
        ASSERT_TRUE(run([&] { return fs::exists(save(0)); }));
        write_file(game_ / "config" / "config.cfg.xml", plain);
        ASSERT_TRUE(fs::exists(save(0)));
        fs::remove(game_ / "brisvale.log");
    }

    // Turns the fast start on in the game's configuration; the text before.
    std::string fast_start(bool on) {
        const fs::path config = game_ / "config" / "config.cfg.xml";
        const std::string plain = read_file(config);
        std::string fast = plain;
        if (on) fast.replace(fast.find("<debug "), 7, "<debug fast_start=\"true\" ");
        write_file(config, fast);
        return plain;
    }

    fs::path save(int n) const { return profiles_ / "0" / (n ? "game" + std::to_string(n) + ".sav" : "game.sav"); }

    // Starts the game, waits until done() holds once its main loop runs (at
    // most 30 s), asks it to quit and waits for the end; true when it ended by
    // itself with code 0. Its standard error, where the message boxes nobody
    // can answer are written, is kept in stderr_.
    bool run(const std::function<bool()>& done) {
        const fs::path err = root_ / "stderr.txt";
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || ::dup2(fd, 2) < 0 || ::chdir(game_.c_str()) != 0) ::_exit(120);
            ::setenv("HOME", (root_ / "home").c_str(), 1);
            ::setenv("XDG_DATA_HOME", (root_ / "home" / "share").c_str(), 1);
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::setenv("TMPDIR", (root_ / "home").c_str(), 1);
            const std::string program = (game_ / "brisvale").string();
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(121);
        }
        if (pid <= 0) return false;
        using clock = std::chrono::steady_clock;
        const auto deadline = clock::now() + std::chrono::seconds(30);
        int status = 0;
        bool asked = false, ended = false;
        while (clock::now() < deadline + std::chrono::seconds(30)) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            if (!asked && (clock::now() > deadline ||
                           (log().find("Main loop started") != std::string::npos && done()))) {
                ::kill(pid, SIGTERM);
                asked = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        stderr_ = read_file(err);
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Until the main menu takes input: the player's profile is read before it
    // shows, and the start-up logos may take any time before that.
    bool run_until_the_main_menu() {
        return run([this] { return log().find("Screen ready: main_menu") != std::string::npos; });
    }

    std::string log() const { return read_file(game_ / "brisvale.log"); }

    test_kit::ScratchFolder scratch_{"brisvale_players"};
    fs::path root_, game_, profiles_;
    std::string stderr_;
};

TEST_F(PlayerFiles, NamesListLostWithItsBackupIsMadeAgainFromTheProfileFolders) {
    make_ann_with_a_save();
    const std::string saved = read_file(save(0));
    write_file(profiles_ / "user_names.dat", "damaged");
    write_file(profiles_ / "user_names.dat.bak", "");
    ASSERT_TRUE(run_until_the_main_menu()) << stderr_;
    EXPECT_NE(log().find("profile folder \"0\" was not listed; it is listed again as \"Ann\""), std::string::npos)
        << log();
    EXPECT_NE(read_file(profiles_ / "user_names.dat").find(ann_utf16 + std::string("\1\0\0\0" "0", 5)),
              std::string::npos);
    Users users(profiles_.string());
    ASSERT_EQ(users.records().size(), 1u);
    EXPECT_EQ(users.records()[0], (std::pair<std::wstring, std::string>{L"Ann", "0"}));
    EXPECT_EQ(read_file(save(0)), saved);
}

// Nobody can answer the box here: its text goes to standard error with the
// default answer, which starts the settings afresh and keeps the rest.
TEST_F(PlayerFiles, LastPlayersDamagedProfileIsToldAndStartsAfreshKeepingItsSaveAndTheDamagedFile) {
    make_ann_with_a_save();
    const std::string saved = read_file(save(0));
    write_file(profiles_ / "0" / "user.dat", "damaged");
    ASSERT_TRUE(run_until_the_main_menu()) << stderr_;
    EXPECT_NE(stderr_.find("Player profile\nThe profile of \"Ann\" cannot be read.\n\nStart its settings afresh? "
                           "Its saved games are kept, and so is the damaged file.\n[Yes]"),
              std::string::npos)
        << stderr_;
    EXPECT_EQ(read_file(profiles_ / "0" / "user.dat.damaged"), "damaged");
    EXPECT_EQ(read_file(save(0)), saved);
    // The fresh record, with the game's own profile objects.
    EXPECT_EQ(read_file(profiles_ / "0" / "user.dat").rfind("orvex::io::Stream", 0), 0u);
    EXPECT_NE(log().find("profile \"Ann\" starts afresh in folder \"0\""), std::string::npos) << log();
}

// A new game over a damaged save: the damaged save is kept aside, the
// backups stay as they were and nothing damaged becomes one of them.
TEST_F(PlayerFiles, ADamagedSaveIsKeptAsideAndNeverRotatedIntoTheBackups) {
    make_ann_with_a_save();
    const std::string backup = read_file(save(1));
    ASSERT_FALSE(backup.empty());
    write_file(save(0), "damaged");
    fast_start(true);
    ASSERT_TRUE(run([&] { return read_file(save(0)) != "damaged"; })) << stderr_;
    EXPECT_EQ(read_file(profiles_ / "0" / "game.sav.damaged"), "damaged");
    // The new game saves as it enters its scene and as it quits: the old
    // backup moves up behind the new saves, the damaged one never joins them.
    bool backup_kept = false;
    for (int n = 1; n <= 10; ++n) {
        const std::string bytes = read_file(save(n));
        EXPECT_FALSE(bytes == "damaged") << n;
        backup_kept = backup_kept || bytes == backup;
    }
    EXPECT_TRUE(backup_kept);
    EXPECT_EQ(read_file(save(0)).rfind("orvex::io::Stream", 0), 0u);
}

} // namespace
