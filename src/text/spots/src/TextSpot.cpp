/*
 * Draws plain text in two ways. TextSpot wraps its text into a list of lines that drawing and the
 * line queries share; the list is built on demand, and an empty one means that layout is due. Its
 * drawing spends two character budgets across the lines, one in full colour and one faded.
 * StringSpot draws a single unwrapped string through an off-screen picture, which a change of
 * text, font or colour discards and the next draw makes again.
 */
#include "orvex/popcap/TextSpot.h"

#include <m/clock.h>
#include <sexy/Font.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <algorithm>
#include <vector>

namespace orvex::popcap {

namespace {

// Every occurrence, searched again from the start until none is left.
void replace_all(std::wstring& text, const std::wstring& what, const std::wstring& with) {
    // Neither an empty search string nor a replacement that contains it may be passed, or the loop
    // would not end; the calls in set_text() keep to that.
    for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what))
        text.replace(at, what.size(), with);
}

} // namespace

// ---- TextSpot ------------------------------------------------------------------------

struct TextSpot::Impl {
    TextSpot* owner;
    std::wstring text;
    std::shared_ptr<Sexy::Font> font;
    Sexy::Color color{0, 0, 0, 255};
    std::int32_t h_align = 0;
    std::int32_t rect_alignment_hor = 0;
    std::int32_t rect_alignment_ver = 0;
    std::int32_t visible_count = 0;
    std::int32_t appearing_count = 0;
    float appearing_alpha = 0.5f;
    // Belongs to lines: filled by layout(), and possibly out of date while lines is empty.
    math::Dimensions2<int> text_size;
    bool break_words = true;
    // First is the indent of a paragraph's first line, second the extra gap above a paragraph that
    // follows a line break.
    std::pair<std::int32_t, std::int32_t> paragraph_offset{0, 0};
    std::function<void()> on_change;
    std::vector<Line> lines;

    explicit Impl(TextSpot* spot) : owner(spot) {}

    // Walks the text once, measuring from the start of the line to the current character, and cuts
    // at the last blank when that gets too wide. With room for 5 equal characters, "aa bbbb"
    // overflows at the third b: "aa" becomes a line, the blank is dropped, and "bbbb" goes on the
    // next line.
    void layout() {
        lines.clear();
        text_size = {};
        // Nothing can be measured without a font; lines stays empty, so a later call tries again.
        if (!font) return;
        const int limit = owner->dimensions().width;
        const std::size_t count = text.size();
        std::size_t start = 0;
        std::size_t blank = std::wstring::npos;
        std::int32_t x = paragraph_offset.first, dy = 0;
        const auto end_line = [&](std::size_t end) {
            lines.push_back({text.substr(start, end - start), x, dy});
        };
        for (std::size_t i = 0; i < count; ++i) {
            const wchar_t ch = text[i];
            // Noted before measuring, so a blank that itself overflows becomes the cut and
            // vanishes, and the word before it stays on its line.
            if (ch == L' ') blank = i;
            // A break ends the line even when that is empty, so two in a row leave an empty line.
            // One at the very end adds no line after it.
            if (ch == L'\n') {
                end_line(i);
                start = i + 1;
                x = paragraph_offset.first;
                dy = paragraph_offset.second;
                blank = std::wstring::npos;
                continue;
            }
            const int width = font->StringWidth(text.substr(start, i - start + 1)) + x;
            if (width > limit) {
                if (blank != std::wstring::npos) {
                    end_line(blank);
                    start = blank + 1;
                    // Indent and gap belong to a paragraph's first line; the lines wrapped from it
                    // have neither.
                    x = dy = 0;
                    blank = std::wstring::npos;
                } else if (break_words && i > start) {
                    // A character that overflows a line of its own stays on
                    // it: cutting before it would only add an empty line.
                    end_line(i);
                    start = i;
                    x = dy = 0;
                }
            } else if (i + 1 == count) {
                end_line(count);
                start = count;
                x = dy = 0;
            }
        }
        // Catches what is left when the last character overflowed: that pass may have cut a line
        // before it, but added nothing for the rest.
        if (start < count) end_line(count);
        const int spacing = font->GetLineSpacingOffset();
        for (const Line& line : lines) {
            text_size.width = std::max(text_size.width, line.x + font->StringWidth(line.text));
            text_size.height += font->GetHeight() + spacing + line.dy;
        }
        // Spacing lies between lines, so the last one's share is taken off: three lines of height
        // 20 with spacing 4 take 68, not 72.
        if (!lines.empty()) text_size.height -= spacing;
    }

