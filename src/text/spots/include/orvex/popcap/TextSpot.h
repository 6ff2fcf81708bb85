// Spots that draw plain text (no tags). TextSpot wraps a wide text to its
// width, places it by per-line or block alignments and can show only its
// first characters in full colour with the next ones faded (the appearance
// is driven by its owner). StringSpot draws one line through a picture made
// once, optionally centred on its position or rotated.
#pragma once

#include "orvex/popcap/BasicSpot.h"

#include <m/geometry.h>
#include <sexy/Color.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Sexy {
class Font;
class Graphics;
class MemoryImage;
} // namespace Sexy

namespace orvex::popcap {

class TextSpot : public BasicSpot {
public:
    // One laid-out line: its characters (without the line break or the blank
    // it wrapped at), its extra x offset and the extra gap above it.
    struct Line {
        std::wstring text;
        std::int32_t x = 0;
        std::int32_t dy = 0;
    };

    TextSpot();
    ~TextSpot() override;

    void on_draw(Sexy::Graphics* g) override;
    // A new size wraps again at the next draw.
    void on_dimensions_changed() override;

    // Nothing when equal to the stored text. Otherwise stores it with
    // backslash + 'n' as a line break, "&quot;" as '"' and backslash + 't' as
    // four blanks, makes every given character visible and calls on_change.
    void set_text(const std::wstring& text);
    const std::wstring& text() const;
    void set_font(std::shared_ptr<Sexy::Font> font);
    const std::shared_ptr<Sexy::Font>& font() const;
    void set_color(const Sexy::Color& color);
    const Sexy::Color& color() const;
    // 0: the block alignment applies; 1: each line centred; others: each
    // line right-aligned.
    void set_h_align(std::int32_t align);
    std::int32_t h_align() const;
    // Place of the whole text block: 0 left/top, 1 centre, 2 right/bottom.
    void set_rect_alignment_hor(std::int32_t align);
    std::int32_t rect_alignment_hor() const;
    void set_rect_alignment_ver(std::int32_t align);
    std::int32_t rect_alignment_ver() const;
    // Characters drawn in full colour.
    void set_visible_count(std::int32_t count);
    std::int32_t visible_count() const;
    // Characters drawn after them with the colour's alpha times alpha_factor.
    void set_appearing(std::int32_t count, float alpha_factor);
    std::int32_t appearing_count() const;
    float appearing_alpha() const;
    // Whether a word longer than the line is cut at the overflowing character.
    void set_break_words(bool on);
    bool break_words() const;
    // x indent of every line that starts a paragraph; y gap before every line
    // after a line break.
    void set_paragraph_offset(std::pair<std::int32_t, std::int32_t> offset);
    std::pair<std::int32_t, std::int32_t> paragraph_offset() const;
    void set_on_change(std::function<void()> callback);

    // Lays out when needed, then takes the text's size.
    void fit_to_text();
    // Takes the last laid-out size without laying out.
    void fit_size();
    // Lays out when needed.
    const math::Dimensions2<int>& text_size();
    std::int32_t line_count();
    // Empty out of range.
    std::wstring line_text(std::int32_t index);
    // (x, dy); (0, 0) out of range.
    std::pair<std::int32_t, std::int32_t> line_offset(std::int32_t index);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class StringSpot : public BasicSpot {
public:
    StringSpot();
    ~StringSpot() override;

    void on_draw(Sexy::Graphics* g) override;

    // Each drops the picture when the value changes.
    void set_text(const std::wstring& text);
    const std::wstring& text() const;
    void set_font(std::shared_ptr<Sexy::Font> font);
    const std::shared_ptr<Sexy::Font>& font() const;
    void set_color(const Sexy::Color& color);
    const Sexy::Color& color() const;
    // The spot's left edge becomes the string's horizontal centre.
    void set_centered();
    bool is_centered() const;
    // The rotation of the framework's rotated drawing; 0 draws unrotated.
    void set_angle(float angle);
    float angle() const;
    // String width + 20 by font height; 0 x 0 without font or text.
    std::pair<std::int32_t, std::int32_t> image_size() const;
    // The rendered picture, once drawn (null before).
    Sexy::MemoryImage* image() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvex::popcap
