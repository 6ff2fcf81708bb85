/*
 * Turns the Theora stream of an Ogg source into timed frames of four-byte pixels. Opening indexes
 * the stream's pages, reads its headers and moves back to the start; each decodeStep then queues
 * at most one frame, and getNextFrame and popFrame hand frames out by the timer. A seek only
 * records the wanted frame under mLock, and the next decodeStep carries it out, so the Ogg and
 * decoder state stays with the decoding side. Used frames return to mPool, where their buffers
 * wait for reuse.
 */
#include "theoraplayer/TheoraVideoClip.h"

#include "theoraplayer/TheoraDataSource.h"
#include "theoraplayer/TheoraVideoManager.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <m/system_library.h>

#include <algorithm>
#include <limits>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

// libtheoradec, opened with the first clip rather than at the program's start.
struct TheoraLibrary {
    decltype(&::th_info_init) info_init;
    decltype(&::th_info_clear) info_clear;
    decltype(&::th_comment_init) comment_init;
    decltype(&::th_comment_clear) comment_clear;
    decltype(&::th_decode_headerin) decode_headerin;
    decltype(&::th_decode_alloc) decode_alloc;
    decltype(&::th_decode_free) decode_free;
    decltype(&::th_setup_free) setup_free;
    decltype(&::th_granule_frame) granule_frame;
    decltype(&::th_packet_isheader) packet_isheader;
    decltype(&::th_decode_packetin) decode_packetin;
    decltype(&::th_decode_ycbcr_out) decode_ycbcr_out;
};

// Null when the library cannot be opened or lacks a function (logged).
const TheoraLibrary* theora_library() {
    // The load runs once, even when threads arrive together. The library and the table are static
    // as well, because the function pointers stay in use after the lambda returns.
    static const TheoraLibrary* const library = []() -> const TheoraLibrary* {
        static orvex::SystemLibrary file("libtheoradec.so.1", "Theora videos");
        static TheoraLibrary t{};
        file.get(t.info_init, "th_info_init");
        file.get(t.info_clear, "th_info_clear");
        file.get(t.comment_init, "th_comment_init");
        file.get(t.comment_clear, "th_comment_clear");
        file.get(t.decode_headerin, "th_decode_headerin");
        file.get(t.decode_alloc, "th_decode_alloc");
        file.get(t.decode_free, "th_decode_free");
        file.get(t.setup_free, "th_setup_free");
        file.get(t.granule_frame, "th_granule_frame");
        file.get(t.packet_isheader, "th_packet_isheader");
        file.get(t.decode_packetin, "th_decode_packetin");
        file.get(t.decode_ycbcr_out, "th_decode_ycbcr_out");
        return file.ok() ? &t : nullptr;
    }();
    return library;
}

// Hostile headers must not make the decoder or the frame queue allocate
// gigabytes: 4096 pixels a side and 2048 x 2048 pixels in all at most.
constexpr uint32_t kMaxSide = 4096;
constexpr uint32_t kMaxPixels = 2048 * 2048;

// BT.601 limited-range YUV to RGB in 16.16 fixed point, the same tables as
// the VP8 video image uses, so both kinds of video show the same colours.
struct YuvTables {
    int vr[256], ug[256], vg[256], ub[256];
    uint8_t clampTable[709]; // index j + 227 for j in -227..481
    YuvTables() {
        for (int i = 0; i < 256; ++i) {
            vr[i] = (89858 * i - 11469056) >> 16;
            // Green stays in 16.16 until convert adds both terms, so it is rounded once. The
            // rounding half sits in ug alone: ug[128] is 32768 and vg[128] is 0.
            ug[i] = 2850560 - 22014 * i;
            vg[i] = 5858944 - 45773 * i;
            ub[i] = (113618 * i - 14510336) >> 16;
        }
        // Luma plus a chroma term runs from -222 (blue, U = 0) to 475 (blue, U = 255), inside this
        // range. An index of 16 gives 0 and one of 235 gives 255.
        for (int j = -227; j <= 481; ++j) {
            int v = (76283 * j - 1187760) >> 16;
            clampTable[j + 227] = uint8_t(std::clamp(v, 0, 255));
        }
    }
    uint8_t clamp(int j) const { return clampTable[std::clamp(j, -227, 481) + 227]; }
};

