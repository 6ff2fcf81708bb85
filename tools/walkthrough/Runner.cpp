/*
 * Plays a script of steps against the game, in a folder of its own and on its own X server, and
 * judges the run by the game's log, screenshots and per-user files. Set-up copies the game, starts
 * the server and then the game; the steps follow in order. Input steps first move the log cursor
 * to the end, so later line waits find what the input caused. A failed step ends the script, while
 * error lines and bad exits are collected; either makes the result 1. The children's pids are
 * mirrored in globals for the signal handler.
 */
#include "Runner.h"

#include "GameData.h"
#include "Pictures.h"
#include "Processes.h"
#include "Script.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace walkthrough {

namespace {

// The X server, GameData and the bounds check in point_at() share this size, so places worked out
// from the data fit the real screen.
constexpr int screen_width = 1024;
constexpr int screen_height = 768;
// A screenshot that does not match is taken again this often, for this long.
constexpr auto screenshot_every = std::chrono::milliseconds(250);
// Counting the pauses alone, 24 of 250 ms fit in, which makes 25 takes at most; the time spent
// taking them lowers that.
constexpr auto screenshot_patience = std::chrono::milliseconds(6000);

// The children a signal to the runner must take down with it.
volatile sig_atomic_t x_server_pid = 0;
// A signal handler cannot reach the Run object, so these repeat its pids. They must go back to 0
// as soon as a child is reaped, because the system may give its number to another process.
volatile sig_atomic_t game_pid = 0;

// Uses just kill and _exit, which are allowed in a signal handler. No destructor runs, so the
// run's folder stays. The exit code follows the shell's habit: SIGTERM, 15, gives 143.
extern "C" void on_signal(int signal) {
    if (game_pid > 0) ::kill(game_pid, SIGKILL);
    if (x_server_pid > 0) ::kill(x_server_pid, SIGKILL);
    ::_exit(128 + signal);
}

// A file that cannot be opened reads as empty text, so the log can be polled before the game has
// created it.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces what the file held. The unnamed stream closes at the end of its statement, so the text
// is written out before the next step reads it or starts the game.
void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A type of its own lets play() tell a failed step, which deserves a last screenshot and a log
// check, from a set-up error.
struct StepFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Glob of one path component: '*' matches any run of characters.
bool component_matches(const std::string& pattern, const std::string& name) {
    std::size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == name[n]) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the star and where its run began, and first lets the star match nothing.
            star = p++, mark = n;
        } else if (star != std::string::npos) {
            // A mismatch after a star lets it take one more character and tries again from there.
            // For "a*c" and "abcc" the star takes "b", then "bc", and the last c closes the match.
            p = star + 1, n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up; the pattern must be too, or "ab" would match "a".
    return p == pattern.size();
}

// Walks the pattern folder by folder: the matches of one component are the places searched for the
// next. A pattern without components yields the base itself.
std::vector<fs::path> matching_files(const fs::path& base, const std::string& pattern) {
    std::vector<fs::path> current{base};
    std::istringstream parts(pattern);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") throw StepFailure("a per-user path stays in the per-user folder: " + pattern);
        std::vector<fs::path> next;
        for (const fs::path& folder : current) {
            // With an error code, a missing folder or a plain file in the middle of the path adds
            // no matches instead of throwing.
            std::error_code error;
            if (part.find('*') == std::string::npos) {
                if (fs::exists(folder / part, error)) next.push_back(folder / part);
                continue;
            }
            for (const auto& entry : fs::directory_iterator(folder, error))
                if (component_matches(part, entry.path().filename().string())) next.push_back(entry.path());
        }
        // Directory order is not defined; sorting makes the first match, which expect_file()
        // examines, the same on each run.
        std::sort(next.begin(), next.end());
        current = std::move(next);
    }
    return current;
}

// One playing of one script. It owns the two child processes and stops them in its destructor.
// game_ is positive while a child may be running and goes back to -1, together with game_pid,
// wherever that child is reaped.
class Run {
public:
    explicit Run(const Options& options) : options_(options) {}
    ~Run() { shut_down(); }

    int play();

private:
    using Clock = std::chrono::steady_clock;

    void prepare();
    void start_x_server();
    void start_game();
    void end_game(bool expect_running);
    void shut_down();
    void check_log(const std::string& log, int run);
    // Reads the whole file each time. Offsets such as cursor_ stay valid because the log is
    // removed only in start_game(), which also resets the cursor.
    std::string log() const { return read_text(game_folder_ / "brisvale.log"); }
    fs::path product_folder() const;
    void check_time() const;

