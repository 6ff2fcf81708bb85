// A walkthrough: a text file with one step per line, in words.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace walkthrough {

struct Step {
    int line = 0;
    std::string verb;               // "wait", "click", "type", "press", ...
    std::vector<std::string> words; // the rest of the line; quoted texts keep their spaces
    std::string text;               // the line as written, for reports
};

struct Script {
    std::vector<Step> steps;
};

// Reads a walkthrough. Empty lines and lines starting with '#' are skipped.
// Throws std::runtime_error naming the line on a malformed step.
Script parse_script(const std::string& text);

// A path of folders and a file below a folder: no "..", ".", empty part,
// '*' or '\\', not absolute.
bool is_plain_relative_path(const std::string& path);

// "12", "2.5" as seconds; nothing for any other word.
std::optional<double> seconds_of(const std::string& word);
// "3%" or "0.5%" as a share in [0, 1]; nothing for any other word.
std::optional<double> percent_of(const std::string& word);

} // namespace walkthrough
