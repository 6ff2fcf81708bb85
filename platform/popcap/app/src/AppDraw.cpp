// Drawing into the software screen and the statistics overlay.

#include <sys/sysinfo.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/SignatureImage.h"
#include "sexy/SexyAppBase.h"
#include "sexy/WidgetManager.h"
#include "sexy/SysFont.h"

namespace Sexy {

namespace {

// Private committed memory of the process and its peak, in MiB.
void ProcessMemory(int& mib, int& peakMib) {
    mib = peakMib = 0;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "VmRSS: %ld", &kb) == 1) mib = int(kb / 1024);
        if (std::sscanf(line.c_str(), "VmHWM: %ld", &kb) == 1) peakMib = int(kb / 1024);
    }
}

int AvailableMemoryMib() {
    std::ifstream info("/proc/meminfo");
    std::string line;
    while (std::getline(info, line)) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "MemAvailable: %ld", &kb) == 1) return int(kb / 1024);
    }
    return 0;
}

} // namespace

const uint32_t* SexyAppBase::ScreenBits() const {
    return mScreenImage ? mScreenImage->GetBits() : nullptr;
}

Image* SexyAppBase::DrawTarget() const {
    if (Drawing3D()) return mInterface3D->screen_image();
    return mScreenImage.get();
}

void SexyAppBase::SignFrame(SignatureImage& signature) {
    signature.Begin(mWidth, mHeight, Drawing3D() ? nullptr : mScreenImage.get());
    {
        Graphics g(&signature);
        g.SetColor(Color(0, 0, 0));
        g.FillRect(0, 0, mWidth, mHeight);
        mWidgetManager->DrawWidgetsTo(&g);
    }
    // What the overlays add: the custom cursor where it stands, the
    // statistics, the playback position.
    if (CustomCursorDrawn()) {
        const std::shared_ptr<BaseCursorDrawer>& drawer = mCursorDrawers[mCursorNum];
        if (drawer->animated()) signature.MarkUncertain();
        // The frame draws the cursor where this pass did.
        const Point p = mFramePointer = GetCursorPos();
        signature.Mix(uint64_t(uint32_t(mCursorNum)) << 1 | uint64_t(Drawing3D()));
        Graphics g(&signature);
        drawer->draw(&g, p.mX, p.mY);
    }
    if (mShowFPS && mShowFPSMode == FPS_SHOWFPS && mStatsImage) {
        signature.Mix(mStatsImage->mSerial);
        signature.Mix(mStatsImage->GetBitsVersion());
    }
    if (mShowFPS && mShowFPSMode == FPS_SHOWCOORDS) {
        const Point p = GetCursorPos();
        signature.Mix(uint64_t(uint32_t(p.mX)) << 32 | uint32_t(p.mY));
    }
    if (mPlayingDemoBuffer) signature.Mix(uint64_t(uint32_t(mUpdateCount)) << 32 | uint32_t(mDemoLength));
}

bool SexyAppBase::OverlaysShown() const {
    return (mShowFPS && (mShowFPSMode == FPS_SHOWFPS || mShowFPSMode == FPS_SHOWCOORDS)) || mPlayingDemoBuffer;
}

void SexyAppBase::DrawCursor(Graphics& g) {
    if (!CustomCursorDrawn()) return;
    const std::shared_ptr<BaseCursorDrawer>& drawer = mCursorDrawers[mCursorNum];
    drawer->draw(&g, mFramePointer.mX, mFramePointer.mY);
}

