// A plain grey system-style push button drawn with rectangles and the
// system font "Courier New" 12.
#pragma once

#include "orvex/popcap/BasicButton.h"

#include <m/geometry.h>

#include <memory>
#include <string>

namespace Sexy {
class Font;
}

namespace orvex::popcap {

class WinPushButton : public ImagePushButton {
public:
    WinPushButton();
    ~WinPushButton() override;

    void on_draw(Sexy::Graphics* g) override;

    void set_label(const std::string& label) { label_ = label; }
    const std::string& label() const { return label_; }
    // The system font, made on first use.
    std::shared_ptr<Sexy::Font> font() const;
    // The label's width and the font's height, each + 4.
    math::Dimensions2<int> preferred_size() const;

private:
    std::string label_;
};

} // namespace orvex::popcap
