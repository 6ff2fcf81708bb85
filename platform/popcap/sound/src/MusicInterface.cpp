/*
 * Plays songs by id as streams that a worker thread decodes and the mixer consumes. Start opens a
 * decoder, fills a little of the ring, then lists the stream with both the mixer and the worker.
 * Detach takes it off both lists and remembers the place to resume from. The song table has no
 * lock of its own, so calls must come from one thread; the mixer mutex guards playback fields and
 * mWorkLock guards the worker's list and quit flag. Most calls pump the device first so that the
 * null sink is up to date.
 */
#include "sexy/MusicInterface.h"

#include "Mixer.h"

#include <m/thread.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Sexy {

MusicInterface::MusicInterface() : MusicInterface(AudioDevice::Open()) {}

MusicInterface::MusicInterface(std::shared_ptr<AudioDevice> device) : mDevice(std::move(device)) {
    if (!mDevice) mDevice = AudioDevice::Open(NullSinkConfig());
    // Started last, when all the members the worker uses exist.
    mThread = orvex::start_thread([this] { Worker(); });
}

MusicInterface::~MusicInterface() {
    UnloadAllMusic();
    {
        // The flag is set under the lock the worker tests it with, so the wake-up cannot fall
        // between its test and its wait.
        std::lock_guard lock(mWorkLock);
        mQuit = true;
    }
    mWake.notify_all();
    mThread.join();
}

void MusicInterface::Worker() {
    std::unique_lock lock(mWorkLock);
    while (!mQuit) {
        // The copied pointers keep a stream alive if Detach drops it during decoding. They are
        // cleared before locking again, so a last reference is not destroyed under the lock.
        auto work = mWork; // decode outside the lock
        lock.unlock();
        bool busy = false;
        for (auto& stream : work) busy |= stream->fill();
        work.clear();
        lock.lock();
        // The mixer sends no signal when it frees room in a ring, so the worker looks again every
        // 5 ms when idle.
        if (!busy && !mQuit) mWake.wait_for(lock, std::chrono::milliseconds(5));
    }
}

bool MusicInterface::LoadMusic(int songId, const std::string& path) {
    std::string error;
    // Opened only as a test and closed at once. A failed load leaves the song already under this
    // id untouched.
    if (!OpenPcmStream(path, &error)) {
        if (error != "missing") SoundLog("can't load music '" + path + "': " + error);
        return false;
    }
    UnloadMusic(songId);
    mSongs[songId].path = path;
    return true;
}

void MusicInterface::UnloadMusic(int songId) {
    auto it = mSongs.find(songId);
    if (it == mSongs.end()) return;
    Detach(it->second);
    mSongs.erase(it);
}

void MusicInterface::UnloadAllMusic() {
    for (auto& [id, song] : mSongs) Detach(song);
    mSongs.clear();
}

void MusicInterface::Detach(Song& song) {
    mDevice->Pump();
    // Moving the pointer out makes a second Detach do nothing. The local reference also outlives
    // both locks, so the decoder is not destroyed while one is held.
    std::shared_ptr<detail::MusicStream> stream = std::move(song.stream);
    if (!stream) return;
    {
        auto& mixer = mDevice->Mixer();
        std::lock_guard lock(mixer.mutex());
        auto& list = mixer.streams();
        list.erase(std::remove(list.begin(), list.end(), stream), list.end());
        // A song stopped at 12.5 seconds resumes there when started with a negative offset; one
        // that ran out of data begins again at 0.
        song.resumeAt = stream->drained ? 0.0 : stream->position();
    }
    std::lock_guard lock(mWorkLock);
    mWork.erase(std::remove(mWork.begin(), mWork.end(), stream), mWork.end());
}

// An offset below 0 means go on: a playing song continues and a stopped one resumes. A fadeSpeed
// below 0 means no fade, and 0 means full level at once.
void MusicInterface::Start(Song& song, double offset, bool noLoop, double fadeSpeed) {
    mDevice->Pump(); // the null sink catches up before the change
    auto& mixer = mDevice->Mixer();
    if (offset < 0 && song.stream) {
        std::lock_guard lock(mixer.mutex());
        if (song.stream->playing) { // still playing: go on from here
            song.stream->setLooping(!noLoop);
            auto& fade = song.stream->fade;
            if (fadeSpeed > 0) { // rise from the level it has reached
                fade.dir = 1;
                fade.speed = fadeSpeed;
                fade.stopAtSilence = false;
            } else
                song.stream->fade.hold(1.0);
            return;
        }
    }
    // Must come before the next line, as it updates resumeAt.
    Detach(song);
    const double start = offset < 0 ? song.resumeAt : offset;
    auto decoder = OpenPcmStream(song.path);
    if (!decoder) return;
    // Until it is added to mWork this thread alone decodes the stream. Listing it before the first
    // fill would let two threads write to its ring.
    auto stream = std::make_shared<detail::MusicStream>(std::move(decoder), !noLoop, start);
    // The first tenth of a second, so the song starts at once; the worker
    // decodes the rest of its ring.
    stream->fill(size_t(stream->rate() / 10));
    stream->volume = float(song.volume);
    if (fadeSpeed >= 0) stream->fade.fadeIn(fadeSpeed);
    {
        std::lock_guard lock(mixer.mutex());
        mixer.streams().push_back(stream);
    }
    {
        std::lock_guard lock(mWorkLock);
        mWork.push_back(stream);
    }
    mWake.notify_all();
    song.stream = std::move(stream);
}

