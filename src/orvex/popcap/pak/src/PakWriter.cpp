/*
 * Builds one package file out of named sources whose bytes come from memory or from disk. The
 * first pass settles every stored name and size before anything is written; the second writes the
 * scrambled directory and then the contents in the same order. That order must match, because the
 * directory records sizes and no offsets. Output goes to a ".tmp" file that is renamed onto the
 * target at the end, so a failure on the way leaves an existing package as it was.
 */
#include "paklib/PakWriter.h"

#include "paklib/PakInterface.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace paklib {
namespace fs = std::filesystem;

// Splits the name at either slash, drops empty parts and joins the rest with backslashes: "a//b/"
// becomes "a\b". An empty result means the name is refused, which callers must check.
std::string stored_pak_name(const std::string& name) {
    std::string out;
    std::string part;
    auto flush = [&]() -> bool {
        if (part.empty()) return true; // doubled, leading or trailing separator
        if (part == "." || part == "..") return false;
        if (!out.empty()) out += '\\';
        out += part;
        part.clear();
        return true;
    };
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!flush()) return {};
        } else {
            part += c;
        }
    }
    // The last part has no separator behind it, so it is still pending here.
    if (!flush()) return {};
    // The directory keeps a name's length in one byte, hence 255. A colon in second place marks a
    // drive path such as "c:/x".
    if (out.size() > 255 || (name.size() >= 2 && name[1] == ':')) return {};
    return out;
}

// Names are relative to the folder, with forward slashes, and follow the prefix if there is one. A
// folder that cannot be opened gives an empty list.
std::vector<PakSource> collect_folder(const std::string& folder, const std::string& prefix) {
    std::vector<PakSource> sources;
    std::error_code ec;
    const fs::path root(folder);
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        PakSource s;
        std::string relative = fs::relative(it->path(), root, ec).generic_string();
        s.name = prefix.empty() ? relative : prefix + "/" + relative;
        s.disk_file = it->path().string();
        struct stat st{};
        if (::stat(s.disk_file.c_str(), &st) == 0)
            s.file_time = filetime_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        sources.push_back(std::move(s));
    }
    // Directory iteration has no defined order; sorting gives the same tree the same package
    // layout each time.
    std::sort(sources.begin(), sources.end(),
              [](const PakSource& a, const PakSource& b) { return a.name < b.name; });
    return sources;
}

namespace {

// Returns false so that a caller can report and leave in one statement; a null error pointer drops
// the text.
bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Takes the size from the end position, which is negative on failure. An empty file succeeds
// without a read, and the resize discards what a reused buffer held before.
bool read_disk_file(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0);
    out.resize(static_cast<std::size_t>(size));
    return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// Lowest byte first: 0x01020304 is stored as 04 03 02 01.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

} // namespace

bool write_package(const std::string& path, const std::vector<PakSource>& sources,
                   std::uint8_t key, std::string* error) {
    struct Item {
        std::string name;
        // Points into the caller's vector, which stays unchanged for the whole call.
        const PakSource* source;
        std::uint64_t size;
    };
    std::vector<Item> items;
    // Normalized name to the name as given, so that a clash can be reported with both original
    // names.
    std::map<std::string, std::string> keys;
    std::uint64_t total = 0;
    for (const PakSource& s : sources) {
        const std::string name = stored_pak_name(s.name);
        if (name.empty()) return fail(error, "cannot store the name \"" + s.name + "\"");
        std::string upper_key = PakInterface::normalize_path(name);
        auto [it, added] = keys.emplace(upper_key, s.name);
        if (!added) return fail(error, "\"" + s.name + "\" and \"" + it->second +
                                           "\" differ only in letter case");
        std::uint64_t size = s.data.size();
        if (!s.disk_file.empty()) {
            std::error_code ec;
            size = fs::file_size(s.disk_file, ec);
            if (ec) return fail(error, "cannot read " + s.disk_file);
        }
        // 14 is the fixed part of a directory entry: a leading byte, the name length, 4 bytes of
        // size and 8 of time.
        total += size + name.size() + 14;
        items.push_back({name, &s, size});
    }
    // 9 covers the two leading 32-bit values and the closing byte. A single 100-byte source named
    // "a.txt" makes 100 + 5 + 14 + 9 = 128 bytes.
    if (total + 9 > static_cast<std::uint64_t>(INT32_MAX))
        return fail(error, "the package would reach 2 GiB");

    std::vector<std::uint8_t> directory;
    put_u32(directory, pak_magic);
    put_u32(directory, pak_version);
    for (const Item& item : items) {
        directory.push_back(0);
        directory.push_back(static_cast<std::uint8_t>(item.name.size()));
        directory.insert(directory.end(), item.name.begin(), item.name.end());
        put_u32(directory, static_cast<std::uint32_t>(item.size));
        put_u32(directory, static_cast<std::uint32_t>(item.source->file_time));
        put_u32(directory, static_cast<std::uint32_t>(item.source->file_time >> 32));
    }
    directory.push_back(pak_end_of_directory);

    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const std::string temporary = path + ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return fail(error, "cannot write " + temporary);
    scramble(directory.data(), directory.size(), key);
    out.write(reinterpret_cast<const char*>(directory.data()),
              static_cast<std::streamsize>(directory.size()));
    std::vector<std::uint8_t> buffer;
    for (const Item& item : items) {
        const std::vector<std::uint8_t>* bytes = &item.source->data;
        if (!item.source->disk_file.empty()) {
            // The size is already in the written directory, so a file that has changed length
            // since the first pass must stop the write; otherwise every later file would be found
            // at the wrong place.
            if (!read_disk_file(item.source->disk_file, buffer) || buffer.size() != item.size) {
                out.close();
                std::remove(temporary.c_str());
                return fail(error, "cannot read " + item.source->disk_file);
            }
            bytes = &buffer;
        } else {
            // Scrambling works in place and the source is const, so memory data is copied first.
            buffer = *bytes;
            bytes = &buffer;
        }
        scramble(buffer.data(), buffer.size(), key);
        out.write(reinterpret_cast<const char*>(bytes->data()),
                  static_cast<std::streamsize>(bytes->size()));
    }
    // Closing flushes the stream, and its error state persists, so the one check below covers
    // every earlier write.
    out.close();
    if (!out) {
        std::remove(temporary.c_str());
        return fail(error, "cannot write " + temporary);
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        std::remove(temporary.c_str());
        return fail(error, "cannot write " + path + ": " + ec.message());
    }
    return true;
}

} // namespace paklib
