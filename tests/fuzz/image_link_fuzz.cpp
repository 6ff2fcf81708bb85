// Image-link lines (".ilnk": a rectangle of a shared texture), parsed as the
// image loader reads them.
#include "fuzz_support.h"

#include "orvex/popcap/resources/ImageResources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bv::fuzz::scratch();
    const std::string text(bv::fuzz::bytes_of(data, size < 1024 ? size : 1024));
    const Sexy::ImageLink link = Sexy::parse_image_link(text);
    BV_FUZZ_CHECK(link.texture.size() <= text.size());
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    write_seed(folder, "button.ilnk", "texture=atlas.png\r\nrect=10 20 64 32\n");
}
