/*
 * Keeps a text spot in step with properties stored under a node and with a language text looked up
 * by key, and lets that text be edited in place. Construction copies the stored rectangle, applies
 * each property, then loads the text and restarts its gradual appearance. Text changes go through
 * store_text, which writes to the language texts and then reloads the spot from them. While
 * editing, the stored text itself holds a caret character at index caret_, so the listener strips
 * it before recording history or handling keys and puts it back afterwards.
 */
#include "orvex/popcap/TextSpotProp.h"

#include "TextAppearance.h"

#include "orvex/popcap/Skin.h"

#include <orvex/properties/ValueUpdater.h>
#include <win/user.h>

namespace orvex::popcap {

namespace {

// While editing, this character sits in the stored text itself. text_without_caret removes it only
// when it stands exactly at the caret index, so an underscore typed elsewhere stays.
constexpr wchar_t caret_char = L'_';

// The caller names T, the type of the property value, and F is deduced from the callable that
// applies it.
template <class T, class F>
properties::PropertyValueUpdaterPtr updater(F f) {
    return std::make_shared<properties::PropertyValueUpdater<T>>(std::move(f));
}

// One selecter shared by the whole process. It is null until set_font_selecter gives one, and
// read_properties tests for that.
properties::PropertyValueSelecterPtr& font_selecter() {
    static properties::PropertyValueSelecterPtr selecter;
    return selecter;
}

// "left"/"top" 0, "center" 1, "right"/"bottom" 2; -1 for another text.
int alignment_of(const std::string& text, const char* near_side, const char* far_side) {
    if (text == near_side) return 0;
    if (text == "center") return 1;
    if (text == far_side) return 2;
    return -1;
}

// Matches the two characters backslash and n, not a real newline. The length test comes first, so
// an index on or past the last character gives false without reading beyond the end.
bool is_escaped_break(const std::wstring& text, std::size_t at) {
    return at + 1 < text.size() && text[at] == L'\\' && text[at + 1] == L'n';
}

} // namespace

// ---- UndoRedo ------------------------------------------------------------------------

void TextSpotProp::UndoRedo::record(const std::wstring& text) {
    // The listener passes the text as it stood before its change, without the caret, so undo has a
    // state to go back to.
    undo_.push_front(text);
    redo_.clear();
    redo_.push_front(text);
}

// The result refers to last_, which the next undo or redo overwrites. With nothing to undo it
// gives the last returned text again, so callers ask can_undo first.
const std::wstring& TextSpotProp::UndoRedo::undo() {
    if (undo_.empty()) return last_;
    last_ = undo_.front();
    redo_.push_front(last_);
    undo_.pop_front();
    return last_;
}

const std::wstring& TextSpotProp::UndoRedo::redo() {
    if (redo_.empty()) return last_;
    last_ = redo_.front();
    undo_.push_front(last_);
    redo_.pop_front();
    return last_;
}

// ---- TextSpotProp --------------------------------------------------------------------

TextSpotProp::TextSpotProp(Control* parent, const std::string& node_path, FontLoaderPtr font_loader,
                           const std::string& text_key, const std::string& rect_manager_id,
                           const std::string& holder_manager_id)
    : texts_(language_text()),
      spot_(std::make_shared<TextSpot>()),
      font_loader_(font_loader ? std::move(font_loader) : std::make_shared<UniversalFontLoader>()),
      rect_holder_(std::make_unique<PropertySpotHolder>(spot_.get(), parent, rect_manager_id, false, node_path)),
      holder_(node_path, holder_manager_id),
      text_key_(text_key),
      undo_redo_(std::make_shared<UndoRedo>()),
      appearance_(std::make_unique<detail::TextAppearance>()) {
    // The stored rectangle is the spot's.
    spot_->set_position(rect_holder_->position());
    // Position and dimensions are copied before the properties are read, so the alignments are
    // applied to a spot that already has its rectangle.
    spot_->set_dimensions(rect_holder_->dimensions());
    // Font, colour and alignment are applied before reload_text hands the text to the spot.
    read_properties();
    reload_text();
    // Setting the text made every character visible.
    restart_appearance();
}

TextSpotProp::TextSpotProp(Control* parent, const std::string& node_path, const std::string& text_key,
                           const std::string& rect_manager_id, const std::string& holder_manager_id)
    : TextSpotProp(parent, node_path, nullptr, text_key, rect_manager_id, holder_manager_id) {}

TextSpotProp::~TextSpotProp() {
    // Without this the caret character would stay in the language texts after the spot is gone.
    if (editing_) end_editing();
}

// The updaters made here capture this, so they may run only while the object lives.
void TextSpotProp::read_properties() {
    // Each value is applied as read and again by its updater on every change.
    const auto set_font = [this](const std::string& name) {
        // A name that loads no font leaves the spot's present font in place.
        if (std::shared_ptr<Sexy::Font> font = font_loader_->load(name)) spot_->set_font(std::move(font));
    };
    set_font(holder_.property("font", "", updater<std::string>(set_font)));
    const auto set_color = [this](Sexy::Color color) { spot_->set_color(color); };
    set_color(holder_.color_property("color", Sexy::Color(0, 0, 0, 255), updater<Sexy::Color>(set_color)));
    const auto set_align = [this](const std::string& text) {
        // An unknown word gives -1 and is skipped, so a mistyped value keeps the alignment set
        // before.
        if (const int align = alignment_of(text, "left", "right"); align >= 0) spot_->set_h_align(align);
    };
    set_align(holder_.property("align", "left", updater<std::string>(set_align)));
    const auto set_hor = [this](const std::string& text) {
        if (const int align = alignment_of(text, "left", "right"); align >= 0) spot_->set_rect_alignment_hor(align);
    };
    set_hor(rect_holder_->property("rect_alignment_hor", "left", updater<std::string>(set_hor)));
    const auto set_ver = [this](const std::string& text) {
        if (const int align = alignment_of(text, "top", "bottom"); align >= 0) spot_->set_rect_alignment_ver(align);
    };
    set_ver(rect_holder_->property("rect_alignment_ver", "top", updater<std::string>(set_ver)));
    // The in-place editor is attached only when a holders manager exists and text editing is
    // allowed; otherwise no listener is made.
    if (PopCapVisualHoldersManager* editor = PopCapVisualHoldersManager::instance(); editor && debug_can_edit_text()) {
        editor_listener_ = std::make_unique<TextSpotPropEventListener>(this);
        editor->add_listener(rect_holder_.get(), editor_listener_.get());
    }
    if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters()) {
        // The font list is offered only if set_font_selecter ran before this object was built; a
        // later call does not reach it.
        if (font_selecter()) selecters->set(holder_.properties_name(), "font", font_selecter());
        selecters->set(rect_holder_->properties_name(), "rect_alignment_hor",
                       std::make_shared<RectHorAligmentPropertyValueSelecter>());
        selecters->set(rect_holder_->properties_name(), "rect_alignment_ver",
                       std::make_shared<RectVerAligmentPropertyValueSelecter>());
        selecters->set(holder_.properties_name(), "align", std::make_shared<RectHorAligmentPropertyValueSelecter>());
    }
    // The lambdas capture the object that appearance_ owns, not this local name, so they stay
    // valid after the method returns.
    detail::TextAppearance& a = *appearance_;
    const auto set_chars = [this, &a](int chars) {
        a.chars_per_time = chars;
        // The count alone does not switch the effect on; that depends on the time, which has its
        // own property below.
        a.on = a.time_appear > 0;
        restart_appearance();
    };
    // Read before the time, so the count is already in place when set_time decides whether the
    // effect runs.
    set_chars(holder_.int_property("chars_per_time", 0, updater<int>(set_chars)));
    const auto set_time = [this, &a](float seconds) {
        a.time_appear = seconds;
        // A time that is not positive shows everything (a negative one
        // would never end a step).
        a.on = seconds > 0;
        restart_appearance();
    };
    set_time(holder_.float_property("time_appear", 0.0f, updater<float>(set_time)));
}

