#include "sexy/BlackWidgetsFaderEffect.h"

#include "d3d/framework/D3DImage.h"

#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/SexyAppBase.h"
#include "sexy/WidgetManager.h"

#include <algorithm>

namespace Sexy {

namespace {

// The application's size; without an application, the fallback's.
void application_size(int& width, int& height, int fallback_width, int fallback_height) {
    width = gSexyAppBase ? gSexyAppBase->mWidth : fallback_width;
    height = gSexyAppBase ? gSexyAppBase->mHeight : fallback_height;
}

} // namespace

BlackWidgetsFaderEffect::BlackWidgetsFaderEffect() = default;
BlackWidgetsFaderEffect::~BlackWidgetsFaderEffect() = default;

void BlackWidgetsFaderEffect::start() {
    // A pass left unfinished closes its drawing, so the next one starts cleared.
    if (mTargetReady && mRenderTarget) mRenderTarget->end_draw();
    mActive = true;
    mTargetReady = false;
}

void BlackWidgetsFaderEffect::prepare_target(Widget* widget) {
    const WidgetManager* manager = widget->GetWidgetManager();
    int width = 0, height = 0;
    application_size(width, height, manager->mWidth, manager->mHeight);
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!mRenderTarget || mRenderTarget->GetWidth() != width || mRenderTarget->GetHeight() != height) {
        // Through the 3D interface when there is one, else in software; either
        // way every pass starts cleared and keeps the larger alpha where
        // widgets overlap.
        mRenderTarget = std::make_shared<RTImage>();
        mRenderTarget->Create(width, height);
    }
    mTargetGraphics = std::make_unique<Graphics>(mRenderTarget.get());
    mTargetReady = true;
    mRenderTarget->begin_draw();
}

void BlackWidgetsFaderEffect::draw_widget(Widget* widget) {
    // Only the widget manager hands widgets over, so a widget has one.
    WidgetManager* manager = widget ? widget->GetWidgetManager() : nullptr;
    if (!manager) return;
    if (!mTargetReady) prepare_target(widget);
    Graphics& g = *mTargetGraphics;
    ModalFlags flags = manager->InitModalFlags();
    const Point at = widget->GetAbsPos();
    g.PushState();
    if (widget->mClip && (widget->GetEffectiveFlags(&flags) & WIDGETFLAGS_CLIP))
        g.ClipRect(at.mX, at.mY, widget->mWidth, widget->mHeight);
    g.Translate(at.mX, at.mY);
    widget->DrawAll(&flags, &g);
    widget->mDirty = false;
    g.PopState();
}

void BlackWidgetsFaderEffect::finish(Graphics* g) {
    if (mTargetReady && mRenderTarget) mRenderTarget->end_draw();
    mActive = false;
    if (!g) return;
    g->SetTranslation(0, 0);
    g->ClearClipRect();
    if (mTargetReady && mRenderTarget) g->DrawImage(mRenderTarget.get(), 0, 0);
    int width = 0, height = 0;
    application_size(width, height, g->mDestImage ? g->mDestImage->GetWidth() : 0,
                     g->mDestImage ? g->mDestImage->GetHeight() : 0);
    g->SetColor(Color(0, 0, 0, mAlpha));
    g->FillRect(0, 0, width, height);
    mTargetGraphics.reset();
    mTargetReady = false;
}

} // namespace Sexy