    void perform(const Step& step);
    void wait_for_line(const std::string& line, std::chrono::milliseconds timeout, bool whole_line);
    void wait_for_exit(std::chrono::milliseconds timeout);
    // Until a message box of this title shows; it takes the keys pressed next.
    void wait_for_box(const std::string& title, std::chrono::milliseconds timeout);
    // Until the last screen the log reported ready is this one.
    void wait_for_top_screen(const std::string& screen, std::chrono::milliseconds timeout);
    void pause(std::chrono::milliseconds time);
    void xdotool(std::vector<std::string> arguments);
    void point_at(Point at, bool click);
    // The place of "<kind> <name>"; a slot may give the slots the open panel shows.
    Point place_of(const std::string& kind, const std::string& name, const std::string* shown_word = nullptr);
    // A press at one place, the pointer moved there in steps, a release at the other.
    void drag(Point from, Point to);
    // The pointer to and fro between two places until the time is over, back
    // at the first; held, with the button down all the while.
    void sweep(Point from, Point to, std::chrono::milliseconds time, bool held);
    void keep_apart_from_last_press(Point at);
    // Compared with its kept reference, or with the run's earlier screenshot "like".
    void screenshot(const std::string& name, const std::string& like, const Tolerance& tolerance);
    void take_screenshot(const fs::path& file);
    void expect_file(const Step& step);
    void mark(const std::string& name);
    std::chrono::milliseconds timeout_of(const Step& step, std::size_t index) const;

    // A reference, so the options must outlive the run.
    const Options& options_;
    Script script_;
    fs::path root_, game_folder_, home_, references_;
    // Set when the caller named the output folder or a screenshot differs; play() deletes root_
    // only after a pass with this false.
    bool keep_output_ = false;
    std::string display_;
    pid_t x_server_ = -1;
    pid_t game_ = -1;
    int run_number_ = 0;
    std::size_t cursor_ = 0;     // where the next wait starts reading the log
    std::string scene_;          // the last scene waited for
    std::optional<Point> pointer_; // where the last step put the pointer
    // Place and time of the last press of the button. For a drag the place is where the button
    // went down, not where it was released.
    std::optional<std::pair<Point, Clock::time_point>> last_click_;
    std::vector<std::string> expected_errors_; // texts of the error lines this run may log
    std::string box_;            // the title of the message box that has the keys
    std::unique_ptr<GameData> data_;
    Clock::time_point deadline_;
    // What went wrong so far; an entry does not stop the script by itself. The run passes if this
    // is empty at the end.
    std::vector<std::string> failures_;
};

// Takes the folder from the game's own log, so the game must have been started and have written
// that line. The log stays after a quit, so this also works between two runs of the game.
fs::path Run::product_folder() const {
    static const std::regex pattern("System's product path: ([^\n]*)");
    std::smatch match;
    const std::string text = log();
    if (!std::regex_search(text, match, pattern)) throw StepFailure("the log does not name the per-user folder");
    const fs::path folder = match[1].str();
    // It must be the scratch per-user folder, nothing else.
    const std::string inside = fs::weakly_canonical(folder).string();
    if (inside.rfind(fs::weakly_canonical(home_).string(), 0) != 0)
        throw StepFailure("the per-user folder " + inside + " lies outside the scratch home");
    return folder;
}

// Called between waits and steps; it does not interrupt a command already running, which has its
// own time-out.
void Run::check_time() const {
    if (Clock::now() > deadline_)
        throw StepFailure("the walkthrough took longer than " + std::to_string(options_.total.count()) + " s");
}

