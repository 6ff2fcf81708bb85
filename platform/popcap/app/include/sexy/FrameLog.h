#pragma once
// A developer's log of the presented frames (the switch -frametimes=<file>):
// per frame what its own updates (those run since the loop last tried to
// draw), its drawing and its presentation took, and
// before it the pictures the Direct3D path drew in it, for benchmarks that
// compare the program's frames with a peer drawing the same.
//
//   draw <x> <y> <w> <h> <source w> <source h> <texture w> <texture h> <blend>
//   frame <start ms> <update ms> <draw ms> <present ms> <changed>
//
// Times are milliseconds of the steady clock; a draw without a texture has
// texture size 0 x 0; blend is 0 (none), 1 (alpha) or 2 (additive); changed
// is 1 for a frame that drew something new, 0 for the unchanged picture drawn
// or presented again (once a second).

#include <cstdio>
#include <string>
#include <vector>

namespace Sexy {

struct FrameDraw {
    int x = 0, y = 0, width = 0, height = 0;
    int sourceWidth = 0, sourceHeight = 0;
    int textureWidth = 0, textureHeight = 0;
    int blend = 0;
};

class FrameLog {
public:
    FrameLog() = default;
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;
    ~FrameLog();

    // False (and nothing logged) when the file cannot be written.
    bool Open(const std::string& path);
    bool IsOpen() const { return mFile != nullptr; }
    // The steady clock in ms.
    static double Now();
    // Time an update took; the next frame presented carries the updates run
    // since the last attempt to draw one.
    void AddUpdate(double ms) { mUpdateMs += ms; }
    // An attempt to draw ended without a frame: its updates belong to none.
    void DropUpdates() { mUpdateMs = 0; }
    // Kept as it is: the frame's lines are formatted when it ends, after
    // its times were taken.
    void AddDraw(const FrameDraw& draw) {
        if (mFile) mDraws.push_back(draw);
    }
    void EndFrame(double startMs, double drawMs, double presentMs, bool changed);

private:
    std::FILE* mFile = nullptr;
    std::vector<FrameDraw> mDraws; // of the frame being drawn
    std::string mText;             // the lines written at the frame's end
    double mUpdateMs = 0;
};

} // namespace Sexy
