// What the patch check reads: the service's answer (XML of patches) and the
// player's "guid.bin". A GUID file that reads, or the new one made in place
// of a damaged one, reads again to the same GUID.
#include "fuzz_support.h"

#include "orvex/popcap/PatchesDownloader.h"

#include <filesystem>

namespace {

using orvex::popcap::patches::PatchesDownloader;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(bv::fuzz::bytes_of(data, size));
    std::vector<orvex::popcap::patches::PatchInfo> patches;
    PatchesDownloader::parse_answer(text, "en", 1.0, patches);
    const std::string product = bv::fuzz::scratch() + "/product";
    std::filesystem::create_directories(product + "/guid_path");
    bv::fuzz::scratch_file("product/guid_path/guid.bin", text);
    const std::string guid = PatchesDownloader::read_or_create_guid(product);
    BV_FUZZ_CHECK(PatchesDownloader::read_or_create_guid(product) == guid);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    write_seed(folder, "answer.xml",
               "<root><patches>"
               "<patch id=\"p1\" languages=\"en; de\" game_version=\"0.9\" patch_size=\"1024\" "
               "url=\"https://example.org/p1.exe\" md5=\"d41d8cd98f00b204e9800998ecf8427e\"/>"
               "<patch id=\"p2\" languages=\"de\" game_version=\"2\"/><patch id=\"p3\" languages=\"en\" game_version=\"x\"/>"
               "</patches></root>");
    const std::string product = scratch() + "/seed_product";
    const std::string guid = PatchesDownloader::read_or_create_guid(product);
    if (!guid.empty()) write_seed(folder, "guid.bin", read_back(product + "/guid_path/guid.bin"));
}