    void layout_when_needed() {
        if (lines.empty()) layout();
    }

    void draw(Sexy::Graphics* g) {
        ORVEX_PROFILE("TextSpot::on_draw");
        if (text.empty() || !font || !g) return;
        layout_when_needed();
        const math::Rect2& r = owner->rect();
        const int width = r.right - r.left, height = r.bottom - r.top;
        // y is the baseline of the text, so the first line starts one ascent below the top.
        int y = r.top + font->GetAscent();
        if (rect_alignment_ver == 1) y += (height - text_size.height) / 2;
        else if (rect_alignment_ver == 2) y += height - text_size.height;
        Sexy::Color faded = color;
        faded.mAlpha = static_cast<int>(static_cast<float>(color.mAlpha) * appearing_alpha);
        // Working copies that the lines use up, with the remainder passing to the next line. With
        // 3 visible and 4 appearing over the lines "hello" and "world", "hel" is drawn in full
        // colour, then "lo" and "wo" are faded.
        std::int32_t visible = visible_count, appearing = appearing_count;
        if (visible <= 0 && appearing <= 0) return;
        // The clip has g's translation added, unlike the x and y given to DrawString().
        const Sexy::Rect clip(static_cast<int>(g->mTransX) + r.left, static_cast<int>(g->mTransY) + r.top, width + 1,
                              height + 1);
        for (const Line& line : lines) {
            if (visible <= 0 && appearing <= 0) break;
            std::wstring rest = line.text;
            rest.erase(std::remove(rest.begin(), rest.end(), L'\n'), rest.end());
            const int line_width = font->StringWidth(rest);
            int x = r.left;
            // h_align moves each line by its own width; only when it is 0 does rect_alignment_hor
            // move the block as a whole. In a width of 200 with a block of 120, a centred line of
            // 60 starts at 70, while centring the block starts its lines at 40.
            if (h_align == 1) x += (width - line_width) / 2;
            else if (h_align != 0) x += width - line_width;
            else if (rect_alignment_hor == 1) x += (width - text_size.width) / 2;
            else if (rect_alignment_hor == 2) x += width - text_size.width;
            x += line.x;
            y += line.dy;
            // Blanks and breaks cut out by the layout are not counted here, so "ab cd" on two
            // lines is complete with 4 visible characters.
            const std::int32_t length = static_cast<std::int32_t>(rest.size());
            if (visible >= length) {
                font->DrawString(g, x, y, rest, color, clip);
                visible -= length;
                rest.clear();
            } else if (visible > 0) {
                const std::wstring part = rest.substr(0, static_cast<std::size_t>(visible));
                font->DrawString(g, x, y, part, color, clip);
                rest.erase(0, part.size());
                // There is a next character, since visible is less than length here.
                const wchar_t next = rest.front();
                // The faded part begins where it would in the unsplit line: the kerning between
                // the two characters at the cut is added to the width of the first part.
                x += font->StringWidth(part) + font->CharWidthKern(next, part.back()) - font->CharWidth(next);
                visible = 0;
            }
            if (appearing > 0 && !rest.empty()) {
                const std::int32_t left = static_cast<std::int32_t>(rest.size());
                if (appearing >= left) {
                    font->DrawString(g, x, y, rest, faded, clip);
                    appearing -= left;
                } else {
                    font->DrawString(g, x, y, rest.substr(0, static_cast<std::size_t>(appearing)), faded, clip);
                    appearing = 0;
                }
            }
            y += font->GetHeight() + font->GetLineSpacingOffset();
        }
    }
};

