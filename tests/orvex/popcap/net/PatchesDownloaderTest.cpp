#include "orvex/popcap/PatchesDownloader.h"

#include "../DataTestSupport.h"

#include "netkit/LoopbackServer.h"

#include "orvex/popcap/Config.h"

#include <m/file_system.h>
#include <m/stream_file.h>

#include <gtest/gtest.h>

#include <cstring>
#include <future>

extern "C" char orvex_version_marker_block[5][32];

namespace {

using orvex::popcap::patches::PatchesDownloader;
using orvex::popcap::patches::PatchInfo;
using orvex::popcap::patches::PatchCheckSettings;

// Fills the block's middle fields as the release tool does, and restores
// the initial texts afterwards.
class VersionMarkers {
public:
    VersionMarkers(const char* product, const char* build, const char* revision) {
        std::memcpy(saved_, orvex_version_marker_block, sizeof saved_);
        set(1, product);
        set(2, build);
        set(3, revision);
    }
    ~VersionMarkers() { std::memcpy(orvex_version_marker_block, saved_, sizeof saved_); }

private:
    static void set(int field, const char* text) {
        std::memset(orvex_version_marker_block[field], 0, 32);
        std::strncpy(orvex_version_marker_block[field], text, 31);
    }
    char saved_[5][32];
};

const std::string answer_xml = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <patches>
    <patch id="p1" languages="en; de" game_version="1.5" patch_size="1234" url="https://x/p1.bin" md5="aa"/>
    <patch id="p2" languages="en;de" game_version="1.6" patch_size="1" url="https://x/p2.bin" md5="bb"/>
    <any id="p3" languages="DE" game_version="1.0" url="https://x/p3.bin"/>
    <patch id="p4" game_version="1.0" url="https://x/p4.bin"/>
    <patch id="p5" languages="fr;  de" game_version="abc"/>
    <patch id="p6" languages="de"/>
  </patches>
</root>)";

PatchCheckSettings settings_for(const datatest::ScratchFolder& folder, bool send_guid = false) {
    PatchCheckSettings settings;
    settings.product_folder = folder.path();
    settings.product_name = "Brisvale";
    settings.send_guid = send_guid;
    settings.timeouts = {5000, 10000};
    return settings;
}

std::string patches_url(const netkit::LoopbackServer& server) {
    return "http://" + server.host() + "/patches/patches.php";
}

TEST(PatchCheck, RequestCarriesTheEightFieldsInOrder) {
    datatest::ScratchFolder folder;
    netkit::LoopbackServer server(netkit::ok_answer("<root/>"));
    {
        PatchesDownloader check(patches_url(server), "pellark", "ne", "en", settings_for(folder));
        ASSERT_TRUE(check.wait(10000));
    }
    auto requests = server.requests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /patches/patches.php HTTP/1.1\r\n", 0), 0u) << requests[0];
    // Unfilled markers: the two initial texts and an empty revision; no GUID
    // unless the configuration asks for it.
    EXPECT_EQ(netkit::header(requests[0], "User-Agent"),
              ";Brisvale;pellark;orvexworks_product_version_____;orvexworks_build_version_______;;ne;en");
    EXPECT_FALSE(orvex::file_exists(folder / "guid_path/guid.bin"));
}

TEST(PatchCheck, FilledMarkersAndTheLastingGuidWhenEnabled) {
    VersionMarkers markers("1.5", "1042", "r77");
    datatest::ScratchFolder folder;
    netkit::LoopbackServer server(netkit::ok_answer("<root/>"));
    std::string first_guid;
    for (int run = 0; run < 2; ++run) {
        PatchesDownloader check(patches_url(server), "pub;lisher\r\nX: y", "ne", "de", settings_for(folder, true));
        ASSERT_TRUE(check.wait(10000));
        if (run == 0) first_guid = check.guid();
        EXPECT_EQ(check.guid(), first_guid) << "the next run sends the same GUID";
    }
    ASSERT_EQ(first_guid.size(), 38u);
    EXPECT_EQ(first_guid.front(), '{');
    EXPECT_EQ(first_guid.back(), '}');
    for (char c : first_guid) EXPECT_FALSE(c >= 'a' && c <= 'f') << "upper-case digits";
    auto requests = server.requests(2);
    ASSERT_EQ(requests.size(), 2u);
    for (const std::string& request : requests)
        EXPECT_EQ(netkit::header(request, "User-Agent"), first_guid + ";Brisvale;pub lisher  X: y;1.5;1042;r77;ne;de")
            << "separators and line breaks inside a field do not reach the request";
}

