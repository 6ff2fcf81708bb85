/*
 * Connects a stack of screens to a Sexy::WidgetManager: pushing and popping screens adds and
 * removes their root widgets, and the manager's raw input comes back through SexyInputProcessor as
 * events. An event goes out in two passes, first collecting the controls whose filter accepts it,
 * then letting them process it in that order. Handlers may destroy controls or the whole system,
 * so a dispatch keeps a token per control and a destroyed flag in its own stack frame. Events are
 * dropped while commands are pending. The current tooltip is held weakly and shown as the
 * manager's popup widget.
 */
#include "orvex/popcap/ScreenSystem.h"

#include "orvex/popcap/BasicScreen.h"
#include "orvex/popcap/ChangeScreenEffect.h"
#include "orvex/popcap/Control.h"
#include "orvex/popcap/DesignMode.h"
#include "orvex/popcap/Tooltip.h"

#include <m/log.h>
#include <sexy/SexyAppBase.h>
#include <sexy/Widget.h>
#include <sexy/WidgetManager.h>
#include <sexy/Window.h>
#include <win/user.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace orvex::popcap {

class ScreenSystem_Impl_ {
public:
    ScreenSystem_Impl_(ScreenSystem* owner, Sexy::WidgetManager* widgets, Sexy::ResourceManager* resources)
        : owner(owner), widget_manager(widgets), resource_manager(resources) {}
    ~ScreenSystem_Impl_() { ORVEX_LOG(general_info_channel()) << "popcap::~ScreenSystem_Impl_" << std::endl; }

    void collect(Control* control);
    std::shared_ptr<Control> search(Control* control, math::Point2<int> point);
    void drop_tooltip(bool tell);

    ScreenSystem* owner;
    Sexy::WidgetManager* widget_manager;
    Sexy::ResourceManager* resource_manager;
    std::shared_ptr<SexyInputProcessor> input;
    // The same object as input, kept under its base type so that the destructor can compare it
    // with what the manager holds.
    std::shared_ptr<Sexy::InputProcessorBase> installed;
    // The raw pointer may be used only while its token is alive.
    std::vector<std::pair<VitalityToken, Control*>> candidates;
    // Points at the caller's event and is set only while a dispatch runs; collect dereferences it
    // without a test.
    const events::Event* event = nullptr;
    // The dispatches running on the system, innermost first: a handler that
    // destroys the system marks them all, and they stop touching it.
    struct Dispatch {
        bool destroyed = false;
        Dispatch* outer = nullptr;
    };
    // Head of a chain of stack frames, null when no dispatch is running.
    Dispatch* dispatch = nullptr;
    // Weak, so remembering a tooltip does not keep it alive; lock it before each use.
    std::weak_ptr<Control> tooltip;
    std::shared_ptr<ChangeScreenEffect> change_effect;
};

namespace {

// Gives null for a screen of another kind and for an empty pointer, so callers need just one test.
BasicScreen* basic(const screens::ScreenPtr& screen) { return dynamic_cast<BasicScreen*>(screen.get()); }

// Top-level widgets of the manager, topmost first.
std::vector<Sexy::Widget*> top_level(Sexy::WidgetManager* manager) {
    const Sexy::WidgetList& list = manager->GetWidgets();
    // A copy, so a change to the manager's list does not invalidate the iterators of a loop over
    // the result.
    return std::vector<Sexy::Widget*>(list.rbegin(), list.rend());
}

// While this holds, the mouse and key handlers send no events and tooltips are not updated.
bool overlay_shown() { return PopCapVisualHoldersManager::is_shown(); }

} // namespace

// Adds children before their parent and the topmost child first. A parent P with children A and B,
// B on top, gives B, A, P if all accept the event. A disabled or hidden control cuts off its whole
// subtree, but a control whose filter refuses the event does not stop its children from being
// added.
void ScreenSystem_Impl_::collect(Control* control) {
    if (!control->is_enabled() || !control->is_visible()) return;
    const Sexy::WidgetList& children = control->widget()->GetWidgets();
    if (!children.empty()) {
        const std::vector<Sexy::Widget*> copy(children.rbegin(), children.rend());
        for (Sexy::Widget* child : copy)
            if (Control* c = control_of_widget(child)) collect(c);
    }
    if (control->filter_event_or_handler(*event)) candidates.emplace_back(control->token(), control);
}

