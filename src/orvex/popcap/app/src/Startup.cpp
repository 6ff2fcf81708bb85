/*
 * Sets up the surroundings of a run: finds and enters the program's folder, mounts the game
 * packages, registers level property files, stores the screen mode and opens link files. A package
 * that cannot be mounted or a property file that cannot be loaded is logged and passed over, so
 * the others still get their turn. Callers learn what succeeded from the returned names, counts
 * and flags.
 */
#include "orvex/popcap/Startup.h"

#include "orvex/popcap/AppValues.h"
#include "orvex/popcap/PropertyManagerSelecter.h"

#include <win/shell.h>

#include <m/file_system.h>
#include <m/log.h>
#include <paklib/PakInterface.h>

#include <stdexcept>

#include <unistd.h>

namespace orvex::popcap {

// The last slash is kept so names can be appended directly: "/opt/game/run" gives "/opt/game/",
// and a path without a slash gives "./".
std::string program_folder() {
    PathBuffer exe;
    module_file_name(exe);
    const std::string full = exe.str();
    const auto slash = full.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : full.substr(0, slash + 1);
}

bool enter_program_folder() {
    const std::string folder = program_folder();
    if (::chdir(folder.c_str()) == 0) return true;
    ORVEX_LOG(general_error_channel()) << "Cannot enter the program's folder " << folder << std::endl;
    return false;
}

std::vector<std::string> game_package_names(const std::string& language) {
    return {"packages\\xml.pak", "packages\\xml_" + language + ".pak", "packages\\data.pak",
            "packages\\data_" + language + ".pak", "packages\\data_logo.pak"};
}

std::vector<std::string> mount_game_packages(paklib::PakInterface& reader, const std::string& language) {
    std::vector<std::string> mounted;
    for (const std::string& name : game_package_names(language)) {
        const std::string path = paklib::disk_path(name);
        // Opening the file first tells an absent package, passed over silently, from one the
        // reader refuses, which is logged. The result holds just the mounted names, in list order.
        if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
            std::fclose(probe);
            if (reader.add_pak_file(name))
                mounted.push_back(name);
            else
                ORVEX_LOG(general_error_channel()) << "Damaged package skipped: " << name << std::endl;
        }
    }
    return mounted;
}

std::string level_name_of(const std::string& file_name) {
    const auto dot = file_name.rfind('.');
    return dot == std::string::npos ? file_name : file_name.substr(0, dot);
}

bool register_property_file(PropertyManagerSelecter& selecter, const std::string& id, const std::string& path) {
    try {
        selecter.register_property_manager(id, path);
        return true;
    } catch (const std::exception& e) {
        ORVEX_LOG(general_error_channel()) << "Cannot load property file " << path << ": " << e.what() << std::endl;
        return false;
    }
}

int register_level_files(PropertyManagerSelecter& selecter, const std::string& folder) {
    // Names are gathered and the search is closed before the second loop, so registering runs with
    // no search handle open.
    std::vector<std::string> names;
    paklib::FindData data;
    const std::string pattern = folder + "/*.xml";
    paklib::FindHandle handle = pak_find_first(pattern.c_str(), &data);
    if (handle != paklib::invalid_find_handle) {
        do {
            // A folder named "old.xml" would match the pattern too and is dropped here by its
            // attribute bit.
            if (!(data.attributes & paklib::file_attribute_directory)) names.push_back(data.file_name);
        } while (pak_find_next(handle, &data));
        pak_find_close(handle);
    }
    int count = 0;
    for (const std::string& name : names)
        if (register_property_file(selecter, level_name_of(name), folder + "/" + name)) ++count;
    return count;
}

void store_screen_mode(bool windowed) {
    // The two flags are opposites, so equal values mean the stored option is out of date: windowed
    // true with full screen true stores false. When they already differ, nothing is written.
    if (windowed == option_full_screen()) set_option_full_screen(!windowed);
}

std::vector<std::string> link_file_names() { return {"play.url", "Homepage.url", "fscommand\\wgame.exe"}; }

std::vector<std::string> open_link_files(const std::string& caption) {
    std::vector<std::string> present;
    for (const std::string& name : link_file_names()) {
        std::FILE* file = paklib::open_disk_file(name, "rb");
        if (!file) continue;
        std::fclose(file);
        present.push_back(name);
        // The length test comes first because size() - 4 would wrap around on a shorter name.
        const bool url_file = name.size() > 4 && name.compare(name.size() - 4, 4, ".url") == 0;
        if (!url_file) {
            ORVEX_LOG(general_info_channel()) << "Not starting the program " << name << std::endl;
            continue;
        }
        // The shell opens only a validated web address the player agreed to.
        win::OpenUrlQuestion previous = win::set_open_url_question(nullptr);
        win::set_open_url_question(previous ? previous
                                            : win::message_box_url_question(caption, "Open this web page?"));
        ShellExecuteA(nullptr, "", name.c_str(), "", "", SW_SHOWNORMAL);
        // Puts back the earlier question, even an empty one, so the message box does not stay
        // installed after this file.
        win::set_open_url_question(std::move(previous));
    }
    return present;
}

} // namespace orvex::popcap
