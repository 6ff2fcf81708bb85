// A spot showing a marked-up text whose layout comes from its property set:
// the text from "text_key" (unless a text was given), colour and font from the
// same node in the language manager, anchor, alignments, line spacing and
// wrapping width from the given manager. Every key stays bound.
#pragma once

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/ResourceLoaders.h>
#include <orvex/popcap/TextMarkup.h>
#include <orvex/popcap_game/gui/SpotsPanel.h>

#include <memory>
#include <string>

namespace orvex::popcap_game::gui {

class SpotsPanelTextSpot : public SpotsPanel::BaseSpot {
public:
    // Reads nothing yet; load reads the keys.
    SpotsPanelTextSpot(const std::string& node_path, const std::string& manager_id,
                       popcap::FontLoaderPtr font_loader);
    ~SpotsPanelTextSpot() override;

    // The text is kept from now on: load no longer reads "text_key".
    void set_text(const std::wstring& text);
    // Reads and binds the keys, then lays the text out.
    void load();

    void update(float) override {}
    void draw(Sexy::Graphics& g, math::Point2<int> origin) override;
    // The anchor moved by the alignments: "right" and "bottom" by the whole
    // size, "center" by half of it.
    math::Point2<int> position() override;
    math::Dimensions2<int> dimensions() override;

    bool text_given() const { return text_given_; }
    popcap::TextMarkup& markup() { return markup_; }
    const std::string& h_align() const { return h_align_; }
    const std::string& v_align() const { return v_align_; }
    math::Point2<int> anchor() const { return position_; }

private:
    void set_font_name(const std::string& name);

    std::string node_path_;
    popcap::TextMarkup markup_;
    std::string h_align_ = "left";
    std::string v_align_ = "top";
    popcap::PopCapPropertyHolder holder_;
    std::shared_ptr<popcap::PopCapPropertyHolder> style_holder_;
    popcap::FontLoaderPtr font_loader_;
    math::Point2<int> position_;
    bool text_given_ = false;
};

using SpotsPanelTextSpotPtr = std::shared_ptr<SpotsPanelTextSpot>;

} // namespace orvex::popcap_game::gui
