#pragma once
// The root of the widget tree: updates and draws the top-level widgets, routes
// mouse and keyboard input to them and then to the input hook, keeps focus,
// the pressed and the hovered widget, the 256 key-down bytes, a pop-up
// command widget drawn last and the fader target with its effect.

#include <cstdint>
#include <functional>
#include <memory>

#include "sexy/BaseCursorDrawer.h"
#include "sexy/InputProcessorBase.h"
#include "sexy/Widget.h"
#include "sexy/WidgetsFaderEffect.h"

namespace Sexy {

class WidgetManager : public WidgetContainer {
public:
    WidgetManager();
    ~WidgetManager() override;

    // Top-level list.
    void AddWidget(Widget* widget) override;
    void RemoveWidget(Widget* widget) override;
    // Called when a widget of the tree goes away, so no stale pointer stays.
    void DisableWidget(Widget* widget);

    // Runs one update of every widget and the fader effect; true when anything is dirty.
    bool UpdateFrame();
    // Draws the whole tree to g; the pop-up widget last.
    void DrawWidgetsTo(Graphics* g);
    void MarkAllDirty() override;

    // Input, in the manager's coordinates.
    void MouseMove(int x, int y);
    // count: 1 left, 2 left double, 3 middle, -1 right, -2 right double.
    void MouseDown(int x, int y, int count);
    void MouseUp(int x, int y, int count);
    void MouseWheel(int delta);
    // The mouse left the client area.
    void MouseExit(int x, int y);
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    void KeyChar(wchar_t ch);
    // Re-decides the hovered widget at the last mouse position (after a
    // widget under the mouse was hidden, disabled or moved); no hook call.
    void RehupMouse();
    // Key-ups for every key recorded as down (focus loss).
    void ReleaseAllKeys();
    bool IsKeyDown(int key) const { return key >= 0 && key < 256 && mKeyDown[key]; }
    // Hover and leave go only to the input hook.
    void MouseHover(int x, int y);
    void MouseLeave();

    void SetFocus(Widget* widget) override;
    Widget* GetFocusWidget() const { return mFocusWidget; }
    Widget* GetOverWidget() const { return mOverWidget; }
    Widget* GetLastDownWidget() const { return mLastDownWidget; }
    Widget* GetWidgetAt(int x, int y, int* widgetX = nullptr, int* widgetY = nullptr);

    // Modal: widgets beneath the base modal widget get the below-flags.
    void AddBaseModal(Widget* widget, const FlagsMod& belowFlags);
    void AddBaseModal(Widget* widget) { AddBaseModal(widget, mDefaultBelowModalFlagsMod); }
    void RemoveBaseModal(Widget* widget);
    Widget* GetBaseModalWidget() const { return mBaseModalWidget; }
    const FlagsMod& GetBelowModalFlagsMod() const { return mBelowModalFlagsMod; }
    // Modal flags as a walk starts at the bottom of the top-level list.
    ModalFlags InitModalFlags() const;
    // Effective flags of a widget of the tree (defaults, modal, own modifiers).
    int GetWidgetFlags(const Widget* widget) const;

    // Slots.
    void SetInputProcessor(std::shared_ptr<InputProcessorBase> hook) { mInputProcessor = std::move(hook); }
    const std::shared_ptr<InputProcessorBase>& GetInputProcessor() const { return mInputProcessor; }
    void SetPopupCommandWidget(Widget* widget);
    void RemovePopupCommandWidget();
    Widget* GetPopupCommandWidget() const { return mPopupCommandWidget; }
    void SetFaderTarget(Widget* target, std::shared_ptr<WidgetsFaderEffect> effect);
    Widget* GetFaderTarget() const { return mFaderTarget; }
    const std::shared_ptr<WidgetsFaderEffect>& GetFaderEffect() const { return mFaderEffect; }

    int mDefaultFlags = WIDGETFLAGS_UPDATE | WIDGETFLAGS_DRAW | WIDGETFLAGS_CLIP |
                        WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS;
    FlagsMod mDefaultBelowModalFlagsMod{0, WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS};
    FlagsMod mBelowModalFlagsMod;
    Widget* mBaseModalWidget = nullptr;
    // Tab moves focus and typed tabs don't reach the hook while set.
    bool mHandleTab = false;
    int mLastMouseX = -1, mLastMouseY = -1;
    // Buttons held: bit 0 left, 1 right, 2 middle.
    int mDownButtons = 0;
    bool mMouseIn = false;
    uint8_t mKeyDown[256] = {};
    // The application's frame time of the current update, in milliseconds.
    int mFrameTimeMs = 0;
    // Cursor number requests (0 arrow, 1 hand) go here.
    std::function<void(int)> mSetCursor;

private:
    template <class F>
    void CallHook(F&& call) {
        // A copy, so a hook that removes itself stays alive for this call;
        // the slot is read anew for every call, so a removed hook gets no more.
        if (std::shared_ptr<InputProcessorBase> hook = mInputProcessor) call(*hook);
    }
    void SetOverWidget(Widget* widget);
    void DrawTopLevel(Widget* widget, ModalFlags* flags, Graphics* g);

    Widget* mFocusWidget = nullptr;
    Widget* mOverWidget = nullptr;
    Widget* mLastDownWidget = nullptr;
    int mLastDownButton = 0;
    Widget* mPopupCommandWidget = nullptr;
    Widget* mFaderTarget = nullptr;
    std::shared_ptr<WidgetsFaderEffect> mFaderEffect;
    std::shared_ptr<InputProcessorBase> mInputProcessor;
};

} // namespace Sexy
