// Fixed-text spots: a spots panel text spot that shows a given text instead of
// the text its property set names.
#pragma once

#include <orvex/popcap_game/gui/SpotsPanelTextSpot.h>

#include <string>

namespace orvex::popcap_game::gui {

// The spot over the set at the node path of the manager, with the text set
// before its keys are read; laid out.
SpotsPanelTextSpotPtr make_spots_panel_text_spot(const std::wstring& text, const std::string& manager_id,
                                                 const std::string& node_path,
                                                 popcap::FontLoaderPtr font_loader);

} // namespace orvex::popcap_game::gui
