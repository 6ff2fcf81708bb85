// bv_walkthrough: plays a walkthrough file on the built game.
//
//   bv_walkthrough --program <folder> --loose <folder> [--references <folder>]
//                  [--output <folder>] [--update] [--timeout <seconds>] [--game-arg <argument>]...
//                  <walkthrough>
#include "Runner.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Prints to the error stream and returns 2, which main passes on unchanged as the exit code, so
// every refused command line ends the same way.
int usage() {
    std::cerr << "usage: bv_walkthrough --program <folder> --loose <folder> [--references <folder>]\n"
                 "                      [--output <folder>] [--update] [--timeout <seconds>]\n"
                 "                      [--game-arg <argument>]... <walkthrough>\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    walkthrough::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last fails its test here, and since it starts
        // with '-' it can't become the script either, so it reaches the final else and the usage
        // text.
        const bool has_value = i + 1 < argc;
        if (arg == "--program" && has_value)
            options.program_folder = argv[++i];
        else if (arg == "--loose" && has_value)
            options.loose_files = argv[++i];
        else if (arg == "--references" && has_value)
            options.references = argv[++i];
        else if (arg == "--output" && has_value)
            options.output = argv[++i];
        else if (arg == "--game-arg" && has_value)
            options.game_arguments.push_back(argv[++i]);
        else if (arg == "--update")
            options.update = true;
        else if (arg == "--timeout" && has_value) {
            const long seconds = std::strtol(argv[++i], nullptr, 10);
            // strtol gives 0 for a word with no leading number, so this range check turns that
            // away too; 3600 itself still passes.
            if (seconds <= 0 || seconds > 3600) return usage();
            options.total = std::chrono::seconds(seconds);
        } else if (!arg.empty() && arg[0] != '-' && options.script.empty())
            options.script = arg;
        else
            return usage();
    }
    // These three have no usable default. The loop takes the first word without a leading '-' as
    // the script and refuses a second.
    if (options.program_folder.empty() || options.loose_files.empty() || options.script.empty()) return usage();
    return walkthrough::run_walkthrough(options);
}
