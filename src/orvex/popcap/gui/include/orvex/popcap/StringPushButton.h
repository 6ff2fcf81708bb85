// A button showing a localised label rendered, per state, with its own font
// and colour into four pictures; the pressed picture is shrunk about its
// centre. Every setter renders the pictures again and fits the button to
// them.
#pragma once

#include "orvex/popcap/BasicButton.h"

#include <sexy/Color.h>

#include <memory>
#include <string>

namespace Sexy {
class Font;
class MemoryImage;
} // namespace Sexy

namespace orvex::popcap {

class StringPushButton : public BasicButton {
public:
    using FontPtr = std::shared_ptr<Sexy::Font>;

    // Unnamed, nothing rendered.
    explicit StringPushButton(Control* parent);
    // The style (and label) read from the skin node of the name.
    StringPushButton(Control* parent, const std::string& name);
    // Placed at the name's node, styled by the style node, labelled by the
    // name + "/@label".
    StringPushButton(Control* parent, const std::string& name, const std::string& style_node);
    // As above, labelled by the label node + "/@label".
    StringPushButton(Control* parent, const std::string& name, const std::string& style_node,
                     const std::string& label_node);
    ~StringPushButton() override;

    bool content_flag() override;
    void on_draw(Sexy::Graphics* g) override;
    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

    // Fonts and colours of "/font" (required), "/active_font",
    // "/disabled_font", "/normal", "/active", "/disabled", the node's
    // "on_select_scale" and the node's own text as the label; no rendering.
    void read_style(const std::string& node);
    void apply_style(const std::string& name, const std::string& style_node);
    // The four pictures from the label; nothing without a font.
    void render();

    void set_font(FontPtr font);
    void set_active_font(FontPtr font);
    void set_selected_font(FontPtr font);
    void set_disabled_font(FontPtr font);
    void set_normal_color(const Sexy::Color& color);
    void set_active_color(const Sexy::Color& color);
    void set_selected_color(const Sexy::Color& color);
    void set_disabled_color(const Sexy::Color& color);
    void set_on_select_scale(float scale);
    void set_label(const std::wstring& label);

    const FontPtr& font() const;
    const FontPtr& active_font() const;
    const FontPtr& selected_font() const;
    const FontPtr& disabled_font() const;
    const Sexy::Color& normal_color() const;
    const Sexy::Color& active_color() const;
    const Sexy::Color& selected_color() const;
    const Sexy::Color& disabled_color() const;
    float on_select_scale() const;
    const std::wstring& label() const;

    Sexy::MemoryImage* normal_picture() const;
    Sexy::MemoryImage* active_picture() const;
    Sexy::MemoryImage* selected_picture() const;
    Sexy::MemoryImage* disabled_picture() const;
    // The picture drawn while enabled.
    Sexy::MemoryImage* current_picture() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvex::popcap
