// Starts the built game in a scratch copy of its folder with the offscreen
// driver, lets it run and asks it to quit.
#include "ProgramFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using program_files::read_file;
using program_files::write_file;

struct RunResult {
    bool exited = false;
    int code = -1;
    bool signalled = false;
    int signal = 0;
};

class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brisvale_run_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        game_ = root_ / "game";
        home_ = root_ / "home";
        fs::create_directories(game_);
        fs::create_directories(home_);
        const fs::path bin = BRISVALE_BIN_DIR;
        fs::copy_file(bin / "brisvale", game_ / "brisvale");
        fs::copy(bin / "packages", game_ / "packages", fs::copy_options::recursive);
        // The loose files come from the demo's sources: a game run from the build
        // folder completes its own copies there.
        const fs::path demo = BRISVALE_DEMO_DIR;
        fs::copy(demo / "config", game_ / "config", fs::copy_options::recursive);
        fs::copy_file(demo / "language_id.xml", game_ / "language_id.xml");
        // Every channel open, so the log tells what happened.
        write_file(game_ / "brisvale.log.ini", "[!] +*\n[*] +*\n");
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(root_, error);
    }

    fs::path product_folder(const std::string& product = "Brisvale") const {
        return home_ / "share" / "Orvexworks" / product / "pellark";
    }
    std::string log() const { return read_file(log_file_.empty() ? game_ / "brisvale.log" : log_file_); }

    // The game's configuration goes straight to the main menu.
    void without_logos() {
        const fs::path config = game_ / "config" / "config.cfg.xml";
        std::string text = read_file(config);
        const std::string on = "show_logo=\"true\"";
        const auto at = text.find(on);
        ASSERT_NE(at, std::string::npos) << text;
        write_file(config, text.replace(at, on.size(), "show_logo=\"false\""));
    }

    // Runs the game until its main loop has run for a while, then sends the
    // quit request SDL turns SIGTERM into; kills it once its log has stood
    // still for a generous time (longer in the slow sanitizer builds).
    // The game starts by its full path from the launch folder (its own by default).
    RunResult run(std::chrono::milliseconds after_start = std::chrono::milliseconds(1000),
                  const fs::path& launch_folder = {}, const std::vector<std::string>& arguments = {}) {
        RunResult result;
        const fs::path started_in = launch_folder.empty() ? game_ : launch_folder;
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(started_in.c_str()) != 0) ::_exit(120);
            ::setenv("HOME", home_.c_str(), 1);
            ::setenv("XDG_DATA_HOME", (home_ / "share").c_str(), 1);
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::setenv("TMPDIR", home_.c_str(), 1);
            for (const auto& [name, value] : environment_) ::setenv(name.c_str(), value.c_str(), 1);
            if (const int err = ::open(stderr_file().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); err >= 0)
                ::dup2(err, 2);
            if (run_as_ != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(run_as_) != 0 || ::setuid(run_as_) != 0))
                ::_exit(122);
            const std::string program = (game_ / "brisvale").string();
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(121);
        }
        EXPECT_GT(pid, 0);
        if (pid <= 0) return result;
        using clock = std::chrono::steady_clock;
        auto deadline = clock::now() + quiet_limit;
        std::size_t logged = 0;
        int status = 0;
        bool done = false;
        bool asked = false;
        auto started_at = clock::time_point{};
        while (!done && clock::now() < deadline) {
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                done = true;
                break;
            }
            const std::string text = log();
            if (text.size() != logged) {
                logged = text.size();
                deadline = clock::now() + quiet_limit;
            }
            if (started_at == clock::time_point{} && text.find("Main loop started") != std::string::npos)
                started_at = clock::now();
            if (!asked && started_at != clock::time_point{} && clock::now() - started_at >= after_start) {
                if (before_quit_) before_quit_(pid);
                ::kill(pid, SIGTERM);
                asked = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!done) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the game did not end in time\n" << log() << "\n" << read_file(stderr_file());
            return result;
        }
        result.exited = WIFEXITED(status);
        result.code = result.exited ? WEXITSTATUS(status) : -1;
        result.signalled = WIFSIGNALED(status);
        result.signal = result.signalled ? WTERMSIG(status) : 0;
        return result;
    }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr std::chrono::seconds quiet_limit{300};
#else
    static constexpr std::chrono::seconds quiet_limit{60};
