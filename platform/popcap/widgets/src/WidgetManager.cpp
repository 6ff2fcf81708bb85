/*
 * Acts as the root of the widget tree and routes input, updates and modal state through it. Mouse
 * positions become a widget by hit test, SetOverWidget turns changes of it into enter and leave,
 * and a press ties the mouse to the pressed widget until the last button is up. Keys and the wheel
 * go to the focus widget, and the input hook is told after the widgets. Handlers may change the
 * tree, so lists are copied and pointers checked again around calls. DisableWidget clears the
 * stored pointers when a subtree leaves.
 */
#include "sexy/WidgetManager.h"

#include <vector>

namespace Sexy {

namespace {

// Button number (0 left, 1 right, 2 middle) and click count of a manager count.
void SplitCount(int count, int& button, int& clicks) {
    // The 3 is tested first, so it never means three left clicks. A count of 2 is a left double
    // click and -2 a right one.
    if (count == 3) {
        button = 2;
        clicks = 1;
    } else if (count < 0) {
        button = 1;
        clicks = -count;
    } else {
        button = 0;
        clicks = count;
    }
}

} // namespace

WidgetManager::WidgetManager() {
    // The manager is its own manager, so AddWidget hands it on to each subtree put under it.
    mWidgetManager = this;
    mWidth = 1024;
    mHeight = 768;
}

WidgetManager::~WidgetManager() {
    mInputProcessor.reset();
    mFaderEffect.reset();
    while (!mWidgets.empty()) RemoveWidget(mWidgets.front());
}

void WidgetManager::AddWidget(Widget* widget) {
    WidgetContainer::AddWidget(widget);
}

void WidgetManager::RemoveWidget(Widget* widget) {
    if (widget == mPopupCommandWidget) mPopupCommandWidget = nullptr;
    WidgetContainer::RemoveWidget(widget);
}

// Only clears state and calls no MouseLeave or LostFocus: the widget's destructor also comes here,
// when the derived part is already gone.
void WidgetManager::DisableWidget(Widget* widget) {
    // Forget every pointer into the subtree of widget.
    auto inTree = [widget](Widget* w) {
        for (WidgetContainer* c = w; c; c = c->mParent)
            if (c == widget) return true;
        return false;
    };
    if (mOverWidget && inTree(mOverWidget)) {
        Widget* w = mOverWidget;
        mOverWidget = nullptr;
        w->mIsOver = false;
    }
    if (mLastDownWidget && inTree(mLastDownWidget)) {
        mLastDownWidget->mIsDown = false;
        mLastDownWidget = nullptr;
    }
    if (mFocusWidget && inTree(mFocusWidget)) {
        Widget* w = mFocusWidget;
        mFocusWidget = nullptr;
        w->mHasFocus = false;
    }
    if (mBaseModalWidget && inTree(mBaseModalWidget)) {
        mBaseModalWidget = nullptr;
        // The flags for widgets below go with the modal widget, or they would stay restricted with
        // nothing above them.
        mBelowModalFlagsMod = FlagsMod();
    }
    if (mFaderTarget && inTree(mFaderTarget)) mFaderTarget = nullptr;
    if (mPopupCommandWidget && inTree(mPopupCommandWidget)) {
        Widget* w = mPopupCommandWidget;
        mPopupCommandWidget = nullptr;
        if (w->mParent == this) WidgetContainer::RemoveWidget(w);
    }
}

// mIsOver starts true only without a base modal widget. Loops running from back to front turn it
// on when they reach that widget.
ModalFlags WidgetManager::InitModalFlags() const {
    ModalFlags f;
    f.mOverFlags = mDefaultFlags;
    f.mUnderFlags = GetModFlags(mDefaultFlags, mBelowModalFlagsMod);
    f.mIsOver = mBaseModalWidget == nullptr;
    return f;
}

// Gives the flags the tree walk would arrive at for this widget: the defaults, then the changes of
// each ancestor from the top down, then its own. A widget outside this manager gets just its own
// changes.
int WidgetManager::GetWidgetFlags(const Widget* widget) const {
    std::vector<const WidgetContainer*> chain;
    for (const WidgetContainer* c = widget; c && c != this; c = c->mParent) chain.push_back(c);
    if (chain.empty() || chain.back()->mParent != this) return GetModFlags(mDefaultFlags, widget->mWidgetFlagsMod);
    const WidgetContainer* top = chain.back();
    bool over = true;
    if (mBaseModalWidget) {
        over = false;
        for (Widget* w : mWidgets) {
            // Tested before the break, so the modal widget counts as over itself. With A, M, B and
            // M modal, A is under, M and B are over.
            if (w == mBaseModalWidget) over = true;
            if (w == top) break;
        }
    }
    int flags = over ? mDefaultFlags : GetModFlags(mDefaultFlags, mBelowModalFlagsMod);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) flags = GetModFlags(flags, (*it)->mWidgetFlagsMod);
    return flags;
}