// Goes down to the deepest control under the point, topmost child first, and falls back to the
// parent's own tooltip when no child offers one. The point has to be inside every control on the
// way, so the part of a child that sticks out of its parent is not found.
std::shared_ptr<Control> ScreenSystem_Impl_::search(Control* control, math::Point2<int> point) {
    if (!control->is_enabled() || !control->is_visible() || !control->inside(point)) return {};
    const Sexy::WidgetList& children = control->widget()->GetWidgets();
    const std::vector<Sexy::Widget*> copy(children.rbegin(), children.rend());
    for (Sexy::Widget* child : copy)
        if (Control* c = control_of_widget(child))
            if (std::shared_ptr<Control> found = search(c, point)) return found;
    return control->tooltip();
}

void ScreenSystem_Impl_::drop_tooltip(bool tell) {
    // The lock keeps the tooltip alive through on_hide and the removal of its widget. The member
    // is cleared first, so current_tooltip already returns null inside on_hide.
    std::shared_ptr<Control> shown = tooltip.lock();
    tooltip.reset();
    if (shown && tell)
        if (auto* box = dynamic_cast<Tooltip*>(shown.get())) box->on_hide();
    if (widget_manager) widget_manager->RemovePopupCommandWidget();
}

ScreenSystem::ScreenSystem(Sexy::WidgetManager* widget_manager, Sexy::ResourceManager* resource_manager)
    : impl_(std::make_unique<ScreenSystem_Impl_>(this, widget_manager, resource_manager)) {
    impl_->input = std::make_shared<SexyInputProcessor>(this);
    impl_->installed = impl_->input;
    if (widget_manager) widget_manager->SetInputProcessor(impl_->installed);
}

ScreenSystem::~ScreenSystem() {
    // Must come before the members go: each running dispatch, nested ones included, reads its own
    // flag to learn that impl_ is gone.
    for (auto* d = impl_->dispatch; d; d = d->outer) d->destroyed = true;
    // The processor is shared and can outlive the system, so its link back has to be cut here.
    impl_->input->forget_system();
    // A processor that someone else has installed since then is left in place.
    if (impl_->widget_manager && impl_->widget_manager->GetInputProcessor() == impl_->installed)
        impl_->widget_manager->SetInputProcessor(nullptr);
    impl_->change_effect.reset();
    impl_->tooltip.reset();
    impl_->candidates.clear();
}

void ScreenSystem::on_commands_executed() {
    if (impl_->change_effect) impl_->change_effect->on_commands_executed();
}

// The root widget joins the manager between before_attach and after_attach. Without a widget
// manager both calls are still made.
void ScreenSystem::on_screen_pushed(const screens::ScreenPtr& screen) {
    BasicScreen* b = basic(screen);
    if (!b) return;
    b->before_attach();
    if (Sexy::WidgetManager* wm = impl_->widget_manager) {
        // A screen pushed again goes on top of the widgets already there too.
        Sexy::Widget* root = b->control()->widget();
        if (wm->HasWidget(root))
            wm->BringToFront(root);
        else
            wm->AddWidget(root);
    }
    b->after_attach();
}

void ScreenSystem::on_screen_pushed_popup(const screens::ScreenPtr& screen) { on_screen_pushed(screen); }

void ScreenSystem::on_screen_popping() {
    // The screen is still on the stack at this point, so top() is the one about to leave.
    screens::ScreenPtr screen = top();
    BasicScreen* b = basic(screen);
    if (!b) return;
    // Called while the root widget is still in the manager; the removal and after_detach follow.
    if (impl_->change_effect) impl_->change_effect->on_screen_popping(b);
    if (impl_->widget_manager) impl_->widget_manager->RemoveWidget(b->control()->widget());
    b->after_detach();
}

