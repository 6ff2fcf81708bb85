// A font of fixed advances for layout tests: every character is `advance`
// pixels wide; drawn strings are recorded.
#pragma once

#include <sexy/Font.h>

#include <string>
#include <vector>

namespace text_markup_test {

class FixedFont : public Sexy::Font {
public:
    struct Drawn {
        int x;
        int y;
        std::wstring text;
        bool operator==(const Drawn&) const = default;
    };

    explicit FixedFont(int advance = 10, int height = 12, int ascent = 9) : advance_(advance) {
        mHeight = height;
        mAscent = ascent;
    }
    int CharWidth(wchar_t) override { return advance_; }
    void DrawString(Sexy::Graphics*, int x, int y, const std::wstring& text, const Sexy::Color&,
                    const Sexy::Rect&) override {
        drawn.push_back({x, y, text});
    }

    std::vector<Drawn> drawn;

private:
    int advance_;
};

} // namespace text_markup_test
