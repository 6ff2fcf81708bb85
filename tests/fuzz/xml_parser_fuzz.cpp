// The framework's XML parser, pulled element by element as the resource
// manifests are read; start and end elements must pair up.
#include "fuzz_support.h"

#include "sexy/XMLParser.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bv::fuzz::scratch();
    Sexy::XMLParser parser;
    if (!parser.OpenBuffer(std::string(bv::fuzz::bytes_of(data, size)), "input.xml")) return 0;
    // The names of the elements still open, innermost last: a, then b inside it, pushes a and b,
    // and the ends must come as b, then a.
    std::vector<std::wstring> open;
    Sexy::XMLElement element;
    while (parser.NextElement(&element)) {
        if (element.mType == Sexy::XMLElement::TYPE_START) open.push_back(element.mValue);
        if (element.mType == Sexy::XMLElement::TYPE_END) {
            // The test for empty comes first, since back() on an empty vector is undefined.
            BV_FUZZ_CHECK(!open.empty() && open.back() == element.mValue);
            open.pop_back();
        }
    }
    // A parser that stopped on an error may leave elements open, so the empty stack is demanded
    // only of a clean end.
    if (!parser.HasFailed()) BV_FUZZ_CHECK(open.empty());
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    // Covers a declaration, a comment, nested and self-closing elements, and entities in both an
    // attribute and text.
    write_seed(folder, "manifest.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- c -->\n<ResourceManifest>\n"
               "  <Resources id=\"Init\"><SetDefaults path=\"images\" idprefix=\"IMAGE_\"/>"
               "<Image id=\"A\" path=\"a&amp;b\"/>text &lt;here&gt;</Resources>\n</ResourceManifest>\n");
}