#endif

    static int updates_in(const std::string& log) {
        std::smatch match;
        static const std::regex pattern("Main loop ended after ([0-9]+) updates");
        return std::regex_search(log, match, pattern) ? std::stoi(match[1]) : -1;
    }

    // What the last run wrote on its standard error.
    fs::path stderr_file() const { return root_ / "stderr.txt"; }

    fs::path root_, game_, home_;
    fs::path log_file_;  // empty: beside the program
    std::map<std::string, std::string> environment_;  // set for the game over the defaults
    uid_t run_as_ = 0;   // 0: the test's own user
    std::function<void(pid_t)> before_quit_;  // called with the running game just before it is asked to quit
};

TEST_F(GameRun, MountsThePackagesRunsFramesAndQuitsCleanly) {
    const RunResult result = run();
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.code, 0);
    const std::string text = log();
    // The product name and the title come from the packages only.
    EXPECT_NE(text.find("Postfix: Orvexworks/Brisvale/pellark"), std::string::npos) << text;
    EXPECT_NE(text.find("Window title: Brisvale"), std::string::npos) << text;
    EXPECT_GT(updates_in(text), 0) << text;
    EXPECT_EQ(text.find("error: "), std::string::npos) << text;
    // The user options are written to the per-user folder.
    const std::string user = read_file(product_folder() / "config" / "config_user.cfg.xml");
    EXPECT_NE(user.find("full_screen=\"false\""), std::string::npos) << user;
    EXPECT_NE(user.find("sfx_volume=\"75\""), std::string::npos) << user;
    EXPECT_TRUE(fs::exists(product_folder() / "grm.dat"));
}

// Start-up is timed to this line (the start-up benchmark): written once, when
// the menu's first frame is drawn, after the main loop started.
TEST_F(GameRun, WithoutLogosTheMainMenusFirstDrawingIsLoggedOnce) {
    ASSERT_NO_FATAL_FAILURE(without_logos());
    const RunResult result = run(std::chrono::milliseconds(1500));
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.code, 0);
    const std::string log_text = log();
    const auto shown = log_text.find("Main menu shown");
    ASSERT_NE(shown, std::string::npos) << log_text;
    EXPECT_EQ(log_text.find("Main menu shown", shown + 1), std::string::npos) << log_text;
    EXPECT_LT(log_text.find("Main loop started"), shown) << log_text;
}

// libcurl (with the TLS, Kerberos and LDAP libraries under it) and
// libtheoradec (with cairo) open when a transfer or a clip first needs them:
// the start to the menu loads neither.
TEST_F(GameRun, TheMainMenuRunsWithoutTheTransferAndVideoLibraries) {
    ASSERT_NO_FATAL_FAILURE(without_logos());
    std::string maps;
    before_quit_ = [&](pid_t pid) { maps = read_file(fs::path("/proc") / std::to_string(pid) / "maps"); };
    const RunResult result = run();
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    ASSERT_NE(log().find("Main menu shown"), std::string::npos) << log();
    ASSERT_NE(maps.find("libSDL2"), std::string::npos) << maps;
    for (const char* library : {"libcurl.so", "libtheoradec.so", "libssl.so", "libcairo.so"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library;
}

TEST_F(GameRun, StartedByItsFullPathFromAnotherFolderItFindsItsOwnFiles) {
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere);
    const RunResult result = run(std::chrono::milliseconds(500), elsewhere);
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.code, 0);
    const std::string text = log();
    EXPECT_NE(text.find("Postfix: Orvexworks/Brisvale/pellark"), std::string::npos) << text;
    EXPECT_NE(text.find("Window title: Brisvale"), std::string::npos) << text;
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing is written into the launch folder";
    EXPECT_TRUE(fs::exists(product_folder() / "config" / "config_user.cfg.xml"));
    EXPECT_FALSE(fs::exists(product_folder("UnnamedProduct")));
}

