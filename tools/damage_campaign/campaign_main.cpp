// bv_damage_campaign: starts the built game on damaged copies of a per-user
// folder, one damaged file a copy, and checks each start from outside: no
// crash, no hang, no profile lost, no readable save lost or overwritten by
// damage, and every unreadable file the game passed over told to the player.
//
//   bv_damage_campaign --program <folder> --loose <folder> --output <folder>
//                      [--base <per-user folder>] [--copies N] [--jobs N] [--seed N]
//                      [--kinds user_names.dat,game.sav,...] [--timeout <seconds>]
#include "GameData.h"
#include "PlayerFiles.h"
#include "Processes.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace damage_campaign;
using walkthrough::Launch;

namespace {

// The X server and the lookup of the button places both use this size; if they differed, the
// clicks would miss.
constexpr int screen_width = 1024;
constexpr int screen_height = 768;
// Where the game keeps its per-user folder under XDG_DATA_HOME.
const fs::path product_path = fs::path("Orvexworks") / "Brisvale" / "pellark";

// A file that cannot be opened reads as empty. The loop in play counts on that, since it polls the
// log before the game may have made it.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // the game can be started on it at once.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Options {
    // An empty base makes main play the players_walk file to get one.
    fs::path program, loose, output, base, players_walk;
    int copies = 300, jobs = 4;
    std::uint64_t seed = 53;
    // An empty set means all kinds.
    std::set<std::string> kinds;
    std::chrono::seconds timeout{120};
    bool logos = false;
};

// A damaged file kind: the file, by its path in the per-user folder; {last}
// stands for the folder of the player who played last.
struct Kind {
    // The name is what --kinds takes and what the result rows and the folders of kept copies are
    // called.
    std::string name;
    std::string file;
    // Selects the stricter rules in check: a damaged save must be kept and must not be played.
    bool is_save;
    bool continues; // the start goes on into the player's saved game
};

// The list lives as long as the program, so main can keep pointers to its entries and hand them to
// the workers.
const std::vector<Kind>& all_kinds() {
    static const std::vector<Kind> kinds{
        {"user_names.dat", "profiles/user_names.dat", false, false},
        {"last_logged_user.dat", "profiles/last_logged_user.dat", false, false},
        {"brisvale.hs", "profiles/brisvale.hs", false, false},
        {"user.dat", "profiles/{last}/user.dat", false, true},
        {"game.sav", "profiles/{last}/game.sav", true, true},
        {"game1.sav", "profiles/{last}/game1.sav", true, true},
    };
    return kinds;
}

// The per-user folder the copies start from: every file's bytes.
struct Base {
    std::map<std::string, std::string> files; // path in the per-user folder -> bytes
    std::vector<Record> profiles;
    // Taken from the record whose name equals the last player's; it replaces {last} in the kinds'
    // paths.
    std::string last_folder;
};

// The whole name must match: game.sav and game10.sav do, game.sav.sum does not.
bool is_save_name(const std::string& name) { return std::regex_match(name, std::regex("game[0-9]*\\.sav")); }

// Keys are paths relative to the folder with forward slashes, the same form as the kinds' paths,
// so the two can be compared as strings. A folder that is missing gives an empty map, not an
// exception.
std::map<std::string, std::string> files_of(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->is_regular_file()) files[fs::relative(it->path(), folder).generic_string()] = read_file(it->path());
    return files;
}

// Checks the base before a game is started from it and throws when it cannot serve. Later code
// relies on this: run and check look up the damaged file with at(), which needs it to be there.
Base read_base(const fs::path& folder) {
    Base base;
    base.files = files_of(folder);
    // A missing file becomes an empty entry here, which has no stream header and so ends in the
    // throw below.
    const auto names = read_names(base.files["profiles/user_names.dat"]);
    const auto last = read_last_player(base.files["profiles/last_logged_user.dat"]);
    if (!names || names->empty() || !last) throw std::runtime_error("the base per-user folder has no players");
    base.profiles = *names;
    for (const Record& record : base.profiles)
        if (record.first == *last) base.last_folder = record.second;
    if (base.last_folder.empty()) throw std::runtime_error("the base's last player is not listed");
    for (const Kind& kind : all_kinds()) {
        std::string file = kind.file;
        if (const std::size_t at = file.find("{last}"); at != std::string::npos) file.replace(at, 6, base.last_folder);
        // The files of all kinds are asked for, even when --kinds picks only a few.
        if (!base.files.count(file)) throw std::runtime_error("the base per-user folder has no " + file);
    }
    return base;
}

