// A display-only control showing one marked-up text, placed inside its
// rectangle by a horizontal and a vertical alignment (0 left/top, 1 centre,
// 2 right/bottom). The text is placed again by the setters of text, font and
// alignments only: resizing the control does not move it.
#pragma once

#include "orvex/popcap/BasicStatic.h"
#include "orvex/popcap/TextMarkup.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvex::popcap {

class StaticTextMarkup : public BasicStatic {
public:
    StaticTextMarkup();
    explicit StaticTextMarkup(Control* parent);
    // With a name (a skin node path) the control takes the node's size.
    StaticTextMarkup(Control* parent, const std::string& name, TextMarkup::FontLoaderPtr font_loader,
                     TextMarkup::ImageLoaderPtr image_loader, const std::string& property_manager_id);
    StaticTextMarkup(const std::string& name, TextMarkup::FontLoaderPtr font_loader,
                     TextMarkup::ImageLoaderPtr image_loader, const std::string& property_manager_id);
    ~StaticTextMarkup() override;

    bool content_flag() override;
    void on_draw(Sexy::Graphics* g) override;

    TextMarkup& markup();
    const std::wstring& text() const;
    void set_text(const std::wstring& text);
    void set_font(std::shared_ptr<Sexy::Font> font);
    // Not placed again.
    void set_color(const Sexy::Color& color);
    void set_rect_alignment_hor(std::int32_t align);
    void set_rect_alignment_ver(std::int32_t align);
    std::int32_t rect_alignment_hor() const;
    std::int32_t rect_alignment_ver() const;
    // Resizes the control to the markup's size; the markup keeps its place.
    void fit_to_text();

private:
    void place();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvex::popcap
