// The patch check: asks the patch service which patches exist for this
// installation's language and version, on a worker thread of its own.
#pragma once

#include "orvex/popcap/WebServices.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvex::popcap::patches {

// One patch offered by the service.
struct PatchInfo {
    std::string id;
    std::uint32_t patch_size = 0;
    std::string url;
    std::string md5;
};

// What the downloader needs of the application.
struct PatchCheckSettings {
    // The per-user product folder: "guid_path/guid.bin" and "patches/" lie in it.
    std::string product_folder;
    // root/app/@product of "app.xml".
    std::string product_name;
    // Whether the lasting GUID of "guid.bin" is sent (else the field is empty
    // and no GUID file is read or made).
    bool send_guid = false;
    web::Timeouts timeouts;
};

class PatchesDownloader {
public:
    // Reads or creates the GUID (when sent), then starts the worker at once.
    // url_list: one or more service URLs separated by ';'; only "https://"
    // addresses (or "http://" to a loopback host) are ever requested.
    PatchesDownloader(const std::string& url_list, const std::string& publisher, const std::string& code,
                      const std::string& language, PatchCheckSettings settings);
    // Stops a running request (within 50 ms) and joins the worker.
    virtual ~PatchesDownloader();
    PatchesDownloader(const PatchesDownloader&) = delete;
    PatchesDownloader& operator=(const PatchesDownloader&) = delete;

    // Asks the worker to give up its request.
    void abort() { stop_ = true; }
    // Whether the worker has ended.
    bool finished() const { return finished_.load(); }
    // Waits up to the time for the worker to end; true when it has.
    bool wait(long milliseconds) const;

    // The applying patches (empty until the worker parsed the answer).
    std::vector<PatchInfo> patches() const;
    const std::string& guid() const { return guid_; }
    // The request's user agent: eight fields joined by ';'.
    std::string user_agent() const;

    // Reads the service's answer: true when it is well-formed XML; the
    // children of "root/patches" whose "languages" list holds the language
    // and whose "game_version" is at most the product version are appended.
    static bool parse_answer(const std::string& text, const std::string& language, double product_version,
                             std::vector<PatchInfo>& patches);
    // The GUID of "guid_path/guid.bin" in the folder, made and stored anew
    // when the file is missing or damaged.
    static std::string read_or_create_guid(const std::string& product_folder);

private:
    void worker();

    std::vector<PatchInfo> patches_;
    mutable std::mutex lock_;
    std::string url_list_;
    std::string language_;
    std::string code_;
    std::string publisher_;
    std::string guid_;
    PatchCheckSettings settings_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

// The check as the game's main starts it after the application's
// initialisation: the service's "/patches/patches.php" on the web-service
// host, the code "ne", the GUID only when "app/@patch_check_send_guid" is
// on. Null when "app/@check_for_patches" is off or no host is set.
std::shared_ptr<PatchesDownloader> start_patch_check(const std::string& publisher, const std::string& language,
                                                     PatchCheckSettings settings);

// The version-marker block's fields as they stand.
std::string product_version_marker();
std::string build_version_marker();
// Empty while the field still holds its initial text.
std::string revision_marker();

} // namespace orvex::popcap::patches