const YuvTables& Tables() {
    static const YuvTables tables;
    return tables;
}

} // namespace

struct TheoraVideoClip::Ogg {
    struct Page {
        uint64_t offset;
        int64_t granule;
    };
    ogg_sync_state sync{};
    ogg_stream_state stream{};
    bool streamReady = false;
    th_info info{};
    th_comment comment{};
    th_setup_info* setup = nullptr;
    th_dec_ctx* dec = nullptr;
    int serial = -1;
    bool haveSerial = false;
    std::vector<Page> pages; // every page of the Theora stream, in file order
    int versionOffset = 1;   // 1 for streams that count granules from 1
    bool skipping = false;
    int64_t skipUntil = -1;  // granule of the last packet to skip; -2: headers only
    ogg_packet packet{};

    const TheoraLibrary* th = theora_library();

    // sync is set up even without libtheoradec, because the destructor clears it in either case.
    Ogg() {
        ogg_sync_init(&sync);
        if (!th) return;
        th->info_init(&info);
        th->comment_init(&comment);
    }
    ~Ogg() {
        if (th) {
            if (dec) th->decode_free(dec);
            if (setup) th->setup_free(setup);
            th->comment_clear(&comment);
            th->info_clear(&info);
        }
        if (streamReady) ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }
    // A granule holds the keyframe's count above the shift and the frames since it below. With
    // shift 6 and versionOffset 1, granule 323 is 5 * 64 + 3, which is frame 5 + 3 - 1 = 7, with
    // its keyframe at 4. A negative granule marks a page on which no packet ends.
    long frameOf(int64_t granule) const {
        if (granule < 0) return -1;
        int shift = info.keyframe_granule_shift;
        int64_t key = granule >> shift;
        return long(key + (granule - (key << shift)) - versionOffset);
    }
    // Needs a granule that isn't negative; restartAt filters with frameOf first.
    long keyframeOf(int64_t granule) const {
        return long((granule >> info.keyframe_granule_shift) - versionOffset);
    }
};

// A precache of zero or less becomes 8 and an unknown mode becomes TH_BGRA. A null source is
// accepted here and reported by open.
TheoraVideoClip::TheoraVideoClip(TheoraVideoManager* manager, TheoraDataSource* source, int outputMode,
                                 int precache, bool pow2Stride)
    : mManager(manager),
      mSource(source),
      mOgg(std::make_unique<Ogg>()),
      mPrecache(precache > 0 ? precache : 8),
      mPow2Stride(pow2Stride),
      mOutputMode(outputMode == TH_RGBA || outputMode == TH_WHITE_LUMA ? outputMode : TH_BGRA) {
    if (mSource) mName = mSource->repr();
}

// Defined here because unique_ptr needs the complete Ogg type to delete it.
TheoraVideoClip::~TheoraVideoClip() = default;

// The order is fixed: readHeaders needs the serial number and the page list from scanPages, and
// restartAt needs the granule layout and frame count from readHeaders.
bool TheoraVideoClip::open(std::string& error) {
    if (!mSource) {
        error = "no data source";
        return false;
    }
    if (!mOgg->th) {
        error = "libtheoradec is not available";
        return false;
    }
    if (!scanPages()) {
        error = mName + ": no Theora stream";
        return false;
    }
    if (!readHeaders()) {
        error = mName + ": damaged Theora headers";
        return false;
    }
    if (mNumFrames <= 0) {
        error = mName + ": no frames";
        return false;
    }
    // readHeaders has already consumed the first picture's packet, so reading must go back for it.
    restartAt(0);
    return true;
}

