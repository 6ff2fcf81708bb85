#pragma once
// One decoded picture, converted for the clip's output mode: four bytes per
// pixel, rows `getStride()` bytes apart.

#include <cstdint>
#include <vector>

class TheoraVideoFrame {
public:
    unsigned char* getBuffer() { return mPixels.data(); }
    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    int getStride() const { return mStride; } // bytes per row
    // Seconds at which the frame is due, on the clip's timer.
    float getTimeToDisplay() const { return mTime; }
    long getFrameNumber() const { return mFrameNumber; }

private:
    friend class TheoraVideoClip;
    std::vector<uint8_t> mPixels;
    // The decoded picture, kept so a change of output mode can convert again.
    std::vector<uint8_t> mY, mU, mV;
    int mWidth = 0, mHeight = 0, mStride = 0;
    int mChromaShiftX = 1, mChromaShiftY = 1;
    int mPicX = 0, mPicY = 0, mChromaWidth = 0;
    int mOutputMode = 0;
    float mTime = 0.0f;
    long mFrameNumber = 0;
};
