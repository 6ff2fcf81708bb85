/*
 * Measures text by summing each character's CharWidthKern width, given the character before it.
 */
#include "sexy/Font.h"

namespace Sexy {

Font::~Font() = default;

int Font::StringWidth(const std::wstring& text) {
    int width = 0;
    wchar_t prev = 0;
    for (wchar_t ch : text) {
        width += CharWidthKern(ch, prev);
        prev = ch;
    }
    return width;
}

} // namespace Sexy