// Walks the whole source once, noting the offset and granule of each page of the first Theora
// stream. Those entries later give the frame count and the places to seek to.
bool TheoraVideoClip::scanPages() {
    Ogg& o = *mOgg;
    mSource->seek(0);
    ogg_sync_reset(&o.sync);
    uint64_t offset = 0;
    for (;;) {
        ogg_page page;
        long r = ogg_sync_pageseek(&o.sync, &page);
        if (r == 0) {
            char* buffer = ogg_sync_buffer(&o.sync, 65536);
            int n = mSource->read(buffer, 65536);
            if (n <= 0) break;
            ogg_sync_wrote(&o.sync, n);
            continue;
        }
        // A negative result is the number of bytes skipped to find a page. They must be counted,
        // or the offsets recorded after them would point before their pages.
        if (r < 0) {
            offset += uint64_t(-r);
            continue;
        }
        if (!o.haveSerial && ogg_page_bos(&page) && page.body_len >= 7 &&
            std::memcmp(page.body, "\x80theora", 7) == 0) {
            o.serial = ogg_page_serialno(&page);
            o.haveSerial = true;
        }
        if (o.haveSerial && ogg_page_serialno(&page) == o.serial)
            o.pages.push_back({offset, ogg_page_granulepos(&page)});
        offset += uint64_t(r);
    }
    return o.haveSerial;
}

// Leaves the stream's next packet in o.packet, reading pages and bytes only when no whole packet
// is buffered. The packet's data belongs to o.stream, so use it before the next call.
bool TheoraVideoClip::nextPacket() {
    Ogg& o = *mOgg;
    for (;;) {
        int r = ogg_stream_packetout(&o.stream, &o.packet);
        if (r == 1) return true;
        if (r < 0) continue; // a gap; the next packet follows
        ogg_page page;
        while (ogg_sync_pageout(&o.sync, &page) != 1) {
            char* buffer = ogg_sync_buffer(&o.sync, 16384);
            int n = mSource->read(buffer, 16384);
            if (n <= 0) return false; // end, or a read error: the stream ends
            ogg_sync_wrote(&o.sync, n);
        }
        if (ogg_page_serialno(&page) == o.serial) ogg_stream_pagein(&o.stream, &page);
    }
}

bool TheoraVideoClip::readHeaders() {
    Ogg& o = *mOgg;
    mSource->seek(0);
    ogg_sync_reset(&o.sync);
    ogg_stream_init(&o.stream, o.serial);
    o.streamReady = true;
    for (;;) {
        if (!nextPacket()) return false;
        int r = o.th->decode_headerin(&o.info, &o.comment, &o.setup, &o.packet);
        if (r == 0) break; // the first picture: headers are complete
        if (r < 0) return false;
    }
    const th_info& i = o.info;
    // The picture must lie inside the coded frame, because decodeStep copies it from the decoder's
    // planes at this offset. Both halves of the frame rate are used as divisors and stored as int,
    // hence the zero and range tests.
    if (i.pic_width == 0 || i.pic_height == 0 || i.frame_width > kMaxSide + 16 ||
        i.frame_height > kMaxSide + 16 || i.pic_width * i.pic_height > kMaxPixels ||
        i.pic_x + i.pic_width > i.frame_width || i.pic_y + i.pic_height > i.frame_height ||
        i.fps_numerator == 0 || i.fps_denominator == 0 || i.pixel_fmt == TH_PF_RSVD ||
        i.fps_numerator > 0x7fffffff || i.fps_denominator > 0x7fffffff)
        return false;
    o.dec = o.th->decode_alloc(&o.info, o.setup);
    if (!o.dec) return false;
    // 3.2.1 and later count granules from 1: frame index = granule - 1.
    o.versionOffset = 1 - int(o.th->granule_frame(o.dec, ogg_int64_t(1) << i.keyframe_granule_shift));
    mWidth = int(i.pic_width);
    mHeight = int(i.pic_height);
    int rowPixels = mWidth;
    if (mPow2Stride) {
        // A width of 640 gives rows of 1024 pixels, a stride of 4096 bytes.
        rowPixels = 1;
        while (rowPixels < mWidth) rowPixels <<= 1;
    }
    mStride = rowPixels * 4;
    mFpsNum = int(i.fps_numerator);
    mFpsDen = int(i.fps_denominator);
    // A page's granule belongs to the last packet that ends on it, so the highest frame index plus
    // one is the frame count. If no page gives an index, the count is 0 and open refuses the clip.
    long last = -1;
    for (const auto& p : o.pages) last = std::max(last, o.frameOf(p.granule));
    mNumFrames = int(last + 1);
    // 300 frames at 30000/1001 frames per second last 10.01 seconds.
    mDuration = float(double(mNumFrames) * mFpsDen / mFpsNum);
    return true;
}

