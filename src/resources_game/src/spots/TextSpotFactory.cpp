/*
 * Builds a text spot and loads it before handing it out. The text is set first, so load already
 * finds it in place.
 */
#include "orvex/popcap_game/TextSpotFactory.h"

namespace orvex::popcap_game::gui {

SpotsPanelTextSpotPtr make_spots_panel_text_spot(const std::wstring& text, const std::string& manager_id,
                                                 const std::string& node_path,
                                                 popcap::FontLoaderPtr font_loader) {
    auto spot = std::make_shared<SpotsPanelTextSpot>(node_path, manager_id, std::move(font_loader));
    spot->set_text(text);
    spot->load();
    return spot;
}

} // namespace orvex::popcap_game::gui
