// The high-score table as the game reads it at start; what it reads is
// written, read again and gives the same rows.
#include "fuzz_game_folders.h"

#include "orvex/brisvale/HighScores.h"

#include <cstring>
#include <vector>

namespace {

using orvex::brisvale::HighScores;

// The rows with their times' bits (a NaN time compares equal to itself).
std::vector<std::pair<std::wstring, std::uint32_t>> rows(const HighScores& table) {
    std::vector<std::pair<std::wstring, std::uint32_t>> out;
    for (const HighScores::Record& row : table.records()) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &row.time, sizeof bits);
        out.emplace_back(row.name, bits);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bv::fuzz::profiles();
    const std::string& file = orvex::popcap_game::high_scores_file();
    bv::fuzz::write_file(file, bv::fuzz::bytes_of(data, size));
    HighScores table;
    table.load();
    BV_FUZZ_CHECK(table.file_name() == file);
    const auto first = rows(table);
    BV_FUZZ_CHECK(table.save());
    HighScores again;
    again.load();
    BV_FUZZ_CHECK(rows(again) == first);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    profiles();
    const std::string& file = orvex::popcap_game::high_scores_file();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    HighScores table;
    table.load();
    table.insert({L"Ann \u00e9", 312.5f});
    table.insert({L"Bob", 95.25f});
    write_seed(folder, "two_rows.hs", read_back(file));
    for (int i = 0; i < 10; ++i) table.insert({L"r" + std::to_wstring(i), 100.0f + static_cast<float>(i)});
    write_seed(folder, "full_table.hs", read_back(file));
}
