#include "orvex/popcap/VisualHoldersOverlay.h"

#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/properties/Properties.h"

#include <m/text.h>
#include <sexy/Font.h>
#include <sexy/Graphics.h>
#include <sexy/KeyCodes.h>
#include <sexy/SexyAppBase.h>
#include <sexy/WidgetManager.h>
#include <win/user.h>

#include <algorithm>
#include <string>

namespace orvex::popcap {

namespace {

PopCapVisualHoldersManager* g_visual_holders = nullptr;

PopCapVisualHoldersManager::FontSource& font_source() {
    static PopCapVisualHoldersManager::FontSource source;
    return source;
}

constexpr int key_ctrl = Sexy::KEYCODE_CONTROL;
constexpr wchar_t ctrl_z = 26;

bool async_down(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

bool contains(const RectanglePropertyHolderBase& holder, int x, int y) {
    const math::Point2<int> at = holder.absolute_position();
    const math::Dimensions2<int> size = holder.dimensions();
    return x >= at.x && y >= at.y && x < at.x + size.width && y < at.y + size.height;
}

void erase_one(std::vector<PopCapVisualHoldersManager*>& list, PopCapVisualHoldersManager* editor) {
    list.erase(std::remove(list.begin(), list.end(), editor), list.end());
}

} // namespace

// ---- The listener -------------------------------------------------------------------

PopCapVisualHoldersEventListener::~PopCapVisualHoldersEventListener() {
    // Each editor drops this listener from editors_ while we walk a copy.
    const std::vector<PopCapVisualHoldersManager*> editors = editors_;
    for (PopCapVisualHoldersManager* editor : editors) editor->remove_listener(this);
}

// ---- The handle -----------------------------------------------------------------------

PopCapVisualHoldersManager::PopCapVisualHoldersManager() : impl_(std::make_unique<Impl>(*this)) {}

PopCapVisualHoldersManager::~PopCapVisualHoldersManager() {
    if (g_visual_holders == this) g_visual_holders = nullptr;
    impl_.reset();
}

void PopCapVisualHoldersManager::set_instance(PopCapVisualHoldersManager* editor) { g_visual_holders = editor; }
PopCapVisualHoldersManager* PopCapVisualHoldersManager::instance() { return g_visual_holders; }
bool PopCapVisualHoldersManager::shown() const { return impl_->shown; }
void PopCapVisualHoldersManager::show() { impl_->show(); }
void PopCapVisualHoldersManager::hide() { impl_->hide(); }
void PopCapVisualHoldersManager::add_holder(RectanglePropertyHolderBase* holder) { impl_->add_holder(holder); }
void PopCapVisualHoldersManager::remove_holder(RectanglePropertyHolderBase* holder) { impl_->remove_holder(holder); }
const std::list<RectanglePropertyHolderBase*>& PopCapVisualHoldersManager::holders() const { return impl_->holders; }

void PopCapVisualHoldersManager::add_listener(PopCapPropertyHolder* holder,
                                              PopCapVisualHoldersEventListener* listener) {
    impl_->add_listener(holder, listener);
}

void PopCapVisualHoldersManager::remove_listener(PopCapVisualHoldersEventListener* listener) {
    impl_->remove_listener(listener);
}

std::vector<PopCapVisualHoldersEventListener*> PopCapVisualHoldersManager::listeners(
    PopCapPropertyHolder* holder) const {
    const auto it = impl_->listeners.find(holder);
    return it == impl_->listeners.end() ? std::vector<PopCapVisualHoldersEventListener*>() : it->second;
}

void PopCapVisualHoldersManager::set_font_source(FontSource source) { font_source() = std::move(source); }

// ---- The overlay: registration ----------------------------------------------------------

PopCapVisualHoldersManager::Impl::Impl(PopCapVisualHoldersManager& owner) : owner(owner) { mWantsFocus = true; }

PopCapVisualHoldersManager::Impl::~Impl() {
    if (shown) {
        if (Sexy::WidgetManager* wm = widget_manager()) wm->RemoveWidget(this);
        shown = false;
    }
    for (auto& [holder, list] : listeners)
        for (Listener* listener : list) erase_one(listener->editors_, &owner);
}

void PopCapVisualHoldersManager::Impl::add_holder(Holder* holder) {
    if (!holder) return;
    holders.remove(holder);
    holders.push_back(holder);
}

void PopCapVisualHoldersManager::Impl::remove_holder(Holder* holder) {
    const auto at = std::find(holders.begin(), holders.end(), holder);
    if (at == holders.end()) return;
    if (hovered == holder) hovered = nullptr;
    if (grabbed == holder) grabbed = nullptr;
    for (std::list<Move>* records : {&undo, &redo}) {
        for (Move& move : *records) move.holders.erase(holder);
        records->remove_if([](const Move& move) { return move.holders.empty(); });
    }
    // The move being built would otherwise keep a dangling pointer; left
    // empty, it would hold back every later left click.
    if (current_move) {
        current_move->holders.erase(holder);
        if (current_move->holders.empty()) current_move.reset();
    }
    if (const auto entry = listeners.find(holder); entry != listeners.end()) {
        for (Listener* listener : entry->second) {
            const bool elsewhere = std::any_of(listeners.begin(), listeners.end(), [&](const auto& other) {
                return other.first != holder &&
                       std::find(other.second.begin(), other.second.end(), listener) != other.second.end();
            });
            if (!elsewhere) erase_one(listener->editors_, &owner);
        }
        listeners.erase(entry);
    }
    holders.erase(at);
}

void PopCapVisualHoldersManager::Impl::add_listener(PopCapPropertyHolder* holder, Listener* listener) {
    if (!holder || !listener) return;
    listener->modifier_ = ctrl;
    listeners[holder].push_back(listener);
    if (std::find(listener->editors_.begin(), listener->editors_.end(), &owner) == listener->editors_.end())
        listener->editors_.push_back(&owner);
}

void PopCapVisualHoldersManager::Impl::remove_listener(Listener* listener) {
    for (auto it = listeners.begin(); it != listeners.end();) {
        std::vector<Listener*>& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), listener), list.end());
        it = list.empty() ? listeners.erase(it) : std::next(it);
    }
    erase_one(listener->editors_, &owner);
}