// Repositions the source and the Ogg state for target, and clears mEnded. It changes worker state
// without a lock, so only open or the worker holding the clip may call it.
void TheoraVideoClip::restartAt(long target) {
    Ogg& o = *mOgg;
    target = std::clamp<long>(target, 0, std::max(0, mNumFrames - 1));
    // The keyframe that the target frame is predicted from.
    long key = 0, previousKey = 0;
    bool found = false;
    for (const auto& p : o.pages) {
        long frame = o.frameOf(p.granule);
        if (frame < 0) continue;
        long k = o.keyframeOf(p.granule);
        if (frame >= target) {
            // For target 70, a page ending at frame 75 with keyframe 64 gives 64. Had its keyframe
            // been 72, that would come after the target, so the keyframe noted from the page
            // before is used.
            key = k <= target ? k : previousKey;
            found = true;
            break;
        }
        previousKey = k;
    }
    if (!found) key = previousKey;
    // Start after the last page whose last packet comes before the keyframe;
    // reading begins one completed packet earlier, so a packet spanning
    // several pages is read whole.
    int start = -1, before = -1;
    for (int i = 0; i < int(o.pages.size()); ++i) {
        const auto& p = o.pages[size_t(i)];
        if (p.granule < 0) continue;
        if (o.frameOf(p.granule) >= key) break;
        before = start;
        start = i;
    }
    // Buffered bytes and half-built packets from the old position must go, or they would be joined
    // to data from the new one.
    ogg_sync_reset(&o.sync);
    ogg_stream_reset_serialno(&o.stream, o.serial);
    if (start < 0) {
        mSource->seek(0);
        // No page ends before the keyframe, so reading starts at the top and only headers are
        // skipped.
        o.skipUntil = -2;
    } else {
        mSource->seek(before < 0 ? 0 : o.pages[size_t(before)].offset);
        o.skipUntil = o.pages[size_t(start)].granule;
    }
    o.skipping = true;
    mNextFrame = key;
    mShowFrom = target;
    mEnded = false;
}

// A waiting seek is work even for a dead clip, because decodeStep has to take it. An ended stream
// is work only when it can start over.
bool TheoraVideoClip::needsWork() {
    std::lock_guard lock(mLock);
    if (mSeekFrame >= 0) return true;
    if (int(mQueue.size()) >= mPrecache || mDead) return false;
    return !mEnded || mAutoRestart.load();
}