void ScreenSystem::after_calculate() {
    if (!impl_->change_effect) return;
    // Milliseconds to seconds, so a step of 20 gives 0.02. Without an application the effect is
    // stepped by no time at all.
    const float seconds = Sexy::gSexyAppBase ? Sexy::gSexyAppBase->mLastUpdateStepMs / 1000.0f : 0.0f;
    impl_->change_effect->step(seconds);
}

bool ScreenSystem::can_execute_commands() {
    return impl_->change_effect ? impl_->change_effect->can_execute_commands() : true;
}

void ScreenSystem::calculate() {
    // A suspended system calculates nothing, so an installed change effect is
    // stepped here every frame, and the system runs again for the queued
    // change while the effect waits for it.
    if (impl_->change_effect && is_suspended()) {
        if (impl_->change_effect->phase() == 2) {
            // The flag has to be cleared first, or the base calculate would do nothing.
            set_suspended_flag(false);
            screens::ScreenSystem::calculate();
        } else {
            // In the other phases the system stays suspended and only the effect advances.
            after_calculate();
        }
        return;
    }
    screens::ScreenSystem::calculate();
}

void ScreenSystem::place_screens() {
    // A copy, so a screen that changes the stack from place_on_window does not disturb the loop.
    const std::vector<screens::ScreenPtr> stack = screens();
    for (const screens::ScreenPtr& screen : stack)
        if (BasicScreen* b = basic(screen)) b->place_on_window();
}

// Collects first and processes afterwards, so handlers run on a settled list. A nested dispatch
// uses the same candidates and leaves them empty, which ends the outer loop once the handler that
// started it returns.
void ScreenSystem::dispatch_event(const events::Event& event) {
    if (!no_commands_pending() || !impl_->widget_manager) return;
    ScreenSystem_Impl_::Dispatch running{false, impl_->dispatch};
    impl_->dispatch = &running;
    struct Reset {
        ScreenSystem_Impl_* impl;
        ScreenSystem_Impl_::Dispatch& running;
        ~Reset() {
            // When the system is destroyed impl dangles, so nothing may be touched here. Otherwise
            // the cleanup also runs when a handler throws.
            if (running.destroyed) return;
            impl->dispatch = running.outer;
            impl->candidates.clear();
            impl->event = nullptr;
        }
    } reset{impl_.get(), running};
    impl_->candidates.clear();
    impl_->event = &event;
    for (Sexy::Widget* w : top_level(impl_->widget_manager))
        if (Control* c = control_of_widget(w)) impl_->collect(c);
    // Clears what an earlier dispatch of the same event may have left behind.
    event.set_processing_control(nullptr);
    std::size_t next = 0;
    // The flag is tested first, because impl_ no longer exists once it is set.
    while (!running.destroyed && next < impl_->candidates.size()) {
        // Moved out of the list, since the handler may empty it.
        std::pair<VitalityToken, Control*> entry = std::move(impl_->candidates[next++]);
        // An earlier handler destroyed this control, so its pointer must not be followed.
        if (!entry.first.alive()) continue;
        // The first control to report success is recorded, but the remaining candidates still get
        // the event.
        if (entry.second->process_event_or_handler(event) && !event.processing_control())
            event.set_processing_control(entry.second);
    }
}

Sexy::WidgetManager* ScreenSystem::widget_manager() const { return impl_->widget_manager; }
Sexy::ResourceManager* ScreenSystem::resource_manager() const { return impl_->resource_manager; }

void ScreenSystem::set_cursor(int cursor) {
    if (Sexy::gSexyAppBase && Sexy::gSexyAppBase->GetCursor() != cursor) Sexy::gSexyAppBase->SetCursor(cursor);
}

void ScreenSystem::set_change_effect(std::shared_ptr<ChangeScreenEffect> effect) {
    impl_->change_effect = std::move(effect);
}

const std::shared_ptr<ChangeScreenEffect>& ScreenSystem::change_effect() const { return impl_->change_effect; }