TextSpot::TextSpot() : impl_(std::make_unique<Impl>(this)) {}
TextSpot::~TextSpot() = default;

void TextSpot::on_draw(Sexy::Graphics* g) { impl_->draw(g); }
// Wrapping depends on the width; it is done again when next needed, not here.
void TextSpot::on_dimensions_changed() { impl_->lines.clear(); }

void TextSpot::set_text(const std::wstring& text) {
    if (text == impl_->text) return;
    impl_->text = text;
    // These escapes are spelled out in the incoming text. A break has to be a real line feed
    // before layout() can end a paragraph at it, and a tab becomes four blanks, at which a line
    // may wrap.
    replace_all(impl_->text, L"\\n", L"\n");
    replace_all(impl_->text, L"&quot;", L"\"");
    replace_all(impl_->text, L"\\t", L"    ");
    impl_->lines.clear();
    impl_->visible_count = static_cast<std::int32_t>(text.size());
    // Called last, so the callback finds the new text in place and the old layout gone.
    if (impl_->on_change) impl_->on_change();
}
const std::wstring& TextSpot::text() const { return impl_->text; }

void TextSpot::set_font(std::shared_ptr<Sexy::Font> font) {
    impl_->font = std::move(font);
    impl_->lines.clear();
}
const std::shared_ptr<Sexy::Font>& TextSpot::font() const { return impl_->font; }

void TextSpot::set_color(const Sexy::Color& color) { impl_->color = color; }
const Sexy::Color& TextSpot::color() const { return impl_->color; }
void TextSpot::set_h_align(std::int32_t align) { impl_->h_align = align; }
std::int32_t TextSpot::h_align() const { return impl_->h_align; }
void TextSpot::set_rect_alignment_hor(std::int32_t align) { impl_->rect_alignment_hor = align; }
std::int32_t TextSpot::rect_alignment_hor() const { return impl_->rect_alignment_hor; }
void TextSpot::set_rect_alignment_ver(std::int32_t align) { impl_->rect_alignment_ver = align; }
std::int32_t TextSpot::rect_alignment_ver() const { return impl_->rect_alignment_ver; }
void TextSpot::set_visible_count(std::int32_t count) { impl_->visible_count = count; }
std::int32_t TextSpot::visible_count() const { return impl_->visible_count; }

void TextSpot::set_appearing(std::int32_t count, float alpha_factor) {
    impl_->appearing_count = count;
    impl_->appearing_alpha = alpha_factor;
}
std::int32_t TextSpot::appearing_count() const { return impl_->appearing_count; }
float TextSpot::appearing_alpha() const { return impl_->appearing_alpha; }
void TextSpot::set_break_words(bool on) { impl_->break_words = on; }
bool TextSpot::break_words() const { return impl_->break_words; }
void TextSpot::set_paragraph_offset(std::pair<std::int32_t, std::int32_t> offset) { impl_->paragraph_offset = offset; }
std::pair<std::int32_t, std::int32_t> TextSpot::paragraph_offset() const { return impl_->paragraph_offset; }
void TextSpot::set_on_change(std::function<void()> callback) { impl_->on_change = std::move(callback); }

// Wraps at the present width first, then shrinks or grows to the result. The widest line still
// fits the new width, because layout() cuts only when a line exceeds the limit, not when it equals
// it.
void TextSpot::fit_to_text() {
    impl_->layout_when_needed();
    set_dimensions(impl_->text_size);
}

// Takes the size from the last layout without making one, so it is zero before the first.
void TextSpot::fit_size() { set_dimensions(impl_->text_size); }

const math::Dimensions2<int>& TextSpot::text_size() {
    impl_->layout_when_needed();
    return impl_->text_size;
}

// Lays the text out when needed, which is why line_text() and line_offset() check their index
// against this call before they touch lines.
std::int32_t TextSpot::line_count() {
    if (!impl_->text.empty()) impl_->layout_when_needed();
    return static_cast<std::int32_t>(impl_->lines.size());
}

std::wstring TextSpot::line_text(std::int32_t index) {
    if (index < 0 || index >= line_count()) return {};
    return impl_->lines[static_cast<std::size_t>(index)].text;
}

