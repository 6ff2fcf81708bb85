// XML documents ("language_id.xml", the publisher file): what loads is
// saved and loaded again, and a second save writes the same bytes.
#include "fuzz_support.h"

#include "orvex/popcap/xml/Document.h"

// Input that does not load ends the run early and counts as no failure; the checks start once a
// document has loaded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = bv::fuzz::scratch_file("input.xml", bv::fuzz::bytes_of(data, size));
    orvex::popcap::xml::Document document;
    if (!document.load(path)) return 0;
    // The result is dropped: the lookup runs only to walk a path through whatever tree the input
    // gave.
    document.find_node("root/language");
    const std::string first = bv::fuzz::scratch() + "/first.xml";
    const std::string second = bv::fuzz::scratch() + "/second.xml";
    BV_FUZZ_CHECK(document.save(first));
    orvex::popcap::xml::Document again;
    BV_FUZZ_CHECK(again.load(first));
    BV_FUZZ_CHECK(again.save(second));
    // The two saves are compared with each other and not with the input, whose own formatting a
    // save need not keep.
    BV_FUZZ_CHECK(bv::fuzz::read_back(first) == bv::fuzz::read_back(second));
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    orvex::popcap::xml::Document document;
    // One seed node lies at a nested path and one at a plain name, each with an attribute.
    orvex::popcap::xml::set_node_attribute(document.add_node("root/language"), "lang", "en");
    orvex::popcap::xml::set_node_attribute(document.add_node("app"), "publisher", "orvexworks");
    document.save(folder + "/language_id.xml");
}
