// A skin over a language text table made from text, or over a game's own
// files, for game tests that show language texts; closing it restores the
// default paths.
#pragma once

#include "GameTestFolders.h"

#include <orvex/popcap/LanguageText.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/resources/ResourceManifest.h>

#include <memory>
#include <string>

namespace game_test_folders {

// A skin over these files as the start-up makes it; its resource manager.
inline std::unique_ptr<Sexy::ResourceManager> open_skin(const std::string& document, const std::string& texts) {
    orvex::popcap::set_skin_document_path(document);
    orvex::popcap::set_language_text_path(texts);
    orvex::popcap::set_resource_manifest_path("xml/resources.xml");
    // An application destroyed by an earlier test closed the texts.
    orvex::popcap::detail::reset_language_texts();
    auto resources = std::make_unique<Sexy::ResourceManager>();
    orvex::popcap::create_skin(resources.get());
    return resources;
}

// The skin's resource manager; the table's body is the given XML.
inline std::unique_ptr<Sexy::ResourceManager> open_text_skin(const std::string& texts) {
    write_file("skin.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root/>\n");
    write_file("xml_en/en.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>" + texts + "</root>\n");
    write_file("xml/resources.xml",
               "<?xml version=\"1.0\"?>\n<ResourceManifest><Resources id=\"Test\"/></ResourceManifest>\n");
    return open_skin("skin.xml", "xml_en/en.xml");
}

inline void close_text_skin() {
    orvex::popcap::destroy_skin();
    orvex::popcap::detail::reset_language_texts();
    orvex::popcap::set_skin_document_path("");
    orvex::popcap::set_language_text_path("");
    orvex::popcap::set_resource_manifest_path("properties/resources.xml");
}

} // namespace game_test_folders