void Run::prepare() {
    const std::string name = options_.script.stem().string();
    references_ = options_.references.empty() ? options_.script.parent_path() / name : options_.references;
    if (options_.output.empty()) {
        // mkdtemp replaces the six X in place, so it needs a writable string, and root_ is taken
        // from it afterwards.
        std::string pattern = (fs::temp_directory_path() / ("walkthrough_" + name + "_XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
        root_ = pattern;
    } else {
        // Made absolute because the game runs in another working folder, where a relative HOME or
        // program path would lead elsewhere.
        root_ = fs::absolute(options_.output);
        keep_output_ = true;
        // A named folder may hold an earlier run. copy_file refuses an existing target, old
        // screenshots could pass for this run's in a "like" comparison, and mark() appends to
        // marks.txt. Other files in the folder are left alone.
        fs::remove_all(root_ / "game");
        fs::remove_all(root_ / "home");
        fs::remove_all(root_ / "screenshots");
        fs::remove(root_ / "marks.txt");
        fs::create_directories(root_);
    }
    game_folder_ = root_ / "game";
    home_ = root_ / "home";
    fs::create_directories(game_folder_);
    fs::create_directories(home_ / "share");
    fs::create_directories(root_ / "screenshots");
    // The program folder as the build leaves it: the program, its packages
    // and the loose files from the demo's sources.
    fs::copy_file(options_.program_folder / "brisvale", game_folder_ / "brisvale");
    fs::copy(options_.program_folder / "packages", game_folder_ / "packages", fs::copy_options::recursive);
    fs::copy(options_.loose_files / "config", game_folder_ / "config", fs::copy_options::recursive);
    fs::copy_file(options_.loose_files / "language_id.xml", game_folder_ / "language_id.xml");
    // Every channel open: the waits read the info lines, the checks the errors.
    write_text(game_folder_ / "brisvale.log.ini", "[!] +*\n[*] +*\n");
    // Reads the copied packages, the same ones the started game finds in its folder.
    data_ = std::make_unique<GameData>(game_folder_ / "packages", screen_width, screen_height);
    if (data_->mounted() == 0) throw std::runtime_error("no package found in " + (game_folder_ / "packages").string());
}

void Run::start_x_server() {
    // The qualified name reaches the free function; inside the class the plain name means this
    // method.
    const XServer server = walkthrough::start_x_server(screen_width, screen_height, root_ / "xvfb.out");
    x_server_ = server.pid;
    x_server_pid = x_server_;
    display_ = server.display;
    std::cout << "X server on display " << display_ << "\n";
}

void Run::start_game() {
    ++run_number_;
    // An old log would satisfy the waits with lines of the previous run. end_game() and
    // wait_for_exit() have saved a copy under the run's number by then.
    fs::remove(game_folder_ / "brisvale.log");
    Launch launch;
    launch.argv = {(game_folder_ / "brisvale").string()};
    launch.argv.insert(launch.argv.end(), options_.game_arguments.begin(), options_.game_arguments.end());
    launch.folder = game_folder_.string();
    launch.keep_preload = true;
    launch.output = (root_ / ("game-" + std::to_string(run_number_) + ".out")).string();
    // Home, data and temporary folders all lie under the run's folder, so the player's own files
    // stay out of play. SDL's dummy driver needs no sound device.
    launch.env = {{"HOME", home_.string()},         {"XDG_DATA_HOME", (home_ / "share").string()},
                  {"TMPDIR", home_.string()},       {"DISPLAY", display_},
                  {"SDL_VIDEODRIVER", "x11"},       {"SDL_AUDIODRIVER", "dummy"}};
    game_ = start(launch);
    game_pid = game_;
    if (game_ < 0) throw StepFailure("cannot start the game");
    // The new log starts at offset 0, and scenes, excused errors and boxes belong to the previous
    // process. pointer_ is kept, since the X server runs on and the pointer stays where it was.
    cursor_ = 0;
    scene_.clear();
    expected_errors_.clear();
    box_.clear();
    std::cout << "game started (run " << run_number_ << ")\n";
}

// Saves the log under the run's number and records its lines with "error: " as failures, unless
// they hold a text that an "expect error" step has named. It looks at the whole log when the game
// ends, so such a step also excuses lines logged before it. It must run before start_game(), which
// clears those texts.
void Run::check_log(const std::string& text, int run) {
    write_text(root_ / ("brisvale-" + std::to_string(run) + ".log"), text);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.find("error: ") != std::string::npos &&
            std::none_of(expected_errors_.begin(), expected_errors_.end(),
                         [&line](const std::string& text) { return line.find(text) != std::string::npos; }))
            failures_.push_back("run " + std::to_string(run) + " log line " + std::to_string(number) + ": " + line);
    }
}

// Asks the game to quit as the window manager would and checks how it ended.
void Run::end_game(bool expect_running) {
    if (game_ < 0) return;
    // stop() sends SIGTERM and allows 20 s; a game that had to be killed shows up as ended by a
    // signal and counts as a failure. If expect_running is false the game must have ended already,
    // since the result is used without a check.
    const Ended ended = expect_running ? stop(game_, 20s) : *wait_for(game_, 0ms);
    game_ = -1;
    game_pid = 0;
    check_log(log(), run_number_);
    if (!ended.exited || ended.code != 0) failures_.push_back("the game " + describe(ended));
}

// Stops what still runs, without judging log or exit code. The game goes first, because it is
// drawing on the server. The pids are reset, so the call from the destructor after the one in
// play() does nothing.
void Run::shut_down() {
    if (game_ > 0) {
        stop(game_, 5s);
        game_ = -1;
        game_pid = 0;
    }
    if (x_server_ > 0) {
        stop(x_server_, 5s);
        x_server_ = -1;
        x_server_pid = 0;
    }
}

// Finds the wanted text at or after cursor_ and moves cursor_ behind its line, so a second wait
// for the same text needs a new line. The log is read again every 50 ms until the time-out, the
// run's deadline or the end of the game.
void Run::wait_for_line(const std::string& wanted, std::chrono::milliseconds timeout, bool whole_line) {
    const auto until = Clock::now() + timeout;
    for (;;) {
        const std::string text = log();
        std::size_t at = cursor_;
        while ((at = text.find(wanted, at)) != std::string::npos) {
            const std::size_t end = text.find('\n', at);
            if (end == std::string::npos) break; // not written out yet
            // With whole_line the text must reach the end of its line: "Screen ready: map" is not
            // satisfied by "Screen ready: map2". Text before it, such as a time stamp, does not
            // matter.
            if (!whole_line || end == at + wanted.size()) {
                cursor_ = end + 1;
                return;
            }
            at = end;
        }
        // This check reaps an ended game, so the pids are dropped at once and the log is judged
        // here; end_game() will then find nothing to do.
        if (game_ > 0)
            if (const auto ended = wait_for(game_, 0ms)) {
                game_ = -1;
                game_pid = 0;
                check_log(text, run_number_);
                throw StepFailure("the game " + describe(*ended) + " while waiting for \"" + wanted + "\"");
            }
        if (Clock::now() > until) throw StepFailure("\"" + wanted + "\" did not come in time");
        check_time();
        std::this_thread::sleep_for(50ms);
    }
}

