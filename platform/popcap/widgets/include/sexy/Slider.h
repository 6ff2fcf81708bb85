#pragma once
// A horizontal slider: a track image and a thumb the player drags; the
// listener hears every value the thumb moves to.

#include "sexy/SliderListener.h"
#include "sexy/Widget.h"

namespace Sexy {

class Image;

class Slider : public Widget {
public:
    Slider(Image* track, Image* thumb, int id, SliderListener* listener);

    // 0 to 1, clamped; the listener is not told.
    virtual void SetValue(double value);
    double GetValue() const { return mVal; }
    // Thumb left edge for the current value.
    int ThumbX() const;

    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseMove(int x, int y) override;
    void MouseLeave() override;

    Image* mTrackImage;
    Image* mThumbImage;
    int mId;
    SliderListener* mListener;
    double mVal = 0;
    bool mDragging = false;
    int mRelX = 0;

protected:
    int ThumbWidth() const;
    void MoveTo(int x);
};

} // namespace Sexy
