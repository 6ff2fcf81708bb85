// A wide text laid out and drawn with a base font and colour, with the loaders
// through which the names written in its font and image tags become fonts and
// pictures. The layout is made when it is first needed and dropped by every
// setter that could change it (the position only moves the drawing).
//
// This form lays a text out line by line at its line breaks: tags are kept as
// text and lines do not wrap at the maximum width.
#pragma once

#include <orvex/popcap/ResourceLoaders.h>

#include <m/geometry.h>
#include <sexy/Color.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Sexy {
class Font;
class Graphics;
class Image;
} // namespace Sexy

namespace orvex::popcap {

class TextMarkup {
public:
    // The loaders turn the names of font and image tags into fonts and pictures.
    using FontLoader = popcap::FontLoader;
    using ImageLoader = popcap::ImageLoader;
    using FontLoaderPtr = popcap::FontLoaderPtr;
    using ImageLoaderPtr = popcap::ImageLoaderPtr;

    TextMarkup();
    TextMarkup(const TextMarkup&) = delete;
    TextMarkup& operator=(const TextMarkup&) = delete;
    virtual ~TextMarkup();

    void set_font(std::shared_ptr<Sexy::Font> font);
    const std::shared_ptr<Sexy::Font>& font() const;
    void set_color(const Sexy::Color& color);
    Sexy::Color color() const;
    void set_position(const math::Point2<int>& position);
    const math::Point2<int>& position() const;
    // Stores the text with every backslash + 'n' made a line break and every
    // backslash + 't' a tab.
    void set_text(const std::wstring& text);
    const std::wstring& text() const;
    // A negative width means no wrapping.
    void set_max_width(std::int32_t width);
    std::int32_t max_width() const;
    // 0 left, 1 centre, 2 right; other values act as left.
    void set_h_align(std::int32_t align);
    std::int32_t h_align() const;
    // Pixels added between lines; may be negative.
    void set_line_spacing(std::int32_t spacing);
    std::int32_t line_spacing() const;
    void set_font_loader(FontLoaderPtr loader);
    const FontLoaderPtr& font_loader() const;
    void set_image_loader(ImageLoaderPtr loader);
    const ImageLoaderPtr& image_loader() const;

    // Lays out when needed; the widest line and the height of all lines.
    const math::Dimensions2<int>& dimensions();
    // Lays out when needed, then draws every line at the position.
    void draw(Sexy::Graphics* g);
    // Whether a layout is kept.
    bool laid_out() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvex::popcap