void Run::wait_for_top_screen(const std::string& screen, std::chrono::milliseconds timeout) {
    const std::string mark = "Screen ready: ";
    const auto until = Clock::now() + timeout;
    for (;;) {
        const std::string text = log();
        // The last report counts, wherever cursor_ stands, and cursor_ is not moved. The newline
        // is part of the comparison, so neither a longer name nor a half-written line passes.
        const std::size_t at = text.rfind(mark);
        if (at != std::string::npos && text.compare(at + mark.size(), screen.size() + 1, screen + "\n") == 0) return;
        if (Clock::now() > until) throw StepFailure("the screen \"" + screen + "\" did not come on top in time");
        check_time();
        std::this_thread::sleep_for(50ms);
    }
}

void Run::wait_for_exit(std::chrono::milliseconds timeout) {
    if (game_ < 0) throw StepFailure("the game is not running");
    // The wait is cut to what is left of the whole run's time. If that is negative, wait_for()
    // still checks once.
    const auto ended = wait_for(game_, std::min(timeout, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                             deadline_ - Clock::now())));
    if (!ended) throw StepFailure("the game did not end in time");
    game_ = -1;
    game_pid = 0;
    check_log(log(), run_number_);
    // A bad exit is recorded but does not throw, so the script goes on and may start the game
    // again.
    if (!ended->exited || ended->code != 0) failures_.push_back("the game " + describe(*ended));
}

// Looks for the window by title every 200 ms, slower than the log waits because each look starts a
// process. Once found, the window gets the keyboard focus, and box_ tells the next "press" step to
// hand the focus back.
void Run::wait_for_box(const std::string& title, std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    for (;;) {
        if (game_ < 0) throw StepFailure("the game is not running");
        const std::string window = find_window(display_, title, root_ / "xwininfo.out");
        if (!window.empty()) {
            xdotool({"windowfocus", "--sync", window});
            box_ = title;
            return;
        }
        // A game that ends before its box shows would otherwise use up the whole time-out.
        if (const auto ended = wait_for(game_, 0ms)) {
            game_ = -1;
            game_pid = 0;
            check_log(log(), run_number_);
            throw StepFailure("the game " + describe(*ended) + " while waiting for the box \"" + title + "\"");
        }
        if (Clock::now() > until) throw StepFailure("the box \"" + title + "\" did not show in time");
        check_time();
        std::this_thread::sleep_for(200ms);
    }
}

// The deadline is looked at before the sleep, so a long pause can run past it; the next check
// notices.
void Run::pause(std::chrono::milliseconds time) {
    check_time();
    std::this_thread::sleep_for(time);
}

// Runs one xdotool process with a chain of commands, so the sleeps among the arguments keep the
// timing inside it. They count towards the 20 s after which the command is killed and the step
// fails.
void Run::xdotool(std::vector<std::string> arguments) {
    if (game_ < 0) throw StepFailure("the game is not running");
    Launch launch;
    launch.argv = {"xdotool"};
    launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
    launch.env = {{"DISPLAY", display_}};
    launch.output = (root_ / "xdotool.out").string();
    std::string why;
    if (!run(launch, 20s, &why)) throw StepFailure(why);
}

// A press and a release without moving, after the game has seen the pointer
// arrive: a pointer already there moves off by a pixel first, so that what
// came up under it since sees it come.
void Run::point_at(Point at, bool click) {
    if (at.x < 0 || at.y < 0 || at.x >= screen_width || at.y >= screen_height)
        throw StepFailure("the place (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ") is off the screen");
    std::vector<std::string> arguments;
    // At (100, 50) the pointer goes to (99, 50) and back; at the left edge, x 0, it goes to 1 and
    // back.
    if (pointer_ && pointer_->x == at.x && pointer_->y == at.y)
        arguments = {"mousemove", std::to_string(at.x > 0 ? at.x - 1 : at.x + 1), std::to_string(at.y), "sleep", "0.05"};
    arguments.insert(arguments.end(), {"mousemove", std::to_string(at.x), std::to_string(at.y), "sleep", "0.15"});
    pointer_ = at;
    // Waits before the pointer is sent off, so the movement and the press stay together in one
    // xdotool run.
    if (click) keep_apart_from_last_press(at);
    if (click) arguments.insert(arguments.end(), {"mousedown", "1", "sleep", "0.08", "mouseup", "1", "sleep", "0.05"});
    xdotool(arguments);
    // Noted after xdotool has returned, so the gap to the next press is counted from the release.
    if (click) last_click_ = {at, Clock::now()};
}

