// A player's saved game as "Continue" reads it, over the game's own classes;
// a game that reads is saved, read again and saved to the same bytes.
#include "fuzz_game_folders.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleGameSession.h"

#include <boost/make_shared.hpp>

#include <filesystem>

namespace {

namespace bv_game = orvex::brisvale;
using orvex::popcap_game::logic::User;

// A player whose folder holds nothing but a save of these bytes (none when
// empty).
boost::shared_ptr<User> player_with_save(std::string_view bytes) {
    auto user = boost::make_shared<User>(L"fuzz", "fuzz");
    const std::filesystem::path save = bv_game::saved_game_file_name(*user, 0);
    std::error_code ec;
    std::filesystem::remove_all(save.parent_path(), ec);
    std::filesystem::create_directories(save.parent_path(), ec);
    if (!bytes.empty()) bv::fuzz::write_seed(save.parent_path().string(), save.filename().string(), bytes);
    return user;
}

// Saves the game and returns the save's bytes.
std::string saved_bytes(const orvex::popcap_game::logic::BaseGamePtr& game, const boost::shared_ptr<User>& user) {
    BV_FUZZ_CHECK(bv_game::save_game(game, user));
    return bv::fuzz::read_back(bv_game::saved_game_file_name(*user, 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bv::fuzz::profiles();
    const boost::shared_ptr<User> user = player_with_save(bv::fuzz::bytes_of(data, size));
    const orvex::popcap_game::logic::BaseGamePtr game = bv_game::load_game(user);
    if (!game) return 0;
    const std::string first = saved_bytes(game, user);
    // Only the new save may be read: the input went to the first backup.
    const boost::shared_ptr<User> again_user = player_with_save(first);
    const orvex::popcap_game::logic::BaseGamePtr again = bv_game::load_game(again_user);
    BV_FUZZ_CHECK(again);
    BV_FUZZ_CHECK(saved_bytes(again, again_user) == first);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    profiles();
    const boost::shared_ptr<User> user = player_with_save({});
    const boost::shared_ptr<bv_game::BrisvaleGame> game(new bv_game::BrisvaleGame());
    if (bv_game::save_game(game, user)) write_seed(folder, "new_game.sav", read_back(bv_game::saved_game_file_name(*user, 0)));
}