std::pair<std::int32_t, std::int32_t> TextSpot::line_offset(std::int32_t index) {
    if (index < 0 || index >= line_count()) return {0, 0};
    const Line& line = impl_->lines[static_cast<std::size_t>(index)];
    // The second value is extra space above this line, not its distance from the top.
    return {line.x, line.dy};
}

// ---- StringSpot ----------------------------------------------------------------------

struct StringSpot::Impl {
    std::wstring text;
    std::shared_ptr<Sexy::Font> font;
    Sexy::Color color{0, 0, 0, 255};
    bool centered = false;
    float angle = 0;
    // Null until a draw needs it; the size below is already known before that.
    std::unique_ptr<Sexy::MemoryImage> image;
    std::int32_t image_width = 0;
    std::int32_t image_height = 0;

    void measure() {
        image.reset();
        if (font && !text.empty()) {
            // The 20 leaves 10 pixels on both sides, matching the x of 10 in render(): a string 80
            // wide gets a picture 100 wide.
            image_width = font->StringWidth(text) + 20;
            image_height = font->GetHeight();
        } else {
            image_width = image_height = 0;
        }
    }

    // The string drawn once at x 10 on its baseline. The whole picture is
    // the clip: a clip of the string's width from 0 would cut its last
    // 10 pixels.
    void render() {
        // Needs a font and a text that is not empty; on_draw() checks both first.
        image = std::make_unique<Sexy::MemoryImage>(image_width, image_height);
        image->Clear();
        Sexy::Graphics g(image.get());
        font->DrawString(&g, 10, font->GetAscent(), text, color, Sexy::Rect(0, 0, image_width, image_height));
    }
};

StringSpot::StringSpot() : impl_(std::make_unique<Impl>()) {}
StringSpot::~StringSpot() = default;

void StringSpot::on_draw(Sexy::Graphics* g) {
    if (impl_->text.empty() || !impl_->font || !g) return;
    if (!impl_->image) impl_->render();
    const math::Rect2& r = rect();
    // A spot narrower than the picture shows its left part, and centring then uses that smaller
    // width. The rotated call below gets no source box, so the cut does not apply to it.
    const Sexy::Rect source(0, 0, std::min(r.right - r.left, impl_->image_width), impl_->image_height);
    int x = r.left;
    if (impl_->centered) x -= source.mWidth / 2;
    if (impl_->angle == 0) g->DrawImage(impl_->image.get(), x, r.top, source);
    else g->DrawImageRotated(impl_->image.get(), x, r.top, impl_->angle);
}

void StringSpot::set_text(const std::wstring& text) {
    if (text == impl_->text) return;
    impl_->text = text;
    impl_->measure();
}
const std::wstring& StringSpot::text() const { return impl_->text; }

void StringSpot::set_font(std::shared_ptr<Sexy::Font> font) {
    if (font == impl_->font) return;
    impl_->font = std::move(font);
    impl_->measure();
}
const std::shared_ptr<Sexy::Font>& StringSpot::font() const { return impl_->font; }

void StringSpot::set_color(const Sexy::Color& color) {
    // The colour is part of the picture, so another one forces a new render; the measured size
    // stays valid.
    if (color != impl_->color) impl_->image.reset();
    impl_->color = color;
}
const Sexy::Color& StringSpot::color() const { return impl_->color; }
void StringSpot::set_centered() { impl_->centered = true; }
bool StringSpot::is_centered() const { return impl_->centered; }
// Applied while drawing, so the picture is kept.
void StringSpot::set_angle(float angle) { impl_->angle = angle; }
float StringSpot::angle() const { return impl_->angle; }
std::pair<std::int32_t, std::int32_t> StringSpot::image_size() const {
    return {impl_->image_width, impl_->image_height};
}
// Null before the first draw and again after a change of text, font or colour. The spot keeps
// ownership, so do not hold the pointer across such a change.
Sexy::MemoryImage* StringSpot::image() const { return impl_->image.get(); }

} // namespace orvex::popcap
