/*
 * Turns a marked-up text into placed blocks and draws them. Impl::prepare_blocks first has
 * read_blocks cut the text into words, blanks, line breaks and pictures, each word carrying the
 * colour and font in force at its place. LineBuilder then sets these on lines, wrapping where the
 * width runs out, and the lines are aligned once the widest is known. The result stays in
 * Impl::blocks, which serves as the cache: dimensions, blocks and draw fill it when it is empty,
 * and the setters that affect the layout clear it.
 */
#include "orvex/popcap/TextMarkup.h"

#include <orvex/popcap/utils.h>

#include <m/clock.h>
#include <m/text.h>
#include <sexy/Font.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

namespace orvex::popcap {

namespace {

using Block = TextMarkup::Block;
using FontPtr = std::shared_ptr<Sexy::Font>;

void replace_escapes(std::wstring& text, wchar_t letter, wchar_t replacement) {
    const std::wstring sequence{L'\\', letter};
    // Searches from the start each time; this ends because every replacement removes one backslash
    // and adds none.
    for (std::size_t at = text.find(sequence); at != std::wstring::npos; at = text.find(sequence))
        text.replace(at, 2, 1, replacement);
}

// Comparing whole strings is enough, because read_blocks makes every blank and tab a block of its
// own.
bool is_separator(const Block& block) {
    return !block.image && (block.text == L" " || block.text == L"\t");
}

// An unsigned hexadecimal number read up to the first character that is no
// digit; 0 when nothing is readable, all ones when it overflows.
std::uint32_t read_hex(std::wstring_view text) {
    // Wider than the result, so that a ninth significant digit shows up as a value above 32 bits
    // instead of wrapping round.
    std::uint64_t value = 0;
    for (wchar_t ch : text) {
        int digit;
        if (ch >= L'0' && ch <= L'9') digit = ch - L'0';
        else if (ch >= L'a' && ch <= L'f') digit = ch - L'a' + 10;
        else if (ch >= L'A' && ch <= L'F') digit = ch - L'A' + 10;
        else break;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}

enum class TagKind { color, font, image };

struct Tag {
    TagKind kind = TagKind::color;
    std::wstring argument;
    std::size_t last = 0; // index of the closing character
};

// A tag at the "#" at index at of text: the name, one character skipped
// unexamined, "(" or "'", then the argument (blanks left out) up to the first
// "'" or ")".
bool read_tag(std::wstring_view text, std::size_t at, Tag& tag) {
    static const std::pair<std::wstring_view, TagKind> names[] = {
        {L"color", TagKind::color}, {L"font", TagKind::font}, {L"image", TagKind::image}};
    // At most the length of the text, so substr below cannot throw when "#" is the last character.
    std::size_t i = at + 1;
    bool named = false;
    for (const auto& [name, kind] : names) {
        if (text.substr(i, name.size()) == name) {
            tag.kind = kind;
            i += name.size();
            named = true;
            break;
        }
    }
    if (!named) return false;
    // In "#color='FF00FF00'" this steps over "=", leaving i at the opening quote.
    i += 1; // the character after the name
    if (i >= text.size() || (text[i] != L'(' && text[i] != L'\'')) return false;
    tag.argument.clear();
    for (++i; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        if (ch == L'\'' || ch == L')') {
            tag.last = i;
            return true;
        }
        if (ch != L' ') tag.argument += ch;
    }
    // The text ended before a closing character, so this is no tag and the caller keeps the "#" as
    // plain text.
    return false;
}

} // namespace

struct TextMarkup::Impl {
    FontPtr font;
    Sexy::Color color{255, 255, 255, 255};
    math::Point2<int> position;
    math::Dimensions2<int> dimensions;
    std::int32_t max_width = -1;
    std::int32_t h_align = 0;
    std::int32_t line_spacing = 0;
    std::wstring text;
    FontLoaderPtr font_loader;
    ImageLoaderPtr image_loader;
    // Empty means that no layout is kept; prepare_blocks tests nothing else.
    std::list<Block> blocks;

    void drop_layout() { blocks.clear(); }