void TextSpotProp::set_on_change(std::function<void()> callback) { spot_->set_on_change(std::move(callback)); }
void TextSpotProp::set_color(const Sexy::Color& color) { spot_->set_color(color); }

// While editing, the result includes the caret character; text_without_caret gives the plain text.
// No texts or an empty key gives an empty string.
std::wstring TextSpotProp::stored_text() const {
    return texts_ && !text_key_.empty() ? texts_->get(text_key_) : std::wstring();
}

void TextSpotProp::store_text(const std::wstring& text) {
    // Without texts or a key there is nowhere to write, and the spot keeps what it shows.
    if (!texts_ || text_key_.empty()) return;
    texts_->set(text_key_, text);
    // The spot is refreshed from the stored entry, so what is shown and what is stored cannot
    // drift apart here.
    reload_text();
}

// With editing on, caret 2 and stored text "ab_c" this gives "abc". If the character at the caret
// index is something else, or the index is past the end, nothing is removed.
std::wstring TextSpotProp::text_without_caret() const {
    std::wstring text = stored_text();
    if (editing_ && caret_ >= 0 && static_cast<std::size_t>(caret_) < text.size() &&
        text[static_cast<std::size_t>(caret_)] == caret_char)
        text.erase(static_cast<std::size_t>(caret_), 1);
    return text;
}