// The recorded values of the configuration are read after the framework has
// read the demo: the playback runs with the recording's values.
TEST_F(GameRun, APlayedDemoRunsWithTheRecordingsUpdateStep) {
    auto configure = [&](const char* app) {
        write_file(game_ / "config" / "config.cfg.xml",
                   std::string("<?xml version=\"1.0\"?>\n<root><app ") + app +
                       " allow_sleep=\"true\" check_for_patches=\"false\"/></root>\n");
        fs::remove(game_ / "brisvale.log");
    };
    configure("dt=\"0.02\" dt_fixed=\"true\" mouse_hover_time=\"250\"");
    const RunResult recorded = run(std::chrono::milliseconds(300), {}, {"-record", "-demofile=run.dmo"});
    ASSERT_TRUE(recorded.exited) << "signal " << recorded.signal;
    EXPECT_NE(log().find("Update step 20 ms, fixed, hover time 250"), std::string::npos) << log();
    ASSERT_TRUE(fs::exists(game_ / "run.dmo"));

    configure("dt=\"0.01\" dt_fixed=\"false\" mouse_hover_time=\"-1\"");
    const RunResult played = run(std::chrono::milliseconds(300), {}, {"-play", "-demofile=run.dmo"});
    ASSERT_TRUE(played.exited) << "signal " << played.signal;
    EXPECT_EQ(played.code, 0);
    EXPECT_NE(log().find("Update step 20 ms, fixed, hover time 250"), std::string::npos) << log();
}

TEST_F(GameRun, FirstStartWithoutConfigurationFilesWritesTheDefaults) {
    fs::remove_all(game_ / "config");
    const RunResult result = run();
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.code, 0);
    const std::string app = read_file(game_ / "config" / "config.cfg.xml");
    EXPECT_NE(app.find("dt=\"0.01\""), std::string::npos) << app;
    EXPECT_NE(app.find("allow_sleep=\"true\""), std::string::npos) << app;
    const std::string user = read_file(product_folder() / "config" / "config_user.cfg.xml");
    // The first start is full screen, effects at 75 % and music at 50 %.
    EXPECT_NE(user.find("full_screen=\"true\""), std::string::npos) << user;
    EXPECT_NE(user.find("sfx_volume=\"75\""), std::string::npos) << user;
    EXPECT_NE(user.find("music_volume=\"50\""), std::string::npos) << user;
    EXPECT_NE(log().find("Cannot load application configuration file"), std::string::npos);
}

TEST_F(GameRun, DamagedPackageAndConfigurationAreLoggedAndTheGameStillRuns) {
    write_file(game_ / "packages" / "xml_en.pak", std::string(64, '\x7f'));
    const std::string damaged = "<root><app dt=\"0.02\"/><debug design_mode=";
    write_file(game_ / "config" / "config.cfg.xml", damaged);
    const RunResult result = run();
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.code, 0);
    const std::string text = log();
    EXPECT_NE(text.find("Damaged package skipped: packages\\xml_en.pak"), std::string::npos) << text;
    EXPECT_NE(text.find("Damaged configuration file " + (game_ / "config" / "config.cfg.xml").string()),
              std::string::npos)
        << text;
    // Without the language's texts the title is the key itself.
    EXPECT_NE(text.find("Window title: root/app/@title"), std::string::npos) << text;
    EXPECT_GT(updates_in(text), 0) << text;
    // The damaged file is kept; a complete one replaces it.
    EXPECT_EQ(read_file(game_ / "config" / "config.cfg.xml.damaged"), damaged);
    // What was read before the damage stays; the defaults complete the rest.
    const std::string completed = read_file(game_ / "config" / "config.cfg.xml");
    EXPECT_NE(completed.find("dt=\"0.02\""), std::string::npos) << completed;
    EXPECT_NE(completed.find("allow_sleep=\"true\""), std::string::npos) << completed;
}

// A device that does not open leaves the game silent: nothing is printed on
// standard error and the log says once that sound is off; a device that
// opens is not reported.
TEST_F(GameRun, WithoutASoundDeviceTheLogSaysOnceThatSoundIsOff) {
    struct Case {
        const char* driver;
        const char* device;
        std::size_t reports;
    };
    for (const Case& c : {Case{"alsa", "brisvale_no_such_device", 1}, Case{"dummy", "", 0}}) {
        SCOPED_TRACE(c.driver);
        environment_ = {{"SDL_AUDIODRIVER", c.driver}, {"AUDIODEV", c.device}};
        fs::remove(game_ / "brisvale.log");
        const RunResult result = run(std::chrono::milliseconds(300));
        ASSERT_TRUE(result.exited) << "signal " << result.signal;
        EXPECT_EQ(result.code, 0);
        const std::string text = log();
        std::size_t reports = 0;
        for (auto at = text.find("No sound device: sound is off"); at != std::string::npos;
             at = text.find("No sound device: sound is off", at + 1))
            ++reports;
        EXPECT_EQ(reports, c.reports) << text;
        EXPECT_EQ(read_file(stderr_file()), "");
    }
}