void ScreenSystem::handle_window_message(UINT message, WPARAM wParam, LPARAM lParam) {
    // Over the title bar or border no client mouse moves arrive, so a tooltip left that way has to
    // be hidden from here.
    if (no_commands_pending() && message == WM_NCMOUSEMOVE && impl_->widget_manager) {
        // Screen coordinates, through the client area into the game's.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
        if (app && app->mHWnd && ScreenToClient(app->mHWnd, &p)) {
            const Sexy::Point game = app->ClientToGame(p.x, p.y);
            p = {game.mX, game.mY};
        }
        const Sexy::WidgetManager* wm = impl_->widget_manager;
        // A point outside the game area moves to its nearest edge, so y = -10 becomes 0. The inner
        // max keeps the upper bound from falling below 0, which std::clamp requires.
        hide_tooltip_if_left(std::clamp(static_cast<int>(p.x), 0, std::max(wm->mWidth - 1, 0)),
                             std::clamp(static_cast<int>(p.y), 0, std::max(wm->mHeight - 1, 0)));
    }
    on_window_message(message, wParam, lParam);
}

void ScreenSystem::update_tooltip(int x, int y) {
    if (overlay_shown() || !impl_->widget_manager) return;
    std::shared_ptr<Control> shown = impl_->tooltip.lock();
    // The popup was removed by other means, so the remembered tooltip is forgotten without
    // on_hide.
    if (shown && !impl_->widget_manager->GetPopupCommandWidget()) {
        impl_->tooltip.reset();
        shown.reset();
    }
    // With the cursor over the tooltip itself it stays where it is.
    if (shown && shown->inside({x, y})) return;
    if (std::shared_ptr<Control> found = find_tooltip_at(x, y)) {
        show_tooltip(found);
        place_tooltip(found.get(), x, y);
    } else if (shown) {
        impl_->drop_tooltip(true);
    }
}

std::shared_ptr<Control> ScreenSystem::find_tooltip_at(int x, int y) {
    if (!impl_->widget_manager) return {};
    for (Sexy::Widget* w : top_level(impl_->widget_manager)) {
        Control* c = control_of_widget(w);
        if (!c) continue;
        if (std::shared_ptr<Control> found = impl_->search(c, {x, y})) return found;
        // The topmost screen hides those beneath it, so their tooltips are not considered. Other
        // top-level widgets above it have been searched by then.
        if (dynamic_cast<ScreenControl*>(c)) break;
    }
    return {};
}

void ScreenSystem::show_tooltip(const std::shared_ptr<Control>& tooltip) {
    impl_->tooltip = tooltip;
    if (!impl_->widget_manager) return;
    // Also runs for a null tooltip, which simply clears the popup.
    impl_->widget_manager->RemovePopupCommandWidget();
    if (tooltip) impl_->widget_manager->SetPopupCommandWidget(tooltip->widget());
}

void ScreenSystem::hide_tooltip_if_left(int x, int y) {
    std::shared_ptr<Control> shown = impl_->tooltip.lock();
    if (shown && !shown->inside({x, y})) impl_->drop_tooltip(true);
}

std::shared_ptr<Control> ScreenSystem::current_tooltip() const { return impl_->tooltip.lock(); }

const std::shared_ptr<Sexy::InputProcessorBase>& ScreenSystem::input_processor() const { return impl_->installed; }

// Centres the tooltip on x with its bottom edge 2 pixels below y, then keeps it on the screen. A
// 100 by 20 tooltip at (1000, 300) on a width of 1024 starts with left 950, is pulled back to 924,
// and gets top 282.
void place_tooltip(Control* tooltip, int x, int y) {
    if (!tooltip) return;
    const math::Dimensions2<int> size = tooltip->dimensions();
    const int screen_width = Sexy::gSexyAppBase ? Sexy::gSexyAppBase->mWidth : 1024;
    int left = x - size.width / 2;
    if (left < 0) left = 0;
    if (left + size.width > screen_width) left = screen_width - size.width;
    int top = y + 2 - size.height;
    if (top < 0) top = 0;
    math::Point2<int> offset;
    if (auto* box = dynamic_cast<Tooltip*>(tooltip)) offset = box->offset();
    // The offset comes off after the limits, so it is the point at that offset inside the control
    // that lands on left and top.
    tooltip->move({left - offset.x, top - offset.y});
}