void TextSpotProp::end_editing() {
    // Must run before editing_ is cleared, because text_without_caret strips the caret only while
    // editing is on.
    if (texts_ && !text_key_.empty()) store_text(text_without_caret());
    editing_ = false;
}

void TextSpotProp::set_text_key(const std::string& key) {
    if (key == text_key_) return;
    // Done while text_key_ still names the old entry, since end_editing stores the cleaned text
    // under the current key.
    if (editing_ && !text_key_.empty() && debug_can_edit_text()) end_editing();
    // With -1 the next on_select puts the caret at the end of the new text instead of reusing an
    // index from the old one.
    caret_ = -1;
    text_key_ = key;
    reload_text();
    restart_appearance();
}

void TextSpotProp::set_text_key_quietly(const std::string& key) {
    // Unlike set_text_key, this leaves the caret and editing state alone, does not restart the
    // appearance and adds no entry for an unknown key.
    text_key_ = key;
    if (!key.empty() && texts_) spot_->set_text(texts_->get(key));
}

void TextSpotProp::reload_text() {
    if (text_key_.empty() || !texts_) return;
    // A missing key gets an empty entry, so the editor can fill in a text that did not exist yet.
    if (!texts_->has(text_key_)) texts_->set(text_key_, std::wstring());
    spot_->set_text(texts_->get(text_key_));
}

void TextSpotProp::restart_appearance() { appearance_->restart(*spot_); }
void TextSpotProp::update_appearance(float seconds) { appearance_->update(*spot_, seconds); }
bool TextSpotProp::is_appearance_finished() const { return appearance_->finished(*spot_); }

// Changes the settings without restarting; call restart_appearance to begin again with them. Later
// property changes overwrite these values.
void TextSpotProp::set_appearance(std::int32_t chars, float seconds) {
    appearance_->chars_per_time = chars;
    appearance_->time_appear = seconds;
    appearance_->on = seconds > 0;
}

std::int32_t TextSpotProp::chars_per_time() const { return appearance_->chars_per_time; }
float TextSpotProp::time_appear() const { return appearance_->time_appear; }
std::int32_t TextSpotProp::visible_count() const { return appearance_->visible; }

void TextSpotProp::set_font_selecter(properties::PropertyValueSelecterPtr selecter) {
    font_selecter() = std::move(selecter);
}

// ---- UniversalFontLoader -------------------------------------------------------------

std::shared_ptr<Sexy::Font> UniversalFontLoader::load(const std::string& name) {
    // Only the last font is kept, so repeated loads of one name are cheap. A failed load leaves
    // last_font_ null and is tried again on the next call.
    if (name != last_name_ || !last_font_) {
        last_name_ = name;
        Skin* look = skin();
        last_font_ = look ? look->find_font(name) : nullptr;
        // The name is tried as a skin font first and as a path only when that finds nothing.
        if (!last_font_ && look) last_font_ = look->font_by_path(name);
    }
    return last_font_;
}

// ---- In-place editor -----------------------------------------------------------------

void TextSpotPropEventListener::on_select(PopCapPropertyHolder* /*holder*/) {
    TextSpotProp& p = *prop_;
    if (p.caret() == -1 && !p.text_key().empty())
        p.set_caret(static_cast<std::int32_t>(p.stored_text().size()));
    // Returning when already editing keeps a second caret character from being inserted.
    if (p.caret() < 0 || p.editing()) return;
    std::wstring text = p.stored_text();
    // A caret left beyond the shown text is moved to the end of the stored one.
    if (static_cast<std::int32_t>(p.spot()->text().size()) < p.caret())
        p.set_caret(static_cast<std::int32_t>(text.size()));
    text.insert(std::min(static_cast<std::size_t>(p.caret()), text.size()), 1, caret_char);
    p.set_editing(true);
    p.store_text(text);
}

void TextSpotPropEventListener::on_deselect(PopCapPropertyHolder* /*holder*/) {
    TextSpotProp& p = *prop_;
    if (p.caret() < 0) return;
    // Only the caret itself goes: without editing there is none to remove.
    if (p.editing()) p.store_text(p.text_without_caret());
    // Reset only after the store, because text_without_caret needs both the old index and the
    // editing flag.
    p.set_caret(-1);
    p.set_editing(false);
}

