// Player profiles: a User with its display name, folder and profile objects,
// and Users, the list of profiles with its three files:
//   <users folder>/user_names.dat        u32 0, u32 count, (wide name, folder)...
//   <users folder>/user_names.dat.bak    the same, written after it
//   <users folder>/last_logged_user.dat  the last player's wide name
//   <users folder>/<folder>/user.dat     the user record (User::write)
//   <users folder>/<folder>/user_name.dat  the folder's player's wide name
// All are object-stream files; wide strings are stored as UTF-16 units.
#pragma once

#include "orvex/popcap_game/logic/Objects.h"

#include <boost/shared_ptr.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace orvex::popcap_game::logic {

// A per-player object saved with the player's profile; bound to a session
// while its user is the session's user.
class BaseProfileObject : public BaseObject {
public:
    BaseProfileObject() = default;
    explicit BaseProfileObject(std::string name) : name_(std::move(name)) {}
    BaseProfileObject(const BaseProfileObject& other) : BaseObject(), name_(other.name_) {}

    virtual void on_update(float /*seconds*/) {}
    virtual void on_attached() {}
    virtual void on_detached() {}

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    BaseGameSession* session() const { return session_; }
    // on_detached when bound, then on_attached when the new one is not null.
    void set_session(BaseGameSession* session);

private:
    std::string name_;
    BaseGameSession* session_ = nullptr;
};

using BaseProfileObjectPtr = boost::shared_ptr<BaseProfileObject>;

class User {
public:
    using ProfileObjects = std::map<std::string, BaseProfileObjectPtr>;

    User(std::wstring name, std::string folder) : name_(std::move(name)), folder_(std::move(folder)) {}
    User(const User&) = delete;
    User& operator=(const User&) = delete;
    virtual ~User() = default;

    // Hooks for data appended after the user record.
    virtual void write_extra(io::OStream& /*os*/) const {}
    virtual void read_extra(io::IStream& /*is*/) {}

    // Adds only when the name is not present; a removed (null) entry still
    // counts as present, so a finished object stays gone.
    void add_profile_object(const BaseProfileObjectPtr& object);
    // Keeps the name with a null object.
    void remove_profile_object(const std::string& name);
    BaseProfileObjectPtr find_profile_object(const std::string& name) const;
    // on_update of every object, in name order.
    void update_objects(float seconds);

    const std::wstring& name() const { return name_; }
    const std::string& folder() const { return folder_; }
    const ProfileObjects& profile_objects() const { return objects_; }
    std::set<std::string>& strings() { return strings_; }
    const std::set<std::string>& strings() const { return strings_; }

    // u32 0, the strings, u32 0, the profile objects (name, object record)
    // in name order, then write_extra.
    void write(io::OStream& os) const;
    // Replaces strings and objects. Counts are checked against the bytes
    // left; the stream's failure state tells whether the record was whole.
    void read(io::IStream& is);

private:
    std::wstring name_;
    std::string folder_;
    ProfileObjects objects_;
    std::set<std::string> strings_;
};

// How Users::load_user went.
enum class LoadUserResult {
    loaded,     // read from its file (or fresh: the profile had no file yet)
    no_record,  // no profile of that name
    unreadable  // the profile's file is damaged; the profile and its files are kept
};

// Whether a folder name read from a file is one plain component inside the
// users folder: not empty, not "." or "..", no separators, drive colons or
// control characters.
bool is_plain_folder_name(const std::string& name);

class Users {
public:
    // Reads the user-names file of the folder, or its backup when it cannot be
    // read whole; a numbered folder that neither lists is listed again under
    // the name it keeps (or "Player <folder>" when it keeps none), so no
    // profile's folder is left out of the list.
    explicit Users(std::string users_folder);
    Users(const Users&) = delete;
    Users& operator=(const Users&) = delete;
    virtual ~Users();

    // Every user Users makes is made here.
    virtual boost::shared_ptr<User> create_user(const std::wstring& name, const std::string& folder);
    // While a recorded demo plays back nothing is written: true while the
    // application plays one back.
    virtual bool is_playing_demo() const;

    const std::set<std::wstring>& names() const;
    bool exists(const std::wstring& name) const;
    // Takes the smallest free folder number; writes the user-names file and
    // the folder's name file but not the user's own file. Does not check for
    // duplicate names.
    boost::shared_ptr<User> create_new_user(const std::wstring& name);
    // Null without a record of that name, or when the profile's file cannot
    // be read: that profile is then logged as unreadable and left as it is,
    // folder and saves included. A profile without a file is a fresh user.
    boost::shared_ptr<User> load_user(const std::wstring& name, LoadUserResult* result = nullptr);
    // Writes "user.dat" crash-safely; false when it was not written (not
    // during a played demo): the previous file then stays as it was.
    bool save_user(const User& user);
    // A fresh record for a listed profile whose file cannot be read: the
    // damaged file is kept as "user.dat.damaged" and the folder's saves stay;
    // the fresh record is written. Null without a record of that name or with
    // a folder that is not one of its own.
    boost::shared_ptr<User> start_profile_afresh(const std::wstring& name);
    // Deletes the profile's folder (only when its name is a plain folder
    // name), moves the last record into its place and saves the list.
    void remove_user(const std::wstring& name);
    std::wstring last_logged_user();
    void set_last_logged_user(const std::wstring& name);
    std::string user_file_path(const std::string& folder) const;
    std::string name_file_path(const std::string& folder) const;

    const std::string& users_folder() const;
    // Records in file order.
    std::vector<std::pair<std::wstring, std::string>> records() const;

private:
    struct Impl;
    void read_user_names();
    // Drops the records that list a folder another record lists; true when any went.
    bool keep_one_player_a_folder(std::vector<std::pair<std::wstring, std::string>>& records) const;
    bool adopt_unlisted_folders();
    bool save_user_names();
    std::wstring read_folder_name(const std::string& folder) const;
    bool write_folder_name(const std::string& folder, const std::wstring& name);

    std::unique_ptr<Impl> impl_;
};

} // namespace orvex::popcap_game::logic
