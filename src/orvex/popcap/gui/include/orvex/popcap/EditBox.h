// The framework's edit widget with a look from the skin, a background
// picture, a per-character filter and handlers for Enter and for changes of
// the text (reported once per frame). It is a widget in a container, not a
// control; the framework's reports reach it through a process-wide registry
// by widget id.
#pragma once

#include <sexy/Color.h>
#include <sexy/EditWidget.h>

#include <functional>
#include <memory>
#include <string>

namespace Sexy {
class Font;
class Image;
class WidgetContainer;
} // namespace Sexy

namespace orvex::popcap {

class EditBox : public Sexy::EditWidget {
public:
    using EnterHandler = std::function<void(const std::wstring&)>;
    using ChangeHandler = std::function<void()>;
    using CharFilter = std::function<bool(wchar_t)>;

    // Looks from the skin node of the name and adds itself to the container.
    EditBox(Sexy::WidgetContainer* container, const std::string& name);
    // Adds itself to the container; no skin.
    explicit EditBox(Sexy::WidgetContainer* container);
    ~EditBox() override;

    void Update() override;
    void Draw(Sexy::Graphics* g) override;
    void KeyChar(wchar_t ch) override;

    virtual bool allow_key(int key);
    virtual bool allow_char(wchar_t ch);
    virtual bool allow_text(const std::wstring& text);

    const std::string& name() const;
    // The view scrolls back to the start.
    void set_text(const std::wstring& text);
    const std::wstring& text() const { return mString; }
    void set_max_chars(int count) { mMaxChars = count; }
    void set_max_pixels(int pixels) { mMaxPixels = pixels; }
    void set_font(std::shared_ptr<Sexy::Font> font);
    void set_background(std::shared_ptr<Sexy::Image> image);
    const std::shared_ptr<Sexy::Image>& background() const;
    void set_background_color(const Sexy::Color& color) { mColors[COLOR_BKG] = color; }
    void set_outline_color(const Sexy::Color& color) { mColors[COLOR_OUTLINE] = color; }
    void set_text_color(const Sexy::Color& color) { mColors[COLOR_TEXT] = color; }
    void set_highlight_color(const Sexy::Color& color) { mColors[COLOR_HILITE] = color; }
    void set_highlight_text_color(const Sexy::Color& color) { mColors[COLOR_HILITE_TEXT] = color; }
    void set_on_enter(EnterHandler handler);
    void set_on_change(ChangeHandler handler);
    void set_char_filter(CharFilter filter);
    // The enter handler with the current text.
    void fire_enter();

private:
    void build_look();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The edit box of a framework id, null when none is registered.
EditBox* find_edit_box(int id);

} // namespace orvex::popcap
