/*
 * Supplies the default behaviour of a node in the widget tree: state changes that mark it dirty,
 * activation passed down to the children, empty input handlers and the recursive hit test. Changes
 * that can affect what lies under the mouse ask the manager to work out the hover again.
 */
#include "sexy/Widget.h"

#include "sexy/WidgetManager.h"

namespace Sexy {

Widget::Widget() = default;

Widget::~Widget() {
    // This can already take a pop-up widget out of the manager, so mParent is read only
    // afterwards.
    if (mWidgetManager) mWidgetManager->DisableWidget(this);
    if (mParent) mParent->RemoveWidget(this);
    while (!mWidgets.empty()) RemoveWidget(mWidgets.front());
}

void Widget::SetVisible(bool visible) {
    if (mVisible == visible) return;
    mVisible = visible;
    // A hidden widget can't stay hovered, a shown one may take the hover.
    if (mWidgetManager) mWidgetManager->RehupMouse();
    MarkDirty();
}

void Widget::SetDisabled(bool disabled) {
    if (mDisabled == disabled) return;
    mDisabled = disabled;
    if (mWidgetManager) mWidgetManager->RehupMouse();
    MarkDirty();
}

void Widget::ShowFinger(bool on) {
    mDoFinger = on;
    // Off the widget only the flag is stored; SetOverWidget applies it when the mouse enters.
    if (mIsOver && mWidgetManager && mWidgetManager->mSetCursor) mWidgetManager->mSetCursor(on ? 1 : 0);
}

void Widget::Resize(int x, int y, int width, int height) {
    if (mX == x && mY == y && mWidth == width && mHeight == height) return;
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty();
}

void Widget::Update() {
    if (!mActivated) activate();
    WidgetContainer::Update();
}

void Widget::GotFocus() { mHasFocus = true; }
void Widget::LostFocus() { mHasFocus = false; }
void Widget::KeyChar(wchar_t) {}
void Widget::KeyDown(KeyCode) {}
void Widget::KeyUp(KeyCode) {}
void Widget::MouseEnter() {}
void Widget::MouseLeave() {}
void Widget::MouseMove(int, int) {}
void Widget::MouseDown(int, int, int, int) {}
void Widget::MouseUp(int, int, int, int) {}
void Widget::MouseDrag(int, int) {}
void Widget::MouseWheel(int) {}

void Widget::activate() {
    // The flag is set before on_activate, whose default calls activate while it is clear; the
    // other order would recurse without end.
    if (!mActivated) mActivated = true;
    on_activate();
    WidgetList children = mWidgets;
    for (Widget* w : children)
        if (HasWidget(w)) w->on_activate();
}

void Widget::deactivate() {
    if (mActivated) mActivated = false;
    on_deactivate();
    WidgetList children = mWidgets;
    for (Widget* w : children)
        if (HasWidget(w)) w->on_deactivate();
}

void Widget::on_activate() {
    if (!mActivated) activate();
}

void Widget::on_deactivate() {
    if (mActivated) deactivate();
}

// x and y are in the parent's coordinates, and flags must not be null.
Widget* Widget::GetWidgetAt(int x, int y, const ModalFlags* flags) {
    if (!mVisible || mDisabled) return nullptr;
    int effective = GetEffectiveFlags(flags);
    int lx = x - mX, ly = y - mY;
    bool inside = lx >= 0 && ly >= 0 && lx < mWidth && ly < mHeight;
    bool clips = mClip && (effective & WIDGETFLAGS_CLIP);
    // Without clipping, children may be hit outside this widget: at 100,100 and 50 wide, it still
    // finds a child at 60,0 from the point 165,105.
    if (inside || !clips) {
        ModalFlags child{GetModFlags(flags->mOverFlags, mWidgetFlagsMod),
                         GetModFlags(flags->mUnderFlags, mWidgetFlagsMod), flags->mIsOver};
        // Later children are drawn on top, so they are tried first.
        for (auto it = mWidgets.rbegin(); it != mWidgets.rend(); ++it)
            if (Widget* hit = (*it)->GetWidgetAt(lx, ly, &child)) return hit;
    }
    if (!inside || !(effective & WIDGETFLAGS_ALLOW_MOUSE) || !mMouseVisible) return nullptr;
    if (mHasAlpha && !IsPointVisible(lx, ly)) return nullptr;
    return this;
}

} // namespace Sexy