// Takes a waiting seek, starts a new pass if the stream has ended and may restart, then decodes
// until one frame is ready or the stream ends. mLock is held only for short exchanges, so the
// owner isn't blocked while a picture is decoded.
void TheoraVideoClip::decodeStep() {
    Ogg& o = *mOgg;
    unsigned generation;
    long seekFrame;
    {
        std::lock_guard lock(mLock);
        // Compared again once the frame is ready: a seek made in the meantime raises mGeneration,
        // and the frame then goes to the pool instead of the queue.
        generation = mGeneration;
        seekFrame = mSeekFrame;
        mSeekFrame = -1;
        if (seekFrame >= 0) mPass = mSeekPass;
    }
    if (seekFrame >= 0) {
        restartAt(seekFrame);
        mFramesThisPass = 0;
        std::lock_guard lock(mLock);
        // A seek revives a dead clip, since the new position gets its own chance to give frames.
        mDead = false;
    }
    if (mEnded) {
        std::lock_guard lock(mLock);
        if (!mAutoRestart.load() || mDead) return;
        if (mFramesThisPass == 0) { // a pass that gave nothing would spin
            mDead = true;
            return;
        }
    }
    if (mEnded) {
        ++mPass;
        mFramesThisPass = 0;
        restartAt(0);
    }
    for (;;) {
        if (!nextPacket()) {
            std::lock_guard lock(mLock);
            mEnded = true;
            return;
        }
        ogg_packet& op = o.packet;
        if (o.skipping) {
            if (o.skipUntil == -2) {
                // The first packet that isn't a header ends the skipping and goes on to be
                // decoded.
                if (o.th->packet_isheader(&op)) continue;
                o.skipping = false;
            } else {
                // libogg gives a granule only to the last packet ending on a page and -1 to the
                // others. The matching packet is itself skipped, and decoding begins with the one
                // after it.
                if (op.granulepos == o.skipUntil) o.skipping = false;
                continue;
            }
        }
        // Headers can still turn up here: when header pages carry granule 0 and skipUntil is 0,
        // the first header read already ends the skipping.
        if (o.th->packet_isheader(&op)) continue;
        ogg_int64_t granule = 0;
        o.th->decode_packetin(o.dec, &op, &granule); // a damaged packet still takes its frame slot
        const long number = mNextFrame++;
        ++mDecodedFrames;
        // Frames before the target are decoded because later ones are predicted from them, but
        // they aren't shown.
        if (number < mShowFrom) continue;
        if (number >= mNumFrames) { // more packets than the pages announced
            std::lock_guard lock(mLock);
            mEnded = true;
            return;
        }
        th_ycbcr_buffer yuv;
        // The number is already used up, so a picture that can't be fetched doesn't shift the
        // times of later ones.
        if (o.th->decode_ycbcr_out(o.dec, yuv) != 0) continue;
        std::unique_ptr<TheoraVideoFrame> frame;
        {
            std::lock_guard lock(mLock);
            if (!mPool.empty()) {
                frame = std::move(mPool.back());
                mPool.pop_back();
            }
        }
        if (!frame) frame = std::make_unique<TheoraVideoFrame>();
        const th_info& info = o.info;
        // 4:2:0 halves chroma both ways (1, 1), 4:2:2 only across (1, 0), and 4:4:4 not at all (0,
        // 0).
        const int xdec = (info.pixel_fmt & 1) ? 0 : 1;
        const int ydec = (info.pixel_fmt & 2) ? 0 : 1;
        const int px = int(info.pic_x), py = int(info.pic_y);
        const int cx0 = px >> xdec, cy0 = py >> ydec;
        // Counted from the first to the last chroma column touched, not as half the width: with px
        // = 1, a width of 4 and xdec = 1, columns 0 to 2 are needed, so cw is 3.
        const int cw = ((px + mWidth - 1) >> xdec) - cx0 + 1;
        const int ch = ((py + mHeight - 1) >> ydec) - cy0 + 1;
        frame->mWidth = mWidth;
        frame->mHeight = mHeight;
        frame->mStride = mStride;
        frame->mChromaShiftX = xdec;
        frame->mChromaShiftY = ydec;
        frame->mPicX = px;
        frame->mPicY = py;
        frame->mChromaWidth = cw;
        frame->mY.resize(size_t(mWidth) * mHeight);
        frame->mU.resize(size_t(cw) * ch);
        frame->mV.resize(size_t(cw) * ch);
        // The planes belong to the decoder, which reuses them for later packets, so the visible
        // part is copied out row by row, by the decoder's own stride.
        for (int y = 0; y < mHeight; ++y)
            std::memcpy(&frame->mY[size_t(y) * mWidth], yuv[0].data + (py + y) * yuv[0].stride + px, size_t(mWidth));
        for (int y = 0; y < ch; ++y) {
            std::memcpy(&frame->mU[size_t(y) * cw], yuv[1].data + (cy0 + y) * yuv[1].stride + cx0, size_t(cw));
            std::memcpy(&frame->mV[size_t(y) * cw], yuv[2].data + (cy0 + y) * yuv[2].stride + cx0, size_t(cw));
        }
        frame->mFrameNumber = number;
        // Each pass adds one duration, so times keep rising while the timer runs on. In pass 2 of
        // a 10 s clip at 30 frames per second, frame 30 is due at 2 * 10 + 1 = 21 s.
        frame->mTime = float(mPass * double(mDuration) + double(number) * mFpsDen / mFpsNum);
        convert(*frame, mOutputMode.load());
        ++mFramesThisPass;
        std::lock_guard lock(mLock);
        if (generation == mGeneration && mSeekFrame < 0)
            mQueue.push_back(std::move(frame));
        else
            mPool.push_back(std::move(frame));
        return;
    }
}

