/*
 * Turns the text of a walkthrough into a list of steps whose form has been checked, and throws at
 * the first bad line, so a caller gets the whole script or none of it. parse_script cuts a line
 * with split_words, takes the first word as the verb and hands the step to check, which looks at
 * the word count first and then at the verb's own form. seconds_of and percent_of read numbers for
 * these checks and return nothing instead of throwing, which leaves the message to check.
 */
#include "Script.h"

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace walkthrough {

namespace {

// A quote opens a quoted text only at the start of a word: ab"c d" gives the two words ab"c and
// d". An empty pair of quotes gives an empty word, so later checks can't take a word to be
// non-empty.
std::vector<std::string> split_words(const std::string& line, int number) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            // \" and \\ stand for themselves inside a quoted text.
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                // A backslash before another character is kept as it stands, so \n in a script
                // stays two characters.
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word += line[++i];
                } else if (line[i] == '"') {
                    closed = true;
                    // The break skips the loop's own increment; without this step the outer loop
                    // would take the closing quote for the start of a new text.
                    ++i;
                    break;
                } else {
                    word += line[i];
                }
            }
            if (!closed) throw std::runtime_error("line " + std::to_string(number) + ": a quoted text is not closed");
        } else {
            const std::size_t end = line.find_first_of(" \t\r", i);
            word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? line.size() : end;
        }
        words.push_back(word);
    }
    return words;
}

// Each verb with the number of words it takes at least and at most.
const std::map<std::string, std::pair<std::size_t, std::size_t>>& verbs() {
    // The counts leave out the verb itself: click slot 3 of 8 has four. A verb without a branch in
    // check, such as type, is held to its count alone.
    static const std::map<std::string, std::pair<std::size_t, std::size_t>> table{
        {"wait", {1, 3}},   {"click", {2, 4}},      {"move", {2, 4}},    {"type", {1, 1}},
        {"press", {1, 2}},  {"screenshot", {1, 4}}, {"restart", {0, 0}}, {"expect", {2, 4}},
        {"quit", {0, 0}},   {"sleep", {1, 1}},      {"language", {1, 1}}, {"start", {0, 0}},
        {"write", {3, 3}},  {"mark", {1, 1}},      {"drag", {5, 5}},
        {"sweep", {6, 7}},
    };
    return table;
}

bool is_place_kind(const std::string& kind) {
    return kind == "button" || kind == "object" || kind == "slot" || kind == "dialog" || kind == "keypad" ||
           kind == "board" || kind == "answer";
}