bool SexyAppBase::DrawScreen() {
    if (!mWidgetManager) return false;
    Image* screen = nullptr;
    bool kept = false; // the screen still holds the last drawn picture
    if (Drawing3D()) {
        screen = mInterface3D->screen_image();
        if (!screen) { // the interface draws without a screen image
            mFrameChanged = true;
            return true;
        }
        kept = mInterface3D->holds_picture();
    } else {
        kept = mScreenImage != nullptr;
        if (!mScreenImage) mScreenImage = std::make_shared<MemoryImage>(mWidth, mHeight);
        screen = mScreenImage.get();
    }
    // A frame that would draw what the screen shows, with nothing marked
    // dirty, is left undrawn; a frame is drawn at least once a second, as
    // the drawing step presents that often.
    const bool dirty = mWidgetManager->mDirty; // before the dry pass, which clears it
    if (!mFrameSignature) mFrameSignature = std::make_unique<SignatureImage>();
    SignFrame(*mFrameSignature);
    const uint64_t signature = mFrameSignature->Value();
    const bool certain = mFrameSignature->Certain();
    const bool unchanged = kept && !dirty && certain && mLastFrameSignatureValid &&
                           signature == mLastFrameSignature;
    if (unchanged && mClock->Milliseconds() - mLastDrawTick < 1000) {
        ++mUnchangedFrames;
        return false;
    }
    mFrameChanged = !unchanged;
    mLastFrameSignature = signature;
    mLastFrameSignatureValid = certain;
    if (Drawing3D()) {
        // The once-a-second frame of an unchanged screen: the interface's
        // screen still holds the picture, presented again as it stands with
        // nothing changed (the overlays and the interface's cursor would be
        // drawn over it again).
        if (unchanged && !OverlaysShown() && !CustomCursorDrawn()) {
            const Rect none(0, 0, 0, 0);
            mInterface3D->set_frame_region(&none);
            return true;
        }
        // The interface's screen keeps the last picture too: a changed frame
        // redraws only the area around the calls that differ (every call cut
        // to it), while the interface draws no cursor of its own over it.
        const Rect whole(0, 0, mWidth, mHeight);
        Rect area = whole;
        if (kept && certain && mFrameChanged && mInterfaceCallsValid && !OverlaysShown() && !CustomCursorDrawn()) {
            const std::vector<Rect> changed = ChangedAreas(mInterfaceCalls, mFrameSignature->Calls(), 1);
            if (!changed.empty()) area = changed.front().Inflate(2, 2).Intersection(whole);
        }
        mInterface3D->set_frame_region(area == whole ? nullptr : &area);
        mInterfaceCalls = mFrameSignature->Calls();
        mInterfaceCallsValid = certain && !OverlaysShown();
        // One drawing bracket per frame on the interface's screen; its
        // redraw closes it after the cursor.
        screen->begin_draw();
        Graphics g(screen);
        g.SetColor(Color(0, 0, 0));
        g.FillRect(0, 0, mWidth, mHeight);
        mWidgetManager->DrawWidgetsTo(&g);
        // The software screen's window shows other pixels from now on.
        mScreenCallsValid = false;
        mPresentWhole = true;
        return true;
    }
    // The software screen keeps the last picture: where the calls of this
    // pass are those that drew it, only the areas around the calls that
    // differ are drawn again, each cleared and drawn by every call cut to it.
    const Rect whole(0, 0, mWidth, mHeight);
    const bool comparable = kept && certain && mScreenCallsValid && !OverlaysShown() &&
                            mScreenImage->mWidth == mWidth && mScreenImage->mHeight == mHeight;
    if (comparable) {
        mDrawnAreas = ChangedAreas(mScreenCalls, mFrameSignature->Calls(), 4);
        long long drawn = 0;
        for (const Rect& a : mDrawnAreas) drawn += (long long)a.mWidth * a.mHeight;
        // Most of the screen: at once.
        if (drawn * 2 > (long long)mWidth * mHeight) mDrawnAreas.assign(1, whole);
    } else {
        mDrawnAreas.assign(1, whole);
    }
    if (CustomCursorDrawn()) {
        const uint32_t now = mClock->Milliseconds();
        const float seconds = mLastCursorTick ? (now - mLastCursorTick) / 1000.0f : 0.0f;
        mLastCursorTick = now;
        mCursorDrawers[mCursorNum]->update(seconds);
    }
    for (const Rect& area : mDrawnAreas) {
        const bool cut = area != whole;
        if (cut) mScreenImage->SetDrawArea(&area);
        Graphics g(screen);
        g.SetColor(Color(0, 0, 0));
        g.FillRect(0, 0, mWidth, mHeight);
        mWidgetManager->DrawWidgetsTo(&g);
        DrawCursor(g);
        if (cut) mScreenImage->SetDrawArea(nullptr);
    }
    // The overlays drawn over it are not among the calls.
    mScreenCalls = mFrameSignature->Calls();
    mScreenCallsValid = certain && !OverlaysShown();
    if (mDrawnAreas.size() == 1 && mDrawnAreas[0] == whole) mPresentWhole = true;
    else mUnpresentedAreas.insert(mUnpresentedAreas.end(), mDrawnAreas.begin(), mDrawnAreas.end());
    // A window that does not take the pictures gets all of the next one.
    if (mPresentWhole || mUnpresentedAreas.size() > 32) {
        mUnpresentedAreas.clear();
        mPresentWhole = true;
    }
    mScreenImage->BitsChanged();
    return true;
}

