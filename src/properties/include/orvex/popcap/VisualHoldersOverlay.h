// The visual property editor's overlay widget: hovering, dragging, aligning,
// undo and redo of the registered holders' rectangles, and their drawing.
#pragma once

#include "orvex/popcap/DesignMode.h"

#include <sexy/Widget.h>

#include <list>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace Sexy {
class WidgetManager;
}

namespace orvex::popcap {

class PopCapVisualHoldersManager::Impl : public Sexy::Widget {
public:
    using Holder = RectanglePropertyHolderBase;
    using Listener = PopCapVisualHoldersEventListener;

    // Holders moved together and by how much.
    struct Move {
        std::set<Holder*> holders;
        int dx = 0;
        int dy = 0;
    };

    explicit Impl(PopCapVisualHoldersManager& owner);
    ~Impl() override;

    void show();
    void hide();
    void add_holder(Holder* holder);
    void remove_holder(Holder* holder);
    void add_listener(PopCapPropertyHolder* holder, Listener* listener);
    void remove_listener(Listener* listener);

    // Registered holders whose set the property window has selected: in the
    // window's order, then in registration order.
    std::vector<Holder*> selected_holders() const;
    // The first visible holder whose rectangle holds the point.
    Holder* holder_at(int x, int y) const;

    void Draw(Sexy::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseWheel(int delta) override;
    void KeyDown(Sexy::KeyCode key) override;
    void KeyUp(Sexy::KeyCode key) override;
    void KeyChar(wchar_t ch) override;

    PopCapVisualHoldersManager& owner;
    std::list<Holder*> holders;
    std::map<PopCapPropertyHolder*, std::vector<Listener*>> listeners;
    bool shown = false;
    bool ctrl = false;
    bool saved_custom_cursors = false;
    bool saved_cursor_showing = true;
    int saved_cursor_number = 0;
    int mouse_x = 0;
    int mouse_y = 0;
    Holder* grabbed = nullptr;
    Holder* hovered = nullptr;
    int drag_x = 0;
    int drag_y = 0;
    std::list<Move> undo;
    std::list<Move> redo;
    std::optional<Move> current_move;
    // The left button is down on the overlay: only it drags.
    bool left_held = false;

private:
    Sexy::WidgetManager* widget_manager() const;
    bool shift_down() const;
    template <class F>
    void notify(const std::vector<Holder*>& holders, F call);
    template <class F>
    void each_listener(F call);
    void move_holder(Holder* holder, int dx, int dy);
    void commit_move();
    void arrow(int key);
    void replay(std::list<Move>& from, std::list<Move>& to, int sign);
    void draw_holder(Sexy::Graphics* g, Holder* holder, bool grabbed_one);
};

} // namespace orvex::popcap
