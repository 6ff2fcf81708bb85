// Drawing of the widget tree: translation and clip per widget, the fader
// contract, the pop-up command widget last.

#include "sexy/Graphics.h"
#include "sexy/WidgetManager.h"

namespace Sexy {

void WidgetContainer::DrawChild(Widget* child, ModalFlags* flags, Graphics* g) {
    if (!child->mVisible) return;
    int eff = child->GetEffectiveFlags(flags);
    // A Graphics of its own keeps this child's translation and clip from the siblings drawn after
    // it.
    Graphics cg(*g);
    cg.Translate(child->mX, child->mY);
    if (child->mClip && (eff & WIDGETFLAGS_CLIP)) cg.ClipRect(0, 0, child->mWidth, child->mHeight);
    child->DrawAll(flags, &cg);
    child->mDirty = false;
}

// Draws the container itself, then its children from back to front, then the overlay above them.
// The draw flag is worked out once, before any handler runs.
void WidgetContainer::DrawAll(ModalFlags* flags, Graphics* g) {
    int eff = GetEffectiveFlags(flags);
    if (eff & WIDGETFLAGS_DRAW) Draw(g);
    ModalFlags child{GetModFlags(flags->mOverFlags, mWidgetFlagsMod),
                     GetModFlags(flags->mUnderFlags, mWidgetFlagsMod), flags->mIsOver};
    WidgetList children = mWidgets;
    for (Widget* w : children)
        if (HasWidget(w)) DrawChild(w, &child, g);
    if (eff & WIDGETFLAGS_DRAW)
        if (Widget* self = dynamic_cast<Widget*>(this)) self->DrawOverlay(g);
}

void WidgetManager::DrawTopLevel(Widget* widget, ModalFlags* flags, Graphics* g) {
    DrawChild(widget, flags, g);
}

void WidgetManager::DrawWidgetsTo(Graphics* g) {
    // The local pointer keeps the effect alive should mFaderEffect be replaced while drawing.
    std::shared_ptr<WidgetsFaderEffect> fader = mFaderEffect;
    if (fader) fader->start();
    bool veil = fader && mFaderTarget && mFaderTarget->mVisible && HasWidget(mFaderTarget);
    ModalFlags flags = InitModalFlags();
    WidgetList top = mWidgets;
    for (Widget* w : top) {
        if (!HasWidget(w) || w == mPopupCommandWidget) continue;
        // Set from the base modal widget upwards and not reset, so all widgets after it count as
        // over it.
        if (w == mBaseModalWidget) flags.mIsOver = true;
        // With A, target, B and an active fader, the effect draws A, finish runs just before the
        // target, and target and B are then drawn as usual.
        if (veil && fader->is_active()) {
            if (w == mFaderTarget) {
                g->PushState();
                fader->finish(g);
                g->PopState();
                veil = false;
            } else {
                if (w->mVisible) fader->draw_widget(w);
                continue;
            }
        }
        DrawTopLevel(w, &flags, g);
    }
    // Skipped in the loop and drawn here, so it covers all others whatever its place in the list.
    if (mPopupCommandWidget && HasWidget(mPopupCommandWidget)) {
        ModalFlags pf = InitModalFlags();
        pf.mIsOver = true;
        DrawTopLevel(mPopupCommandWidget, &pf, g);
    }
    mDirty = false;
}

} // namespace Sexy