// Turns the words of a step into a screen position. Buttons and slots come from the game data
// alone; the other kinds also need the scene last waited for. Some places are known only to the
// running game and are read from its log, so this may wait. It sends no input.
Point Run::place_of(const std::string& kind, const std::string& name, const std::string* shown_word) {
    try {
        if (kind == "button") return data_->button(name).centre();
        if (kind == "slot") {
            const std::optional<double> n = seconds_of(name);
            // Without a count, the panel is taken to show just as many slots as the number asked
            // for. Both numbers are held to 1 <= slot <= shown <= 64.
            const std::optional<double> shown = shown_word ? seconds_of(*shown_word) : n;
            if (!n || *n < 1 || *n > 64) throw StepFailure("a slot is numbered from 1");
            if (!shown || *shown < *n || *shown > 64) throw StepFailure("the open panel shows at least that slot");
            return data_->slot(static_cast<int>(*n), static_cast<int>(*shown)).centre();
        }
        if (scene_.empty()) throw StepFailure("click an object, a dialog or a board only after waiting for its scene");
        if (kind == "dialog") return data_->dialog(scene_, name).centre();
        if (kind == "keypad") return data_->keypad(scene_, name).centre();
        // The game tells where it draws a lock's socket once the board is made, and an answer once its
        // page is shown.
        const auto told = [this](const auto& place, const std::string& what) {
            // Asks the log again every 50 ms for up to 30 s, since the step may come before the
            // game has written the place.
            const auto until = Clock::now() + 30s;
            for (;;) {
                if (const auto found = place()) return *found;
                if (Clock::now() > until) throw StepFailure("the game did not show " + what);
                check_time();
                std::this_thread::sleep_for(50ms);
            }
        };
        if (kind == "board") {
            // The board's name is the part before the first '/': "door/2" asks for "door", and a
            // name without a slash is used whole. Only this board type takes its place from the
            // log.
            if (data_->board_type(scene_, name.substr(0, name.find('/'))) != "inventory_item_lock")
                return data_->board(scene_, name);
            return told([&] { return spot_place(log(), name); }, "the spot " + name);
        }
        if (kind == "answer") {
            const std::string node = data_->answer(scene_, name);
            return told([&] {
                const std::optional<Rect> place = answer_place(log(), node);
                return place ? std::optional<Point>(place->centre()) : std::nullopt;
            }, "the answer " + node);
        }
        // Whatever kind is left counts as an object. The log is consulted too, because an object
        // dropped during play may no longer lie where the data puts it.
        return data_->object(scene_, name, dropped_place(log(), scene_, name));
    } catch (const StepFailure&) {
        // StepFailure is a std::exception too, so it has to be caught first to pass through
        // unchanged. Other errors become step failures, which makes play() take its screenshot and
        // check the log.
        throw;
    } catch (const std::exception& e) {
        throw StepFailure(e.what());
    }
}

// Two presses close in time and place are a double click to SDL (500 ms, 32
// pixels by default): a step's press is a single one.
void Run::keep_apart_from_last_press(Point at) {
    if (!last_click_) return;
    const auto& [where, when] = *last_click_;
    const auto since = Clock::now() - when;
    // The limit of 600 ms leaves a margin over SDL's 500. A press 200 ms after the last one,
    // within 32 pixels both ways, waits another 400 ms; one further off goes ahead at once.
    if (std::abs(where.x - at.x) <= 32 && std::abs(where.y - at.y) <= 32 && since < 600ms)
        pause(std::chrono::duration_cast<std::chrono::milliseconds>(600ms - since));
}

// The game sees the press where the pointer came to rest, then the pointer's
// way in steps of a frame or two, then the release where it ends.
void Run::drag(Point from, Point to) {
    // Moves there without pressing, so the game sees the pointer arrive before the button goes
    // down.
    point_at(from, false);
    keep_apart_from_last_press(from);
    std::vector<std::string> arguments{"mousedown", "1", "sleep", "0.1"};
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        // Each point is worked out from the start, so rounding does not add up and the last step
        // lands exactly on the goal. From 100 to 150 the first step is 104 and the twelfth 150.
        const int x = from.x + (to.x - from.x) * i / steps, y = from.y + (to.y - from.y) * i / steps;
        arguments.insert(arguments.end(), {"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.04"});
    }
    arguments.insert(arguments.end(), {"sleep", "0.1", "mouseup", "1", "sleep", "0.05"});
    xdotool(arguments);
    pointer_ = to;
    // The button went down at from, and that is the place a following press could pair with.
    last_click_ = {from, Clock::now()};
}

// A hand's pace: 4 pixels every 10 ms, about a step each frame; each way is
// one xdotool run, the time checked between them.
void Run::sweep(Point from, Point to, std::chrono::milliseconds time, bool held) {
    // The longer axis sets the number of steps, so neither coordinate moves much more than 4
    // pixels at a time.
    const int length = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    if (length == 0) throw StepFailure("a sweep goes between two places");
    point_at(from, false);
    if (held) {
        keep_apart_from_last_press(from);
        xdotool({"mousedown", "1", "sleep", "0.1"});
    }
    // At least one step, for places less than 4 pixels apart. A way of 1023 pixels makes 255 steps
    // with 2.55 s of sleeps, well within the limit of one xdotool run.
    const int steps = std::max(1, length / 4);
    const auto until = Clock::now() + time;
    bool there = false;
    // The loop does not end at the far side: the way back is made even when the time is over, so
    // the pointer finishes at from. A time of 0 still gives one way there and back.
    do {
        const Point a = there ? to : from, b = there ? from : to;
        std::vector<std::string> arguments;
        for (int i = 1; i <= steps; ++i) {
            const int x = a.x + (b.x - a.x) * i / steps, y = a.y + (b.y - a.y) * i / steps;
            arguments.insert(arguments.end(), {"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.01"});
        }
        xdotool(arguments);
        there = !there;
        check_time();
    } while (there || Clock::now() < until);
    if (held) xdotool({"sleep", "0.1", "mouseup", "1", "sleep", "0.05"});
    pointer_ = from;
    if (held) last_click_ = {from, Clock::now()};
}

