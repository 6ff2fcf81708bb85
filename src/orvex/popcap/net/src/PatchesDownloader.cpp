/*
 * Asks a web service which patches fit this program, on a background thread. start_patch_check
 * decides whether to ask; the constructor then starts worker, which picks one allowed address,
 * sends the request with the program's identity in the user agent and parses the XML answer. The
 * list is published under lock_ before finished_ is set, so a caller that sees wait return true
 * can fetch the complete result with patches.
 */
#include "orvex/popcap/PatchesDownloader.h"

#include "CurlRequest.h"

#include "orvex/popcap/ConfigValues.h"
#include "orvex/properties/ValueText.h"

#include <m/file_system.h>
#include <m/log.h>
#include <m/stream_file.h>
#include <win/shell.h>

#include <pugixml.hpp>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <m/thread.h>

// The version-marker block: a release tool finds it in the executable by its
// begin and end markers and overwrites the three middle fields in place.
extern "C" {
// Each text is 31 characters and fills its 32-byte row together with the terminator. Changing a
// length would shift or cut the fields the release tool overwrites.
[[gnu::used]] char orvex_version_marker_block[5][32] = {
    "orvexworks_version_marker_begin", "orvexworks_product_version_____", "orvexworks_build_version_______",
    "orvexworks_revision____________", "orvexworks_version_marker_end__"};
}

namespace orvex::popcap::patches {

namespace {

LogChannel patches_log("orvex.patches", log_info);

constexpr std::size_t max_answer_bytes = 1 << 20;
// Must stay identical to the fourth row of the block, since revision_marker compares the two to
// recognise a field that was not overwritten.
constexpr const char* revision_initial = "orvexworks_revision____________";

// Takes at most 31 characters, so a row filled without a terminator does not run into the next
// one. The index must be 0 to 4.
std::string marker_field(int index) {
    // Read through a volatile view: the block's bytes are whatever the
    // release tool left in the file, never what the compiler assumed.
    const volatile char* field = orvex_version_marker_block[index];
    std::string text;
    for (int i = 0; i < 31 && field[i] != '\0'; ++i) text += field[i];
    return text;
}

std::string guid_folder(const std::string& product_folder) {
    std::string folder = product_folder;
    // "game" gives "game/guid_path/"; an empty product folder gives "guid_path/", relative to the
    // current folder.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder + "guid_path/";
}

// A field of the user agent: control characters and the separator would
// change the request or the field order, so they become blanks.
std::string agent_field(const std::string& text) {
    // "My;Game" becomes "My Game", which keeps the number of fields the same for the receiver.
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 0x7F || c == ';') c = ' ';
    return out;
}

std::set<std::string> list_to_set(const std::string& text) {
    std::set<std::string> items;
    // The set makes the later language test an exact, case-sensitive match of whole items rather
    // than a substring search.
    for (std::string& item : properties::split_list(text)) items.insert(std::move(item));
    return items;
}

} // namespace

std::string product_version_marker() { return marker_field(1); }
std::string build_version_marker() { return marker_field(2); }
std::string revision_marker() {
    std::string text = marker_field(3);
    return text == revision_initial ? std::string() : text;
}

// Returns the stored identity when the file can be read, otherwise makes a new one and tries to
// store it. The read order, a 32-bit value and then the text, must match the write below.
std::string PatchesDownloader::read_or_create_guid(const std::string& product_folder) {
    const std::string folder = guid_folder(product_folder);
    const std::string file = folder + "guid.bin";
    try {
        io::IFStream in(file);
        std::uint32_t ignored = 0;
        io::read_value(in, ignored);
        std::string guid;
        in.read_string(guid);
        in.close();
        return guid;
    } catch (const std::exception&) {
        // Missing or damaged: a new identity replaces it.
    }
    std::string guid;
    GUID id{};
    if (CoCreateGuid(&id) == S_OK) guid = win::guid_text(id);
    // A folder that cannot be written keeps the game running: the GUID then
    // lasts for this run only.
    create_directories(folder);
    if (!io::write_stream_file(file, [&guid](io::OStream& out) {
            io::write_value(out, std::uint32_t{0});
            out.write_string(guid);
        }))
        ORVEX_LOG(patches_log) << "\"" << file << "\" not written" << std::endl;
    return guid;
}

PatchesDownloader::PatchesDownloader(const std::string& url_list, const std::string& publisher,
                                     const std::string& code, const std::string& language,
                                     PatchCheckSettings settings)
    : url_list_(url_list), language_(language), code_(code), publisher_(publisher),
      settings_(std::move(settings)) {
    // Done before the thread starts, so worker can read guid_ without a lock. When sending is off
    // the file is neither read nor created.
    if (settings_.send_guid) guid_ = read_or_create_guid(settings_.product_folder);
    // Comes last because worker uses the members set above.
    thread_ = orvex::start_thread(&PatchesDownloader::worker, this);
}

