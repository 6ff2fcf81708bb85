// The ready-made text of screens and panels: a text spot whose rectangle
// ("position", "dimensions", "rect_alignment_hor", "rect_alignment_ver"),
// "font", "color", "align" and letter-by-letter appearance ("chars_per_time",
// "time_appear") come from property holders over a node path, and whose text
// is the language text of a key. In design mode with "debug/@can_edit_text"
// the text can be typed in place through the visual editor: a caret "_" is
// kept in the stored text while editing, with clipboard paste and undo.
#pragma once

#include "orvex/popcap/BasicSpot.h"
#include "orvex/popcap/LanguageText.h"
#include "orvex/popcap/ResourceLoaders.h"
#include "orvex/popcap/TextSpot.h"

#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/properties/PropertyView.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace orvex::popcap {

class Control;
namespace detail {
struct TextAppearance;
}

class TextSpotProp {
public:
    // The edit history of the in-place editor.
    class UndoRedo {
    public:
        void record(const std::wstring& text);
        const std::wstring& undo();
        const std::wstring& redo();
        bool can_undo() const { return !undo_.empty(); }
        bool can_redo() const { return !redo_.empty(); }
        const std::list<std::wstring>& undo_list() const { return undo_; }
        const std::list<std::wstring>& redo_list() const { return redo_; }

    private:
        std::list<std::wstring> undo_, redo_;
        std::wstring last_;
    };

    // The rectangle holder lies in rect_manager_id, the other properties in
    // holder_manager_id. Without a font loader the skin's fonts serve.
    TextSpotProp(Control* parent, const std::string& node_path, FontLoaderPtr font_loader,
                 const std::string& text_key, const std::string& rect_manager_id,
                 const std::string& holder_manager_id);
    TextSpotProp(Control* parent, const std::string& node_path, const std::string& text_key,
                 const std::string& rect_manager_id, const std::string& holder_manager_id);
    TextSpotProp(const TextSpotProp&) = delete;
    TextSpotProp& operator=(const TextSpotProp&) = delete;
    ~TextSpotProp();

    const std::shared_ptr<TextSpot>& spot() const { return spot_; }
    PropertySpotHolder& property_holder() { return *rect_holder_; }
    PopCapPropertyHolder& holder() { return holder_; }
    void set_on_change(std::function<void()> callback);
    void set_color(const Sexy::Color& color);

    // A new key ends the editing of the old one, loads the text and restarts
    // the appearance.
    void set_text_key(const std::string& key);
    // Stores the key and shows its text; nothing else.
    void set_text_key_quietly(const std::string& key);
    const std::string& text_key() const { return text_key_; }
    // A key missing from the language texts is created empty.
    void reload_text();

    void restart_appearance();
    // Owners call it from their update so that the text appears.
    void update_appearance(float seconds);
    bool is_appearance_finished() const;
    // Stores both without restarting.
    void set_appearance(std::int32_t chars, float seconds);
    std::int32_t chars_per_time() const;
    float time_appear() const;
    std::int32_t visible_count() const;

    std::int32_t caret() const { return caret_; }
    void set_caret(std::int32_t caret) { caret_ = caret; }
    bool editing() const { return editing_; }
    void set_editing(bool editing) { editing_ = editing; }
    UndoRedo& undo_redo() { return *undo_redo_; }

    // The stored text of the key (with the caret while editing), and a new
    // one written back and shown.
    std::wstring stored_text() const;
    void store_text(const std::wstring& text);
    // The stored text without the caret character.
    std::wstring text_without_caret() const;

    // The process-wide list of fonts offered for "font" in design mode.
    static void set_font_selecter(properties::PropertyValueSelecterPtr selecter);

private:
    void read_properties();
    void end_editing();

    LanguageTextPtr texts_;
    std::shared_ptr<TextSpot> spot_;
    FontLoaderPtr font_loader_;
    std::unique_ptr<PropertySpotHolder> rect_holder_;
    PopCapPropertyHolder holder_;
    std::string text_key_;
    std::int32_t caret_ = -1;
    bool editing_ = false;
    std::shared_ptr<UndoRedo> undo_redo_;
    std::unique_ptr<detail::TextAppearance> appearance_;
    // The in-place editor, registered with the visual editor by pointer.
    std::unique_ptr<PopCapVisualHoldersEventListener> editor_listener_;
};

using TextSpotPropPtr = std::shared_ptr<TextSpotProp>;

// Fonts by name: the skin's font resource of that id, else the font file of
// that path; the last answer is kept.
class UniversalFontLoader : public FontLoader {
public:
    std::shared_ptr<Sexy::Font> load(const std::string& name) override;

private:
    std::string last_name_;
    std::shared_ptr<Sexy::Font> last_font_;
};

// The design-mode choices of an alignment: three names by index, no name
// out of range.
class AlignmentPropertyValueSelecter : public properties::StringListPropertyValueSelecter {
public:
    bool list_option_a() override { return false; }
    bool list_option_b() const override { return false; }
    bool list_option_c() const override { return false; }
    std::size_t size() const override { return 3; }
    const std::string& value(std::size_t index) const override { return names_[index < 3 ? index : 3]; }

protected:
    AlignmentPropertyValueSelecter(const char* first, const char* second, const char* third)
        : names_{first, second, third, ""} {}

private:
    std::string names_[4];
};

// "left", "center", "right".
class RectHorAligmentPropertyValueSelecter : public AlignmentPropertyValueSelecter {
public:
    RectHorAligmentPropertyValueSelecter() : AlignmentPropertyValueSelecter("left", "center", "right") {}
};

// "top", "center", "bottom".
class RectVerAligmentPropertyValueSelecter : public AlignmentPropertyValueSelecter {
public:
    RectVerAligmentPropertyValueSelecter() : AlignmentPropertyValueSelecter("top", "center", "bottom") {}
};

// The in-place editor of one TextSpotProp.
class TextSpotPropEventListener : public PopCapVisualHoldersEventListener {
public:
    explicit TextSpotPropEventListener(TextSpotProp* prop) : prop_(prop) {}
    void on_key_down(PopCapPropertyHolder* holder, int key) override;
    void on_char(PopCapPropertyHolder* holder, wchar_t ch) override;
    void on_select(PopCapPropertyHolder* holder) override;
    void on_deselect(PopCapPropertyHolder* holder) override;

    void set_redo_mode(bool on) { redo_mode_ = on; }
    bool redo_mode() const { return redo_mode_; }

private:
    void restore(const std::wstring& text);

    TextSpotProp* prop_;
    bool redo_mode_ = false;
};

} // namespace orvex::popcap