// The publisher file is written into the per-user folder only; a file the
// game's folder ships is read until the per-user copy exists.
TEST_F(GameRun, ThePublisherFileIsWrittenOnlyIntoThePerUserFolder) {
    ASSERT_TRUE(run().exited);
    EXPECT_FALSE(fs::exists(game_ / "publisher"));
    const fs::path publisher = product_folder() / "publisher" / "app.xml";
    const std::string text = read_file(publisher);
    EXPECT_NE(text.find("publisher=\"orvexworks\""), std::string::npos) << text;

    // A shipped file that holds what is asked is only read.
    fs::remove(publisher);
    const std::string shipped = "<?xml version=\"1.0\"?>\n<app language=\"en\" publisher=\"acme\"/>\n";
    write_file(game_ / "publisher" / "app.xml", shipped);
    ASSERT_TRUE(run().exited);
    EXPECT_EQ(read_file(game_ / "publisher" / "app.xml"), shipped);
    EXPECT_FALSE(fs::exists(publisher));
}

TEST_F(GameRun, PublisherFileHoldingTheSameTextIsNotRewritten) {
    ASSERT_TRUE(run().exited);
    const fs::path publisher = product_folder() / "publisher" / "app.xml";
    ASSERT_TRUE(fs::exists(publisher));
    const std::string before = read_file(publisher);
    EXPECT_NE(before.find("publisher=\"orvexworks\""), std::string::npos) << before;
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    fs::last_write_time(publisher, old_time);
    const RunResult second = run();
    ASSERT_TRUE(second.exited);
    EXPECT_EQ(second.code, 0);
    EXPECT_EQ(fs::last_write_time(publisher), old_time);
    EXPECT_EQ(read_file(publisher), before);
}

TEST_F(GameRun, LinkFilesBesideTheProgramAreNeverStarted) {
    // A program beside the game that would leave a mark when started.
    const fs::path mark = root_ / "started";
    write_file(game_ / "fscommand" / "wgame.exe", "#!/bin/sh\ntouch '" + mark.string() + "'\n");
    fs::permissions(game_ / "fscommand" / "wgame.exe", fs::perms::owner_all);
    const RunResult result = run();
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_NE(log().find("Not starting the program fscommand\\wgame.exe"), std::string::npos) << log();
}

// A game folder nobody may write to, started as an unprivileged user (root
// ignores file modes): the game starts and runs, the log moves to the
// per-user folder, and every write it could not make is logged there.
TEST_F(GameRun, ReadOnlyGameFolderStartsRunsAndLogsTheWritesItCouldNotMake) {
    if (::getuid() == 0) {
        run_as_ = 65534; // nobody
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        for (const auto& entry : fs::recursive_directory_iterator(home_))
            ASSERT_EQ(::chown(entry.path().c_str(), run_as_, run_as_), 0);
        ASSERT_EQ(::chown(home_.c_str(), run_as_, run_as_), 0);
    }
    for (const auto& entry : fs::recursive_directory_iterator(game_))
        fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    fs::permissions(game_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    log_file_ = home_ / "share" / "brisvale" / "brisvale.log";
    const RunResult result = run();
    fs::permissions(game_, fs::perms::owner_write, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(game_))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << read_file(stderr_file());
    EXPECT_EQ(result.code, 0) << "(120: no chdir, 121: no exec, 122: no change of user)\n" << read_file(stderr_file());
    const std::string text = log();
    EXPECT_GT(updates_in(text), 0) << text;
    EXPECT_NE(text.find("cannot replace \"" + (game_ / "config" / "config.cfg.xml").string() + "\""),
              std::string::npos)
        << text;
    EXPECT_FALSE(fs::exists(game_ / "publisher"));
    EXPECT_FALSE(fs::exists(game_ / "brisvale.log"));
    // What belongs to the player is written where the player may write.
    EXPECT_TRUE(fs::exists(product_folder() / "config" / "config_user.cfg.xml"));
    EXPECT_TRUE(fs::exists(product_folder() / "publisher" / "app.xml"));
}

} // namespace
