// The steps of the game's start-up and shutdown that stand on their own:
// mounting the language's packages, registering level files, storing the
// screen mode and opening the link files an installer left.
#pragma once

#include <string>
#include <vector>

namespace paklib {
class PakInterface;
}

namespace orvex::popcap {

class PropertyManagerSelecter;

// The program's folder with its trailing '/', read without fixing the
// application paths (whose per-user part is set after the application object
// exists).
std::string program_folder();
// Makes the program's own folder current, so that a start by the full path
// from another folder finds "language_id.xml", the packages and the
// configuration beside the program. The first step of the start-up; false
// (logged) when the folder cannot be entered.
bool enter_program_folder();

// "packages\xml.pak", "packages\xml_<lang>.pak", "packages\data.pak",
// "packages\data_<lang>.pak", "packages\data_logo.pak".
std::vector<std::string> game_package_names(const std::string& language);
// Mounts the packages that exist; a damaged one is logged and skipped.
// Returns the names mounted.
std::vector<std::string> mount_game_packages(paklib::PakInterface& reader, const std::string& language);

// The file name cut at its last '.' (the whole name when it has none).
std::string level_name_of(const std::string& file_name);
// Registers every "<folder>/*.xml" (packages and disk) under its level
// name; a file that does not load is logged and skipped. Returns the count.
int register_level_files(PropertyManagerSelecter& selecter, const std::string& folder);
// Registers one property file; false (logged) when it does not load.
bool register_property_file(PropertyManagerSelecter& selecter, const std::string& id, const std::string& path);

// After the run: the option tells the mode the program ended in.
void store_screen_mode(bool windowed);

// "play.url", "Homepage.url" and "fscommand\wgame.exe", in this order.
std::vector<std::string> link_file_names();
// Opens the link files beside the program: only an http(s) address read from
// a ".url" file goes to the desktop's opener, after the player agreed;
// programs are never started. Returns the files that were present.
std::vector<std::string> open_link_files(const std::string& caption);

} // namespace orvex::popcap
