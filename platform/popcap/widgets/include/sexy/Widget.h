#pragma once
// A widget: a rectangle in a widget tree with mouse, key, focus, update and
// draw virtuals, flags, and the activation pair (activate runs the widget's
// hook, then its direct children's).

#include "sexy/KeyCodes.h"
#include "sexy/WidgetContainer.h"

namespace Sexy {

class Widget : public WidgetContainer {
public:
    Widget();
    ~Widget() override;

    virtual void SetVisible(bool visible);
    virtual void SetDisabled(bool disabled);
    virtual void ShowFinger(bool on);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Resize(const Rect& rect) { Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    virtual void Move(int x, int y) { Resize(x, y, mWidth, mHeight); }
    virtual bool WantsFocus() { return mWantsFocus; }
    // Hit test inside the widget (relative coordinates); asked only when mHasAlpha.
    virtual bool IsPointVisible(int /*x*/, int /*y*/) { return true; }

    virtual void DrawOverlay(Graphics* /*g*/) {}
    // The per-frame update: activates the widget when it is not active yet.
    void Update() override;

    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(wchar_t ch);
    virtual void KeyDown(KeyCode key);
    virtual void KeyUp(KeyCode key);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int x, int y);
    // button: 0 left, 1 right, 2 middle; clickCount 1 or 2.
    virtual void MouseDown(int x, int y, int button, int clickCount);
    virtual void MouseUp(int x, int y, int button, int clickCount);
    virtual void MouseDrag(int x, int y);
    virtual void MouseWheel(int delta);

    // Activation: sets the flag when clear, runs this widget's hook, then the
    // hooks of the direct children. deactivate mirrors it.
    void activate();
    void deactivate();
    bool is_activated() const { return mActivated; }
    // Hooks; the defaults activate / deactivate the widget once, which
    // reaches the whole subtree parents first.
    virtual void on_activate();
    virtual void on_deactivate();

    // Topmost descendant (or this) under a point relative to this widget's
    // parent that takes the mouse; null when none.
    Widget* GetWidgetAt(int x, int y, const ModalFlags* flags);

    bool mVisible = true;
    bool mMouseVisible = true;
    bool mDisabled = false;
    bool mHasFocus = false;
    bool mIsDown = false;
    bool mIsOver = false;
    bool mDoFinger = false;
    bool mWantsFocus = false;
    bool mActivated = false;
    Widget* mTabPrev = nullptr;
    Widget* mTabNext = nullptr;
};

} // namespace Sexy