// Builds the pixels from the planes kept in the frame, so it serves both new frames and queued
// ones whose mode changes. Padding to the right of the picture isn't written.
void TheoraVideoClip::convert(TheoraVideoFrame& f, int mode) const {
    const YuvTables& t = Tables();
    f.mPixels.resize(size_t(f.mStride) * f.mHeight);
    f.mOutputMode = mode;
    const int cx0 = f.mPicX >> f.mChromaShiftX, cy0 = f.mPicY >> f.mChromaShiftY;
    for (int y = 0; y < f.mHeight; ++y) {
        uint8_t* out = f.mPixels.data() + size_t(y) * f.mStride;
        const uint8_t* yr = f.mY.data() + size_t(y) * f.mWidth;
        // The picture's offset is added before the shift to keep chroma aligned: with mPicY = 1
        // and a shift of 1, row 0 uses chroma row 0, and rows 1 and 2 use chroma row 1.
        const size_t crow = size_t(((f.mPicY + y) >> f.mChromaShiftY) - cy0) * f.mChromaWidth;
        for (int x = 0; x < f.mWidth; ++x, out += 4) {
            const int Y = yr[x];
            if (mode == TH_WHITE_LUMA) {
                out[0] = out[1] = out[2] = 255;
                // The same table stretches luma 16..235 to alpha 0..255, so video black is fully
                // transparent.
                out[3] = t.clamp(Y);
                continue;
            }
            const size_t c = crow + size_t(((f.mPicX + x) >> f.mChromaShiftX) - cx0);
            const int U = f.mU[c], V = f.mV[c];
            const uint8_t r = t.clamp(Y + t.vr[V]);
            const uint8_t g = t.clamp(Y + ((t.ug[U] + t.vg[V]) >> 16));
            const uint8_t b = t.clamp(Y + t.ub[U]);
            if (mode == TH_RGBA) {
                out[0] = r, out[1] = g, out[2] = b;
            } else {
                out[0] = b, out[1] = g, out[2] = r;
            }
            out[3] = 255;
        }
    }
}

// The count can exceed the frames really queued, so getNextFrame may still give null after it.
int TheoraVideoClip::getNumReadyFrames() {
    std::lock_guard lock(mLock);
    int ready = int(mQueue.size());
    // Once the stream has ended nothing more is coming: what is left is all
    // there will be, so a short video never keeps its owner waiting.
    if ((mEnded && !mAutoRestart.load()) || mDead) ready = std::max(ready, mPrecache);
    return ready;
}

void TheoraVideoClip::setAutoRestart(bool restart) {
    mAutoRestart = restart;
    // An ended clip has work again once restarting is allowed.
    mManager->wake();
}

