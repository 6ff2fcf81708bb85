/*
 * Runs a pool of threads that decode video clips in the background. Creating a clip opens it and
 * puts it in a shared list; each worker picks a clip from that list under mLock, marks it mBusy
 * and decodes one step with the lock released. Holding or destroying a clip first blocks new picks
 * under the same lock, then waits for mBusy to clear.
 */
#include "theoraplayer/TheoraVideoManager.h"

#include "theoraplayer/TheoraDataSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {
std::atomic<TheoraVideoManager*> g_manager{nullptr};
}

TheoraVideoManager* TheoraVideoManager::getSingletonPtr() { return g_manager.load(); }

TheoraVideoManager::TheoraVideoManager(int numWorkerThreads) {
    TheoraVideoManager* expected = nullptr;
    // The first manager alive becomes the singleton; a later one leaves the pointer unchanged.
    g_manager.compare_exchange_strong(expected, this);
    const int workers = std::clamp(numWorkerThreads, 1, 16);
    for (int i = 0; i < workers; ++i) mWorkers.emplace_back([this] { work(); });
}

TheoraVideoManager::~TheoraVideoManager() {
    {
        std::lock_guard lock(mLock);
        mQuit = true;
    }
    mWake.notify_all();
    // Workers finish their current step before leaving, so the clips can be deleted only after the
    // joins.
    for (auto& t : mWorkers) t.join();
    for (TheoraVideoClip* clip : mClips) delete clip;
    TheoraVideoManager* self = this;
    g_manager.compare_exchange_strong(self, nullptr);
}

TheoraVideoClip* TheoraVideoManager::createVideoClip(TheoraDataSource* source, int outputMode,
                                                     int precacheOverride, bool usePower2Stride) {
    auto* clip = new TheoraVideoClip(this, source, outputMode, precacheOverride, usePower2Stride);
    std::string error;
    // Opened before it enters mClips, so no worker can see a half-opened clip.
    if (!clip->open(error)) {
        delete clip;
        std::lock_guard lock(mLock);
        mLastError = error;
        return nullptr;
    }
    {
        std::lock_guard lock(mLock);
        mClips.push_back(clip);
    }
    mWake.notify_all();
    return clip;
}

void TheoraVideoManager::destroyVideoClip(TheoraVideoClip* clip) {
    if (!clip) return;
    {
        std::lock_guard lock(mLock);
        auto it = std::find(mClips.begin(), mClips.end(), clip);
        if (it == mClips.end()) return;
        mClips.erase(it);
    }
    // A worker may still be inside it.
    while (clip->mBusy.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    delete clip;
}

std::string TheoraVideoManager::getLastError() {
    std::lock_guard lock(mLock);
    return mLastError;
}

void TheoraVideoManager::wake() { mWake.notify_all(); }

void TheoraVideoManager::holdClip(TheoraVideoClip* clip) {
    {
        std::lock_guard lock(mLock);
        // Set under mLock: a worker has either already marked the clip busy, which the wait below
        // sees, or will notice the hold.
        clip->mHoldWorker = true;
    }
    while (clip->mBusy.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TheoraVideoManager::releaseClip(TheoraVideoClip* clip) {
    {
        std::lock_guard lock(mLock);
        clip->mHoldWorker = false;
    }
    mWake.notify_all();
}

void TheoraVideoManager::work() {
    std::unique_lock lock(mLock);
    while (!mQuit) {
        TheoraVideoClip* pick = nullptr;
        const size_t n = mClips.size();
        for (size_t i = 0; i < n && !pick; ++i) {
            // Round robin: with n = 3 and mNext = 2, the order is 2, 0, 1; picking 0 sets mNext to
            // 1.
            TheoraVideoClip* clip = mClips[(mNext + i) % n];
            if (!clip->mBusy.load() && !clip->mHoldWorker.load() && clip->needsWork()) {
                pick = clip;
                mNext = (mNext + i + 1) % n;
            }
        }
        if (!pick) {
            // The timeout bounds the delay when a notification is missed.
            mWake.wait_for(lock, std::chrono::milliseconds(5));
            continue;
        }
        pick->mBusy = true;
        lock.unlock();
        pick->decodeStep();
        lock.lock();
        pick->mBusy = false;
    }
}
