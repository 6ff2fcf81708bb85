/*
 * Keeps a value from 0 to 1 and maps it to the thumb's left edge and back. A press records in
 * mRelX where the thumb is gripped, drags then go through MoveTo, and releasing the left button
 * ends them.
 */
#include "sexy/Slider.h"

#include <algorithm>

#include "sexy/Graphics.h"
#include "sexy/Image.h"
#include "sexy/WidgetManager.h"

namespace Sexy {

Slider::Slider(Image* track, Image* thumb, int id, SliderListener* listener)
    : mTrackImage(track), mThumbImage(thumb), mId(id), mListener(listener) {}

// Doesn't tell the listener; only MoveTo does.
void Slider::SetValue(double value) {
    mVal = std::clamp(value, 0.0, 1.0);
    MarkDirty();
}

int Slider::ThumbWidth() const { return mThumbImage ? mThumbImage->GetCelWidth() : 0; }

// Adding 0.5 rounds to the nearest pixel: width 111, thumb 10 and value 0.5 give 50.5 + 0.5, so
// 51.
int Slider::ThumbX() const { return int(mVal * std::max(0, mWidth - ThumbWidth()) + 0.5); }

void Slider::Draw(Graphics* g) {
    if (mTrackImage) {
        int th = mTrackImage->GetCelHeight();
        g->DrawImage(mTrackImage, 0, (mHeight - th) / 2, mWidth, th);
    }
    if (mThumbImage) g->DrawImage(mThumbImage, ThumbX(), (mHeight - mThumbImage->GetCelHeight()) / 2);
}

void Slider::MoveTo(int x) {
    // At least 1, so a thumb as wide as the slider can't cause a division by zero.
    int range = std::max(1, mWidth - ThumbWidth());
    double v = std::clamp(double(x - mRelX) / range, 0.0, 1.0);
    if (v == mVal) return;
    mVal = v;
    MarkDirty();
    if (mListener) mListener->SliderVal(mId, mVal);
}

void Slider::MouseDown(int x, int /*y*/, int button, int /*clickCount*/) {
    if (button != 0) return;
    int tx = ThumbX();
    if (x >= tx && x < tx + ThumbWidth()) {
        mRelX = x - tx;
    } else {
        // A press beside the thumb centres it there.
        mRelX = ThumbWidth() / 2;
        MoveTo(x);
    }
    mDragging = true;
}

void Slider::MouseDrag(int x, int /*y*/) {
    if (mDragging) MoveTo(x);
}

void Slider::MouseUp(int, int, int button, int) {
    if (button == 0) mDragging = false;
}

void Slider::MouseMove(int x, int /*y*/) {
    int tx = ThumbX();
    ShowFinger(x >= tx && x < tx + ThumbWidth());
}

void Slider::MouseLeave() { ShowFinger(false); }

} // namespace Sexy