// Takes the root window with ImageMagick's import, so message boxes are in the picture as well as
// the game. An existing file of that name is replaced.
void Run::take_screenshot(const fs::path& file) {
    Launch launch;
    launch.argv = {"import", "-display", display_, "-window", "root", file.string()};
    launch.output = (root_ / "import.out").string();
    std::string why;
    if (!run(launch, 20s, &why)) throw StepFailure("the screenshot failed: " + why);
}

// Takes the picture, then either stores it as the reference or compares it, retaking it while it
// does not match. The file in the screenshots folder ends up as the last one taken, which is also
// the one judged.
void Run::screenshot(const std::string& name, const std::string& like, const Tolerance& tolerance) {
    if (game_ < 0) throw StepFailure("the game is not running");
    // A state the log reported is on the screen from the next frames on.
    pause(400ms);
    const fs::path actual_file = root_ / "screenshots" / (name + ".png");
    take_screenshot(actual_file);
    const fs::path reference_file =
        like.empty() ? references_ / (name + ".png") : root_ / "screenshots" / (like + ".png");
    // A "like" comparison still takes place during an update, because its reference is a
    // screenshot of this run and not a kept file.
    if (options_.update && like.empty()) {
        fs::create_directories(references_);
        fs::copy_file(actual_file, reference_file, fs::copy_options::overwrite_existing);
        std::cout << "  reference written: " << reference_file.string() << "\n";
        return;
    }
    if (!fs::exists(reference_file))
        throw StepFailure(like.empty() ? "no reference " + reference_file.string() + " (write it with --update)"
                                       : "no earlier screenshot \"" + like + "\" in this run");
    std::string error;
    const Picture expected = read_png(reference_file.string(), &error);
    if (expected.empty()) throw StepFailure("cannot read the reference: " + error);
    bool first = true;
    // Called by settle(). Exceptions thrown here pass through it, so an unreadable picture or the
    // run's deadline ends the retries.
    const auto take = [&] {
        // The first is the one taken above; a later one, under load, may show the frames drawn since.
        if (!first) {
            check_time();
            take_screenshot(actual_file);
        }
        first = false;
        const Picture picture = read_png(actual_file.string(), &error);
        if (picture.empty()) throw StepFailure("cannot read the screenshot: " + error);
        return picture;
    };
    const Settled settled = settle(expected, take, tolerance, screenshot_every, screenshot_patience);
    const Comparison& result = settled.comparison;
    std::ostringstream share;
    share.precision(2);
    share << std::fixed << result.share() * 100 << "% of the pixels differ (at most " << tolerance.share * 100 << "%)";
    if (settled.takes > 1) share << ", taken " << settled.takes << " times";
    if (result.matches(tolerance)) {
        std::cout << "  " << share.str() << "\n";
        return;
    }
    Picture diff;
    // settle() made no diff picture, so the last pair is compared once more. With unequal sizes
    // compare() returns before filling it, hence the size check comes before the file is written.
    compare(expected, settled.actual, tolerance, &diff);
    keep_output_ = true;
    if (!result.same_size) throw StepFailure("the screenshot's size differs from the reference's");
    const fs::path diff_file = root_ / "screenshots" / (name + ".diff.png");
    write_png(diff_file.string(), diff);
    throw StepFailure("screenshot \"" + name + "\" is not its reference: " + share.str() + "; " +
                      actual_file.string() + ", " + diff_file.string());
}

// The time and the processor time the game has used so far, for what reads
// the run's files afterwards (frame logs, idle load).
void Run::mark(const std::string& name) {
    if (game_ < 0) throw StepFailure("the game is not running");
    const std::string stat = read_text("/proc/" + std::to_string(game_) + "/stat");
    // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    std::istringstream fields(stat.substr(std::min(stat.size(), stat.rfind(')') + 1)));
    std::vector<std::string> field;
    for (std::string word; fields >> word;) field.push_back(word);
    if (field.size() < 13) throw StepFailure("cannot read the game's processor time");
    // The words start with field 3, so field n is at index n - 3: 14 and 15 are at 11 and 12, and
    // 13 words are needed.
    const double ticks = std::stod(field[11]) + std::stod(field[12]);
    // The kernel counts in clock ticks: at 100 per second, 250 ticks are 2500 ms.
    const double cpu_ms = ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
    // Steady clock time has no fixed relation to the time of day; the marks are meant to be
    // compared with one another.
    const double now_ms =
        std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
    std::ofstream out(root_ / "marks.txt", std::ios::app);
    out.precision(3);
    out << std::fixed << name << " " << now_ms << " " << cpu_ms << "\n";
}

