// The text spot of a button made of spots: the caption as marked-up text with
// its own font, colour, anchor and scale per button state. Fonts and colours
// come from the language property manager; the alignment is worked out when
// a value changes; a scaled state draws through a cached full-size picture.
#pragma once

#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/ResourceLoaders.h"
#include "orvex/popcap/TextMarkup.h"
#include "orvex/popcap_game/gui/ButtonWithSpots.h"

#include <array>
#include <memory>
#include <string>

namespace Sexy {
class Image;
}

namespace orvex::popcap_game::gui {

// Marked-up text's font tags served by a font loader; empty fonts without one.
class TextMarkup_FontLoader : public popcap::TextMarkup::FontLoader {
public:
    explicit TextMarkup_FontLoader(popcap::FontLoaderPtr loader) : loader_(std::move(loader)) {}
    std::shared_ptr<Sexy::Font> load(const std::string& name) override;

private:
    popcap::FontLoaderPtr loader_;
};

// "center" 1, "right" 2, any other text 0 (left), compared exactly.
std::int32_t lines_alignment(const std::string& text);

class TextButtonSpot : public ButtonWithSpots::BaseSpot {
public:
    // With text_given the text is the caption of every state and "text_key"
    // is not read.
    TextButtonSpot(const std::wstring& text, const std::string& node_path, const std::string& manager_id,
                   popcap::FontLoaderPtr font_loader, bool text_given);
    ~TextButtonSpot() override;

    void draw(Sexy::Graphics& g, int state) override;
    // The position stored by the state's last alignment.
    math::Point2<int> position(int state) override;
    // The laid-out size, scaled unless the scale is exactly 1.
    math::Dimensions2<int> dimensions(int state) override;
    // The rectangle of the state's position and dimensions.
    bool inside(math::Point2<int> point, int state) override;

    // Stores the state's anchor moved by the alignment as its text's position.
    void align_text(int state);

    popcap::TextMarkup& markup(int state) { return *markups_.at(state); }
    const std::shared_ptr<Sexy::Image>& picture(int state) const { return pictures_.at(state); }
    float scale(int state) const { return scales_.at(state); }
    math::Point2<int> anchor(int state) const { return positions_.at(state); }
    const std::string& h_align() const { return h_align_; }
    const std::string& v_align() const { return v_align_; }
    bool input_enabled() const { return input_enabled_; }
    popcap::PopCapPropertyHolder& holder() { return holder_; }
    popcap::PopCapPropertyHolder& language_holder() { return language_holder_; }

private:
    void drop_pictures();
    void align_all();

    std::array<std::unique_ptr<popcap::TextMarkup>, ButtonWithSpots::state_count> markups_;
    std::string h_align_ = "left";
    std::string v_align_ = "top";
    popcap::PopCapPropertyHolder holder_;
    popcap::PopCapPropertyHolder language_holder_;
    popcap::FontLoaderPtr font_loader_;
    bool input_enabled_ = true;
    std::array<math::Point2<int>, ButtonWithSpots::state_count> positions_{};
    std::array<float, ButtonWithSpots::state_count> scales_{1, 1, 1, 1};
    std::array<std::shared_ptr<Sexy::Image>, ButtonWithSpots::state_count> pictures_;
};

using TextButtonSpotPtr = std::shared_ptr<TextButtonSpot>;

// The caption from the node's "text_key".
TextButtonSpotPtr make_text_button_spot(const std::string& node_path, const std::string& manager_id,
                                        popcap::FontLoaderPtr font_loader);
// The given caption.
TextButtonSpotPtr make_text_button_spot(const std::wstring& text, const std::string& node_path,
                                        const std::string& manager_id, popcap::FontLoaderPtr font_loader);

} // namespace orvex::popcap_game::gui