TEST(PatchCheck, DamagedGuidFileIsReplaced) {
    datatest::ScratchFolder folder;
    orvex::create_directories(folder / "guid_path");
    datatest::write_file(folder / "guid_path/guid.bin", "not an object stream");
    const std::string guid = PatchesDownloader::read_or_create_guid(folder.path());
    ASSERT_EQ(guid.size(), 38u);
    EXPECT_EQ(PatchesDownloader::read_or_create_guid(folder.path()), guid);
    orvex::io::IFStream in(folder / "guid_path/guid.bin");
    std::uint32_t zero = 7;
    orvex::io::read_value(in, zero);
    std::string stored;
    in.read_string(stored);
    EXPECT_EQ(zero, 0u);
    EXPECT_EQ(stored, guid);
}

TEST(PatchCheck, UnwritableFolderStillGivesAGuid) {
    datatest::ScratchFolder folder;
    datatest::write_file(folder / "file", "a file where the folder should be");
    std::string guid;
    EXPECT_NO_THROW(guid = PatchesDownloader::read_or_create_guid(folder / "file"));
    EXPECT_EQ(guid.size(), 38u);
    EXPECT_NE(PatchesDownloader::read_or_create_guid(folder / "file"), guid) << "nothing lasting was stored";
}

TEST(PatchCheck, AnswerFilteredByLanguageAndVersion) {
    VersionMarkers markers("1.5", "1", "");
    datatest::ScratchFolder folder;
    netkit::LoopbackServer server(netkit::ok_answer(answer_xml));
    PatchesDownloader check("  " + patches_url(server) + "  ", "pellark", "ne", "de", settings_for(folder));
    ASSERT_TRUE(check.wait(10000));
    std::vector<PatchInfo> patches = check.patches();
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(patches[0].id, "p1");
    EXPECT_EQ(patches[0].patch_size, 1234u);
    EXPECT_EQ(patches[0].url, "https://x/p1.bin");
    EXPECT_EQ(patches[0].md5, "aa");
    EXPECT_EQ(patches[1].id, "p6") << "no game_version reads as 0";
    EXPECT_EQ(patches[1].patch_size, 0u);
    EXPECT_EQ(patches[1].url, "");
    EXPECT_TRUE(orvex::file_exists(folder / "patches"));
}

