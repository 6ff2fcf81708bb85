#pragma once
// A rectangle that holds child widgets, bottom first. Base of every widget and
// of the widget manager.

#include <list>

#include "sexy/Flags.h"
#include "sexy/Rect.h"

namespace Sexy {

class Graphics;
class Widget;
class WidgetManager;

using WidgetList = std::list<Widget*>;

class WidgetContainer {
public:
    WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    virtual ~WidgetContainer();

    // Adds on top of the existing children; a widget already here stays put.
    virtual void AddWidget(Widget* widget);
    virtual void RemoveWidget(Widget* widget);
    virtual bool HasWidget(Widget* widget) const;
    // Detaches (and with doDelete deletes) every child; recursive reaches grandchildren.
    virtual void RemoveAllWidgets(bool doDelete = false, bool recursive = false);
    virtual void BringToFront(Widget* widget);
    virtual void BringToBack(Widget* widget);
    // Places widget directly above / beneath refWidget.
    virtual void PutInfront(Widget* widget, Widget* refWidget);
    virtual void PutBehind(Widget* widget, Widget* refWidget);

    virtual Rect GetRect() const { return Rect(mX, mY, mWidth, mHeight); }
    virtual bool Intersects(const WidgetContainer* other) const;
    // Position in the widget manager's coordinates.
    virtual Point GetAbsPos() const;

    virtual void MarkDirty();
    virtual void MarkAllDirty();
    virtual void Update();
    virtual void UpdateAll(ModalFlags* flags);
    virtual void Draw(Graphics* /*g*/) {}
    virtual void DrawAll(ModalFlags* flags, Graphics* g);
    virtual void SetFocus(Widget* widget);

    const WidgetList& GetWidgets() const { return mWidgets; }
    WidgetContainer* GetParent() const { return mParent; }
    WidgetManager* GetWidgetManager() const { return mWidgetManager; }
    // The effective flags of this container inside a walk with the given modal flags.
    int GetEffectiveFlags(const ModalFlags* flags) const;

    WidgetList mWidgets;
    WidgetManager* mWidgetManager = nullptr;
    WidgetContainer* mParent = nullptr;
    int mX = 0, mY = 0, mWidth = 0, mHeight = 0;
    bool mHasAlpha = false;
    bool mClip = true;
    bool mDirty = false;
    int mUpdateCnt = 0;
    FlagsMod mWidgetFlagsMod;

protected:
    // Attaches a child's subtree to mgr (null detaches), telling the manager.
    void SetManagerOfTree(Widget* widget, WidgetManager* mgr);
    // Draws one child with its translation and clip.
    void DrawChild(Widget* child, ModalFlags* flags, Graphics* g);
};

} // namespace Sexy