// ---- Selection, lookup, notification --------------------------------------------------------

std::vector<RectanglePropertyHolderBase*> PopCapVisualHoldersManager::Impl::selected_holders() const {
    std::vector<Holder*> selected;
    std::list<properties::Properties*> sets;
    if (!PropertyWnd::instance().selected_sets(sets)) return selected;
    for (properties::Properties* set : sets) {
        if (set && set->is_redirect()) set = set->redirect_target();
        if (!set) continue;
        for (Holder* holder : holders)
            if (holder->properties() == set && std::find(selected.begin(), selected.end(), holder) == selected.end())
                selected.push_back(holder);
    }
    return selected;
}

RectanglePropertyHolderBase* PopCapVisualHoldersManager::Impl::holder_at(int x, int y) const {
    for (Holder* holder : holders)
        if (holder->is_shown() && contains(*holder, x, y)) return holder;
    return nullptr;
}

Sexy::WidgetManager* PopCapVisualHoldersManager::Impl::widget_manager() const {
    return Sexy::gSexyAppBase ? Sexy::gSexyAppBase->mWidgetManager : nullptr;
}

bool PopCapVisualHoldersManager::Impl::shift_down() const { return async_down(Sexy::KEYCODE_SHIFT); }

template <class F>
void PopCapVisualHoldersManager::Impl::notify(const std::vector<Holder*>& targets, F call) {
    for (Holder* holder : targets) {
        const auto entry = listeners.find(holder);
        if (entry == listeners.end()) continue;
        // A listener may go away from within a call: each is looked up again.
        const std::vector<Listener*> list = entry->second;
        for (Listener* listener : list) {
            const auto now = listeners.find(holder);
            if (now == listeners.end()) break;
            if (std::find(now->second.begin(), now->second.end(), listener) != now->second.end())
                call(*listener, holder);
        }
    }
}

template <class F>
void PopCapVisualHoldersManager::Impl::each_listener(F call) {
    for (auto& [holder, list] : listeners)
        for (Listener* listener : list) call(*listener);
}

// ---- Show and hide ----------------------------------------------------------------------