// The places the campaign clicks, from the packed data.
struct Places {
    // The order matters: main fills these by position.
    walkthrough::Point start, continue_game, first_player, choose_player;
};

// What one start showed. A text in faults makes the campaign fail and the copy's files be kept;
// read_damaged is only counted.
struct Outcome {
    std::string kind, how;
    int copy = 0;
    // Told is true once the log has a line that says the player was told something, whatever it
    // was about.
    bool crashed = false, hung = false, told = false;
    int profiles_lost = 0, saves_lost = 0, untold = 0;
    bool read_damaged = false; // a damaged list or table was taken as sound and kept changed
    std::vector<std::string> faults;
    std::string reached; // how far the start went: "main menu", "player list", "continued game", ...
    double seconds = 0;  // from the start to the end
};

// One worker: its X server, its copy of the program folder, one start at a time.
class Worker {
public:
    // Builds a program folder of the worker's own, so that workers running side by side do not
    // share a log, a configuration or a display. The options, base and places are held by
    // reference and must outlive the worker.
    Worker(const Options& options, const Base& base, const Places& places, int number)
        : options_(options), base_(base), places_(places), root_(options.output / "workers" / std::to_string(number)) {
        fs::remove_all(root_);
        game_ = root_ / "game";
        fs::create_directories(game_);
        fs::copy_file(options.program / "brisvale", game_ / "brisvale");
        fs::copy(options.program / "packages", game_ / "packages", fs::copy_options::recursive);
        fs::copy(options.loose / "config", game_ / "config", fs::copy_options::recursive);
        fs::copy_file(options.loose / "language_id.xml", game_ / "language_id.xml");
        write_file(game_ / "brisvale.log.ini", "[!] +*\n[*] +*\n");
        if (!options.logos) {
            // The logo screens only make each start longer.
            const fs::path config = game_ / "config" / "config.cfg.xml";
            std::string text = read_file(config);
            if (const std::size_t at = text.find("show_logo=\"true\""); at != std::string::npos)
                text.replace(at, 17, "show_logo=\"false\"");
            write_file(config, text);
        }
        // The server starts last: should a step above throw, the destructor does not run, and
        // there is no server yet that it would have had to stop.
        server_ = walkthrough::start_x_server(screen_width, screen_height, root_ / "xvfb.out");
    }
    // In main this runs as the worker's thread ends, so the servers are stopped before the workers
    // folder is removed.
    ~Worker() { walkthrough::stop(server_.pid, 5s); }

    Outcome run(const Kind& kind, int copy);

private:
    // Must agree with the XDG_DATA_HOME that run hands to the game, which is home/share under the
    // same root.
    fs::path per_user() const { return root_ / "home" / "share" / product_path; }
    bool xdotool(const std::vector<std::string>& arguments);
    bool click(walkthrough::Point at);
    void play(const Kind& kind, Outcome& outcome, pid_t pid);
    void check(const Kind& kind, const std::string& file, const std::string& damaged, Outcome& outcome);

    const Options& options_;
    const Base& base_;
    const Places& places_;
    fs::path root_, game_;
    walkthrough::XServer server_;
};

// Sends input to this worker's display only. The callers in play ignore the result: input that did
// not arrive shows as a start that gets no further, or as a box that is tried again.
bool Worker::xdotool(const std::vector<std::string>& arguments) {
    Launch launch;
    launch.argv = {"xdotool"};
    launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
    launch.env = {{"DISPLAY", server_.display}};
    launch.output = (root_ / "xdotool.out").string();
    return walkthrough::run(launch, 20s);
}

bool Worker::click(walkthrough::Point at) {
    // One xdotool call does the whole click. The pauses keep the move, the press and the release
    // apart, which would otherwise follow each other at once.
    return xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "sleep", "0.15", "mousedown", "1", "sleep",
                    "0.08", "mouseup", "1"});
}

