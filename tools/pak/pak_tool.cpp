// bv_pak: builds, lists and extracts package archives.
//
//   bv_pak pack <folder> <package> [--prefix <folder in the game>] [--also <folder>]...
//               [--also-as <folder> <folder in the game>]... [--skip <extension>]...
//   bv_pak list <package>
//   bv_pak extract <package> <folder> [name ...]
#include "paklib/PakInterface.h"
#include "paklib/PakWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::cerr << "usage:\n"
                 "  bv_pak pack <folder> <package> [--prefix <folder in the game>] [--also <folder>]...\n"
                 "              [--also-as <folder> <folder in the game>]... [--skip <extension>]...\n"
                 "  bv_pak list <package>\n"
                 "  bv_pak extract <package> <folder> [name ...]\n";
    return 2;
}

// The cast matters: tolower is undefined for negative values, which a plain char holds for
// non-ASCII bytes where it is signed.
std::string to_lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Gathers the source folders into one list of folder and prefix pairs, checks them all, and only
// then collects files and writes the package. The first two arguments that aren't taken as options
// are the folder and the package, and they may stand anywhere among the options.
int pack(const std::vector<std::string>& args) {
    std::string folder, package, prefix;
    std::vector<std::string> also; // further folders under the same prefix (generated files)
    std::vector<std::pair<std::string, std::string>> also_as; // further folders under their own prefix
    std::vector<std::string> skipped; // extensions of sources the build turns into other files
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--prefix" && i + 1 < args.size())
            prefix = args[++i];
        else if (args[i] == "--also" && i + 1 < args.size())
            also.push_back(args[++i]);
        else if (args[i] == "--also-as" && i + 2 < args.size()) {
            also_as.emplace_back(args[i + 1], args[i + 2]);
            i += 2;
        }
        else if (args[i] == "--skip" && i + 1 < args.size())
            skipped.push_back(to_lower(args[++i]));
        else if (folder.empty())
            folder = args[i];
        else if (package.empty())
            package = args[i];
        else
            return usage();
    }
    if (folder.empty() || package.empty()) return usage();
    for (const std::string& f : also)
        if (f.empty()) return usage();
    for (const auto& [f, p] : also_as)
        if (f.empty()) return usage();
    // An extension must carry its dot, since it is compared with what path::extension returns; for
    // "a.tar.gz" that is ".gz", so skipping ".tar.gz" would match nothing.
    for (const std::string& e : skipped)
        if (e.size() < 2 || e[0] != '.') return usage();
    // The main folder leads the --also ones, and all of them follow the --also-as pairs. With
    // folder data, prefix p, --also gen and --also-as snd sounds, the order is snd under sounds,
    // data under p, gen under p.
    also.insert(also.begin(), folder);
    for (const std::string& f : also) also_as.emplace_back(f, prefix);
    for (const auto& [f, p] : also_as)
        if (!std::filesystem::is_directory(f)) {
            std::cerr << "bv_pak: " << f << " is not a folder\n";
            return 1;
        }
    std::string error;
    std::vector<paklib::PakSource> sources;
    for (const auto& [f, p] : also_as) {
        auto more = paklib::collect_folder(f, p);
        // Both sides of the comparison are in lower case, so --skip .PNG also drops a.png.
        std::erase_if(more, [&](const paklib::PakSource& s) {
            const std::string extension = to_lower(std::filesystem::path(s.name).extension().string());
            return std::find(skipped.begin(), skipped.end(), extension) != skipped.end();
        });
        sources.insert(sources.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    if (!paklib::write_package(package, sources, paklib::scramble_key(), &error)) {
        std::cerr << "bv_pak: " << error << "\n";
        return 1;
    }
    return 0;
}

bool mount(paklib::PakInterface& pak, const std::string& package) {
    if (pak.add_pak_file(package)) return true;
    std::cerr << "bv_pak: " << package << " is not a readable package\n";
    return false;
}

int list(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    paklib::PakInterface pak;
    if (!mount(pak, args[0])) return 1;
    // The names come from pak itself, so each lookup is for an entry it has just listed.
    for (const std::string& name : pak.entry_names())
        std::cout << name << '\t' << pak.find_entry(name)->size << '\n';
    return 0;
}

// Works through all the names even when one fails: a bad entry sets result to 1 and the loop goes
// on, so one wrong name doesn't hold back the rest.
int extract(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage();
    paklib::PakInterface pak;
    if (!mount(pak, args[0])) return 1;
    std::vector<std::string> names(args.begin() + 2, args.end());
    if (names.empty()) names = pak.entry_names();
    int result = 0;
    for (const std::string& name : names) {
        const paklib::PackageEntry* entry = pak.find_entry(name);
        const std::string stored = paklib::stored_pak_name(name);
        if (!entry || entry->whole_package || stored.empty()) {
            std::cerr << "bv_pak: no entry " << name << "\n";
            result = 1;
            continue;
        }
        // The path on disk is built from the entry's own name, not from the spelling given on the
        // command line.
        std::string relative = paklib::stored_pak_name(entry->name);
        // On systems where a backslash is an ordinary character, a\b.txt would otherwise become
        // one file name instead of b.txt in folder a.
        for (char& c : relative)
            if (c == '\\') c = '/';
        if (relative.empty()) {
            std::cerr << "bv_pak: skipped the unsafe name " << entry->name << "\n";
            result = 1;
            continue;
        }
        std::filesystem::path target = std::filesystem::path(args[1]) / relative;
        // The error code keeps create_directories from throwing on a file system error; a missing
        // folder then shows up below, as the stream can't open.
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        std::vector<char> bytes(static_cast<std::size_t>(entry->size));
        // A failed open leaves got at 0, so an entry with any bytes in it is reported by the size
        // comparison below.
        paklib::PackageFile* file = pak.open(entry->name.c_str(), "rb");
        const std::size_t got = file ? pak.read(bytes.data(), 1, bytes.size(), file) : 0;
        if (file) pak.close(file);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(got));
        if (!out || got != bytes.size()) {
            std::cerr << "bv_pak: cannot extract " << entry->name << "\n";
            result = 1;
        }
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    // argc is at least 2 here, so argv + 2 is at most the end of the arguments. A bare command
    // gives an empty list, which pack, list and extract each answer with the usage text.
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "pack") return pack(args);
    if (command == "list") return list(args);
    if (command == "extract") return extract(args);
    return usage();
}
