// Package archives, mounted through the package layer: every listed entry is
// found and read back whole; a package rebuilt from them reads the same.
#include "fuzz_support.h"

#include "paklib/PakInterface.h"
#include "paklib/PakWriter.h"

#include <map>
#include <vector>

namespace {

// Every entry's bytes by stored name, read through the package layer.
std::map<std::string, std::vector<std::uint8_t>> read_entries(paklib::PakInterface& pak) {
    std::map<std::string, std::vector<std::uint8_t>> entries;
    for (const std::string& name : pak.entry_names()) {
        const paklib::PackageEntry* entry = pak.find_entry(name);
        // The entry is checked before its size is used for the buffer below.
        BV_FUZZ_CHECK(entry && !entry->whole_package);
        paklib::PackageFile* file = pak.open(name.c_str(), "rb");
        BV_FUZZ_CHECK(file);
        // One byte more than the listed size, so an entry that yields too much is noticed and the
        // read runs into the end, which the eof check needs. A 5-byte entry asks for 6 and must
        // get 5; an empty one still has a buffer of 1.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entry->size) + 1);
        const std::size_t got = pak.read(bytes.data(), 1, bytes.size(), file);
        BV_FUZZ_CHECK(got == static_cast<std::size_t>(entry->size));
        BV_FUZZ_CHECK(pak.eof(file));
        // Having hit the end, the file must still go back to its start.
        BV_FUZZ_CHECK(pak.seek(file, 0, SEEK_SET) == 0 && pak.tell(file) == 0);
        pak.close(file);
        // Drops the spare byte, so the maps compare contents only.
        bytes.resize(got);
        entries[name] = std::move(bytes);
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = bv::fuzz::scratch_file("input.pak", bv::fuzz::bytes_of(data, size));
    // Declared outside the block because the entries must outlive the first package, which is gone
    // before the rebuilt one is mounted.
    std::map<std::string, std::vector<std::uint8_t>> entries;
    {
        paklib::PakInterface pak;
        if (!pak.add_pak_file(path)) return 0;
        entries = read_entries(pak);
        paklib::FindData found{};
        paklib::FindHandle handle = pak.find_first("*", &found);
        if (handle) {
            // The walk only has to come to an end; its results are not compared. The handle is
            // null when nothing was found, and then there is nothing to close.
            while (pak.find_next(handle, &found)) {
            }
            pak.find_close(handle);
        }
    }
    // Entries whose names the writer can store are rebuilt into a package.
    std::vector<paklib::PakSource> sources;
    for (const auto& [name, bytes] : entries) {
        // A name that storing would alter would come back under another key and break the final
        // comparison, so a single one ends the run for the whole input.
        if (paklib::stored_pak_name(name) != name) return 0;
        sources.push_back(paklib::PakSource{name, {}, bytes, 0});
    }
    const std::string rebuilt = bv::fuzz::scratch() + "/rebuilt.pak";
    if (!paklib::write_package(rebuilt, sources, paklib::scramble_key())) return 0;
    paklib::PakInterface again;
    BV_FUZZ_CHECK(again.add_pak_file(rebuilt));
    BV_FUZZ_CHECK(read_entries(again) == entries);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    const std::string text = "<root/>";
    // Includes an empty entry and one with zero and high bytes, so neither length nor content can
    // be treated as text.
    std::vector<paklib::PakSource> sources{{"xml\\a.xml", {}, {text.begin(), text.end()}, 0},
                                           {"data\\empty.txt", {}, {}, 0},
                                           {"data\\images\\b.bin", {}, {0, 1, 2, 3, 255}, 116444736000000000ULL}};
    paklib::write_package(folder + "/three_entries.pak", sources, paklib::scramble_key());
}