// The last screen the log reported ready, or empty.
std::string top_screen(const std::string& log) {
    static const std::string mark = "Screen ready: ";
    const std::size_t at = log.rfind(mark);
    if (at == std::string::npos) return {};
    // A line without its newline is still being written, so it gives an empty name instead of a
    // cut one. The next poll finds it whole.
    const std::size_t end = log.find('\n', at);
    return end == std::string::npos ? std::string() : log.substr(at + mark.size(), end - at - mark.size());
}

// Counts matches that do not overlap. The part must not be empty, or the search would stay where
// it is for ever.
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
    return n;
}

// Plays the start: answers each box with its default button, chooses the
// first player when the list shows, and continues the player's game; then
// asks the game to quit as the window manager does.
void Worker::play(const Kind& kind, Outcome& outcome, pid_t pid) {
    using Clock = std::chrono::steady_clock;
    // The phases follow the clicks: menu until the start button is clicked, started until a saved
    // game is offered or a scene opens, continued until the scene of the saved game opens. Kinds
    // that do not continue go from the menu straight to done.
    enum class Phase { menu, started, continued, done } phase = Phase::menu;
    // One limit for the whole way to done, not for each phase; quitting has its own limit further
    // down.
    const auto deadline = Clock::now() + options_.timeout;
    // Answered counts the told lines already dealt with. Cursor is the place in the log from which
    // a new scene is looked for.
    std::size_t answered = 0, cursor = 0;
    bool chose_player = false;
    std::string top;
    // A box_asked at the clock's epoch means that no box is being waited for.
    Clock::time_point top_since = Clock::now(), box_asked{};
    const fs::path log_file = game_ / "brisvale.log";
    while (phase != Phase::done) {
        // Waiting 0 ms only polls. Any end in this loop counts as a crash, even with exit code 0,
        // because the game has not been asked to quit yet.
        if (const auto ended = walkthrough::wait_for(pid, 0ms)) {
            outcome.crashed = true;
            outcome.faults.push_back("the game " + walkthrough::describe(*ended) + " before it was asked to quit");
            return;
        }
        // The process is stopped here, and run still checks the files it leaves.
        if (Clock::now() > deadline) {
            outcome.hung = true;
            outcome.faults.push_back("no progress past \"" + outcome.reached + "\" in " +
                                     std::to_string(options_.timeout.count()) + " s");
            walkthrough::stop(pid, 0ms);
            return;
        }
        std::this_thread::sleep_for(100ms);
        const std::string log = read_file(log_file);
        // A box told something: it waits for its answer.
        if (count_of(log, "player told: ") > answered) {
            // Remembers when an unanswered line was first seen, so that the wait below measures
            // from there and not from each poll.
            if (box_asked == Clock::time_point{}) box_asked = Clock::now();
            // The title is not taken from the log, so each known one is tried. One box is answered
            // a pass: with two told lines and one answered, the next pass looks for the second.
            for (const char* title : {"Player profile", "Saved game", "High scores"}) {
                const std::string window = walkthrough::find_window(server_.display, title, root_ / "xwininfo.out");
                if (window.empty()) continue;
                xdotool({"windowfocus", "--sync", window, "key", "Return"});
                ++answered;
                box_asked = {};
                break;
            }
            // After 20 s without a window the line is counted as answered all the same; otherwise
            // the loop would stay here until the deadline and the rest of the start would go
            // unseen.
            if (box_asked != Clock::time_point{} && Clock::now() - box_asked > 20s) {
                outcome.faults.push_back("a text told to the player showed no box");
                ++answered;
                box_asked = {};
            }
            // No screen is looked at while a box is open, so no click goes to the menu behind it.
            continue;
        }
        const std::string now_top = top_screen(log);
        if (now_top != top) {
            top = now_top;
            top_since = Clock::now();
        }
        // A screen must have been on top for half a second before it is clicked or taken as the
        // end of the way.
        const bool settled = Clock::now() - top_since > 500ms;
        // The game menu may come on top at once: the box took the window's focus.
        const bool scene_entered = log.find("Scene ready: ", cursor) != std::string::npos;
        switch (phase) {
        case Phase::menu:
            if (top == "main_menu" && settled) {
                outcome.reached = "main menu";
                if (!kind.continues) {
                    phase = Phase::done;
                    break;
                }
                // The cursor comes from the log as read before the click, so a scene that the
                // click opens lies after it and cannot be missed.
                cursor = log.size();
                click(places_.start);
                phase = Phase::started;
            } else if (top == "select_player" && settled) {
                outcome.reached = "player list";
                // The list is still on top after a player was chosen, so the start gets no further
                // and ends here.
                if (chose_player) {
                    phase = Phase::done;
                } else {
                    click(places_.first_player);
                    click(places_.choose_player);
                    chose_player = true;
                    // Setting the time 2 s ahead keeps the same list from counting as settled for
                    // 2.5 s, which gives the game time to act on the two clicks. A new screen on
                    // top resets the time as usual.
                    top_since = Clock::now() + 2s;
                }
            } else if (top == "new_player" && settled) {
                outcome.reached = "new player";
                phase = Phase::done;
            }
            break;
        case Phase::started:
            if (top == "new_or_continue_game" && settled) {
                cursor = log.size();
                click(places_.continue_game);
                phase = Phase::continued;
            } else if (scene_entered) {
                outcome.reached = "new game";
                phase = Phase::done;
            }
            break;
        case Phase::continued:
            if (scene_entered) {
                outcome.reached = "continued game";
                phase = Phase::done;
            }
            break;
        case Phase::done: break;
        }
    }
    // From here on the end of the process is expected, and only a late or failed one is a fault.
    std::this_thread::sleep_for(300ms);
    ::kill(pid, SIGTERM);
    const auto ended = walkthrough::wait_for(pid, 20s);
    if (!ended) {
        outcome.hung = true;
        outcome.faults.push_back("the game did not quit within 20 s of being asked");
        walkthrough::stop(pid, 0ms);
        return;
    }
    // Only a normal exit with code 0 passes; an end by a signal or another code counts as a crash
    // while quitting.
    if (!ended->exited || ended->code != 0) {
        outcome.crashed = true;
        outcome.faults.push_back("the game " + walkthrough::describe(*ended) + " as it quit");
    }
}