void PopCapVisualHoldersManager::Impl::show() {
    if (shown) return;
    Sexy::WidgetManager* wm = widget_manager();
    if (wm) {
        Resize(0, 0, wm->mWidth, wm->mHeight);
        wm->AddWidget(this);
    }
    shown = true;
    if (wm) wm->SetFocus(this);
    notify(selected_holders(), [](Listener& l, Holder* h) { l.on_select(h); });
    Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
    if (app) {
        saved_cursor_number = app->GetCursor();
        saved_custom_cursors = app->mCustomCursorsEnabled;
    }
    CURSORINFO info{sizeof(CURSORINFO), 0, nullptr, {}};
    saved_cursor_showing = GetCursorInfo(&info) && (info.flags & CURSOR_SHOWING);
    if (app) {
        app->SetCursor(0);
        app->EnableCustomCursors(false);
    }
    if (!saved_cursor_showing)
        while (ShowCursor(TRUE) < 0) {
        }
}

void PopCapVisualHoldersManager::Impl::hide() {
    if (!shown) return;
    if (Sexy::WidgetManager* wm = widget_manager()) wm->RemoveWidget(this);
    shown = false;
    if (Sexy::SexyAppBase* app = Sexy::gSexyAppBase) {
        app->SetCursor(saved_cursor_number);
        app->EnableCustomCursors(saved_custom_cursors);
    }
    if (!saved_cursor_showing)
        while (ShowCursor(FALSE) >= 0) {
        }
    notify(selected_holders(), [](Listener& l, Holder* h) { l.on_deselect(h); });
    undo.clear();
    redo.clear();
    // A drag cut short by the hide gets no button release here.
    current_move.reset();
    grabbed = nullptr;
    left_held = false;
}

// ---- Mouse ------------------------------------------------------------------------------

void PopCapVisualHoldersManager::Impl::move_holder(Holder* holder, int dx, int dy) {
    const math::Point2<int> at = holder->position();
    holder->set_position({at.x + dx, at.y + dy});
}

void PopCapVisualHoldersManager::Impl::commit_move() {
    if ((current_move->dx != 0 || current_move->dy != 0) && !current_move->holders.empty()) {
        undo.push_back(std::move(*current_move));
        redo.clear();
    }
    current_move.reset();
}

void PopCapVisualHoldersManager::Impl::MouseMove(int x, int y) {
    mouse_x = x;
    mouse_y = y;
    hovered = holder_at(x, y);
    MarkDirty();
}

void PopCapVisualHoldersManager::Impl::MouseWheel(int delta) {
    const auto under = [this](Holder* h) { return h->is_shown() && contains(*h, mouse_x, mouse_y); };
    if (delta > 0) {
        const auto it = std::find_if(holders.rbegin(), holders.rend(), under);
        if (it != holders.rend()) holders.splice(holders.begin(), holders, std::next(it).base());
    } else if (delta < 0) {
        const auto it = std::find_if(holders.begin(), holders.end(), under);
        if (it != holders.end()) holders.splice(holders.end(), holders, it);
    }
    hovered = holder_at(mouse_x, mouse_y);
    MarkDirty();
}

void PopCapVisualHoldersManager::Impl::MouseDown(int x, int y, int button, int /*clickCount*/) {
    if (button == 0) {
        left_held = true;
        // Also while a Shift drag waits for its key release: a second drag
        // goes on from its own press instead of jumping there.
        drag_x = x;
        drag_y = y;
        if (current_move) return;
        if (!shift_down()) grabbed = holder_at(x, y);
        if (grabbed) current_move = Move{{grabbed}, 0, 0};
        return;
    }
    if (button != 1) return;
    notify(selected_holders(), [](Listener& l, Holder* h) { l.on_deselect(h); });
    PropertyWnd& wnd = PropertyWnd::instance();
    if (Holder* holder = holder_at(x, y)) {
        if (async_down(key_ctrl)) {
            wnd.extend_selection(holder->properties());
        } else {
            wnd.select_sets(holder->properties());
            const Sexy::Point at = GetAbsPos();
            POINT screen{x + at.mX, y + at.mY};
            if (Sexy::gSexyAppBase) ClientToScreen(Sexy::gSexyAppBase->mHWnd, &screen);
            wnd.show_context_menu(holder->properties(), screen.x, screen.y);
        }
    } else {
        wnd.on_empty_right_click();
    }
    notify(selected_holders(), [](Listener& l, Holder* h) { l.on_select(h); });
    MarkDirty();
}

