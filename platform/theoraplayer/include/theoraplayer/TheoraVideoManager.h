#pragma once
// The process-wide owner of video clips and of the worker threads that
// decode them.

#include "theoraplayer/TheoraVideoClip.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TheoraDataSource;

class TheoraVideoManager {
public:
    // The one manager of the process, or null before one is made.
    static TheoraVideoManager* getSingletonPtr();

    explicit TheoraVideoManager(int numWorkerThreads = 1);
    ~TheoraVideoManager();
    TheoraVideoManager(const TheoraVideoManager&) = delete;
    TheoraVideoManager& operator=(const TheoraVideoManager&) = delete;

    // Takes the data source (also when it fails). Null when the source holds
    // no Theora stream; the reason is in getLastError.
    TheoraVideoClip* createVideoClip(TheoraDataSource* source, int outputMode = TH_BGRA,
                                     int precacheOverride = 0, bool usePower2Stride = false);
    TheoraVideoClip* createVideoClip(TheoraDataSource* source, int outputMode, int precacheOverride,
                                     int usePower2Stride) {
        return createVideoClip(source, outputMode, precacheOverride, usePower2Stride != 0);
    }
    void destroyVideoClip(TheoraVideoClip* clip);
    std::string getLastError();

    int getNumWorkerThreads() const { return int(mWorkers.size()); }
    // Wakes the workers (a frame was taken, a clip was sought).
    void wake();

private:
    friend class TheoraVideoClip;
    void work();
    // Keeps the workers away from a clip and waits until none decodes it.
    void holdClip(TheoraVideoClip* clip);
    void releaseClip(TheoraVideoClip* clip);

    std::mutex mLock;
    std::condition_variable mWake;
    std::vector<TheoraVideoClip*> mClips;
    std::vector<std::thread> mWorkers;
    size_t mNext = 0;
    bool mQuit = false;
    std::string mLastError;
};