void WidgetManager::AddBaseModal(Widget* widget, const FlagsMod& belowFlags) {
    mBaseModalWidget = widget;
    mBelowModalFlagsMod = belowFlags;
    // The hovered widget may now lie below the modal one and lose the mouse, so it gets its leave
    // at once.
    if (mOverWidget && !(GetWidgetFlags(mOverWidget) & WIDGETFLAGS_ALLOW_MOUSE)) SetOverWidget(nullptr);
    MarkAllDirty();
}

void WidgetManager::RemoveBaseModal(Widget* widget) {
    // There is one base modal widget, not a stack; a call for any other is ignored.
    if (mBaseModalWidget != widget) return;
    mBaseModalWidget = nullptr;
    mBelowModalFlagsMod = FlagsMod();
    MarkAllDirty();
}

bool WidgetManager::UpdateFrame() {
    // The frame time is kept in milliseconds while update is given seconds: 20 becomes 0.02.
    if (std::shared_ptr<WidgetsFaderEffect> fader = mFaderEffect) fader->update(mFrameTimeMs / 1000.0f);
    ModalFlags flags = InitModalFlags();
    WidgetList top = mWidgets;
    for (Widget* w : top) {
        if (!HasWidget(w)) continue;
        if (w == mBaseModalWidget) flags.mIsOver = true;
        w->UpdateAll(&flags);
    }
    return mDirty;
}

void WidgetManager::MarkAllDirty() { WidgetContainer::MarkAllDirty(); }

// Returns the topmost widget at the point and the point in that widget's own coordinates. On a
// miss widgetX and widgetY are left untouched.
Widget* WidgetManager::GetWidgetAt(int x, int y, int* widgetX, int* widgetY) {
    ModalFlags flags = InitModalFlags();
    bool over = true;
    // Walk top first: widgets at and above the base modal widget are over it.
    Widget* hit = nullptr;
    // The pop-up widget lies above everything.
    if (mPopupCommandWidget) {
        ModalFlags pf = flags;
        pf.mIsOver = true;
        hit = mPopupCommandWidget->GetWidgetAt(x, y, &pf);
    }
    for (auto it = mWidgets.rbegin(); !hit && it != mWidgets.rend(); ++it) {
        if (*it == mPopupCommandWidget) continue;
        flags.mIsOver = over;
        hit = (*it)->GetWidgetAt(x, y, &flags);
        // Cleared after the modal widget itself was tried, so only those behind it count as under.
        if (*it == mBaseModalWidget) over = false;
    }
    if (hit) {
        Point p = hit->GetAbsPos();
        if (widgetX) *widgetX = x - p.mX;
        if (widgetY) *widgetY = y - p.mY;
    }
    return hit;
}