    // Every negative width means no wrapping: the comparison is unsigned.
    bool fits(std::int32_t width) const {
        // A limit of -1 becomes 0xFFFFFFFF, which no width exceeds. With a limit of 100, a width
        // of 100 fits and 101 does not.
        return static_cast<std::uint32_t>(width) <= static_cast<std::uint32_t>(max_width);
    }

    // --- Reading -----------------------------------------------------------

    void read_blocks(std::list<Block>& out) const {
        const std::wstring_view all(text);
        Sexy::Color current_color = color;
        FontPtr current_font = font;
        // Index i counts from start, so work.substr(0, i) is the word read so far.
        std::size_t start = 0; // the working copy is all.substr(start)
        const auto add_text = [&](std::wstring_view piece) {
            // Two separators in a row or a tag at the start of a word leave an empty piece, which
            // must not become a block.
            if (piece.empty()) return;
            Block block;
            block.color = current_color;
            block.font = current_font;
            block.text = std::wstring(piece);
            out.push_back(std::move(block));
        };
        std::size_t i = 0;
        while (start + i < all.size()) {
            const std::wstring_view work = all.substr(start);
            const wchar_t ch = work[i];
            // Closes the word and stores the separator as a block of its own: "ab cd" becomes
            // "ab", " " and "cd".
            if (ch == L'\n' || ch == L' ' || ch == L'\t') {
                add_text(work.substr(0, i));
                add_text(work.substr(i, 1));
                start += i + 1;
                i = 0;
            } else if (ch == L'#') {
                Tag tag;
                if (!read_tag(work, i, tag)) {
                    ++i;
                    continue;
                }
                // The word so far is stored before apply_tag changes the colour or font, so it
                // keeps the old ones. A tag inside a word thus yields two blocks with no separator
                // between them.
                add_text(work.substr(0, i));
                start += tag.last + 1;
                i = 0;
                apply_tag(tag, current_color, current_font, out);
            } else {
                ++i;
            }
        }
        add_text(all.substr(start));
    }

    // Changes the colour or font for the text that follows, or adds a picture. The base values
    // come from the members, so "default" undoes any number of earlier tags.
    void apply_tag(const Tag& tag, Sexy::Color& current_color, FontPtr& current_font, std::list<Block>& out) const {
        const bool restore = tag.argument.empty() || tag.argument == L"default";
        switch (tag.kind) {
        case TagKind::color:
            if (restore) {
                current_color = color;
            } else {
                // "80FF0000" gives alpha 128 and red 255. Six digits such as "FF0000" leave the
                // alpha at 0.
                const std::uint32_t argb = read_hex(tag.argument);
                current_color = Sexy::Color(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                                            static_cast<int>(argb & 0xFF), static_cast<int>((argb >> 24) & 0xFF));
            }
            break;
        case TagKind::font:
            if (restore) current_font = font;
            else current_font = font_loader ? font_loader->load(narrow(tag.argument)) : nullptr;
            break;
        case TagKind::image:
            if (std::shared_ptr<Sexy::Image> image = image_loader ? image_loader->load(narrow(tag.argument)) : nullptr) {
                Block block;
                block.image = std::move(image);
                out.push_back(std::move(block));
            }
            break;
        }
    }

    // --- Lines -------------------------------------------------------------

    // The width a block takes when placed: a tab is four blanks; a text is
    // measured after a blank, so the kerning after a blank counts.
    static std::int32_t place_width(const Block& block) {
        // For text the leading blank is measured along and taken off again: with a blank of 4 and
        // " ab" measuring 19, "ab" takes 15, and a tab takes 16.
        if (block.image) return block.image->GetWidth();
        if (!block.font) return 0;
        const int blank = block.font->StringWidth(L" ");
        if (block.text == L"\t") return 4 * blank;
        return block.font->StringWidth(L" " + block.text) - blank;
    }

    // The width a block ends the line with.
    static std::int32_t drawn_width(const Block& block) {
        if (block.image) return block.image->GetWidth();
        return block.font ? block.font->StringWidth(block.text) : 0;
    }

    // Sets blocks on the current line and closes it when full. The run is the group of blocks
    // since the last separator, such as a word whose colour changes halfway; it moves to the next
    // line as one piece.
    struct LineBuilder {
        Impl& markup;
        std::list<Block> placed;         // blocks of the closed lines
        std::vector<Block> line;         // blocks of the current line
        std::size_t run_start = 0;       // the run is line[run_start..]
        std::int32_t pen = 0;            // = the used width of the line
        std::int32_t run_width = 0;
        std::int32_t top = 0;
        std::int32_t last_height = 0;

