// A wide text laid out and drawn with a base font and colour, in which tags
// switch the colour ("#color='AARRGGBB'") and the font ("#font='name'") and
// insert pictures ("#image='name'"). A tag is "#", its name, any one
// character, "(" or "'", then its argument (blanks left out) up to the first
// "'" or ")"; "default" or an empty argument restores the base colour or font. The names of font and image tags reach the two
// loaders. Lines wrap at the maximum width and are aligned within the widest
// line. The layout is made when it is first needed and dropped by every
// setter that could change it (the position only moves the drawing).
#pragma once

#include <m/geometry.h>
#include <sexy/Color.h>

#include <cstdint>
#include <list>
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
    // Turns the name of a font tag into a font; empty for an unknown name.
    class FontLoader {
    public:
        virtual ~FontLoader() = default;
        virtual std::shared_ptr<Sexy::Font> load(const std::string& name) = 0;
    };
    // Turns the name of an image tag into a picture; empty for an unknown name.
    class ImageLoader {
    public:
        virtual ~ImageLoader() = default;
        virtual std::shared_ptr<Sexy::Image> load(const std::string& name) = 0;
    };
    using FontLoaderPtr = std::shared_ptr<FontLoader>;
    using ImageLoaderPtr = std::shared_ptr<ImageLoader>;

    // One drawable piece of the layout: a word (or a piece of one) or a picture.
    struct Block {
        // Relative to the position: left edge; for text the baseline, for a
        // picture its top edge.
        std::int32_t x = 0;
        std::int32_t y = 0;
        Sexy::Color color{255, 255, 255, 255};
        std::shared_ptr<Sexy::Font> font;
        std::wstring text;
        std::shared_ptr<Sexy::Image> image;
        std::int32_t line_width = 0;
        std::int32_t line_height = 0;
    };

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
    // Lays out when needed, then draws every block at the position.
    void draw(Sexy::Graphics* g);
    // Lays out when needed; the placed blocks in drawing order.
    const std::list<Block>& blocks();
    // Whether a layout is kept (a text without any block never keeps one).
    bool laid_out() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvex::popcap