TEST(PatchCheck, ParseAnswerCases) {
    struct Case {
        const char* name;
        std::string text;
        const char* language;
        double version;
        bool read;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"empty", "", "de", 1.5, false, {}},
        {"not xml", "<html><body>error", "de", 1.5, false, {}},
        {"no root/patches", "<root><other/></root>", "de", 1.5, true, {}},
        {"language case matters", answer_xml, "DE", 1.5, true, {"p3"}},
        {"unfilled version", answer_xml, "de", 0.0, true, {"p6"}},
        {"newer product", answer_xml, "en", 2.0, true, {"p1", "p2"}},
        {"float equality", "<root><patches><p id='a' languages='en' game_version='1.1'/></patches></root>", "en",
         1.1, true, {"a"}},
    };
    for (const Case& c : cases) {
        std::vector<PatchInfo> patches;
        EXPECT_EQ(PatchesDownloader::parse_answer(c.text, c.language, c.version, patches), c.read) << c.name;
        std::vector<std::string> ids;
        for (const PatchInfo& p : patches) ids.push_back(p.id);
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

TEST(PatchCheck, EmptyReplyListsNothingAndMakesNoFolder) {
    datatest::ScratchFolder folder;
    netkit::LoopbackServer server(netkit::ok_answer(""));
    PatchesDownloader check(patches_url(server), "pellark", "ne", "en", settings_for(folder));
    ASSERT_TRUE(check.wait(10000));
    EXPECT_TRUE(check.patches().empty());
    EXPECT_FALSE(orvex::file_exists(folder / "patches"));
}

TEST(PatchCheck, PlainHttpToOtherHostsIsNeverRequested) {
    datatest::ScratchFolder folder;
    for (const char* url : {"http://example.com/patches/patches.php", "ftp://127.0.0.1/x", "file:///etc/passwd", ""}) {
        PatchesDownloader check(url, "pellark", "ne", "en", settings_for(folder));
        ASSERT_TRUE(check.wait(10000)) << url;
        EXPECT_TRUE(check.patches().empty());
        EXPECT_FALSE(orvex::file_exists(folder / "patches"));
    }
}

TEST(PatchCheck, StalledServerDoesNotHoldUpShutdown) {
    datatest::ScratchFolder folder;
    netkit::LoopbackServer server("");
    PatchCheckSettings settings = settings_for(folder);
    settings.timeouts = {60000, 600000};
    auto check = std::make_unique<PatchesDownloader>(patches_url(server), "pellark", "ne", "en", settings);
    ASSERT_EQ(server.requests(1).size(), 1u);
    EXPECT_FALSE(check->finished()) << "the server has not answered";
    auto destroyed = std::async(std::launch::async, [&] { check.reset(); });
    ASSERT_EQ(destroyed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(orvex::file_exists(folder / "patches"));
}

TEST(PatchCheck, StartsOnlyWhenSwitchedOnWithAHost) {
    datatest::ScratchFolder folder;
    netkit::LoopbackServer server(netkit::ok_answer("<root/>"));
    orvex::popcap::Config& config = orvex::popcap::app_config();
    struct Case {
        const char* check;
        std::string host;
        const char* send_guid;
        bool started;
    };
    const Case cases[] = {
        {"false", server.host(), "false", false},
        {"true", "", "false", false},
        {"true", "bad host/x", "false", false},
        {"true", server.host(), "false", true},
        {"true", server.host(), "true", true},
    };
    std::size_t expected_requests = 0;
    for (const Case& c : cases) {
        config.set_text("app/@check_for_patches", c.check);
        config.set_text("app/@web_service_host", c.host);
        config.set_text("app/@patch_check_send_guid", c.send_guid);
        config.load_values();
        auto check = orvex::popcap::patches::start_patch_check("pellark", "en", settings_for(folder));
        ASSERT_EQ(check != nullptr, c.started) << c.check << " " << c.host;
        if (!check) continue;
        ASSERT_TRUE(check->wait(10000));
        auto requests = server.requests(++expected_requests);
        ASSERT_EQ(requests.size(), expected_requests);
        const std::string agent = netkit::header(requests.back(), "User-Agent");
        EXPECT_EQ(agent.find(';'), std::string(c.send_guid) == "true" ? 38u : 0u) << agent;
        EXPECT_EQ(agent.substr(agent.size() - 6), ";ne;en");
    }
    config.set_text("app/@check_for_patches", "false");
    config.set_text("app/@web_service_host", "");
    config.load_values();
}

TEST(PatchCheck, RevisionMarkerEmptyWhileNotFilledIn) {
    EXPECT_EQ(orvex::popcap::patches::revision_marker(), "");
    EXPECT_EQ(orvex::popcap::patches::product_version_marker(), "orvexworks_product_version_____");
    VersionMarkers markers("2.0", "5", "abc");
    EXPECT_EQ(orvex::popcap::patches::revision_marker(), "abc");
    EXPECT_EQ(orvex::popcap::patches::build_version_marker(), "5");
}

} // namespace