        void empty_run() {
            run_start = line.size();
            run_width = 0;
        }

        // empty_height: the height of the line when it holds no block.
        void close_line(std::int32_t empty_height = 0) {
            std::int32_t width = 0, height = 0;
            if (!line.empty()) {
                // Measured from the last block and not from the pen, so blanks at the end of a
                // line do not widen it.
                width = line.back().x + drawn_width(line.back());
                for (const Block& block : line) {
                    if (block.image) height = std::max(height, block.image->GetHeight());
                    else if (block.font) height = std::max(height, block.font->GetHeight());
                }
            } else {
                height = empty_height;
            }
            for (Block& block : line) {
                // Pictures and text share the bottom of the line. On a line with top 0 and height
                // 30, a font of height 20 and ascent 15 gets its baseline at 25, and a picture 20
                // high gets y 10.
                if (block.image) block.y = top + height - block.image->GetHeight();
                else if (block.font) block.y = top + height + block.font->GetAscent() - block.font->GetHeight();
                block.line_width = width;
                block.line_height = height;
            }
            if (!line.empty()) markup.dimensions.width = std::max(markup.dimensions.width, width);
            std::move(line.begin(), line.end(), std::back_inserter(placed));
            line.clear();
            // Kept for prepare_blocks, because top below already includes the line spacing.
            last_height = height;
            top += markup.line_spacing + height;
            pen = 0;
            empty_run();
        }

        void place(Block block, std::int32_t width, bool in_run) {
            block.x = pen;
            block.y = 0;
            pen += width;
            if (in_run) run_width += width;
            line.push_back(std::move(block));
        }

        // Moves the run to a line of its own, closing the line before it.
        void wrap_run() {
            std::vector<Block> run(std::make_move_iterator(line.begin() + static_cast<std::ptrdiff_t>(run_start)),
                                   std::make_move_iterator(line.end()));
            line.resize(run_start);
            // Saved first, because close_line resets run_width.
            const std::int32_t width = run_width;
            close_line();
            // Brings the run to the left edge: blocks at x 60 and 75 with a run width of 30 land
            // at 0 and 15, and the pen at 30.
            const std::int32_t shift = run.empty() ? 0 : run.front().x;
            for (Block& block : run) {
                block.x -= shift;
                line.push_back(std::move(block));
            }
            pen = width;
            // The moved blocks now count as settled, so a further wrap leaves them on this line.
            empty_run();
        }

        // The longest prefix of the text whose kerned characters fit after
        // the used width; one character on an empty line when none fits.
        std::size_t fitting_prefix(const Block& block) const {
            std::int32_t width = pen;
            wchar_t previous = 0;
            std::size_t count = 0;
            for (wchar_t ch : block.text) {
                // Adds up character by character with kerning, starting at the pen. On an empty
                // line with a limit of 30 and characters 8 wide, three fit (24) and the fourth
                // (32) does not.
                width += block.font->CharWidthKern(ch, previous);
                if (!markup.fits(width)) break;
                previous = ch;
                ++count;
            }
            // Forces one character on an empty line, or a limit narrower than a character would
            // keep add_text looping forever. On a line already in use 0 is allowed, since the next
            // line is tried then.
            if (count == 0 && pen == 0) count = 1;
            return count;
        }

        // A word that does not fit moves with its run to the next line (the
        // line is closed even when that leaves it empty); when it still does
        // not fit, its longest fitting prefix ends the line and the rest is
        // tried again.
        void add_text(Block block) {
            for (;;) {
                const std::int32_t width = place_width(block);
                if (markup.fits(pen + width)) {
                    place(std::move(block), width, true);
                    return;
                }
                // If the line holds nothing but the run, an empty line is closed; its height is 0,
                // so it adds the line spacing alone.
                wrap_run();
                if (markup.fits(pen + width)) {
                    place(std::move(block), width, true);
                    return;
                }
                const std::size_t count = fitting_prefix(block);
                if (count >= block.text.size()) {
                    // No split point: the string width and the kerned
                    // characters disagree. Placing the word whole progresses.
                    place(std::move(block), width, true);
                    return;
                }
                if (count > 0) {
                    Block prefix = block;
                    prefix.text.resize(count);
                    // Width 0 and outside the run, because close_line follows at once and measures
                    // the last block itself.
                    place(std::move(prefix), 0, false);
                    block.text.erase(0, count);
                }
                close_line();
            }
        }

