/*
 * Keeps the list of player profiles and each profile's files under one users folder. The list
 * lives in memory as name and folder pairs plus a set of the names, and on disk as two copies of a
 * names file. The constructor reads that list, repairs it from its backup and from the names
 * stored inside the profile folders, and writes it back if it changed. Creating and removing a
 * profile change the pairs and the set together and then save the list. Loading and saving a
 * profile go through User::read and User::write, whose field order must stay the same. While a
 * demo plays, the save functions write nothing.
 */
#include "orvex/popcap_game/logic/Users.h"

#include "sexy/DemoFile.h"

#include <m/file_system.h>
#include <m/log.h>
#include <m/ptr.h>
#include <m/stream_file.h>
#include <m/text.h>
#include <sexy/SexyAppBase.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <set>

namespace orvex::popcap_game::logic {

// Without an application object there is no demo, so the answer is then false.
bool Users::is_playing_demo() const { return Sexy::gSexyAppBase && Sexy::gSexyAppBase->IsPlaying(); }


namespace {

LogChannel& users_log() {
    static LogChannel channel("users", log_warning);
    return channel;
}

// A profile file, written crash-safely into its folder (made when missing).
bool write_profile_file(const std::string& path, const std::function<void(io::OStream&)>& body) {
    // The folder step comes first, and when it fails the file is not attempted and the result is
    // false.
    return create_directories(path) && io::write_stream_file(path, body);
}

using Records = std::vector<std::pair<std::wstring, std::string>>;

// How far a names file can be relied on. With unreadable no record came out of it; with partial
// the records that did are usable, but others may be lost. A list with a count of 0 is whole, not
// unreadable.
enum class NamesFile { missing, unreadable, partial, whole };

// One names file into records: what it holds up to the first damage.
NamesFile read_names_file(const std::string& path, Records& records) {
    // read_user_names compares the sizes of two lists, so nothing from before may remain, even
    // when the file turns out to be missing.
    records.clear();
    try {
        popcap::DemoIFStream is(path);
        if (!is.is_open())
            return NamesFile::missing;
        if (!is.good())
            return NamesFile::unreadable;
        std::uint32_t version = 0, count = 0;
        if (!io::read_value(is, version))
            return NamesFile::unreadable;
        // Each record is two strings of at least their 4-byte counts.
        if (!io::read_count(is, count, false, 8))
            return NamesFile::unreadable;
        // A record counts once both of its strings were read. With a count of 5 and damage in the
        // third record, two records stay and the result is partial; with damage in the first, it
        // is unreadable.
        for (std::uint32_t i = 0; i < count; ++i) {
            std::wstring name;
            std::string folder;
            if (!is.read_wstring(name) || !is.read_string(folder))
                return records.empty() ? NamesFile::unreadable : NamesFile::partial;
            records.emplace_back(name, folder);
        }
        // Two players in one folder: a folder name is damaged.
        std::set<std::string> folders;
        // Every record was read here, yet a repeated folder still gives partial, so that
        // read_user_names looks at the backup too. The records are left as they are for
        // keep_one_player_a_folder to sort out.
        for (const auto& record : records)
            if (!folders.insert(record.second).second)
                return NamesFile::partial;
        return NamesFile::whole;
    } catch (const std::exception& e) {
        ORVEX_LOG(users_log()) << "\"" << path << "\": " << e.what() << std::endl;
    }
    // An exception in the middle of the list follows the same rule as a failed read: what was read
    // before it is kept.
    return records.empty() ? NamesFile::unreadable : NamesFile::partial;
}

// Whether the folder name is one Users::create_new_user makes: a decimal number.
bool is_numbered_folder(const std::string& name) {
    // At most nine digits gives at most 999999999, which fits an unsigned long of 32 bits, so the
    // std::stoul calls that sort the folders in adopt_unlisted_folders cannot overflow. The empty
    // name is refused because std::all_of is true for it and std::stoul would throw.
    return !name.empty() && name.size() < 10 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// ---- BaseProfileObject -------------------------------------------------------------

void BaseProfileObject::set_session(BaseGameSession* session) {
    // on_detached runs while session_ still holds the old session, and on_attached after it holds
    // the new one, so each hook sees the session it is about. Passing null just detaches; passing
    // the same session again detaches and attaches once more.
    if (session_)
        on_detached();
    session_ = session;
    if (session_)
        on_attached();
}

// ---- User -------------------------------------------------------------------------

void User::add_profile_object(const BaseProfileObjectPtr& object) {
    if (!object)
        return;
    // The first object under a name stays: emplace does nothing when the key is already there.
    objects_.emplace(object->name(), object);
}

// The key stays in the map with an empty pointer. find_profile_object then answers as it does for
// an unknown name, and update_objects skips the entry.
void User::remove_profile_object(const std::string& name) {
    auto found = objects_.find(name);
    if (found != objects_.end())
        found->second.reset();
}

BaseProfileObjectPtr User::find_profile_object(const std::string& name) const {
    auto found = objects_.find(name);
    return found != objects_.end() ? found->second : BaseProfileObjectPtr();
}

void User::update_objects(float seconds) {
    // Over a copy: an object may remove itself (or another) while updating.
    const ProfileObjects copy = objects_;
    // The copy has its own pointers, so an object removed in this round still gets its update if
    // its turn comes later, and one added in this round waits for the next call.
    for (const auto& [name, object] : copy)
        if (object)
            object->on_update(seconds);
}

// The layout is version, string set, a zero word, object count, then name and object pairs, and
// last what write_extra adds. User::read takes the same fields in the same order, so a change here
// needs one there.
void User::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_string_set(os, strings_);
    // User::read reads this word and drops it. Without it every field after it would be read four
    // bytes too early.
    io::write_value(os, std::uint32_t(0));
    io::write_value(os, static_cast<std::uint32_t>(objects_.size()));
    for (const auto& [name, object] : objects_) {
        os.write_string(name);
        io::write_shared(os, object);
        if (os.fail())
            return;
    }
    write_extra(os);
}

// Failure is reported through the stream's state, not a return value. load_user turns on the
// stream's exceptions before it calls this, so there a failed read raises instead of passing for a
// short but good profile.
void User::read(io::IStream& is) {
    std::uint32_t version = 0;
    if (!io::read_value(is, version))
        return;
    // Read into a local set first, so a failed read leaves strings_ as it was.
    std::set<std::string> strings;
    if (!io::read_string_set(is, strings))
        return;
    strings_ = std::move(strings);
    std::uint32_t ignored = 0;
    if (!io::read_value(is, ignored))
        return;
    // A name (4 bytes at least) and an object record per entry.
    std::uint32_t count = 0;
    if (!io::read_count(is, count, false, 8))
        return;
    // The old objects go once the new count is known. A failure further on leaves the entries read
    // so far, without the old ones.
    objects_.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        BaseProfileObjectPtr object;
        if (!is.read_string(name) || !io::read_shared(is, object) || is.fail())
            return;
        if (object && object->name() != name)
            object->set_name(name); // the key is the object's name
        // If a name occurs twice in the file, the later object replaces the earlier one.
        objects_[name] = object;
    }
    read_extra(is);
}

// ---- Users ----------------------------------------------------------------------

bool is_plain_folder_name(const std::string& name) {
    // The folder name comes from a file on disk and is joined to the users folder to make paths
    // that are read, written and deleted. It has to be a single path component: "3" passes, while
    // "..", "a/b" and "C:" do not.
    if (name.empty() || name == "." || name == "..")
        return false;
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters
    // without the cast, which would refuse names with non-ASCII letters.
    for (const char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

// records holds the list in file order and may hold a name twice; names holds each name once for
// quick lookup. Both must change together: a name is in the set as long as at least one record has
// it.
struct Users::Impl {
    std::string folder;
    std::string names_path;
    std::string names_backup_path;
    std::string last_user_path;
    std::vector<std::pair<std::wstring, std::string>> records;
    std::set<std::wstring> names;
    std::wstring last_logged_user;
};

// The paths are set before read_user_names uses them, and the backup path is built from the names
// path. Construction can already write files, since a repaired list is saved at once.
Users::Users(std::string users_folder) : impl_(std::make_unique<Impl>()) {
    impl_->folder = std::move(users_folder);
    impl_->names_path = impl_->folder + "/user_names.dat";
    impl_->names_backup_path = impl_->names_path + ".bak";
    impl_->last_user_path = impl_->folder + "/last_logged_user.dat";
    read_user_names();
}

Users::~Users() = default;

boost::shared_ptr<User> Users::create_user(const std::wstring& name, const std::string& folder) {
    return boost::shared_ptr<User>(new User(name, folder));
}

// The reference is to the live set, so its contents change as profiles are created and removed.
const std::set<std::wstring>& Users::names() const { return impl_->names; }
bool Users::exists(const std::wstring& name) const { return impl_->names.count(name) != 0; }
const std::string& Users::users_folder() const { return impl_->folder; }
std::vector<std::pair<std::wstring, std::string>> Users::records() const { return impl_->records; }

// Folder "3" in the users folder "users" gives "users/3/user.dat". The name is joined unchecked;
// the functions here that use this path test it with is_plain_folder_name first.
std::string Users::user_file_path(const std::string& folder) const { return impl_->folder + "/" + folder + "/user.dat"; }
std::string Users::name_file_path(const std::string& folder) const { return impl_->folder + "/" + folder + "/user_name.dat"; }

// The empty result stands for a missing file, an unreadable one and a stored empty name alike.
// Callers take it to mean that the folder does not say whose it is.
std::wstring Users::read_folder_name(const std::string& folder) const {
    try {
        popcap::DemoIFStream is(name_file_path(folder));
        std::wstring name;
        if (is.is_open() && is.good() && is.read_wstring(name) && !name.empty())
            return name;
    } catch (const std::exception&) {
    }
    return {};
}

bool Users::write_folder_name(const std::string& folder, const std::wstring& name) {
    if (is_playing_demo() || !is_plain_folder_name(folder))
        return false;
    // save_user comes through here at every save, so a name that is already right is not written
    // again.
    if (read_folder_name(folder) == name)
        return true;
    return write_profile_file(name_file_path(folder), [&name](io::OStream& os) { os.write_wstring(name); });
}

// Picks the better of the two lists, gives each folder to one player, adds folders that no record
// mentions, then saves if any of this changed the list. It appends to impl_->records, so it is
// meant for an empty list, as in the constructor.
void Users::read_user_names() {
    Records records, backup;
    const NamesFile main = read_names_file(impl_->names_path, records);
    bool changed = false;
    if (main != NamesFile::whole) {
        const NamesFile second = read_names_file(impl_->names_backup_path, backup);
        // A whole backup wins even when it is shorter than a partial main list; a partial backup
        // must hold more records to win. With 3 records from a damaged main file and a whole
        // backup of 2, the 2 are taken, and the third player can come back through
        // adopt_unlisted_folders.
        if (second == NamesFile::whole || (second == NamesFile::partial && backup.size() > records.size())) {
            if (main != NamesFile::missing)
                ORVEX_LOG(users_log()) << "\"" << impl_->names_path << "\" cannot be read whole; the list of "
                                       << backup.size() << " profiles comes from its backup" << std::endl;
            // The move comes after the log line, which still needs the backup's size.
            records = std::move(backup);
            changed = true;
        }
    }
    // The call stands before "|| changed" on purpose: the other way round, a list taken from the
    // backup would skip this check altogether. The same goes for adopt_unlisted_folders below.
    changed = keep_one_player_a_folder(records) || changed;
    for (const auto& [name, folder] : records) {
        impl_->records.emplace_back(name, folder);
        impl_->names.insert(name);
    }
    changed = adopt_unlisted_folders() || changed;
    // A whole main list without a backup beside it is saved as well, which creates the backup.
    if (changed || (main == NamesFile::whole && !file_exists(impl_->names_backup_path)))
        save_user_names();
    // Profiles made before their folders held their names get them now.
    for (const auto& [name, folder] : impl_->records)
        if (is_plain_folder_name(folder) && file_exists(impl_->folder + "/" + folder) &&
            !file_exists(name_file_path(folder)))
            write_folder_name(folder, name);
}

// Returns true if it dropped a record. Take records Ann and Bob, both with folder "0", whose name
// file says Bob: Ann keeps it at first as record 0, then Bob's record 1 takes over and Ann's is
// dropped. If the file named neither, Ann would stay as the first.
bool Users::keep_one_player_a_folder(std::vector<std::pair<std::wstring, std::string>>& records) const {
    // Per folder, the record that keeps it: the one of the player the folder
    // names, else the first. The others' players are listed again from the
    // folders that keep their names.
    std::map<std::string, std::size_t> keeper;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto [it, first] = keeper.emplace(records[i].second, i);
        if (!first && records[it->second].first != records[i].first &&
            read_folder_name(records[i].second) == records[i].first)
            it->second = i;
    }
    // One keeper per record means that no folder was repeated, so the list stays untouched.
    if (keeper.size() == records.size())
        return false;
    Records kept;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (keeper[records[i].second] == i)
            kept.push_back(records[i]);
        else
            ORVEX_LOG(users_log()) << "profile \"" << utf16_to_utf8(to_utf16(records[i].first))
                                   << "\" is listed with the folder \"" << records[i].second
                                   << "\" of another player; it is listed again from the folders" << std::endl;
    }
    records = std::move(kept);
    return true;
}

// Lists profile folders that no record mentions and returns whether the list changed, be it by a
// new record or by a corrected one. It runs after the records are in impl_, because it compares
// the folders with them.
bool Users::adopt_unlisted_folders() {
    // A played demo's list is the recorded one.
    if (is_playing_demo())
        return false;
    std::vector<std::string> unlisted;
    std::error_code ec;
    // The error code overloads do not throw: a users folder that is missing or cannot be opened
    // ends the loop before its first pass.
    for (std::filesystem::directory_iterator it(native_path(impl_->folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string folder = it->path().filename().string();
        if (!is_numbered_folder(folder) || !it->is_directory(ec))
            continue;
        if (std::none_of(impl_->records.begin(), impl_->records.end(),
                         [&folder](const auto& r) { return r.second == folder; }))
            unlisted.push_back(folder);
    }
    // Sorted by number so that the result does not depend on directory order: "2" comes before
    // "10", which a text sort would turn round. When two folders name the same player, the lower
    // number gets the plain name.
    std::sort(unlisted.begin(), unlisted.end(),
              [](const std::string& a, const std::string& b) { return std::stoul(a) < std::stoul(b); });
    bool added = false;
    for (const std::string& folder : unlisted) {
        const std::string path = impl_->folder + "/" + folder;
        std::wstring name = read_folder_name(folder);
        // A folder from before the names were kept in it, with something of a player's.
        if (name.empty() && !file_exists(path + "/user.dat") && !file_exists(path + "/game.sav"))
            continue;
        // The player the folder names is listed with a folder that is not there (its name is
        // damaged): the player has this one back.
        const auto listed = std::find_if(impl_->records.begin(), impl_->records.end(), [&](const auto& r) {
            // The empty name is excluded so that a folder without a name cannot take over a
            // record. For example, Ann is listed with folder "7", which does not exist, and the
            // unlisted folder "3" names Ann: her record changes to "3" and no second one is added.
            return !name.empty() && r.first == name && !file_exists(impl_->folder + "/" + r.second);
        });
        if (listed != impl_->records.end()) {
            ORVEX_LOG(users_log()) << "profile \"" << utf16_to_utf8(to_utf16(name)) << "\" was listed with the folder \""
                                   << listed->second << "\", which is not there; it has its folder \"" << folder
                                   << "\" again" << std::endl;
            listed->second = folder;
            added = true;
            continue;
        }
        // Folder "4" without a stored name becomes "Player 4". The last loop of read_user_names
        // then writes that name into the folder, so it stays the same from then on.
        if (name.empty())
            name = L"Player " + std::wstring(folder.begin(), folder.end());
        // A name in use gets the folder number added: a second Ann in folder "4" is listed as "Ann
        // (4)".
        if (impl_->names.count(name))
            name += L" (" + std::wstring(folder.begin(), folder.end()) + L")";
        // If that name is in use too, the folder stays unlisted and its files are left alone.
        if (impl_->names.count(name))
            continue;
        ORVEX_LOG(users_log()) << "profile folder \"" << folder << "\" was not listed; it is listed again as \""
                               << utf16_to_utf8(to_utf16(name)) << "\"" << std::endl;
        impl_->records.emplace_back(name, folder);
        impl_->names.insert(name);
        added = true;
    }
    return added;
}

// Writes version, count, then name and folder for each record, the order in which read_names_file
// reads them. The result is true when both files were written.
bool Users::save_user_names() {
    if (is_playing_demo())
        return false;
    const auto body = [this](io::OStream& os) {
        io::write_version(os, 0);
        io::write_value(os, static_cast<std::uint32_t>(impl_->records.size()));
        for (const auto& [name, folder] : impl_->records) {
            os.write_wstring(name);
            os.write_string(folder);
        }
    };
    // Two whole files, each replaced on its own: one damaged, the other lists the players.
    const bool written = write_profile_file(impl_->names_path, body);
    // The backup is written first in this expression and the earlier result is tested after it, so
    // a failure with the main file does not keep the backup from being written.
    return write_profile_file(impl_->names_backup_path, body) && written;
}

// Takes the lowest number that neither a folder on disk nor a record uses: with 0, 1 and 3 taken
// it is "2". The name is not checked, so one already listed gets a second record. During a demo
// the new profile stays in memory, as both saves refuse to write.
boost::shared_ptr<User> Users::create_new_user(const std::wstring& name) {
    // A listed profile whose folder is not made yet keeps its number too.
    auto taken = [this](const std::string& folder) {
        return file_exists(impl_->folder + "/" + folder) ||
               std::any_of(impl_->records.begin(), impl_->records.end(),
                           [&folder](const auto& r) { return r.second == folder; });
    };
    unsigned n = 0;
    while (taken(std::to_string(n)))
        ++n;
    const std::string folder = std::to_string(n);
    boost::shared_ptr<User> user = create_user(name, folder);
    impl_->records.emplace_back(name, folder);
    impl_->names.insert(name);
    save_user_names();
    // The folder keeps its player's name, so the list can be made again from the folders.
    write_folder_name(folder, name);
    return user;
}

// The first record with the name is used. No record gives no_record; a folder name that is not
// plain, or a damaged file, gives unreadable, and both return an empty pointer. The result pointer
// may be null.
boost::shared_ptr<User> Users::load_user(const std::wstring& name, LoadUserResult* result) {
    auto set_result = [result](LoadUserResult r) {
        if (result)
            *result = r;
    };
    const std::pair<std::wstring, std::string>* record = nullptr;
    for (const auto& r : impl_->records)
        if (r.first == name) {
            record = &r;
            break;
        }
    if (!record) {
        set_result(LoadUserResult::no_record);
        return {};
    }
    const std::string folder = record->second;
    if (!is_plain_folder_name(folder)) {
        ORVEX_LOG(users_log()) << "profile \"" << utf16_to_utf8(to_utf16(name)) << "\" names the folder \""
                               << folder << "\", which is not a folder of its own; the profile is not loaded"
                               << std::endl;
        set_result(LoadUserResult::unreadable);
        return {};
    }
    const std::string path = user_file_path(folder);
    try {
        boost::shared_ptr<User> user = create_user(name, folder);
        popcap::DemoIFStream is(path);
        // A profile without a user.dat still counts as loaded and comes back as a newly created
        // user. This is the normal case for one that was created but not saved yet.
        if (is.is_open()) {
            // The header check already ran: a bad one raises here.
            is.exceptions(io::file_stream_exceptions);
            user->read(is);
            is.close();
        }
        set_result(LoadUserResult::loaded);
        return user;
    } catch (const std::exception& e) {
        // The file is damaged, not the player's progress: keep the profile,
        // its folder and its saves, and let the caller tell the player.
        ORVEX_LOG(users_log()) << "\"" << path << "\" of profile \"" << utf16_to_utf8(to_utf16(name))
                               << "\" cannot be read (" << e.what() << "); the profile is kept as it is"
                               << std::endl;
    }
    set_result(LoadUserResult::unreadable);
    return {};
}

// The result tells about user.dat alone. The name file is written afterwards, and a failure there
// does not make the save fail.
bool Users::save_user(const User& user) {
    if (is_playing_demo())
        return false;
    if (!is_plain_folder_name(user.folder()))
        return false;
    if (!write_profile_file(user_file_path(user.folder()), [&user](io::OStream& os) { user.write(os); }))
        return false;
    write_folder_name(user.folder(), user.name());
    return true;
}

// For a listed player whose user.dat cannot be read: the record and the folder stay, and a new
// user is written in place of the old file. Returns an empty pointer when the name is not listed
// or its folder name is not plain.
boost::shared_ptr<User> Users::start_profile_afresh(const std::wstring& name) {
    const auto record = std::find_if(impl_->records.begin(), impl_->records.end(),
                                     [&name](const auto& r) { return r.first == name; });
    if (record == impl_->records.end() || !is_plain_folder_name(record->second))
        return {};
    const std::string folder = record->second;
    const std::string path = user_file_path(folder);
    // This has to come before save_user, which writes to the same path.
    if (file_exists(path) && !is_playing_demo())
        keep_backup(path, path + ".damaged");
    boost::shared_ptr<User> user = create_user(name, folder);
    save_user(*user);
    ORVEX_LOG(users_log()) << "profile \"" << utf16_to_utf8(to_utf16(name)) << "\" starts afresh in folder \""
                           << folder << "\"" << std::endl;
    return user;
}

// Removes the first record of the name together with its folder.
void Users::remove_user(const std::wstring& name) {
    auto& records = impl_->records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].first != name)
            continue;
        const std::string folder = records[i].second;
        // The deletion takes a whole tree, so a folder name of "." would remove every profile and
        // ".." even what lies above them. Such a record is dropped from the list without touching
        // the disk.
        if (is_plain_folder_name(folder))
            delete_directory_tree(impl_->folder + "/" + folder);
        else
            ORVEX_LOG(users_log()) << "profile folder \"" << folder << "\" is not a folder of its own; not deleted"
                                   << std::endl;
        // The last record fills the gap, so the order changes: removing Ann from Ann, Bob, Cid
        // leaves Cid, Bob.
        records[i] = records.back();
        records.pop_back();
        // A second record of the name (callers may skip the check) stays listed.
        if (std::none_of(records.begin(), records.end(), [&name](const auto& r) { return r.first == name; }))
            impl_->names.erase(name);
        break;
    }
    save_user_names();
}

// Reads the file at each call and replaces the value in memory. A file that is missing or
// unreadable gives an empty name, not the previous one.
std::wstring Users::last_logged_user() {
    impl_->last_logged_user.clear();
    try {
        popcap::DemoIFStream is(impl_->last_user_path);
        if (is.is_open() && is.good()) {
            std::wstring name;
            if (is.read_wstring(name))
                impl_->last_logged_user = name;
        }
    } catch (const std::exception&) {
    }
    return impl_->last_logged_user;
}

void Users::set_last_logged_user(const std::wstring& name) {
    impl_->last_logged_user = name;
    if (is_playing_demo())
        return;
    write_profile_file(impl_->last_user_path, [&name](io::OStream& os) { os.write_wstring(name); });
}

} // namespace orvex::popcap_game::logic
