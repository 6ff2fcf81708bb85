// "grm.dat": the groups and load times learned in earlier runs.
#include "resources/GroupResourceManager.h"

#include <m/file_system.h>
#include <m/log.h>
#include <m/stream_file.h>

#include <orvex/popcap/PakIFStream.h>

namespace orvex::resources {

namespace {

LogChannel& state_warning_channel() {
    static LogChannel channel("grm", 2);
    return channel;
}

// Layout numbers written ahead of the file, each group and each resource entry. The reader uses
// the first two to tell whether a field is present: the data version needs a file version above 0,
// a group's delays need a group version above 0.
constexpr std::uint32_t version_block = 1;
constexpr std::uint32_t group_block = 1;
constexpr std::uint32_t desc_block = 0;

// Writes a 32-bit count, then key and time pairs in key order. read_times depends on exactly this
// sequence, so the two must change together.
void write_times(io::OStream& os, const std::map<std::string, std::uint64_t>& times) {
    io::write_value(os, static_cast<std::uint32_t>(times.size()));
    for (const auto& [key, ms] : times) {
        os.write_string(key);
        io::write_value(os, ms);
    }
}

// Reads entries until the count is reached; a failure throws (the stream's
// exception mask) and leaves the entries read so far.
void read_times(io::IStream& is, std::map<std::string, std::uint64_t>& times) {
    std::uint32_t count = 0;
    io::read_value(is, count);
    for (std::uint32_t i = 0; i < count && !is.fail(); ++i) {
        std::string key;
        std::uint64_t ms = 0;
        is.read_string(key);
        io::read_value(is, ms);
        // Tested before storing, so a pair cut short never enters the map, even on a stream that
        // does not throw.
        if (is.fail()) break;
        times[key] = ms;
    }
}

} // namespace

bool GroupResourceManager::save_state() {
    if (state_path_.empty()) return false;
    // Cleared ahead of the write below, because the loop there writes whatever resources and
    // delays each group still reports.
    if (GroupPtr unrecorded = find_group(unrecorded_group_name)) unrecorded->clear();
    create_directories(state_path_);
    const bool saved = io::write_stream_file(state_path_, [this](io::OStream& os) {
        io::write_version(os, version_block);
        io::write_value(os, static_cast<std::int32_t>(data_version_));
        // Both locks are held until the writer returns, times_lock_ first and high_lock_ second;
        // code that takes both must keep this order or risk a deadlock.
        std::lock_guard times(times_lock_);
        std::unique_lock high(high_lock_);
        // New measurements replace old ones and the other keys stay: saved {a: 5, b: 7} with
        // measured {a: 9} writes {a: 9, b: 7}. The merge also remains in saved_times_ if the write
        // then fails.
        for (const auto& [key, ms] : measured_times_) saved_times_[key] = ms;
        write_times(os, saved_times_);
        io::write_value(os, static_cast<std::uint32_t>(groups_.size()));
        for (const auto& [table_name, group] : groups_) {
            os.write_string(table_name);
            io::write_version(os, group_block);
            os.write_string(group->name());
            const std::vector<ResourceDesc> descs = group->resources();
            io::write_value(os, static_cast<std::uint32_t>(descs.size()));
            for (const ResourceDesc& desc : descs) {
                io::write_version(os, desc_block);
                os.write_string(desc.type);
                os.write_string(desc.path);
                os.write_string(desc.data);
            }
            write_times(os, group->delays());
        }
    });
    if (!saved) general_error_channel().line("grm") << "can't save " << state_path_ << std::endl;
    return saved;
}

// Returns true only after reading to the end. A file that does not open or has another data
// version leaves the tables as they were; one that breaks off later has already replaced them in
// part.
bool GroupResourceManager::read_state(const std::string& path) {
    popcap::PakIFStream is(path);
    if (is.fail()) return false;
    bool complete = false;
    try {
        is.exceptions(io::file_stream_exceptions);
        const std::uint32_t version = io::read_version(is, version_block, "grm_version");
        std::int32_t data_version = 0;
        // A version 0 file carries no data version, so it counts as 0 and is accepted only when
        // data_version_ is 0 too.
        if (version > 0) io::read_value(is, data_version);
        if (data_version != data_version_) {
            general_info_channel().line("grm")
                << path << " has data version " << data_version << ", not " << data_version_
                << ": ignored" << std::endl;
            return false;
        }
        {
            std::unique_lock high(high_lock_);
            saved_times_.clear();
            read_times(is, saved_times_);
        }
        groups_.clear();
        std::uint32_t count = 0;
        io::read_value(is, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string table_name, name;
            is.read_string(table_name);
            const std::uint32_t group_version = io::read_version(is, group_block, "grm_group");
            is.read_string(name);
            auto group = std::make_shared<Group>(name, clock_);
            std::uint32_t descs = 0;
            io::read_value(is, descs);
            for (std::uint32_t d = 0; d < descs; ++d) {
                io::read_version(is, desc_block, "grm_group_resource_desc");
                std::string type, res_path, data;
                is.read_string(type);
                is.read_string(res_path);
                is.read_string(data);
                group->add(type, res_path, data);
            }
            std::map<std::string, std::uint64_t> delays;
            if (group_version > 0) read_times(is, delays);
            group->set_delays(std::move(delays));
            // A group is entered only once its resources and delays are read. If the third of five
            // groups breaks off, the first two stay and the third is dropped.
            groups_[table_name] = group;
        }
        complete = true;
    } catch (const std::exception& e) {
        state_warning_channel().record()
            << path << " is damaged, read up to the failure: " << e.what()
            << std::endl;
    }
    return complete;
}

} // namespace orvex::resources