// Relies on fail throwing: a line after a failed test is not reached. The count test must stay
// ahead of the branches, because they index words without asking again, as sweep does with
// words[5].
void check(const Step& step) {
    const auto fail = [&](const std::string& why) {
        throw std::runtime_error("line " + std::to_string(step.line) + ": " + why + ": " + step.text);
    };
    const auto found = verbs().find(step.verb);
    if (found == verbs().end()) fail("unknown step");
    const auto [least, most] = found->second;
    if (step.words.size() < least || step.words.size() > most) fail("wrong number of words");
    const std::string first = step.words.empty() ? std::string() : step.words[0];
    if (step.verb == "wait") {
        static const std::set<std::string> kinds{"screen", "scene", "log", "box", "exit"};
        // A number in first place makes the wait a pause, so this comes before the kinds are
        // looked up.
        if (seconds_of(first)) {
            if (step.words.size() != 1) fail("a pause takes only its seconds");
            return;
        }
        if (!kinds.count(first)) fail("wait for a screen, a scene, a log line, a box or the exit, or some seconds");
        // Words needed before an optional time-out. In "wait log 10" the 10 is the text to wait
        // for; in "wait log 10 5" the 5 is the time-out.
        const std::size_t named = first == "exit" ? 1 : 2;
        if (step.words.size() < named) fail("what to wait for is missing");
        if (step.words.size() > named + 1 || (step.words.size() == named + 1 && !seconds_of(step.words.back())))
            fail("the last word of a wait is its time-out in seconds");
    } else if (step.verb == "click" || step.verb == "move") {
        if (!is_place_kind(first))
            fail("click a button, an object, a slot, a dialog's spot or answer, a keypad's key or a board's spot");
        if (step.words.size() > 2 && (first != "slot" || step.words.size() != 4 || step.words[2] != "of"))
            fail("only a slot takes more: \"slot N of K\", K the slots the open panel shows");
    } else if (step.verb == "drag" || step.verb == "sweep") {
        const bool sweep = step.verb == "sweep";
        const std::string form = step.verb + " <kind> \"name\" to <kind> \"name\"" + (sweep ? " <seconds> [held]" : "");
        if (!is_place_kind(first) || step.words[2] != "to" || !is_place_kind(step.words[3])) fail(form);
        if (sweep) {
            const std::optional<double> seconds = seconds_of(step.words[5]);
            if (!seconds || *seconds <= 0 || (step.words.size() == 7 && step.words[6] != "held")) fail(form);
        }
    } else if (step.verb == "press") {
        if (step.words.size() == 2) {
            const std::optional<double> count = seconds_of(step.words[1]);
            // seconds_of serves as a plain number reader here, so whole numbers need their own
            // test: 3 passes, 2.5 does not.
            if (!count || *count < 1 || *count > 100 || std::floor(*count) != *count)
                fail("a key is pressed 1 to 100 times");
        }
    } else if (step.verb == "screenshot") {
        const auto plain = [](const std::string& name) {
            return !name.empty() && name.find_first_of("/\\") == std::string::npos && name[0] != '.';
        };
        if (!plain(first)) fail("a screenshot's name is a plain file name");
        // Index where a tolerance may stand: 1 in "shot 2%", 3 in "shot like other 2%".
        std::size_t next = 1;
        if (step.words.size() > 1 && step.words[1] == "like") {
            if (step.words.size() < 3 || !plain(step.words[2])) fail("like names an earlier screenshot");
            next = 3;
        }
        if (step.words.size() > next + 1 || (step.words.size() == next + 1 && !percent_of(step.words[next])))
            fail("the tolerance is a share like 2%");
    } else if (step.verb == "expect") {
        if (first == "file") {
            if (step.words.size() != 2 && !(step.words.size() == 4 && step.words[2] == "contains"))
                fail("expect file \"path\" [contains \"text\"]");
        } else if (first == "no") {
            if (step.words.size() != 3 || (step.words[1] != "file" && step.words[1] != "log"))
                fail("expect no file \"path\" or no log \"text\"");
        } else if (first == "log" || first == "error") {
            if (step.words.size() != 2) fail("expect log|error \"text\"");
        } else {
            fail("expect a file, no file, a log line or an error line");
        }
    } else if (step.verb == "write") {
        if (first != "file") fail("write file \"path\" \"text\"");
        if (!is_plain_relative_path(step.words[1])) fail("the path names folders of the per-user folder only");
    } else if (step.verb == "sleep") {
        if (!seconds_of(first)) fail("sleep takes seconds");
    } else if (step.verb == "mark") {
        // Quoting can put blanks into a word or leave it empty, so one word from split_words is
        // not yet one plain word.
        if (first.empty() || first.find_first_of(" \t\n") != std::string::npos) fail("a mark is one word");
    } else if (step.verb == "language") {
        if (first.size() < 2 || first.size() > 8 || first.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
            fail("a language is a code of 2 to 8 small letters");
    }
}

} // namespace

// Goes through the parts between slashes: saves/a.txt passes, while /a, a//b and ../a are refused.
bool is_plain_relative_path(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    std::istringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == ".." || part.find_first_of("*\\") != std::string::npos)
            return false;
    // getline gives no empty last part for "a/", so a slash at the end needs this test.
    return path.back() != '/';
}

std::optional<double> seconds_of(const std::string& word) {
    // Keeps signs, exponents and words like inf away from the stream.
    if (word.empty() || word.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    std::istringstream in(word);
    double value = 0;
    // Reading 1.2.3 stops at the second dot, short of the end, and is refused. 3600 itself still
    // passes.
    if (!(in >> value) || !in.eof() || !std::isfinite(value) || value > 3600) return std::nullopt;
    return value;
}

// Returns a fraction: 2% gives 0.02. A lone % is too short.
std::optional<double> percent_of(const std::string& word) {
    if (word.size() < 2 || word.back() != '%') return std::nullopt;
    const std::optional<double> value = seconds_of(word.substr(0, word.size() - 1));
    if (!value || *value > 100) return std::nullopt;
    return *value / 100.0;
}

Script parse_script(const std::string& text) {
    Script script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and # lines are skipped, so messages give the line's place in the
        // text.
        ++number;
        const std::size_t start = line.find_first_not_of(" \t\r");
        // A # further along a line is an ordinary word and counts as one.
        if (start == std::string::npos || line[start] == '#') continue;
        std::vector<std::string> words = split_words(line, number);
        Step step;
        step.line = number;
        step.text = line.substr(start);
        while (!step.text.empty() && (step.text.back() == '\r' || step.text.back() == ' ')) step.text.pop_back();
        // front() is valid because the line holds a character that split_words doesn't skip.
        step.verb = words.front();
        step.words.assign(words.begin() + 1, words.end());
        check(step);
        script.steps.push_back(std::move(step));
    }
    return script;
}

} // namespace walkthrough
