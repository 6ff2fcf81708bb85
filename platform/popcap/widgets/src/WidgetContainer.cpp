/*
 * Holds the child list and keeps three things in step: the list, each child's mParent and the
 * mWidgetManager of its whole subtree. List order is drawing order, with the last child in front.
 * Changes go through MarkDirty, which also flags the manager, and updates run from parent to
 * children with the flags modified at each level.
 */
#include "sexy/WidgetContainer.h"

#include <algorithm>

#include "sexy/Widget.h"
#include "sexy/WidgetManager.h"

namespace Sexy {

WidgetContainer::~WidgetContainer() {
    // Children live on as roots; their owners destroy them.
    while (!mWidgets.empty()) RemoveWidget(mWidgets.front());
}

// The old manager must forget the widget before the pointer is replaced. It finds pointers into
// the subtree by climbing mParent, so those links must still stand at this point.
void WidgetContainer::SetManagerOfTree(Widget* widget, WidgetManager* mgr) {
    if (widget->mWidgetManager && widget->mWidgetManager != mgr)
        widget->mWidgetManager->DisableWidget(widget);
    widget->mWidgetManager = mgr;
    for (Widget* child : widget->mWidgets) SetManagerOfTree(child, mgr);
}

void WidgetContainer::AddWidget(Widget* widget) {
    if (!widget || HasWidget(widget)) return;
    // A widget has one parent at a time; adding it here takes it from the old one.
    if (widget->mParent) widget->mParent->RemoveWidget(widget);
    mWidgets.push_back(widget);
    widget->mParent = this;
    SetManagerOfTree(widget, mWidgetManager);
    MarkDirty();
}

void WidgetContainer::RemoveWidget(Widget* widget) {
    auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it == mWidgets.end()) return;
    mWidgets.erase(it);
    // Runs after the erase and before mParent is cleared: DisableWidget needs the parent links,
    // and a RemoveWidget it makes for a pop-up then finds nothing in the list and returns.
    SetManagerOfTree(widget, nullptr);
    widget->mParent = nullptr;
    MarkDirty();
}

bool WidgetContainer::HasWidget(Widget* widget) const {
    return std::find(mWidgets.begin(), mWidgets.end(), widget) != mWidgets.end();
}

void WidgetContainer::RemoveAllWidgets(bool doDelete, bool recursive) {
    while (!mWidgets.empty()) {
        Widget* w = mWidgets.front();
        RemoveWidget(w);
        // Descendants go before their parent is deleted. Without recursive, a deleted widget's
        // children are only detached, by its destructor.
        if (recursive) w->RemoveAllWidgets(doDelete, true);
        if (doDelete) delete w;
    }
}

void WidgetContainer::BringToFront(Widget* widget) {
    auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it == mWidgets.end()) return;
    mWidgets.erase(it);
    mWidgets.push_back(widget);
    MarkDirty();
}

void WidgetContainer::BringToBack(Widget* widget) {
    auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it == mWidgets.end()) return;
    mWidgets.erase(it);
    mWidgets.push_front(widget);
    MarkDirty();
}

namespace {

// Moves the widget next to refWidget, after it (in front) or before it;
// false when either is not in the list or they are the same.
bool MoveBeside(WidgetList& widgets, Widget* widget, Widget* refWidget, bool after) {
    if (widget == refWidget) return false;
    auto it = std::find(widgets.begin(), widgets.end(), widget);
    if (it == widgets.end()) return false;
    // Both are looked up before anything changes, so a false result leaves the list as it was.
    auto ref = std::find(widgets.begin(), widgets.end(), refWidget);
    if (ref == widgets.end()) return false;
    widgets.erase(it);
    // Searched again because the erase may have made the earlier position stale. Moving A in front
    // of B in A, B, C gives B, A, C.
    ref = std::find(widgets.begin(), widgets.end(), refWidget);
    widgets.insert(after ? std::next(ref) : ref, widget);
    return true;
}

} // namespace

void WidgetContainer::PutInfront(Widget* widget, Widget* refWidget) {
    if (MoveBeside(mWidgets, widget, refWidget, true)) MarkDirty();
}

void WidgetContainer::PutBehind(Widget* widget, Widget* refWidget) {
    if (MoveBeside(mWidgets, widget, refWidget, false)) MarkDirty();
}

bool WidgetContainer::Intersects(const WidgetContainer* other) const {
    return GetRect().Intersects(other->GetRect());
}

// Adds the offsets of all ancestors: a child at 5,5 in a parent at 100,20 lies at 105,25.
Point WidgetContainer::GetAbsPos() const {
    Point p(mX, mY);
    for (const WidgetContainer* c = mParent; c; c = c->mParent) {
        p.mX += c->mX;
        p.mY += c->mY;
    }
    return p;
}

void WidgetContainer::MarkDirty() {
    mDirty = true;
    // UpdateFrame returns this flag and DrawWidgetsTo clears it.
    if (mWidgetManager) mWidgetManager->mDirty = true;
}

void WidgetContainer::MarkAllDirty() {
    MarkDirty();
    for (Widget* w : mWidgets) w->MarkAllDirty();
}

void WidgetContainer::Update() { ++mUpdateCnt; }

int WidgetContainer::GetEffectiveFlags(const ModalFlags* flags) const {
    return GetModFlags(flags ? flags->GetFlags() : 0, mWidgetFlagsMod);
}

// Unlike GetEffectiveFlags, this needs flags that aren't null.
void WidgetContainer::UpdateAll(ModalFlags* flags) {
    if (GetEffectiveFlags(flags) & WIDGETFLAGS_UPDATE) Update();
    ModalFlags child{GetModFlags(flags->mOverFlags, mWidgetFlagsMod),
                     GetModFlags(flags->mUnderFlags, mWidgetFlagsMod), flags->mIsOver};
    // A copy: an update may add or remove siblings.
    WidgetList children = mWidgets;
    for (Widget* w : children)
        if (HasWidget(w)) w->UpdateAll(&child);
}

void WidgetContainer::SetFocus(Widget* widget) {
    if (mWidgetManager) mWidgetManager->SetFocus(widget);
}

} // namespace Sexy