void PopCapVisualHoldersManager::Impl::MouseDrag(int x, int y) {
    mouse_x = x;
    mouse_y = y;
    if (!left_held) return;
    const int dx = x - drag_x, dy = y - drag_y;
    const bool shift = shift_down();
    if (grabbed && !shift) {
        move_holder(grabbed, dx, dy);
        if (current_move) {
            current_move->dx += dx;
            current_move->dy += dy;
        }
        drag_x = x;
        drag_y = y;
    } else if (shift && !grabbed && (dx != 0 || dy != 0)) {
        const std::vector<Holder*> selected = selected_holders();
        for (Holder* holder : selected) move_holder(holder, dx, dy);
        if (!current_move && !selected.empty()) current_move = Move{{selected.begin(), selected.end()}, 0, 0};
        if (current_move) {
            current_move->dx += dx;
            current_move->dy += dy;
        }
        drag_x = x;
        drag_y = y;
    }
    MarkDirty();
}

void PopCapVisualHoldersManager::Impl::MouseUp(int x, int y, int button, int /*clickCount*/) {
    if (button != 0) return;
    left_held = false;
    if (grabbed && current_move) {
        // The release point may lie past the last drag report: the holder and
        // the record both end at (release - start).
        move_holder(grabbed, x - drag_x, y - drag_y);
        current_move->dx += x - drag_x;
        current_move->dy += y - drag_y;
        commit_move();
    }
    grabbed = nullptr;
    MarkDirty();
}

// ---- Keys -------------------------------------------------------------------------------

void PopCapVisualHoldersManager::Impl::arrow(int key) {
    const std::vector<Holder*> selected = selected_holders();
    if (selected.empty()) return;
    if (ctrl) {
        Holder* first = selected.front();
        const math::Point2<int> at = first->position();
        const math::Dimensions2<int> size = first->dimensions();
        if (!current_move) current_move = Move{};
        for (std::size_t i = 1; i < selected.size(); ++i) {
            Holder* holder = selected[i];
            math::Point2<int> to = holder->position();
            const math::Dimensions2<int> own = holder->dimensions();
            switch (key) {
            case Sexy::KEYCODE_LEFT: to.x = at.x; break;
            case Sexy::KEYCODE_RIGHT: to.x = at.x + size.width - own.width; break;
            case Sexy::KEYCODE_UP: to.y = at.y; break;
            default: to.y = at.y + size.height - own.height; break;
            }
            holder->set_position(to);
            current_move->holders.insert(holder);
        }
    } else if (shift_down()) {
        const int dx = key == Sexy::KEYCODE_LEFT ? -1 : key == Sexy::KEYCODE_RIGHT ? 1 : 0;
        const int dy = key == Sexy::KEYCODE_UP ? -1 : key == Sexy::KEYCODE_DOWN ? 1 : 0;
        if (!current_move) current_move = Move{};
        for (Holder* holder : selected) {
            move_holder(holder, dx, dy);
            current_move->holders.insert(holder);
        }
        current_move->dx += dx;
        current_move->dy += dy;
    }
}

void PopCapVisualHoldersManager::Impl::KeyDown(Sexy::KeyCode key) {
    const int code = static_cast<int>(key);
    if (code == key_ctrl) {
        ctrl = true;
        each_listener([](Listener& l) { l.modifier_ = true; });
    }
    Sexy::WidgetManager* wm = widget_manager();
    const bool shift = wm ? wm->IsKeyDown(Sexy::KEYCODE_SHIFT) : shift_down();
    each_listener([shift](Listener& l) { l.shift_ = shift; });
    if (code >= Sexy::KEYCODE_LEFT && code <= Sexy::KEYCODE_DOWN && !grabbed) arrow(code);
    notify(selected_holders(), [code](Listener& l, Holder* h) { l.on_key_down(h, code); });
    MarkDirty();
}

