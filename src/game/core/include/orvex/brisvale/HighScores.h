// The table of best completion times: at most ten rows of a player name and
// a time, fastest first, in one file for every player, filled from the
// language's default table when the file cannot be read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvex::brisvale {

class HighScores {
public:
    struct Record {
        std::wstring name;
        float time = 0.0f;
    };

    HighScores() = default;
    HighScores(const HighScores&) = delete;
    HighScores& operator=(const HighScores&) = delete;
    // Writes the table once more.
    ~HighScores();

    // Reads the file; an unreadable one (or one with a time no game takes)
    // is kept as ".bak" and the default table replaces it.
    void load();
    // Whether the last load found the file unreadable; asked once, for the
    // player to be told, it answers false from then on.
    bool take_unreadable() { return std::exchange(unreadable_, false); }
    // Puts the record after every row not slower than it, trims the table
    // and writes it; the row, or -1 when it did not stay. written, when
    // given, tells whether the file was written.
    int insert(const Record& record, bool* written = nullptr);
    std::size_t size() const { return records_.size(); }
    const Record& at(std::size_t index) const;
    // Replaces the file crash-safely; false when it was not written (a
    // failure, or no load before to set the file name).
    bool save();

    const std::vector<Record>& records() const { return records_; }
    const std::string& file_name() const { return file_name_; }
    std::int32_t capacity() const { return capacity_; }

private:
    void load_defaults();
    // Puts the record in its place and trims the table, without writing.
    int place(const Record& record);

    std::vector<Record> records_;
    std::int32_t capacity_ = 10;
    std::string file_name_;
    bool unreadable_ = false;
};

} // namespace orvex::brisvale
