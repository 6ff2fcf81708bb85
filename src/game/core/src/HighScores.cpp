/*
 * Keeps a table of the quickest times, sorted from shortest to longest and cut to capacity_ rows,
 * and mirrors it in a file. load() has to come first, since it sets the file name that save()
 * needs. It fills the table from the file, or from the default scores document when the file is
 * absent or damaged. After that insert() writes the table at once, and the destructor writes it
 * again.
 */
#include "orvex/brisvale/HighScores.h"

#include <m/file_system.h>
#include <m/log.h>
#include <m/stream_file.h>
#include <orvex/popcap/xml/Document.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/ParamText.h>
#include <win/crt.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace orvex::brisvale {

namespace {

LogChannel& scores_channel() {
    static LogChannel channel("high_scores", log_warning);
    return channel;
}

// Version word, name length, time: the least a row takes.
constexpr std::size_t min_row_bytes = 12;

} // namespace

HighScores::~HighScores() { save(); }

const HighScores::Record& HighScores::at(std::size_t index) const { return win::crt::checked_at(records_, index); }

// Returns the row taken, counted from 0, or -1 when the record is too slow for a full table. A new
// time goes behind equal ones: with 30, 45, 60 stored and room left, another 45 lands in row 2.
// With a capacity of 3, a 70 goes in at row 3, is cut off by the resize and gives -1.
int HighScores::place(const Record& record) {
    int row = 0;
    if (records_.empty()) {
        records_.push_back(record);
    } else {
        auto it = records_.begin();
        while (it != records_.end() && !(it->time > record.time)) ++it;
        row = static_cast<int>(it - records_.begin());
        records_.insert(it, record);
        if (records_.size() > static_cast<std::size_t>(capacity_)) {
            records_.resize(static_cast<std::size_t>(capacity_));
            if (row >= capacity_) row = -1;
        }
    }
    return row;
}

int HighScores::insert(const Record& record, bool* written) {
    const int row = place(record);
    const bool saved = save();
    // The row stays in the table even when the write fails; this flag is how a caller learns of
    // the failure.
    if (written) *written = saved;
    return row;
}

void HighScores::load() {
    file_name_ = popcap_game::high_scores_file();
    unreadable_ = false;
    if (!file_exists(file_name_)) {
        // The first run: nothing to read, nothing to keep.
        load_defaults();
        return;
    }
    // Covers exceptions as well as rows or trailing bytes that make no sense. Either way
    // everything read so far is discarded.
    bool failed = false;
    try {
        io::IFStream in(file_name_, std::ios_base::in, io::file_stream_exceptions);
        if (in.is_open()) {
            records_.clear();
            std::uint32_t count = 0;
            if (!in.fail() && io::read_count(in, count, true, min_row_bytes)) {
                for (std::uint32_t i = 0; i < count; ++i) {
                    Record& row = records_.emplace_back();
                    std::uint32_t version = 0;
                    io::read_value(in, version);
                    in.read_wstring(row.name);
                    io::read_value(in, row.time);
                    // Damaged rows: every game takes some time (a finite number above 0), and
                    // no player's name holds a control character.
                    if (!(row.time > 0) || !std::isfinite(row.time) ||
                        std::any_of(row.name.begin(), row.name.end(), [](wchar_t c) { return c < 0x20; })) {
                        failed = true;
                        break;
                    }
                }
                // The table ends the file: more bytes after it mean a count made smaller.
                if (!failed && in.remaining() > 0) failed = true;
            }
            in.close();
        }
    } catch (...) {
        failed = true;
    }
    if (!failed && records_.size() > static_cast<std::size_t>(capacity_)) {
        // The table never holds more rows: a file with more is damaged.
        ORVEX_LOG(scores_channel(), log_warning) << "high scores \"" << file_name_ << "\" hold " << records_.size()
                                                 << " rows; the first " << capacity_ << " are kept" << std::endl;
        records_.resize(static_cast<std::size_t>(capacity_));
    }
    if (!failed) return;
    ORVEX_LOG(scores_channel(), log_warning)
        << "high scores \"" << file_name_ << "\" unreadable; kept as .bak, defaults written" << std::endl;
    // The damaged file has to be set aside first, since load_defaults() saves under the same name.
    keep_backup(file_name_, file_name_ + ".bak");
    load_defaults();
    unreadable_ = true;
}

void HighScores::load_defaults() {
    // Cleared before the document is tried, so rows from a damaged file are gone even when the
    // defaults cannot be loaded.
    records_.clear();
    popcap::xml::Document document;
    if (!document.load(popcap_game::default_scores_file())) return;
    const popcap::xml::NodePtr table = document.find_node("root/scores/brisvale");
    if (!table) return;
    for (const auto& child : table->children) {
        const popcap::xml::Attribute* name = child ? child->attribute("name") : nullptr;
        std::string time;
        if (!name || !popcap::xml::get_attribute(child, "time", time)) continue;
        // place() sorts and trims, so the document may list its rows in any order.
        place({name->value, static_cast<float>(popcap_game::text_to_double(time))});
    }
    // The table as inserting row by row would have left the file, written
    // once instead of after each row.
    if (!records_.empty()) save();
}

bool HighScores::save() {
    if (file_name_.empty()) return false;
    try {
        create_directories(file_name_);
        return io::write_stream_file(file_name_, [this](io::OStream& os) {
            // The count comes first, then version, name and time for each row; load() relies on
            // this order.
            io::write_value(os, static_cast<std::uint32_t>(records_.size()));
            for (const Record& row : records_) {
                io::write_version(os, 0);
                os.write_wstring(row.name);
                io::write_value(os, row.time);
            }
        });
    } catch (const std::exception& e) {
        ORVEX_LOG(scores_channel(), log_warning) << "high scores not written: " << e.what() << std::endl;
    }
    return false;
}

} // namespace orvex::brisvale
