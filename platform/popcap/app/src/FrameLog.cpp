/*
 * Writes a text log of frames: EndFrame turns the draws gathered since the last frame into "draw"
 * lines, adds one "frame" line with the timings and flushes the file. Without an open file it does
 * nothing.
 */
#include "sexy/FrameLog.h"

#include <charconv>
#include <chrono>

namespace Sexy {

FrameLog::~FrameLog() {
    if (mFile) std::fclose(mFile);
}

bool FrameLog::Open(const std::string& path) {
    if (mFile) std::fclose(mFile);
    // An empty path just closes the current log, and Open then returns false.
    mFile = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
    mDraws.clear();
    mUpdateMs = 0;
    return mFile != nullptr;
}

double FrameLog::Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {

void Append(std::string& text, int value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.push_back(' ');
    text.append(digits, end);
}

} // namespace

void FrameLog::EndFrame(double startMs, double drawMs, double presentMs, bool changed) {
    if (!mFile) return;
    mText.clear();
    for (const FrameDraw& d : mDraws) {
        mText += "draw";
        for (int v : {d.x, d.y, d.width, d.height, d.sourceWidth, d.sourceHeight, d.textureWidth, d.textureHeight,
                      d.blend})
            Append(mText, v);
        mText.push_back('\n');
    }
    mDraws.clear();
    char line[128];
    int n = std::snprintf(line, sizeof line, "frame %.3f %.3f %.3f %.3f %d\n", startMs, mUpdateMs, drawMs, presentMs,
                          changed ? 1 : 0);
    // snprintf returns the length it wanted, not what it stored, so a longer line is cut to the
    // 127 characters in the buffer.
    if (n > 0) mText.append(line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
    std::fwrite(mText.data(), 1, mText.size(), mFile);
    std::fflush(mFile);
    mUpdateMs = 0;
}

} // namespace Sexy