void MusicInterface::PlayMusic(int songId, int offset, bool noLoop) {
    PlayMusic(songId, double(offset), noLoop);
}

void MusicInterface::PlayMusic(int songId, double offset, bool noLoop) {
    auto it = mSongs.find(songId);
    if (it == mSongs.end()) return;
    Start(it->second, std::isfinite(offset) ? offset : 0.0, noLoop, -1.0);
}

void MusicInterface::StopMusic(int songId) {
    auto it = mSongs.find(songId);
    if (it != mSongs.end()) Detach(it->second);
}

void MusicInterface::StopAllMusic() {
    for (auto& [id, song] : mSongs) Detach(song);
}

void MusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop) {
    auto it = mSongs.find(songId);
    if (it == mSongs.end()) return;
    // A negative speed becomes 0, since Start would take it to mean that no fade was asked for.
    Start(it->second, double(offset), noLoop, std::max(0.0, speed));
}

void MusicInterface::FadeOut(int songId, bool stopSong, double speed) {
    // Pumping may render, which takes the mixer mutex, so it has to happen before that mutex is
    // locked here.
    mDevice->Pump();
    auto it = mSongs.find(songId);
    if (it == mSongs.end() || !it->second.stream) return;
    auto& mixer = mDevice->Mixer();
    std::lock_guard lock(mixer.mutex());
    auto& stream = *it->second.stream;
    if (stream.playing) {
        stream.fade.fadeOut(speed, stopSong);
        // Without a fade the stop counts at once, so IsPlaying is false before another step is
        // mixed.
        if (stopSong && !(speed > 0.0)) stream.playing = false;
    }
}

void MusicInterface::SetSongVolume(int songId, double volume) {
    mDevice->Pump();
    auto it = mSongs.find(songId);
    if (it == mSongs.end()) return;
    // Clamping does not catch a NaN, hence the test first. The value is kept in the song, so
    // streams started later use it too.
    it->second.volume = std::clamp(std::isfinite(volume) ? volume : 0.0, 0.0, 1.0);
    if (!it->second.stream) return;
    auto& mixer = mDevice->Mixer();
    std::lock_guard lock(mixer.mutex());
    it->second.stream->volume = float(it->second.volume);
}

void MusicInterface::SetVolume(double masterVolume) {
    mDevice->Pump();
    mMasterVolume = std::clamp(std::isfinite(masterVolume) ? masterVolume : 0.0, 0.0, 1.0);
    auto& mixer = mDevice->Mixer();
    std::lock_guard lock(mixer.mutex());
    mixer.musicVolume = float(mMasterVolume);
}

bool MusicInterface::IsPlaying(int songId) {
    mDevice->Pump();
    auto it = mSongs.find(songId);
    if (it == mSongs.end() || !it->second.stream) return false;
    auto& mixer = mDevice->Mixer();
    std::lock_guard lock(mixer.mutex());
    return it->second.stream->playing;
}

double MusicInterface::GetPosition(int songId) {
    mDevice->Pump();
    auto it = mSongs.find(songId);
    if (it == mSongs.end()) return 0.0;
    if (!it->second.stream) return it->second.resumeAt;
    auto& mixer = mDevice->Mixer();
    std::lock_guard lock(mixer.mutex());
    return it->second.stream->drained ? 0.0 : it->second.stream->position();
}

void MusicInterface::Update() {
    mDevice->Pump();
    auto& mixer = mDevice->Mixer();
    for (auto& [id, song] : mSongs) {
        if (!song.stream) continue;
        bool ended;
        {
            std::lock_guard lock(mixer.mutex());
            ended = !song.stream->playing;
        }
        // Detach locks the same non-recursive mutex, so the block above must have released it. It
        // leaves the song in the table, which keeps this loop valid.
        if (ended) Detach(song);
    }
}

} // namespace Sexy