SexyInputProcessor::SexyInputProcessor(ScreenSystem* system) : system_(system) {}
SexyInputProcessor::~SexyInputProcessor() = default;

// Windows ends hover tracking once it has reported a hover, so it must be requested again for the
// next one. A negative mMouseHoverTime selects the system's own delay.
void SexyInputProcessor::rearm_hover() {
    Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
    if (!app || !app->mHWnd) return;
    const DWORD hover = app->mMouseHoverTime >= 0 ? static_cast<DWORD>(app->mMouseHoverTime) : HOVER_DEFAULT;
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER, app->mHWnd, hover};
    TrackMouseEvent(&track);
}

void SexyInputProcessor::mouse_move(int x, int y) {
    if (!system_ || overlay_shown()) return;
    const math::Point2<int> old = input_.cursor_position();
    // Stored before the dispatch so that handlers read the new position. A move from (10, 10) to
    // (13, 8) is sent with the difference (3, -2).
    input_.set_cursor_position({x, y});
    system_->dispatch_event(PositionEvent(&input_, {x - old.x, y - old.y}));
    // A handler may have destroyed the system, whose destructor calls forget_system.
    if (!system_) return;
    system_->hide_tooltip_if_left(x, y);
    rearm_hover();
}

// The sign of count tells the button: 1 and 2 are select and open, -1 and -2 their context
// versions, 3 the middle button. The coordinates are ignored, as events read the position stored
// by mouse_move.
void SexyInputProcessor::mouse_down(int, int, int count) {
    if (!system_ || overlay_shown()) return;
    switch (count) {
    case 1: system_->dispatch_event(SelectPressEvent(&input_)); break;
    case 2: system_->dispatch_event(OpenEventA(&input_)); break;
    case 3: system_->dispatch_event(MiddlePressEvent(&input_)); break;
    case -1: system_->dispatch_event(ContextPressEvent(&input_)); break;
    case -2:
        system_->dispatch_event(ContextPressEvent(&input_));
        // The press may have destroyed the system, hence the second test.
        if (system_) system_->dispatch_event(ContextOpenEvent(&input_));
        break;
    default: break;
    }
}

void SexyInputProcessor::mouse_up(int, int, int count) {
    if (!system_ || overlay_shown()) return;
    switch (count) {
    case 1: system_->dispatch_event(SelectReleaseEvent(&input_)); break;
    case -1: system_->dispatch_event(ContextReleaseEvent(&input_)); break;
    case 3: system_->dispatch_event(MiddleReleaseEvent(&input_)); break;
    default: break;
    }
}

void SexyInputProcessor::mouse_wheel(int amount) {
    if (!system_ || overlay_shown()) return;
    // One wheel notch is 120 in Windows units; receivers divide by it again.
    system_->dispatch_event(WheelEvent(&input_, amount * 120));
}

void SexyInputProcessor::mouse_hover(int x, int y) {
    if (system_) system_->update_tooltip(x, y);
}

void SexyInputProcessor::mouse_leave() { rearm_hover(); }

void SexyInputProcessor::key_down(int key) {
    if (!system_ || overlay_shown()) return;
    system_->dispatch_event(KeyPressEvent(&input_, key));
    // Updated after the dispatch, so a handler of a first press still sees the key as up. input_
    // belongs to the processor, so this holds even if the system has gone.
    input_.set_key_down(key, true);
}

void SexyInputProcessor::key_up(int key) {
    if (!system_ || overlay_shown()) return;
    system_->dispatch_event(KeyReleaseEvent(&input_, key));
    // During the release event the key still counts as down.
    input_.set_key_down(key, false);
}

void SexyInputProcessor::key_char(wchar_t ch) {
    if (!system_ || overlay_shown()) return;
    system_->dispatch_event(CharEvent(&input_, static_cast<char>(ch), 1));
}

} // namespace orvex::popcap