PatchesDownloader::~PatchesDownloader() {
    // Set before the join: a running transfer looks at the flag about every 50 ms and ends,
    // instead of holding up the destructor until its time-out.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

// True means the check has ended, not that it succeeded or found a patch. With 0 milliseconds it
// tests the state without sleeping.
bool PatchesDownloader::wait(long milliseconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!finished_.load()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<PatchInfo> PatchesDownloader::patches() const {
    // Returns a copy made under the lock, because worker may replace the list at the same time.
    std::lock_guard<std::mutex> guard(lock_);
    return patches_;
}

std::string PatchesDownloader::user_agent() const {
    // The order is the format: the receiver can tell fields apart by position alone. An empty
    // field keeps its place, as in "id;Game;Pub;1.2;34;;ne;en" for a build without a revision.
    const std::string fields[] = {guid_,
                                  settings_.product_name,
                                  publisher_,
                                  product_version_marker(),
                                  build_version_marker(),
                                  revision_marker(),
                                  code_,
                                  language_};
    std::string agent;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (i) agent += ';';
        agent += agent_field(fields[i]);
    }
    return agent;
}

// True means the text was well-formed XML, even if no patch applies; empty or malformed text gives
// false. Matches are appended, so the caller passes an empty vector.
bool PatchesDownloader::parse_answer(const std::string& text, const std::string& language,
                                     double product_version, std::vector<PatchInfo>& patches) {
    if (text.empty()) return false;
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return false;
    for (pugi::xml_node child : doc.child("root").child("patches").children()) {
        if (child.type() != pugi::node_element) continue;
        pugi::xml_attribute languages = child.attribute("languages");
        if (!languages) continue;
        if (!list_to_set(languages.value()).count(language)) continue;
        // A version that is not a number never applies.
        const char* version_text = child.attribute("game_version").value();
        char* end = nullptr;
        // A missing or empty game_version leaves 0, so the patch applies to every product version
        // from 0 up.
        float game_version = 0;
        if (*version_text) {
            game_version = std::strtof(version_text, &end);
            // strtof moved no further, so there was no number. Trailing text is tolerated:
            // "1.2beta" counts as 1.2.
            if (end == version_text) continue;
        }
        // Both sides are floats so that equal decimals compare equal: 1.1 as a float is about
        // 1.10000002, which would exceed the double 1.1. The negated form also rejects "nan", for
        // which the comparison is false.
        if (!(game_version <= static_cast<float>(product_version))) continue;
        PatchInfo info;
        info.id = child.attribute("id").value();
        // A missing size becomes 0, and a missing id, url or md5 an empty text; the entry is
        // listed all the same.
        info.patch_size = child.attribute("patch_size").as_uint(0);
        info.url = child.attribute("url").value();
        info.md5 = child.attribute("md5").value();
        patches.push_back(std::move(info));
    }
    return true;
}

void PatchesDownloader::worker() {
    std::vector<std::string> urls = properties::split_list(url_list_);
    std::vector<std::string> usable;
    for (const std::string& url : urls)
        if (web::url_allowed(url))
            usable.push_back(url);
        else
            ORVEX_LOG(patches_log) << "refused patch service address \"" << url << "\"" << std::endl;
    if (!usable.empty() && !stop_.load()) {
        std::minstd_rand random(std::random_device{}());
        // One address is drawn at random per check; if it fails, the others are not tried.
        const std::string& url = usable[random() % usable.size()];
        std::string answer;
        // The request is declared after the answer it writes to, so it is destroyed first.
        web::CurlRequest request(url, settings_.timeouts);
        request.set_user_agent(user_agent());
        request.collect_body(&answer, max_answer_bytes);
        web::CurlResult result = request.perform(stop_);
        // Drops a partly received body, so parse_answer returns false and nothing is published.
        if (!result.ok) answer.clear();
        std::vector<PatchInfo> found;
        // The flag is tested again so that a check being shut down publishes nothing. A product
        // version that does not start with a number counts as 0 through atof.
        if (!stop_.load() &&
            parse_answer(answer, language_, std::atof(product_version_marker().c_str()), found)) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                patches_ = std::move(found);
            }
            std::string folder = settings_.product_folder;
            if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
            create_directories(folder + "patches/");
        }
    }
    // Set last, also when no address was usable or the request failed, so wait does not depend on
    // success.
    finished_ = true;
}

// Returns null when the check is switched off or the configured host gives no address, so callers
// must test the result.
std::shared_ptr<PatchesDownloader> start_patch_check(const std::string& publisher, const std::string& language,
                                                     PatchCheckSettings settings) {
    if (!config_values::app_check_for_patches.value()) return nullptr;
    const std::string url = web::service_url(web::app_web_service_host.value(), web::patches_path);
    if (url.empty()) return nullptr;
    // The configuration decides here, whatever the caller put into send_guid.
    settings.send_guid = web::app_patch_check_send_guid.value();
    return std::make_shared<PatchesDownloader>(url, publisher, "ne", language, std::move(settings));
}

} // namespace orvex::popcap::patches