void TextSpotPropEventListener::on_char(PopCapPropertyHolder* /*holder*/, wchar_t ch) {
    TextSpotProp& p = *prop_;
    // Control characters (backspace, return, ...) arrive as keys.
    if (p.caret() < 0 || ch < 32 || modifier()) return;
    std::wstring text = p.stored_text();
    // History holds the text without its caret, so an undo never brings an old caret character
    // back.
    p.undo_redo().record(p.text_without_caret());
    // The new character goes in where the caret stands and pushes it right. Typing x into "ab_c"
    // at caret 2 gives "abx_c", and the index becomes 3.
    text.insert(std::min(static_cast<std::size_t>(p.caret()), text.size()), 1, ch);
    p.set_caret(p.caret() + 1);
    p.store_text(text);
}

// The text without the caret, then the caret at its end.
void TextSpotPropEventListener::restore(const std::wstring& text) {
    TextSpotProp& p = *prop_;
    p.set_caret(static_cast<std::int32_t>(text.size()));
    p.set_editing(true);
    p.store_text(text + caret_char);
}

void TextSpotPropEventListener::on_key_down(PopCapPropertyHolder* /*holder*/, int key) {
    TextSpotProp& p = *prop_;
    const bool z = key == 'z' || key == 'Z';
    if (modifier() && (key == 'V' || key == 'v') && p.caret() >= 0) {
        const std::wstring clip = win::get_clipboard_text();
        if (!clip.empty()) {
            std::wstring text = p.stored_text();
            p.undo_redo().record(p.text_without_caret());
            // Works as in on_char with a whole string: the caret character moves right by the
            // length of the pasted text, and the index follows.
            text.insert(std::min(static_cast<std::size_t>(p.caret()), text.size()), clip);
            p.set_caret(p.caret() + static_cast<std::int32_t>(clip.size()));
            p.store_text(text);
        }
    }
    if (modifier() && z && redo_mode_) {
        if (p.undo_redo().can_redo()) restore(p.undo_redo().redo());
    }
    if (p.caret() < 0 || redo_mode_) return;
    if (modifier() && z && p.undo_redo().can_undo()) restore(p.undo_redo().undo());

    // Editing works on the text without the caret, which goes back in at
    // the new caret index; an escaped line break is one step.
    std::wstring text = p.text_without_caret();
    // The clamp keeps every insert and erase below inside the text, even when the stored text
    // became shorter than the index.
    std::size_t caret = std::min(static_cast<std::size_t>(p.caret()), text.size());
    // Captures text and caret by reference, so it stores whatever the chosen case has made of
    // them.
    const auto put_back = [&] {
        p.set_caret(static_cast<std::int32_t>(caret));
        p.set_editing(true);
        std::wstring with_caret = text;
        with_caret.insert(caret, 1, caret_char);
        p.store_text(with_caret);
    };
    switch (key) {
    case 8:
        if (caret >= 1) {
            p.undo_redo().record(text);
            // The test for caret >= 2 keeps the unsigned subtraction from wrapping. With the caret
            // just after an escaped break both characters go and the caret moves back by 2.
            const std::size_t count = caret >= 2 && is_escaped_break(text, caret - 2) ? 2 : 1;
            text.erase(caret - count, count);
            caret -= count;
            put_back();
        }
        break;
    case 13:
        p.undo_redo().record(text);
        // Inserts a real newline, which is one character, so the caret moves by 1 and not by the 2
        // of an escaped break.
        text.insert(caret, 1, L'\n');
        ++caret;
        put_back();
        break;
    case 35:
        // The cases that only move the caret record no history, since the text is unchanged.
        caret = text.size();
        put_back();
        break;
    case 36:
        caret = 0;
        put_back();
        break;
    case 37:
        if (caret >= 1) {
            // Steps over an escaped break as a whole, so the caret does not land between its two
            // characters.
            caret -= caret >= 2 && is_escaped_break(text, caret - 2) ? 2 : 1;
            put_back();
        }
        break;
    case 39:
        if (caret < text.size()) {
            caret += is_escaped_break(text, caret) ? 2 : 1;
            put_back();
        }
        break;
    case 46:
        if (caret < text.size()) {
            p.undo_redo().record(text);
            // Removes what follows the caret, so the index stays the same.
            text.erase(caret, is_escaped_break(text, caret) ? 2 : 1);
            put_back();
        }
        break;
    default: break;
    }
}

} // namespace orvex::popcap
