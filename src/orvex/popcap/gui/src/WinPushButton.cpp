/*
 * Draws a grey push button with a raised edge that sinks while the button is selected.
 * preferred_size and on_draw both take their font from font(), so the measured label matches the
 * drawn one.
 */
#include "orvex/popcap/WinPushButton.h"

#include "orvex/popcap/utils.h"

#include <m/text.h>
#include <sexy/Graphics.h>
#include <sexy/SexyAppBase.h>
#include <sexy/SysFont.h>

namespace orvex::popcap {

WinPushButton::WinPushButton() = default;
WinPushButton::~WinPushButton() = default;

std::shared_ptr<Sexy::Font> WinPushButton::font() const { return sys_font_cache().font("Courier New", 12); }

math::Dimensions2<int> WinPushButton::preferred_size() const {
    const std::shared_ptr<Sexy::Font> f = font();
    if (!f) return {4, 4};
    // The extra 4 leaves two pixels on each side of the label for the edge lines.
    return {f->StringWidth(widen(label_)) + 4, f->GetHeight() + 4};
}

void WinPushButton::on_draw(Sexy::Graphics* g) {
    const Sexy::Color saved = g->GetColor();
    const std::shared_ptr<Sexy::Font> f = font();
    const math::Dimensions2<int> size = dimensions();
    const int w = size.width, h = size.height;
    const Sexy::Color dark(64, 64, 64);
    g->SetColor(Sexy::Color(212, 208, 200));
    g->FillRect(0, 0, w, h);
    g->SetColor(Sexy::Color(255, 255, 255));
    g->FillRect(0, 0, w, 1);
    g->FillRect(0, 0, 1, h);
    g->SetColor(dark);
    g->FillRect(w - 1, 0, 1, h);
    g->FillRect(0, h - 1, w - 1, 1);
    int shift = 0;
    if (state() == selected) {
        // The dark colour is still set, so these lines cover the white top and left ones; the
        // label shifts one pixel right and down to match.
        g->FillRect(0, 0, w, 1);
        g->FillRect(0, 0, 1, h);
        shift = 1;
    } else {
        g->SetColor(Sexy::Color(128, 128, 128));
        g->FillRect(1, h - 2, w - 2, 1);
        g->FillRect(w - 2, 1, 1, h - 2);
    }
    if (!label_.empty() && f) {
        const std::wstring text = widen(label_);
        const Sexy::Color ink = state() == disabled ? Sexy::Color(192, 192, 192) : Sexy::Color(0, 0, 0);
        const int x = (w - f->StringWidth(text)) / 2 + shift;
        // DrawString takes the baseline, so the ascent is added to the centred top: a height of 20
        // with a font 14 high and an ascent of 11 gives 3 + 11 = 14.
        const int y = (h - f->GetHeight()) / 2 + f->GetAscent() + shift;
        Sexy::SexyAppBase* app = app_base();
        const Sexy::Rect clip = app ? Sexy::Rect(0, 0, app->mWidth, app->mHeight) : Sexy::Rect(0, 0, 1024, 768);
        f->DrawString(g, x, y, text, ink, clip);
    }
    g->SetColor(saved);
}

} // namespace orvex::popcap