        void add_image(Block block) {
            const std::int32_t width = block.image->GetWidth();
            // A picture too wide for any line is placed at the left edge and sticks out. Unlike a
            // word, a picture that wraps does not take the run before it along.
            if (pen != 0 && !markup.fits(pen + width)) close_line();
            // Joins the run, so a word that follows without a blank takes the picture along when
            // it wraps.
            place(std::move(block), width, true);
        }

        void add(Block block) {
            if (!block.image && block.text == L"\n") {
                // The font's height counts only if the line is empty, which gives blank lines
                // their height.
                close_line(block.font ? block.font->GetHeight() : 0);
            } else if (is_separator(block)) {
                const std::int32_t width = place_width(block);
                if (markup.fits(pen + width)) {
                    // A blank moves the pen without storing a block and ends the run: a word after
                    // it can wrap alone.
                    pen += width;
                    empty_run();
                } else {
                    // The blank that did not fit is used up by the line break, so the next line
                    // starts at the left edge.
                    close_line();
                }
            } else if (block.image) {
                add_image(std::move(block));
            } else if (!block.font) {
                block.x = 0;
                block.y = 0;
                line.push_back(std::move(block));
            } else {
                add_text(std::move(block));
            }
        }
    };

    void prepare_blocks() {
        if (!blocks.empty()) return;
        ORVEX_PROFILE("TextMarkup::Impl::prepare_blocks()");
        // Reset here because close_line only ever enlarges the width.
        dimensions = {};
        std::list<Block> read;
        read_blocks(read);
        LineBuilder lines{*this, {}, {}};
        for (Block& block : read) lines.add(std::move(block));
        // Taken before the last line is closed, so no spacing is counted below it: two lines of
        // height 20 with spacing 5 give 25 + 20 = 45.
        const std::int32_t last_top = lines.top;
        lines.close_line();
        dimensions.height = last_top + lines.last_height;
        for (Block& block : lines.placed) {
            // Has to wait until all lines are closed and the widest is known. With a widest line
            // of 100, a line of 60 moves by 20 when centred and by 40 when set right.
            if (h_align == 1) block.x += (dimensions.width - block.line_width) / 2;
            else if (h_align == 2) block.x += dimensions.width - block.line_width;
        }
        blocks = std::move(lines.placed);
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

// Keeps the layout, because block coordinates are relative and draw adds the position.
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

// Pictures are fetched while the text is read, so a new loader takes effect only through a new
// layout.
void TextMarkup::set_image_loader(ImageLoaderPtr loader) {
    impl_->image_loader = std::move(loader);
    impl_->drop_layout();
}
const TextMarkup::ImageLoaderPtr& TextMarkup::image_loader() const { return impl_->image_loader; }

const math::Dimensions2<int>& TextMarkup::dimensions() {
    impl_->prepare_blocks();
    return impl_->dimensions;
}

// The returned list is the cache itself: a setter that drops the layout empties it and invalidates
// iterators into it.
const std::list<TextMarkup::Block>& TextMarkup::blocks() {
    impl_->prepare_blocks();
    return impl_->blocks;
}

void TextMarkup::draw(Sexy::Graphics* g) {
    // Runs before the check of g, so a call without graphics still prepares the layout.
    impl_->prepare_blocks();
    if (!g) return;
    const math::Point2<int>& at = impl_->position;
    for (const Block& block : impl_->blocks) {
        // The same y means the top edge for a picture and the baseline for text, as close_line set
        // it.
        if (block.image) draw_image(block.image.get(), g, at.x + block.x, at.y + block.y);
        else if (block.font) block.font->DrawString(g, at.x + block.x, at.y + block.y, block.text, block.color, Sexy::Rect());
    }
}

bool TextMarkup::laid_out() const { return !impl_->blocks.empty(); }

} // namespace orvex::popcap
