// The start-up's skin over a copy of the demo in the current folder: the
// application's resource managers, the common and language property
// managers, the language texts and the skin; and their release.
#pragma once

#include "orvex/brisvale/BrisvaleApp.h"
#include "orvex/popcap/LanguageText.h"
#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/Skin.h"

#include <memory>

namespace demo_skin {

// Returns the selecter installed for the demo's documents.
inline std::shared_ptr<orvex::popcap::PropertyManagerSelecter> open(orvex::brisvale::BrisvaleApp& app) {
    namespace popcap = orvex::popcap;
    app.mTitle = L"Brisvale";
    app.create_resource_managers();
    app.register_resource_loaders();
    auto selecter = std::make_shared<popcap::PropertyManagerSelecter>();
    popcap::PropertyManagerSelecter::set_instance(selecter);
    selecter->register_property_manager(popcap::common_property_manager_id, "xml/properties.xml");
    selecter->register_property_manager(popcap::lang_property_manager_id, "xml_en/properties_en.xml");
    popcap::set_skin_document_path("xml_en/properties_en.xml");
    popcap::set_language_text_path("xml_en/en.xml");
    popcap::detail::reset_language_texts(); // an application destroyed by an earlier test closed them
    popcap::set_language("en");
    popcap::set_resource_manifest_path("xml/resources.xml");
    popcap::set_content_dimensions(1024, 768);
    popcap::create_skin(app.mResourceManager);
    return selecter;
}

inline void close() {
    namespace popcap = orvex::popcap;
    popcap::destroy_skin();
    popcap::set_skin_document_path("");
    popcap::set_language_text_path("");
    popcap::PropertyManagerSelecter::set_instance(nullptr);
}

} // namespace demo_skin