void WidgetManager::SetOverWidget(Widget* widget) {
    if (widget == mOverWidget) return;
    if (Widget* old = mOverWidget) {
        // Cleared before MouseLeave, so a handler that leads back here doesn't send the same leave
        // twice.
        mOverWidget = nullptr;
        old->mIsOver = false;
        old->MouseLeave();
        if (old->mDoFinger && mSetCursor) mSetCursor(0);
    }
    // The leave handler may have removed the new widget.
    if (widget && widget->mWidgetManager == this) {
        mOverWidget = widget;
        widget->mIsOver = true;
        widget->MouseEnter();
        // MouseEnter may have moved the hover on, in which case the cursor is no longer this
        // widget's to set.
        if (widget->mDoFinger && mSetCursor && mOverWidget == widget) mSetCursor(1);
    }
}

void WidgetManager::MouseMove(int x, int y) {
    mLastMouseX = x;
    mLastMouseY = y;
    mMouseIn = true;
    // While a button is held, moves go as drags to the pressed widget even outside its area, and
    // the hover stays put. A press that hit no widget leaves moves working as usual.
    if (mDownButtons && mLastDownWidget) {
        Point p = mLastDownWidget->GetAbsPos();
        mLastDownWidget->MouseDrag(x - p.mX, y - p.mY);
    } else {
        int wx = 0, wy = 0;
        Widget* w = GetWidgetAt(x, y, &wx, &wy);
        SetOverWidget(w);
        // Enter and leave handlers may have changed the hover, so the move is sent only if w still
        // has it.
        if (w && w == mOverWidget) w->MouseMove(wx, wy);
    }
    CallHook([&](InputProcessorBase& h) { h.mouse_move(x, y); });
}

void WidgetManager::MouseDown(int x, int y, int count) {
    int button = 0, clicks = 1;
    SplitCount(count, button, clicks);
    mLastMouseX = x;
    mLastMouseY = y;
    bool first = mDownButtons == 0;
    // One bit for each button: left 1, right 2, middle 4.
    mDownButtons |= 1 << button;
    int wx = 0, wy = 0;
    // A further button pressed during a drag goes to the widget of the first press, not to the one
    // under the mouse.
    Widget* w = first ? GetWidgetAt(x, y, &wx, &wy) : mLastDownWidget;
    if (first) {
        SetOverWidget(w);
        mLastDownWidget = w;
        mLastDownButton = button;
    }
    if (w && w->mWidgetManager == this) {
        if (!first) {
            Point p = w->GetAbsPos();
            wx = x - p.mX;
            wy = y - p.mY;
        }
        w->mIsDown = true;
        if (first && (GetWidgetFlags(w) & WIDGETFLAGS_ALLOW_FOCUS) && w->WantsFocus()) SetFocus(w);
        // Checked again because the focus handlers may have taken the widget out of the tree.
        if (w->mWidgetManager == this) w->MouseDown(wx, wy, button, clicks);
    }
    CallHook([&](InputProcessorBase& h) { h.mouse_down(x, y, count); });
}

void WidgetManager::MouseUp(int x, int y, int count) {
    int button = 0, clicks = 1;
    SplitCount(count, button, clicks);
    mLastMouseX = x;
    mLastMouseY = y;
    mDownButtons &= ~(1 << button);
    if (Widget* w = mLastDownWidget) {
        // The tie ends with the last button and before the handler runs. Left then right down
        // gives 3; releasing left leaves 2 and keeps the widget, releasing right gives 0 and frees
        // it.
        if (mDownButtons == 0) {
            w->mIsDown = false;
            mLastDownWidget = nullptr;
        }
        Point p = w->GetAbsPos();
        w->MouseUp(x - p.mX, y - p.mY, button, clicks);
    }
    if (mDownButtons == 0) {
        // Enter and leave were held back during the drag.
        int wx = 0, wy = 0;
        SetOverWidget(GetWidgetAt(x, y, &wx, &wy));
    }
    CallHook([&](InputProcessorBase& h) { h.mouse_up(x, y, count); });
}

// Repeats the hit test at the last mouse position after widgets were shown, hidden, enabled or
// disabled. During a drag it waits, as MouseUp does the same test.
void WidgetManager::RehupMouse() {
    if (mDownButtons || !mMouseIn) return;
    SetOverWidget(GetWidgetAt(mLastMouseX, mLastMouseY));
}

