#include "orvex/popcap/TextMarkup.h"

#include <sexy/Font.h>
#include <sexy/Graphics.h>

#include <vector>

namespace orvex::popcap {

namespace {

void replace_escapes(std::wstring& text, wchar_t letter, wchar_t replacement) {
    const std::wstring sequence{L'\\', letter};
    for (std::size_t at = text.find(sequence); at != std::wstring::npos; at = text.find(sequence, at))
        text.replace(at, 2, 1, replacement);
}

// Width of one line: a tab is four blanks; trailing blanks and tabs only move the pen.
int line_width(Sexy::Font& font, const std::wstring& line) {
    const std::size_t end = line.find_last_not_of(L" \t");
    if (end == std::wstring::npos) return 0;
    int width = 0;
    std::size_t start = 0;
    while (start <= end) {
        std::size_t tab = line.find(L'\t', start);
        if (tab == std::wstring::npos || tab > end) tab = end + 1;
        if (tab > start) width += font.StringWidth(line.substr(start, tab - start));
        if (tab <= end) width += 4 * font.StringWidth(L" ");
        start = tab + 1;
    }
    return width;
}

} // namespace

struct TextMarkup::Impl {
    struct Line {
        std::wstring text;
        int x = 0;
        int y = 0; // baseline, relative to the position
        int width = 0;
        int height = 0;
    };

    std::shared_ptr<Sexy::Font> font;
    Sexy::Color color{255, 255, 255, 255};
    math::Point2<int> position;
    math::Dimensions2<int> dimensions;
    std::int32_t max_width = -1;
    std::int32_t h_align = 0;
    std::int32_t line_spacing = 0;
    std::wstring text;
    FontLoaderPtr font_loader;
    ImageLoaderPtr image_loader;
    std::vector<Line> lines;
    bool laid_out = false;

    void drop_layout() {
        lines.clear();
        laid_out = false;
    }

    void prepare_lines() {
        if (laid_out) return;
        lines.clear();
        dimensions = {};
        int top = 0;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = text.find(L'\n', start);
            const bool broken = end != std::wstring::npos;
            Line line;
            line.text = text.substr(start, broken ? end - start : std::wstring::npos);
            if (font) {
                line.width = line_width(*font, line.text);
                // A line ended by a break is as high as the font even when empty;
                // the empty remainder after a last break adds no height.
                line.height = (broken || !line.text.empty()) ? font->GetHeight() : 0;
                line.y = top + font->GetAscent();
            }
            if (line.width > dimensions.width) dimensions.width = line.width;
            if (!broken) {
                dimensions.height = top + line.height;
                lines.push_back(std::move(line));
                break;
            }
            top += line.height + line_spacing;
            lines.push_back(std::move(line));
            start = end + 1;
        }
        for (Line& line : lines) {
            if (h_align == 1) line.x = (dimensions.width - line.width) / 2;
            else if (h_align == 2) line.x = dimensions.width - line.width;
        }
        laid_out = true;
    }
};

TextMarkup::TextMarkup() : impl_(std::make_unique<Impl>()) {}
TextMarkup::~TextMarkup() = default;

void TextMarkup::set_font(std::shared_ptr<Sexy::Font> font) {
    impl_->font = std::move(font);
    impl_->drop_layout();
}
const std::shared_ptr<Sexy::Font>& TextMarkup::font() const { return impl_->font; }

void TextMarkup::set_color(const Sexy::Color& color) {
    impl_->color = color;
    impl_->drop_layout();
}
Sexy::Color TextMarkup::color() const { return impl_->color; }

void TextMarkup::set_position(const math::Point2<int>& position) { impl_->position = position; }
const math::Point2<int>& TextMarkup::position() const { return impl_->position; }

void TextMarkup::set_text(const std::wstring& text) {
    impl_->text = text;
    replace_escapes(impl_->text, L'n', L'\n');
    replace_escapes(impl_->text, L't', L'\t');
    impl_->drop_layout();
}
const std::wstring& TextMarkup::text() const { return impl_->text; }

void TextMarkup::set_max_width(std::int32_t width) {
    impl_->max_width = width;
    impl_->drop_layout();
}
std::int32_t TextMarkup::max_width() const { return impl_->max_width; }

void TextMarkup::set_h_align(std::int32_t align) {
    impl_->h_align = align;
    impl_->drop_layout();
}
std::int32_t TextMarkup::h_align() const { return impl_->h_align; }

void TextMarkup::set_line_spacing(std::int32_t spacing) {
    impl_->line_spacing = spacing;
    impl_->drop_layout();
}
std::int32_t TextMarkup::line_spacing() const { return impl_->line_spacing; }

void TextMarkup::set_font_loader(FontLoaderPtr loader) {
    impl_->font_loader = std::move(loader);
    impl_->drop_layout();
}
const TextMarkup::FontLoaderPtr& TextMarkup::font_loader() const { return impl_->font_loader; }

void TextMarkup::set_image_loader(ImageLoaderPtr loader) {
    impl_->image_loader = std::move(loader);
    impl_->drop_layout();
}
const TextMarkup::ImageLoaderPtr& TextMarkup::image_loader() const { return impl_->image_loader; }

const math::Dimensions2<int>& TextMarkup::dimensions() {
    impl_->prepare_lines();
    return impl_->dimensions;
}

void TextMarkup::draw(Sexy::Graphics* g) {
    impl_->prepare_lines();
    if (!g || !impl_->font) return;
    for (const Impl::Line& line : impl_->lines) {
        if (line.text.empty()) continue;
        impl_->font->DrawString(g, impl_->position.x + line.x, impl_->position.y + line.y, line.text,
                                impl_->color, Sexy::Rect());
    }
}

bool TextMarkup::laid_out() const { return impl_->laid_out; }

} // namespace orvex::popcap
