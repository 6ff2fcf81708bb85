// Writing package archives: what the package tool and tests build packages with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace paklib {

// One file to store: its name inside the package and either its bytes or the
// disk file to take them from.
struct PakSource {
    std::string name;
    std::string disk_file;            // used when not empty
    std::vector<std::uint8_t> data;   // used otherwise
    std::uint64_t file_time = 0;      // FILETIME
};

// The stored form of a relative name: '/' and '\' become '\', no leading,
// trailing or doubled separator, no "." or ".." component, at most 255 bytes.
// Empty when the name cannot be stored.
std::string stored_pak_name(const std::string& name);

// Every regular file below folder, named by its path relative to the folder
// (prefix, when given, is put in front), sorted by name.
std::vector<PakSource> collect_folder(const std::string& folder, const std::string& prefix = {});

// Writes a package of the sources. False, with the reason in error, when a
// name cannot be stored, names collide ignoring case, a file cannot be read,
// the package would reach 2 GiB or the file cannot be written.
bool write_package(const std::string& path, const std::vector<PakSource>& sources,
                   std::uint8_t key, std::string* error = nullptr);

} // namespace paklib