// Whether any file of the folder holds these bytes.
bool held_anywhere(const std::map<std::string, std::string>& files, const std::string& bytes) {
    // Compares whole contents, so a file counts as kept whatever name it has now.
    return std::any_of(files.begin(), files.end(), [&](const auto& f) { return f.second == bytes; });
}

// Compares the per-user folder after the start with the base, and with what the log says. It runs
// after a crash or a hang too, as those must not cost the player a profile or a save either.
void Worker::check(const Kind& kind, const std::string& file, const std::string& damaged, Outcome& outcome) {
    const auto after = files_of(per_user());
    const std::string log = read_file(game_ / "brisvale.log");
    // A missing file gives empty bytes, which read_names refuses, so a lost names file leads to
    // its backup just as an unreadable one does.
    auto bytes_of = [&after](const std::string& name) {
        const auto found = after.find(name);
        return found == after.end() ? std::string() : found->second;
    };
    // Every profile folder is still there and listed (by the names file, or
    // by its backup where the names file cannot be read).
    auto listed = read_names(bytes_of("profiles/user_names.dat"));
    if (!listed) listed = read_names(bytes_of("profiles/user_names.dat.bak"));
    for (const Record& profile : base_.profiles) {
        const bool folder = fs::is_directory(per_user() / "profiles" / profile.second);
        // Profiles are matched by folder, not by name: a flipped bit in the list may change a name
        // while the profile itself is still there.
        const bool in_list = listed && std::any_of(listed->begin(), listed->end(), [&](const Record& r) {
                                 return r.second == profile.second;
                             });
        // A profile that is both gone and unlisted counts once and is reported as gone.
        if (!folder || !in_list) {
            ++outcome.profiles_lost;
            outcome.faults.push_back("profile \"" + profile.first + "\" (folder " + profile.second + ") " +
                                     (folder ? "is listed no more" : "is gone"));
        }
    }
    // Every readable save of every profile is still kept, under any name of
    // its folder (the rotation moves them).
    for (const auto& [name, bytes] : base_.files) {
        const fs::path path(name);
        // The damaged file is left out, since its base bytes were replaced before the start; the
        // rules for it follow below.
        if (!is_save_name(path.filename().string()) || name == file) continue;
        // Only files in the same folder may stand for the save. Otherwise an equal save of another
        // player would hide a loss.
        std::map<std::string, std::string> folder;
        for (const auto& [other, other_bytes] : after)
            if (fs::path(other).parent_path() == path.parent_path()) folder[other] = other_bytes;
        // If game.sav has moved to game1.sav, its bytes are still found and nothing is lost.
        if (!held_anywhere(folder, bytes)) {
            ++outcome.saves_lost;
            outcome.faults.push_back("the save " + name + " is lost");
        }
    }
    const std::string folder = "profiles/" + base_.last_folder + "/";
    if (kind.is_save) {
        // The damaged save is kept, never rotated in as a backup, never played.
        if (!held_anywhere(after, damaged)) {
            ++outcome.saves_lost;
            outcome.faults.push_back("the damaged save is deleted");
        }
        // A damaged current save never becomes a backup (a damaged backup moves up with the others).
        for (int n = 1; file == folder + "game.sav" && n <= 10; ++n) {
            const std::string backup = folder + "game" + std::to_string(n) + ".sav";
            if (after.count(backup) && after.at(backup) == damaged) {
                ++outcome.saves_lost;
                outcome.faults.push_back("the damaged save became " + backup);
            }
        }
        // Works out from the log which save was played: "(backup 3 of 10)" means game3.sav, and no
        // such text means game.sav. It is a fault only if that is the very file that was damaged.
        if (outcome.reached == "continued game") {
            std::smatch backup;
            const bool older = std::regex_search(log, backup, std::regex("\\(backup ([0-9]+) of 10\\)"));
            const std::string played = folder + (older ? "game" + backup[1].str() : std::string("game")) + ".sav";
            if (played == file) {
                ++outcome.saves_lost;
                outcome.faults.push_back("the damaged " + file + " was played as a sound save");
            }
        }
    } else if (kind.name == "user.dat" || kind.name == "brisvale.hs") {
        // What could not be read is kept beside the fresh file.
        if (!held_anywhere(after, damaged) && log.find("player told: ") != std::string::npos) {
            outcome.faults.push_back("the damaged " + file + " is deleted");
            ++outcome.untold;
        }
    }
    // Every save left holds the bytes its digest names (or has none).
    for (const auto& [name, bytes] : after) {
        // Saves without a .sum file beside them are passed over.
        if (!is_save_name(fs::path(name).filename().string()) || !after.count(name + ".sum")) continue;
        const std::string sum = after.at(name + ".sum");
        // Only the size is compared, not the digest: the text from position 33 to the end of the
        // line must be the save's length in decimal. A .sum file under 36 bytes counts as a
        // mismatch.
        if (sum.size() < 36 || sum.substr(33, sum.find('\n') - 33) != std::to_string(bytes.size())) {
            // The damaged save is let off, since its bytes were changed without touching its .sum
            // file.
            if (bytes != damaged) outcome.faults.push_back(name + " does not match its digest's size");
        }
    }
    // A damaged names list or high-score table read as sound, so that what the game keeps differs
    // (a name with a bit flipped reads as another name): counted, not a fault of the start.
    if (kind.name == "user_names.dat" && log.find("comes from its backup") == std::string::npos &&
        log.find("it is listed again") == std::string::npos &&
        read_names(bytes_of(file)) != read_names(base_.files.at(file))) {
        // Reached when the log has neither text about a repair of the list and the file now reads
        // differently from the base. A file that is unreadable on one side only differs as well.
        outcome.read_damaged = true;
    }
    // The same test for the table; the log text rules out the case where the game noticed the
    // damage and set the file aside.
    if (kind.name == "brisvale.hs" && log.find("unreadable; kept as .bak") == std::string::npos &&
        read_high_scores(bytes_of(file)) != read_high_scores(base_.files.at(file))) {
        outcome.read_damaged = true;
    }
    // What the game found unreadable and passed over, the player was told.
    outcome.told = log.find("player told: ") != std::string::npos;
    // Pieces of log lines, cut so that file names and other changing parts fall outside them.
    static const char* passed_over[] = {"\" unreadable: ", "\" cannot be read; it is kept as", "\" cannot be read (",
                                        "unreadable; kept as .bak", "names the folder"};
    for (const char* mark : passed_over)
        if (log.find(mark) != std::string::npos && !outcome.told) {
            ++outcome.untold;
            outcome.faults.push_back(std::string("untold: the log says ") + mark);
            // One match is enough, so a start adds at most one here however many files were passed
            // over.
            break;
        }
}