void SexyAppBase::DrawOverlays() {
    Image* screen = DrawTarget();
    if (!screen) return;
    Graphics g(screen);
    // The custom cursor is drawn with the frame on the software screen and
    // by the 3D interface at its redraw.
    if (mShowFPS && mShowFPSMode == FPS_SHOWFPS && mStatsImage) {
        g.DrawImage(mStatsImage.get(), mWidth - mStatsImage->GetWidth() - 10,
                    mHeight - mStatsImage->GetHeight() - 10);
    }
    if ((mShowFPS && mShowFPSMode == FPS_SHOWCOORDS) || mPlayingDemoBuffer) {
        EnsureStatsFont();
        g.SetFont(mStatsFont.get());
        char text[64];
        int line = mStatsFont->GetAscent() + 2;
        if (mShowFPS && mShowFPSMode == FPS_SHOWCOORDS) {
            Point p = GetCursorPos();
            std::snprintf(text, sizeof text, "(%d, %d)", p.mX, p.mY);
            g.SetColor(Color(0, 0, 0));
            g.FillRect(0, 0, mStatsFont->StringWidth(std::wstring(text, text + std::strlen(text))) + 4, line + 4);
            g.SetColor(Color(255, 255, 255));
            g.DrawString(text, 2, line);
            line += mStatsFont->GetHeight();
        }
        if (mPlayingDemoBuffer) {
            // Playback position: updates done of the recording's length.
            std::snprintf(text, sizeof text, "Demo: %d / %d", mUpdateCount, mDemoLength);
            g.SetColor(Color(255, 255, 255));
            g.DrawString(text, 2, line);
        }
    }
    if (mScreenImage && screen == mScreenImage.get()) mScreenImage->BitsChanged();
}

void SexyAppBase::update_statistics_image() {
    uint32_t now = Clock().Milliseconds();
    ++mStatsFrames;
    if (mStatsReset) {
        mStatsFPS = 0;
        mStatsFrames = 0;
        mStatsWatchStart = now;
        mStatsReset = false;
    } else if (now - mStatsWatchStart >= 1000) {
        uint32_t elapsed = now - mStatsWatchStart;
        mStatsFPS = int((mStatsFrames * 1000 + elapsed / 2) / elapsed);
        mStatsFrames = 0;
        mStatsWatchStart = now;
    } else if (!mStatsLines.empty()) {
        return; // rebuilt once a second
    }
    int a = 0, p = 0, f = 0, inUse = 0;
    if (sSoundCounts) sSoundCounts(a, p, f, inUse);
    int mem = 0, peak = 0;
    ProcessMemory(mem, peak);
    char buf[9][96];
    std::snprintf(buf[0], sizeof buf[0], "FPS: %d", mStatsFPS);
    std::snprintf(buf[1], sizeof buf[1], "Triangles: %d", mPeakTriangles);
    std::snprintf(buf[2], sizeof buf[2], "RenderStates: %d", mPeakRenderStates);
    std::snprintf(buf[3], sizeof buf[3], "VP8 time: %d", mPeakVideoTime);
    std::snprintf(buf[4], sizeof buf[4], "n_dp: %d", mPeakDrawCalls);
    std::snprintf(buf[5], sizeof buf[5], "c(a, p, f): %d, %d, %d", a, p, f);
    std::snprintf(buf[6], sizeof buf[6], "snds: %d/ %d", inUse, 512);
    std::snprintf(buf[7], sizeof buf[7], "memory (MB): %d / peak: %d", mem, peak);
    std::snprintf(buf[8], sizeof buf[8], "mem free (MB): %d", AvailableMemoryMib());
    mStatsLines.assign(std::begin(buf), std::end(buf));
    EnsureStatsFont();
    int height = mStatsFont->GetHeight();
    int ascent = mStatsFont->GetAscent();
    if (!mStatsImage) mStatsImage = std::make_shared<MemoryImage>(150, height * 8 + 32);
    Graphics g(mStatsImage.get());
    g.SetColor(Color(0, 0, 0, 255));
    g.FillRect(0, 0, mStatsImage->GetWidth(), mStatsImage->GetHeight());
    g.SetFont(mStatsFont.get());
    g.SetColor(Color(255, 255, 255, 255));
    for (int k = 0; k < 9; ++k) g.DrawString(mStatsLines[k], 2, k == 0 ? ascent : ascent + k * height + 4);
    mStatsImage->BitsChanged();
}

void SexyAppBase::EnsureStatsFont() {
    // "Tahoma" 8, ANSI character set.
    if (!mStatsFont) mStatsFont = std::make_shared<SysFont>("Tahoma", 8, 0, false, false, false);
}

} // namespace Sexy