void PopCapVisualHoldersManager::Impl::KeyUp(Sexy::KeyCode key) {
    if (!grabbed && current_move) commit_move();
    if (static_cast<int>(key) == key_ctrl) {
        ctrl = false;
        each_listener([](Listener& l) { l.modifier_ = false; });
    }
}

void PopCapVisualHoldersManager::Impl::replay(std::list<Move>& from, std::list<Move>& to, int sign) {
    if (from.empty()) return;
    Move move = std::move(from.back());
    from.pop_back();
    for (Holder* holder : move.holders)
        if (std::find(holders.begin(), holders.end(), holder) != holders.end())
            move_holder(holder, sign * move.dx, sign * move.dy);
    to.push_back(std::move(move));
}

void PopCapVisualHoldersManager::Impl::KeyChar(wchar_t ch) {
    if (ch == ctrl_z) {
        if (shift_down())
            replay(redo, undo, 1);
        else
            replay(undo, redo, -1);
    }
    notify(selected_holders(), [ch](Listener& l, Holder* h) { l.on_char(h, ch); });
    MarkDirty();
}

// ---- Drawing ----------------------------------------------------------------------------

void PopCapVisualHoldersManager::Impl::Draw(Sexy::Graphics* g) {
    for (Holder* holder : selected_holders()) {
        const math::Point2<int> at = holder->absolute_position();
        const math::Dimensions2<int> size = holder->dimensions();
        g->SetColor(Sexy::Color(155, 155, 255, 25));
        g->FillRect(at.x, at.y, size.width - 1, size.height - 1);
        g->SetColor(Sexy::Color(0, 0, 255));
        g->DrawRect(at.x, at.y, size.width - 1, size.height - 1);
    }
    if (Holder* holder = grabbed ? grabbed : hovered) draw_holder(g, holder, grabbed != nullptr);
}

void PopCapVisualHoldersManager::Impl::draw_holder(Sexy::Graphics* g, Holder* holder, bool grabbed_one) {
    const math::Point2<int> at = holder->absolute_position();
    const math::Dimensions2<int> size = holder->dimensions();
    g->SetColor(grabbed_one ? Sexy::Color(255, 255, 155, 25) : Sexy::Color(255, 255, 255, 25));
    g->FillRect(at.x, at.y, size.width - 1, size.height - 1);
    g->SetColor(Sexy::Color(255, 0, 0));
    g->DrawRect(at.x, at.y, size.width - 1, size.height - 1);

    Sexy::Font* font = font_source() ? font_source()() : nullptr;
    if (!font) return;
    const int font_height = font->GetHeight();
    const int box_height = font_height + 2;
    const auto label = [&](const std::wstring& text, int x, int y) {
        g->SetColor(Sexy::Color(0, 0, 0, 180));
        g->FillRect(x, y, font->StringWidth(text) + 4, box_height);
        g->SetColor(Sexy::Color(255, 255, 255));
        g->SetFont(font);
        g->DrawString(text, x + 2, y + 1 + font->GetAscent());
    };

    const std::wstring position = widen(std::to_string(at.x) + "; " + std::to_string(at.y));
    const int position_width = font->StringWidth(position) + 4;
    int position_x = at.x, position_y = at.y - font_height - 2;
    if (position_y < 0) {
        position_x = at.x + 1;
        position_y = at.y + 1;
    }
    label(position, position_x, position_y);

    const std::string& path = holder->properties_name();
    const std::wstring name = widen(path.substr(path.find_last_of('/') + 1));
    const int name_width = font->StringWidth(name) + 4;
    int name_x = at.x + (size.width - name_width) / 2;
    if (name_x < position_x + position_width) name_x = position_x + position_width;
    label(name, name_x, position_y);

    const std::wstring dimensions = widen(std::to_string(size.width) + " x " + std::to_string(size.height));
    const int text_width = font->StringWidth(dimensions);
    int size_x = at.x + size.width - text_width - 4, size_y = at.y + size.height;
    if (size_y + box_height > mHeight) {
        size_x = at.x + size.width - text_width - 5;
        size_y = at.y + size.height - font_height - 3;
    }
    label(dimensions, size_x, size_y);
}

} // namespace orvex::popcap