// One start from a fresh per-user folder: lay out the base, damage one file, play, check, and keep
// the files if there was a fault. The log and the folder belong to the worker, so its runs must
// follow one another.
Outcome Worker::run(const Kind& kind, int copy) {
    Outcome outcome;
    outcome.kind = kind.name;
    outcome.copy = copy;
    const fs::path home = root_ / "home";
    // Removes what the start before left, such as rotated saves and backups, which check would
    // otherwise take for this start's.
    fs::remove_all(home);
    for (const auto& [name, bytes] : base_.files) write_file(per_user() / name, bytes);
    std::string file = kind.file;
    if (const std::size_t at = file.find("{last}"); at != std::string::npos) file.replace(at, 6, base_.last_folder);
    // Each copy's damage depends on the seed, the kind and the copy only.
    std::seed_seq seeds{options_.seed, static_cast<std::uint64_t>(std::hash<std::string>{}(kind.name)),
                        static_cast<std::uint64_t>(copy)};
    // The generator does not depend on which worker runs the copy or when, so a single copy can be
    // repeated with the same seed. The value of std::hash is up to the standard library, so
    // another library may give other damage.
    std::mt19937_64 random(seeds);
    const std::string damaged = damage(base_.files.at(file), random, outcome.how);
    write_file(per_user() / file, damaged);
    // An old log would show play the screens and boxes of the start before.
    fs::remove(game_ / "brisvale.log");
    Launch launch;
    launch.argv = {(game_ / "brisvale").string()};
    launch.folder = game_.string();
    launch.output = (root_ / "game.out").string();
    fs::remove(root_ / "game.out");
    // All folders given here lie in the worker's home, which is wiped before each start. The dummy
    // audio driver lets the game run without a sound device.
    launch.env = {{"HOME", home.string()},   {"XDG_DATA_HOME", (home / "share").string()},
                  {"TMPDIR", home.string()}, {"DISPLAY", server_.display},
                  {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}};
    const pid_t pid = walkthrough::start(launch);
    // Nothing ran, so there is nothing to check; the fault alone marks the copy.
    if (pid < 0) {
        outcome.faults.push_back("cannot start the game");
        return outcome;
    }
    const auto started = std::chrono::steady_clock::now();
    play(kind, outcome, pid);
    // The time includes the wait for the game to quit, but not the check.
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    check(kind, file, damaged, outcome);
    if (!outcome.faults.empty()) {
        // A failing copy keeps its files: the damaged per-user folder after the start, the log, the output.
        const fs::path kept = options_.output / "faults" / (kind.name + "-" + std::to_string(copy));
        fs::remove_all(kept);
        fs::create_directories(kept);
        fs::copy(home, kept / "home", fs::copy_options::recursive);
        write_file(kept / "damaged", damaged);
        fs::copy_file(game_ / "brisvale.log", kept / "brisvale.log", fs::copy_options::overwrite_existing);
        fs::copy_file(root_ / "game.out", kept / "game.out", fs::copy_options::overwrite_existing);
    }
    return outcome;
}