// Looks once, without waiting. The step's words are "no", a kind and a pattern, or a kind and a
// pattern, with a text the file must hold as the fourth word.
void Run::expect_file(const Step& step) {
    const bool absent = step.words[0] == "no";
    const std::string& pattern = absent ? step.words[2] : step.words[1];
    const std::vector<fs::path> found = matching_files(product_folder(), pattern);
    if (absent) {
        if (!found.empty()) throw StepFailure("the per-user file " + found.front().string() + " exists");
        return;
    }
    if (found.empty()) throw StepFailure("no per-user file " + pattern);
    // If several files match, just the first in sorted order is examined.
    const fs::path& file = found.front();
    if (!fs::is_regular_file(file)) throw StepFailure(file.string() + " is no file");
    if (step.words.size() == 4 && read_text(file).find(step.words[3]) == std::string::npos)
        throw StepFailure(file.string() + " does not hold \"" + step.words[3] + "\"");
}

// Reads the optional time-out at the given word: "1.5" gives 1500 ms. A missing word or one that
// is no number gives the default for a step.
std::chrono::milliseconds Run::timeout_of(const Step& step, std::size_t index) const {
    if (step.words.size() > index)
        if (const std::optional<double> seconds = seconds_of(step.words[index]))
            return std::chrono::milliseconds(static_cast<long>(*seconds * 1000));
    return options_.step;
}

// Carries out one step by its verb. The words are used by position without checking how many there
// are, so a step must arrive complete. Failures leave as exceptions, except for bad exits and
// error lines, which are recorded.
void Run::perform(const Step& step) {
    check_time();
    const std::string& verb = step.verb;
    const std::string first = step.words.empty() ? std::string() : step.words[0];
    if (verb == "wait" || verb == "sleep") {
        // A number is tried first, so "wait 2" is a plain pause; the words for the other waits are
        // no numbers.
        if (const std::optional<double> seconds = seconds_of(first)) {
            pause(std::chrono::milliseconds(static_cast<long>(*seconds * 1000)));
        } else if (first == "screen") {
            wait_for_line("Screen ready: " + step.words[1], timeout_of(step, 2), true);
        } else if (first == "scene") {
            const auto timeout = timeout_of(step, 2);
            // Both waits get the full time-out, so together they may take twice as long. scene_ is
            // set once both have succeeded, and place_of() depends on it.
            wait_for_line("Scene ready: " + step.words[1], timeout, true);
            // The scene takes input once the game's screen is the one on top.
            wait_for_top_screen("game", timeout);
            scene_ = step.words[1];
        } else if (first == "log") {
            wait_for_line(step.words[1], timeout_of(step, 2), false);
        } else if (first == "box") {
            wait_for_box(step.words[1], timeout_of(step, 2));
        } else {
            wait_for_exit(timeout_of(step, 1));
        }
    } else if (verb == "click" || verb == "move") {
        // Worked out before cursor_ is moved, because finding the place may itself wait for the
        // log. Of four words, the last is the number of slots the panel shows.
        const Point at = place_of(step.words[0], step.words[1], step.words.size() == 4 ? &step.words[3] : nullptr);
        // What the input brings is looked for from here on.
        cursor_ = log().size();
        point_at(at, verb == "click");
    } else if (verb == "drag") {
        const Point from = place_of(step.words[0], step.words[1]), to = place_of(step.words[3], step.words[4]);
        // Set before the input goes out; taken afterwards, it could skip lines the game had
        // already written in answer.
        cursor_ = log().size();
        drag(from, to);
    } else if (verb == "sweep") {
        const Point from = place_of(step.words[0], step.words[1]), to = place_of(step.words[3], step.words[4]);
        cursor_ = log().size();
        sweep(from, to, std::chrono::milliseconds(static_cast<long>(*seconds_of(step.words[5]) * 1000)),
              step.words.size() == 7);
    } else if (verb == "type") {
        cursor_ = log().size();
        // The "--" ends xdotool's options, so a text that starts with a dash is typed and not read
        // as one.
        xdotool({"type", "--delay", "80", "--", step.words[0]});
    } else if (verb == "press") {
        cursor_ = log().size();
        std::vector<std::string> arguments{"key", "--delay", "80"};
        const int times = step.words.size() == 2 ? static_cast<int>(*seconds_of(step.words[1])) : 1;
        // Repeats the key's name in one command: "press Tab 3" sends three strokes, 80 ms apart.
        for (int i = 0; i < times; ++i) arguments.push_back(step.words[0]);
        xdotool(arguments);
        if (!box_.empty()) {
            // Once the box is answered and gone, the game's window takes the keys again, as a
            // window manager gives them back (a window without them pauses the game).
            const auto until = Clock::now() + 10s;
            // If the box is still there after 10 s the step carries on regardless, and box_ is
            // forgotten.
            while (!find_window(display_, box_, root_ / "xwininfo.out").empty() && Clock::now() < until)
                std::this_thread::sleep_for(100ms);
            box_.clear();
            const std::string window = find_window(display_, "Brisvale", root_ / "xwininfo.out");
            // No window is found when the answer to the box ended the game; a later step will
            // notice that.
            if (!window.empty()) xdotool({"windowfocus", "--sync", window});
        }
    } else if (verb == "screenshot") {
        Tolerance tolerance;
        // If the last word is no percentage, the default share of 0.01 stays: of 1024 x 768
        // pixels, 7864 may differ and 7865 are too many.
        if (const std::optional<double> share = percent_of(step.words.back())) tolerance.share = *share;
        const bool like = step.words.size() > 2 && step.words[1] == "like";
        screenshot(step.words[0], like ? step.words[2] : std::string(), tolerance);
    } else if (verb == "restart") {
        if (game_ < 0) throw StepFailure("the game is not running");
        // The home folder stays, so the new run finds what the old one saved. A bad end is
        // recorded and the game is started again all the same.
        end_game(true);
        start_game();
    } else if (verb == "mark") {
        mark(first);
    } else if (verb == "language") {
        // The game reads it when it starts: a restart plays in the language.
        write_text(game_folder_ / "language_id.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <language lang=\"" + first + "\"/>\n</root>\n");
    } else if (verb == "quit") {
        if (game_ < 0) throw StepFailure("the game is not running");
        end_game(true);
    } else if (verb == "start") {
        if (game_ > 0) throw StepFailure("the game is running already");
        start_game();
    } else if (verb == "write") {
        if (game_ > 0) throw StepFailure("a per-user file is written while the game is not running");
        write_text(product_folder() / step.words[1], step.words[2]);
    } else if (verb == "expect") {
        if (first == "log") {
            // Looks through the whole log of this run once, whatever cursor_ says, and does not
            // wait for the text to come.
            if (log().find(step.words[1]) == std::string::npos) throw StepFailure("the log has no \"" + step.words[1] + "\"");
        } else if (first == "error") {
            const std::string text = log();
            bool found = false;
            // Goes from one "error: " to the next and searches the rest of that line; a last line
            // without a newline is searched to the end of the text.
            for (std::size_t at = 0; !found && (at = text.find("error: ", at)) != std::string::npos; ++at) {
                const std::size_t end = text.find('\n', at);
                found = text.substr(at, end == std::string::npos ? end : end - at).find(step.words[1]) != std::string::npos;
            }
            if (!found) throw StepFailure("the log has no error line with \"" + step.words[1] + "\"");
            // From here on, check_log() lets error lines with this text pass until the next start
            // of the game.
            expected_errors_.push_back(step.words[1]);
        } else if (first == "no" && step.words[1] == "log") {
            if (log().find(step.words[2]) != std::string::npos) throw StepFailure("the log has \"" + step.words[2] + "\"");
        } else {
            expect_file(step);
        }
    }
}

