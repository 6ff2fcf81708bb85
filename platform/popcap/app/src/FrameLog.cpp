#include "sexy/FrameLog.h"

#include <chrono>

namespace Sexy {

FrameLog::~FrameLog() {
    if (mFile) std::fclose(mFile);
}

bool FrameLog::Open(const std::string& path) {
    if (mFile) std::fclose(mFile);
    mFile = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
    mPending.clear();
    mUpdateMs = 0;
    return mFile != nullptr;
}

double FrameLog::Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void FrameLog::AddDraw(const FrameDraw& d) {
    if (!mFile) return;
    char line[128];
    int n = std::snprintf(line, sizeof line, "draw %d %d %d %d %d %d %d %d %d\n", d.x, d.y, d.width, d.height,
                          d.sourceWidth, d.sourceHeight, d.textureWidth, d.textureHeight, d.blend);
    if (n > 0) mPending.append(line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
}

void FrameLog::EndFrame(double startMs, double drawMs, double presentMs, bool changed) {
    if (!mFile) return;
    char line[128];
    int n = std::snprintf(line, sizeof line, "frame %.3f %.3f %.3f %.3f %d\n", startMs, mUpdateMs, drawMs, presentMs,
                          changed ? 1 : 0);
    if (n > 0) mPending.append(line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
    std::fwrite(mPending.data(), 1, mPending.size(), mFile);
    std::fflush(mFile);
    mPending.clear();
    mUpdateMs = 0;
}

} // namespace Sexy