// The status 2 tells wrong arguments from 1, which stands for a fault or an exception.
int usage() {
    std::cerr << "usage: bv_damage_campaign --program <folder> --loose <folder> --output <folder>\n"
                 "                          [--base <per-user folder> | --players <walkthrough>]\n"
                 "                          [--copies N] [--jobs N] [--seed N] [--kinds a,b] [--timeout <seconds>]\n"
                 "                          [--logos]\n";
    return 2;
}

// The per-user folder the players walkthrough leaves, played once by the walkthrough runner.
fs::path make_base(const Options& options, const char* self) {
    // The runner is looked for beside this program, by the path in argv[0], so the two must stand
    // in the same folder.
    const fs::path runner = fs::path(self).parent_path() / "bv_walkthrough";
    const fs::path output = options.output / "base";
    Launch launch;
    launch.argv = {runner.string(), "--program", options.program.string(), "--loose", options.loose.string(),
                   "--output", output.string(), options.players_walk.string()};
    launch.output = (options.output / "base.out").string();
    std::cout << "playing " << options.players_walk.string() << " for the base per-user folder" << std::endl;
    std::string why;
    if (!walkthrough::run(launch, 600s, &why))
        throw std::runtime_error("the players walkthrough failed (" + why + "); see " + launch.output);
    // The walkthrough's output folder is laid out like a worker's root, with the per-user folder
    // under home/share.
    return output / "home" / "share" / product_path;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    // The default comes from the build; --players replaces it.
    options.players_walk = fs::path(BV_CAMPAIGN_SOURCE_DIR) / "players.walk";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        // Takes the next argument and moves i past it, so it may be called only after has_value
        // was tested. Text without digits reads as 0, which copies, jobs and timeout refuse. The
        // exception leads to the usage text below.
        auto number = [&](long least, long most) {
            const long value = std::strtol(argv[++i], nullptr, 10);
            if (value < least || value > most) throw std::invalid_argument(arg);
            return value;
        };
        try {
            // The output folder is made absolute because the game is started in a folder of its
            // own, with paths built from this one.
            if (arg == "--program" && has_value) options.program = argv[++i];
            else if (arg == "--loose" && has_value) options.loose = argv[++i];
            else if (arg == "--output" && has_value) options.output = fs::absolute(argv[++i]);
            else if (arg == "--base" && has_value) options.base = argv[++i];
            else if (arg == "--players" && has_value) options.players_walk = argv[++i];
            else if (arg == "--logos") options.logos = true;
            else if (arg == "--copies" && has_value) options.copies = static_cast<int>(number(1, 100000));
            else if (arg == "--jobs" && has_value) options.jobs = static_cast<int>(number(1, 16));
            else if (arg == "--seed" && has_value) options.seed = static_cast<std::uint64_t>(number(0, 1L << 40));
            else if (arg == "--timeout" && has_value) options.timeout = std::chrono::seconds(number(10, 3600));
            else if (arg == "--kinds" && has_value) {
                std::istringstream list(argv[++i]);
                // The list is split at commas; the set drops a name given twice, which the size
                // test further down relies on.
                for (std::string kind; std::getline(list, kind, ',');) options.kinds.insert(kind);
            } else return usage();
        } catch (const std::invalid_argument&) {
            return usage();
        }
    }
    if (options.program.empty() || options.loose.empty() || options.output.empty()) return usage();
    std::vector<const Kind*> kinds;
    for (const Kind& kind : all_kinds())
        if (options.kinds.empty() || options.kinds.count(kind.name)) kinds.push_back(&kind);
    // Fewer kinds found than asked for means that a name is unknown: "user.dat,abc" asks for 2 and
    // finds 1.
    if (kinds.empty() || kinds.size() < options.kinds.size()) {
        std::cerr << "kinds: user_names.dat, last_logged_user.dat, brisvale.hs, user.dat, game.sav, game1.sav\n";
        return 2;
    }
    try {
        fs::create_directories(options.output);
        // Kept copies of an earlier campaign go, so that the folder shows only this one's faults.
        fs::remove_all(options.output / "faults");
        const fs::path base_folder = options.base.empty() ? make_base(options, argv[0]) : options.base;
        // Read once before the threads start and constant from then on, so the workers share it
        // without a lock.
        const Base base = read_base(base_folder);
        Places places;
        {
            // The block lets go of the packed data before the workers start; only the four points
            // are kept.
            walkthrough::GameData data(options.program / "packages", screen_width, screen_height);
            places = {data.button("main_menu/start").centre(), data.button("new_or_continue_game/continue").centre(),
                      data.button("select_player/slots/slot_1").centre(), data.button("select_player/ok").centre()};
        }
        std::vector<std::pair<const Kind*, int>> work;
        // The copies are the outer loop, so the kinds take turns and a campaign that is broken off
        // has tried them about equally often.
        for (int copy = 0; copy < options.copies; ++copy)
            for (const Kind* kind : kinds) work.emplace_back(kind, copy);
        // Sized beforehand, so each worker can write to its own index without the vector moving.
        std::vector<Outcome> outcomes(work.size());
        // Each increment hands an index to exactly one worker; a fast worker simply takes more.
        std::atomic<std::size_t> next{0};
        // Guards the console and the results file, so that the lines of different workers do not
        // mix.
        std::mutex print;
        std::ofstream results(options.output / "results.tsv");
        results << "kind\tcopy\tdamage\treached\tseconds\tcrashed\thung\tprofiles lost\tsaves lost\ttold\tuntold\t"
                   "read damaged\tfaults\n";
        std::vector<std::thread> threads;
        for (int j = 0; j < options.jobs; ++j)
            threads.emplace_back([&, j] {
                // Built inside the thread, so that the workers set up side by side and one that
                // fails ends only itself.
                std::unique_ptr<Worker> worker;
                try {
                    worker = std::make_unique<Worker>(options, base, places, j);
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> guard(print);
                    std::cerr << "worker " << j << ": " << e.what() << std::endl;
                    // No work has been taken yet, so the other workers can still do all of it.
                    return;
                }
                for (std::size_t i; (i = next++) < work.size();) {
                    Outcome outcome = worker->run(*work[i].first, work[i].second);
                    // Taken only after the run, so the starts themselves overlap; it is held until
                    // the outcome is stored.
                    std::lock_guard<std::mutex> guard(print);
                    std::string faults;
                    for (const std::string& fault : outcome.faults) faults += (faults.empty() ? "" : "; ") + fault;
                    // The row is flushed at its end, so the results so far can be read while the
                    // campaign goes on. Rows stand in the order the starts end, not in the order
                    // of the copies.
                    results << outcome.kind << '\t' << outcome.copy << '\t' << outcome.how << '\t' << outcome.reached
                            << '\t' << outcome.seconds << '\t' << outcome.crashed << '\t' << outcome.hung << '\t' << outcome.profiles_lost << '\t'
                            << outcome.saves_lost << '\t' << outcome.told << '\t' << outcome.untold << '\t' << outcome.read_damaged << '\t' << faults
                            << std::endl;
                    if (!faults.empty())
                        std::cout << outcome.kind << " copy " << outcome.copy << " (" << outcome.how << "): " << faults
                                  << std::endl;
                    outcomes[i] = std::move(outcome);
                }
            });
        // The outcomes may be read without the lock only once all threads have ended.
        for (std::thread& thread : threads) thread.join();
        // The table: a row per kind.
        std::ostringstream table;
        table << std::left << std::setw(22) << "kind" << std::right << std::setw(7) << "starts" << std::setw(9)
              << "crashes" << std::setw(7) << "hangs" << std::setw(15) << "profiles lost" << std::setw(12)
              << "saves lost" << std::setw(7) << "told" << std::setw(8) << "untold" << std::setw(14)
              << "read damaged" << std::setw(11) << "continued" << "\n";
        bool clean = true;
        for (const Kind* kind : kinds) {
            int starts = 0, crashes = 0, hangs = 0, profiles = 0, saves = 0, told = 0, untold = 0, damaged = 0,
                continued = 0;
            for (const Outcome& o : outcomes) {
                if (o.kind != kind->name) continue;
                ++starts;
                crashes += o.crashed;
                hangs += o.hung;
                // Counts starts, not things lost: a start that lost three profiles adds 1. The
                // same holds for the saves and the untold below.
                profiles += o.profiles_lost > 0;
                saves += o.saves_lost > 0;
                told += o.told;
                untold += o.untold > 0;
                damaged += o.read_damaged;
                continued += o.reached == "continued game";
                // A single fault in any start makes the campaign fail. Damage that was read as
                // sound does not, as it leaves no text in faults.
                clean = clean && o.faults.empty();
            }
            table << std::left << std::setw(22) << kind->name << std::right << std::setw(7) << starts << std::setw(9)
                  << crashes << std::setw(7) << hangs << std::setw(15) << profiles << std::setw(12) << saves
                  << std::setw(7) << told << std::setw(8) << untold << std::setw(14) << damaged << std::setw(11)
                  << continued << "\n";
        }
        std::cout << table.str();
        // The same table that was printed, kept for later.
        write_file(options.output / "summary.txt", table.str());
        if (!clean) std::cout << "the copies with a fault are kept in " << (options.output / "faults").string() << "\n";
        // The threads have ended by now, so no game or server still uses these folders. An
        // exception before this point leaves them in place.
        fs::remove_all(options.output / "workers");
        return clean ? 0 : 1;
    } catch (const std::exception& e) {
        // Failures in the preparation end here too, such as a base without players or a
        // walkthrough that failed.
        std::cerr << "bv_damage_campaign: " << e.what() << std::endl;
        return 1;
    }
}
