// Display-only controls over one text spot each. StaticText wraps its text
// to its size and can reveal it letter by letter; StaticString shows one line
// through a string spot, optionally centred on the control. With a name (a
// skin node path) both read their text (the language text keyed by the path),
// font (the node path + "/font") and colour from the skin; their layout lives
// in the language property manager.
#pragma once

#include "orvex/popcap/BasicStatic.h"
#include "orvex/popcap/TextSpot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace orvex::popcap {

class StaticText : public BasicStatic {
public:
    StaticText();
    explicit StaticText(Control* parent);
    StaticText(Control* parent, const std::string& name);
    explicit StaticText(const std::string& name);
    ~StaticText() override;

    void on_draw(Sexy::Graphics* g) override;
    // Advances the appearance by the frame time.
    void on_update(float seconds) override;
    // The spot always has the control's size.
    void correct_dimensions(math::Dimensions2<int>& dimensions) override;

    // Restarts a running appearance.
    void set_text(const std::wstring& text);
    const std::wstring& text() const;
    void set_font(std::shared_ptr<Sexy::Font> font);
    const std::shared_ptr<Sexy::Font>& font() const;
    void set_color(const Sexy::Color& color);
    TextSpot& text_spot();
    // Resizes the control to the text wrapped at its current width.
    void fit_to_text();

    // chars characters become visible every seconds; 0 seconds shows all.
    void set_appearance(std::int32_t chars, float seconds);
    void restart_appearance();
    void update_appearance(float seconds);
    std::int32_t visible_count() const;
    bool is_appearance_finished() const;
    void show_all();

private:
    void read_skin(const std::string& path);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class StaticString : public BasicStatic {
public:
    StaticString();
    explicit StaticString(Control* parent);
    StaticString(Control* parent, const std::string& name);
    explicit StaticString(const std::string& name);
    ~StaticString() override;

    bool content_flag() override;
    void on_draw(Sexy::Graphics* g) override;
    // The spot takes the picture's size; the control the requested one.
    void correct_dimensions(math::Dimensions2<int>& dimensions) override;
    void on_dimensions_changed() override {}

    void set_text(const std::wstring& text);
    void set_font(std::shared_ptr<Sexy::Font> font);
    void set_color(const Sexy::Color& color);
    const std::shared_ptr<Sexy::Font>& font() const;
    std::pair<std::int32_t, std::int32_t> image_size() const;
    StringSpot& string_spot();
    // Centres the string on the control's middle.
    void center();

private:
    void read_skin(const std::string& path);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvex::popcap