// With auto-restart, the time is split into passes. For t = 25 in a 10 s clip at 30 frames per
// second, the pass is 2, the time within it 5 s and the frame 150, which decodeStep stamps with 25
// s again. A NaN or infinite time counts as 0.
void TheoraVideoClip::seek(float t) {
    if (!std::isfinite(t)) t = 0.0f;
    {
        std::lock_guard lock(mLock);
        while (!mQueue.empty()) {
            mPool.push_back(std::move(mQueue.front()));
            mQueue.pop_front();
        }
        ++mGeneration;
        double local = std::max(0.0, double(t));
        int pass = 0;
        if (mDuration > 0 && mAutoRestart.load()) {
            const double passes = std::floor(local / mDuration);
            if (passes > double(std::numeric_limits<int>::max())) {
                // Beyond the passes an int counts: the time within its pass, from the first.
                local = std::fmod(local, double(mDuration));
                // The timer has to follow, or the frames of pass 0 would lie far in its past.
                t = float(local);
            } else {
                pass = int(passes);
                local -= passes * double(mDuration);
            }
        }
        // Compared as a double, so a time however far past the end is the last frame.
        const double frame = std::floor(local * mFpsNum / mFpsDen + 1e-4);
        const long last = mNumFrames - 1;
        // The small amount added before the floor lets a product such as 149.99999 still count as
        // frame 150.
        mSeekFrame = frame >= double(last) ? last : std::max(0L, long(frame));
        mSeekPass = pass;
    }
    mTimer.seek(t);
    mManager->wake();
}

void TheoraVideoClip::update(float dt) { mTimer.update(dt); }

void TheoraVideoClip::setOutputMode(int mode) {
    if (mode != TH_RGBA && mode != TH_WHITE_LUMA && mode != TH_BGRA) return;
    if (mode == mOutputMode.load()) return;
    // Without this wait, a worker could finish a frame in the old mode and queue it after the loop
    // below had converted the others.
    mManager->holdClip(this);
    mOutputMode = mode;
    {
        std::lock_guard lock(mLock);
        for (auto& frame : mQueue) convert(*frame, mode);
    }
    mManager->releaseClip(this);
}

// With the timer at 1.00 and frames due at 0.96, 0.99 and 1.03, the first is dropped because the
// second is due too, and 0.99 is returned. It stays in the queue, so further calls can return it
// again until popFrame.
TheoraVideoFrame* TheoraVideoClip::getNextFrame() {
    bool dropped = false;
    TheoraVideoFrame* due = nullptr;
    {
        std::lock_guard lock(mLock);
        const float t = mTimer.getTime();
        while (!mQueue.empty()) {
            // The last frame of an ended stream stays, however old.
            const bool more = mQueue.size() > 1 || !mEnded.load() || mAutoRestart.load();
            // This catches a late frame with no due successor, which the overtaken test would let
            // through.
            const bool stale = mQueue.front()->mTime < t - 0.1f && more;
            const bool overtaken = mQueue.size() > 1 && mQueue[1]->mTime <= t + 1e-4f;
            if (!stale && !overtaken) break;
            mPool.push_back(std::move(mQueue.front()));
            mQueue.pop_front();
            dropped = true;
        }
        if (!mQueue.empty() && mQueue.front()->mTime <= t + 1e-4f) due = mQueue.front().get();
    }
    // The manager is called after mLock is released, as in seek and popFrame; no method here calls
    // it with that lock held.
    if (dropped) mManager->wake();
    return due;
}

// Removes the front frame whatever its due time, so call it only after getNextFrame gave one. The
// worker may refill the pooled frame at once, so the old pointer must not be used again.
void TheoraVideoClip::popFrame() {
    {
        std::lock_guard lock(mLock);
        if (mQueue.empty()) return;
        mPool.push_back(std::move(mQueue.front()));
        mQueue.pop_front();
    }
    mManager->wake();
}

bool TheoraVideoClip::isDone() {
    std::lock_guard lock(mLock);
    // A waiting seek will bring more frames, so an empty queue alone doesn't mean the end. A dead
    // clip is done even with auto-restart on.
    return mQueue.empty() && mSeekFrame < 0 && (mDead || (mEnded && !mAutoRestart.load()));
}