void WidgetManager::MouseWheel(int delta) {
    if (mFocusWidget) mFocusWidget->MouseWheel(delta);
    CallHook([&](InputProcessorBase& h) { h.mouse_wheel(delta); });
}

void WidgetManager::MouseExit(int x, int y) {
    mLastMouseX = x;
    mLastMouseY = y;
    mMouseIn = false;
    // With a button held the hover stays as it is until MouseUp works it out again.
    if (!mDownButtons) SetOverWidget(nullptr);
}

void WidgetManager::MouseHover(int x, int y) {
    CallHook([&](InputProcessorBase& h) { h.mouse_hover(x, y); });
}

void WidgetManager::MouseLeave() {
    CallHook([&](InputProcessorBase& h) { h.mouse_leave(); });
}

void WidgetManager::KeyDown(KeyCode key) {
    // Keys outside 0 to 255 have no slot in the table but are still passed on.
    if (key >= 0 && key < 256) mKeyDown[key] = 1;
    // Tab moves the focus along the mTabNext links, or mTabPrev with Shift held. The focus widget
    // doesn't get the key, the hook does.
    if (mHandleTab && key == KEYCODE_TAB) {
        if (mFocusWidget) {
            bool back = mKeyDown[KEYCODE_SHIFT];
            Widget* next = back ? mFocusWidget->mTabPrev : mFocusWidget->mTabNext;
            if (next) SetFocus(next);
        }
    } else if (mFocusWidget) {
        mFocusWidget->KeyDown(key);
    }
    CallHook([&](InputProcessorBase& h) { h.key_down(key); });
}

void WidgetManager::KeyUp(KeyCode key) {
    if (key >= 0 && key < 256) mKeyDown[key] = 0;
    if (mFocusWidget) mFocusWidget->KeyUp(key);
    CallHook([&](InputProcessorBase& h) { h.key_up(key); });
}

void WidgetManager::KeyChar(wchar_t ch) {
    // The character belongs to a Tab key KeyDown has dealt with, so neither the widget nor the
    // hook sees it.
    bool tab = mHandleTab && ch == L'\t';
    if (!tab && mFocusWidget) mFocusWidget->KeyChar(ch);
    if (!tab) CallHook([&](InputProcessorBase& h) { h.key_char(ch); });
}

// Goes through KeyUp, so the focus widget and the hook hear of each release and the table is
// cleared.
void WidgetManager::ReleaseAllKeys() {
    for (int k = 0; k < 256; ++k)
        if (mKeyDown[k]) KeyUp(static_cast<KeyCode>(k));
}

void WidgetManager::SetFocus(Widget* widget) {
    if (widget == mFocusWidget) return;
    if (Widget* old = mFocusWidget) {
        mFocusWidget = nullptr;
        old->LostFocus();
        // Set here too, since an override of LostFocus need not call the base.
        old->mHasFocus = false;
    }
    // A null widget, or one that isn't under this manager, leaves nothing focused.
    if (widget && widget->mWidgetManager == this) {
        mFocusWidget = widget;
        widget->mHasFocus = true;
        widget->GotFocus();
    }
}

void WidgetManager::SetPopupCommandWidget(Widget* widget) {
    RemovePopupCommandWidget();
    mPopupCommandWidget = widget;
    if (widget) {
        WidgetContainer::AddWidget(widget);
        // AddWidget may have been a no-op for a widget already here; keep it topmost.
        BringToFront(widget);
    }
}

// Only detaches the widget; it isn't deleted.
void WidgetManager::RemovePopupCommandWidget() {
    if (Widget* w = mPopupCommandWidget) {
        mPopupCommandWidget = nullptr;
        WidgetContainer::RemoveWidget(w);
    }
}

// The effect is shared, the target is a plain pointer that DisableWidget clears when its subtree
// leaves.
void WidgetManager::SetFaderTarget(Widget* target, std::shared_ptr<WidgetsFaderEffect> effect) {
    mFaderTarget = target;
    mFaderEffect = std::move(effect);
}

} // namespace Sexy
