// Plays a walkthrough on the real game: a scratch copy of the program folder,
// an empty per-user folder, the runner's own X server and real X input.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace walkthrough {

struct Options {
    std::filesystem::path program_folder;   // the built brisvale and its packages/
    std::filesystem::path loose_files;      // config/ and language_id.xml (the demo's sources)
    std::filesystem::path script;           // the walkthrough file
    std::filesystem::path references;       // kept screenshots; empty: <script folder>/<script name>/
    std::filesystem::path output;           // empty: a scratch folder, removed after a passing run
    bool update = false;                    // write the references instead of comparing
    std::chrono::seconds total{240};        // the whole walkthrough
    std::chrono::seconds step{30};          // a wait step without its own time-out
    std::vector<std::string> game_arguments; // given to the game at each start
};

// 0 when every step passed and every check held; prints what it does.
int run_walkthrough(const Options& options);

} // namespace walkthrough
