// Player profiles, one harness per file (BV_FUZZ_PROFILE_FILE): the names
// list "user_names.dat" as the profile screens read it, or a profile's
// "user.dat" as loading a player does; what reads is saved and read again.
#include "fuzz_support.h"

#include "orvex/popcap_game/logic/Users.h"

#include <m/factory.h>
#include <m/stream.h>

#include <boost/make_shared.hpp>

#include <filesystem>
#include <sstream>

namespace bv::fuzz {

// A profile object of the kind the game keeps per player.
class CountProfile : public orvex::popcap_game::logic::BaseProfileObject {
public:
    // Writes the block version, then the count. read() takes them back in the same order, so a
    // field added to one must be added to the other at the same place.
    void write(orvex::io::OStream& os) const override {
        orvex::io::write_version(os, 0);
        orvex::io::write_value(os, count);
    }
    void read(orvex::io::IStream& is) override {
        orvex::io::read_version(is, 0, "CountProfile");
        orvex::io::read_value(is, count);
    }
    std::int32_t count = 0;
};

} // namespace bv::fuzz

// Stands outside the namespaces and gives the class its full name. The seed profile holds one of
// these objects, so loading that seed goes through this class's read().
ORVEX_REGISTER_CLASS(bv::fuzz::CountProfile);

namespace {

using orvex::popcap_game::logic::User;
using orvex::popcap_game::logic::Users;

// Writes the user into memory rather than a file, so two loaded players can be compared byte for
// byte without the check knowing their fields.
std::string profile_bytes(const User& user) {
    std::stringbuf out(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&out);
    os.open();
    user.write(os);
    return out.str();
}

// Takes the list through one read, one rewrite and a second read, and expects equal records. The
// attribute is there because each build's BV_FUZZ_PROFILE_FILE need not name this function.
[[maybe_unused]] void user_names(const std::string& folder, std::string_view bytes) {
    bv::fuzz::write_file(folder + "/user_names.dat", bytes);
    Users users(folder);
    const auto records = users.records();
    // The removal below relies on this name being absent. If the input holds it, a real record
    // would go and the lists would rightly differ, so such an input ends here.
    for (const auto& [name, folder_name] : records)
        if (name == L"\x1") return;
    users.remove_user(L"\x1"); // no such player: the list is written back as it is
    Users again(folder);
    BV_FUZZ_CHECK(again.records() == records);
}

// Creates the player first, because that gives a folder and a listed name. The input then replaces
// the new player's file and is loaded by that name.
[[maybe_unused]] void user_file(const std::string& folder, std::string_view bytes) {
    Users users(folder);
    const boost::shared_ptr<User> made = users.create_new_user(L"fuzz");
    BV_FUZZ_CHECK(made);
    bv::fuzz::write_file(users.user_file_path(made->folder()), bytes);
    const boost::shared_ptr<User> loaded = users.load_user(L"fuzz");
    if (!loaded) return;
    // Taken before the save, so the reloaded player is compared with what the input itself gave.
    const std::string first = profile_bytes(*loaded);
    BV_FUZZ_CHECK(users.save_user(*loaded));
    const boost::shared_ptr<User> again = users.load_user(L"fuzz");
    BV_FUZZ_CHECK(again && profile_bytes(*again) == first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string folder = bv::fuzz::scratch() + "/users";
    std::error_code ec;
    // Players left by the previous input would otherwise still be in the list when this one runs.
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    BV_FUZZ_PROFILE_FILE(folder, bv::fuzz::bytes_of(data, size));
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    const std::string users_folder = scratch() + "/seed_users";
    Users users(users_folder);
    const boost::shared_ptr<User> user = users.create_new_user(L"Ann \u00e9");
    auto counter = boost::make_shared<CountProfile>();
    counter->count = 3;
    user->add_profile_object(counter);
    user->strings().insert("seen_intro");
    users.save_user(*user);
    // Adds a second record before the list is read back, so the names seed holds two players, one
    // with a letter outside ASCII.
    users.create_new_user(L"Bob");
    const std::string names = read_back(users_folder + "/user_names.dat");
    const std::string profile = read_back(users.user_file_path(user->folder()));
    write_seed(folder, "two_players.dat", BV_FUZZ_PROFILE_SEED);
}
