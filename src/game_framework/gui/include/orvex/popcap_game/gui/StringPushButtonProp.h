// A text push button of the menu screens styled by a shared button style:
// the fonts and colours of its four states, the shrink factor of its pressed
// look and its click sound come from the style node named by "button_style";
// its own node holds the caption key and the frame it is centred in.
#pragma once

#include "orvex/popcap/Control.h"
#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/ResourceLoaders.h"
#include "orvex/popcap/StringPushButton.h"

#include <array>
#include <memory>
#include <string>

namespace orvex::popcap_game::gui {

class StringPushButtonProp : public popcap::StringPushButton {
public:
    // The default styles of the menu screens.
    static constexpr const char* menu_style = "root/gui/button_styles/menu";
    static constexpr const char* select_player_style = "root/gui/button_styles/select_player";
    static constexpr const char* logoff_style = "root/gui/button_styles/logoff";

    StringPushButtonProp(popcap::Control* parent, const std::string& node_path, const std::string& default_style,
                         const std::string& manager_id);
    ~StringPushButtonProp() override;

    // Applies the stored font names again, normal first.
    void set_font_loader(popcap::FontLoaderPtr loader);
    // Moves the button to the middle of its frame (halves truncated toward zero).
    void center_in_frame();

    popcap::Control& frame() { return frame_; }
    const std::string& font_name(int state) const { return font_names_.at(state); }
    // The style node the button reads.
    const std::shared_ptr<popcap::PopCapPropertyHolder>& style_holder() const { return style_holder_; }

private:
    void apply_font(int state);

    popcap::FontLoaderPtr font_loader_;
    std::array<std::string, 4> font_names_;
    popcap::Control frame_;
    std::unique_ptr<popcap::PropertyControlHolder> frame_holder_;
    popcap::PopCapPropertyHolder holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> style_holder_;
};

} // namespace orvex::popcap_game::gui