int Run::play() {
    // Installed before a child exists, so a signal during start-up finds the handler in place.
    std::signal(SIGTERM, on_signal);
    std::signal(SIGINT, on_signal);
    std::signal(SIGHUP, on_signal);
    // Copying the files and starting the server count towards the total time as well.
    deadline_ = Clock::now() + options_.total;
    try {
        script_ = parse_script(read_text(options_.script));
        if (script_.steps.empty()) throw std::runtime_error("the walkthrough has no steps");
        prepare();
        start_x_server();
        start_game();
        for (const Step& step : script_.steps) {
            // endl flushes, so the step is on the output before it runs, even if it then hangs.
            std::cout << options_.script.filename().string() << ":" << step.line << ": " << step.text << std::endl;
            perform(step);
        }
        // A script that ended the game itself leaves game_ at -1, and there is nothing more to
        // judge.
        if (game_ > 0) end_game(true);
    } catch (const StepFailure& failure) {
        // Put in front, so the failure that stopped the script is listed before the log errors
        // found while it ran.
        failures_.insert(failures_.begin(), failure.what());
        if (game_ > 0 && !display_.empty()) {
            // Taken while the game still runs. An error here is dropped, so that it does not
            // replace the failure being reported.
            try {
                take_screenshot(root_ / "screenshots" / "at_failure.png");
            } catch (const std::exception&) {
            }
        }
        // Ends the game in the regular way, because its log may hold the errors that explain the
        // failure.
        if (game_ > 0) end_game(true);
    } catch (const std::exception& e) {
        failures_.insert(failures_.begin(), e.what());
    }
    // Comes before the folder is removed, since children that still ran could be writing there.
    shut_down();
    if (failures_.empty()) {
        std::cout << "walkthrough passed: " << options_.script.string() << "\n";
        if (!keep_output_ && !root_.empty()) {
            // With an error code, a folder that cannot be removed does not turn a passed run into
            // an exception.
            std::error_code error;
            fs::remove_all(root_, error);
        }
        return 0;
    }
    std::cout << "walkthrough FAILED: " << options_.script.string() << "\n";
    for (const std::string& failure : failures_) std::cout << "  " << failure << "\n";
    if (!root_.empty()) std::cout << "  the run's files are kept in " << root_.string() << "\n";
    return 1;
}

} // namespace

// The Run lives for this call alone, so the options it refers to outlive it and its children are
// gone on return.
int run_walkthrough(const Options& options) {
    Run run(options);
    return run.play();
}

} // namespace walkthrough
