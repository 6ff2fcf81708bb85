// Ogg Vorbis through libvorbisfile, reading through the file hooks.

#include "Decoders.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Sexy::detail {
namespace {

std::uint32_t page_serial(const unsigned char* page) {
    return std::uint32_t(page[14]) | std::uint32_t(page[15]) << 8 | std::uint32_t(page[16]) << 16 |
           std::uint32_t(page[17]) << 24;
}

// Whole pages through libogg's sync, as libvorbisfile finds them: bytes are
// skipped until a page whose checksum holds.
class PageSync {
public:
    PageSync() { ogg_sync_init(&mSync); }
    ~PageSync() { ogg_sync_clear(&mSync); }
    PageSync(const PageSync&) = delete;
    PageSync& operator=(const PageSync&) = delete;

    // The next whole page; false when the bytes given so far hold none.
    bool next(ogg_page& page) {
        for (;;) {
            const long more = ogg_sync_pageseek(&mSync, &page);
            if (more > 0) return true;
            if (more == 0) return false;
        }
    }
    bool give(const void* bytes, size_t size) {
        char* buffer = ogg_sync_buffer(&mSync, long(size));
        if (!buffer) return false;
        std::memcpy(buffer, bytes, size);
        return ogg_sync_wrote(&mSync, long(size)) == 0;
    }

private:
    ogg_sync_state mSync{};
};

// The file as libvorbisfile reads it. The end of the file, read once at
// open, is served from memory: the library reads the same bytes right after.
class Source {
public:
    explicit Source(HookedFile file) : mFile(std::move(file)) {}

    // The file itself, for reads of its own (the place is set again after).
    HookedFile& file() {
        mFilePos = -1;
        return mFile;
    }
    void keep_end(long from, std::vector<unsigned char> bytes) {
        mEndFrom = from;
        mEnd = std::move(bytes);
        mSize = from + long(mEnd.size());
    }

    size_t read(void* out, size_t bytes) {
        auto* to = static_cast<unsigned char*>(out);
        if (mEnd.empty()) return read_file(to, bytes);
        size_t done = 0;
        if (mPos < mEndFrom) {
            const size_t want = std::min(bytes, size_t(mEndFrom - mPos));
            done = read_file(to, want);
            if (done < want) return done;
        }
        const size_t at = size_t(mPos - mEndFrom);
        const size_t n = at < mEnd.size() ? std::min(bytes - done, mEnd.size() - at) : 0;
        if (n) std::memcpy(to + done, mEnd.data() + at, n);
        mPos += long(n);
        return done + n;
    }
    bool seek(long offset, int whence) {
        long base = 0;
        if (whence == SEEK_CUR) base = mPos;
        if (whence == SEEK_END) {
            if (mSize < 0 && mFile.seek(0, SEEK_END)) mSize = mFile.tell(), mFilePos = mSize;
            if (mSize < 0) return false;
            base = mSize;
        }
        if (offset > 0 ? base > 0x7fffffffL - offset : base + offset < 0) return false;
        mPos = base + offset;
        return true;
    }
    long tell() const { return mPos; }

private:
    size_t read_file(unsigned char* to, size_t bytes) {
        if (mFilePos != mPos) {
            if (!mFile.seek(mPos, SEEK_SET)) return 0;
            mFilePos = mPos;
        }
        const size_t got = mFile.read(to, bytes);
        mPos += long(got);
        mFilePos = mPos;
        return got;
    }

    HookedFile mFile;
    std::vector<unsigned char> mEnd;
    long mEndFrom = 0;
    long mSize = -1;
    long mPos = 0;
    long mFilePos = -1;
};

size_t hook_read(void* ptr, size_t size, size_t count, void* source) {
    if (size == 0) return 0;
    return static_cast<Source*>(source)->read(ptr, size * count) / size;
}

int hook_seek(void* source, ogg_int64_t offset, int whence) {
    if (offset > 0x7fffffff || offset < -0x7fffffff) return -1;
    return static_cast<Source*>(source)->seek(long(offset), whence) ? 0 : -1;
}

long hook_tell(void* source) { return static_cast<Source*>(source)->tell(); }

// Whether opening the file for seeking could make libvorbisfile look for
// later links, or the file is too odd to tell. It looks for them when the
// last page it finds, syncing from 64 KiB before the end (further back while
// that holds no page), belongs to none of the streams the file begins with
// (the run of first pages that begin a stream); it then reads the headers of
// every link and keeps what it read of a link whose headers are broken. Such
// files are streamed instead. Only the first pages and the end are read; the
// end is kept for the library. Every page header within the end's reach
// counts, also of pages the sync would skip, so the answer does not rest on
// where the library's sync lands.
bool has_later_link(Source& source) {
    HookedFile& file = source.file();
    std::vector<std::uint32_t> first;
    {
        PageSync sync;
        ogg_page page;
        unsigned char chunk[8192];
        if (!file.seek(0, SEEK_SET)) return true;
        for (bool more = true; more;) {
            const size_t got = file.read(chunk, sizeof chunk);
            if (got == 0 || !sync.give(chunk, got)) break;
            while (sync.next(page)) {
                if (!ogg_page_bos(&page)) {
                    more = false;
                    break;
                }
                first.push_back(std::uint32_t(ogg_page_serialno(&page)));
            }
        }
    }
    if (first.empty() || !file.seek(0, SEEK_END)) return true;
    const long end = file.tell();
    if (end < 0) return true;
    constexpr long kChunk = 65536;       // libvorbisfile's step back, past the longest page
    constexpr long kReach = 16 * kChunk; // further back, streamed without looking
    std::vector<unsigned char> tail;
    long from = end;
    for (bool any = false; !any && from > 0;) {
        const long to = from;
        from = std::max(0L, from - kChunk);
        if (end - from > kReach) return true;
        std::vector<unsigned char> chunk(size_t(to - from));
        if (!file.seek(from, SEEK_SET) || file.read(chunk.data(), chunk.size()) != chunk.size()) return true;
        tail.insert(tail.begin(), chunk.begin(), chunk.end());
        PageSync sync;
        ogg_page page;
        any = sync.give(tail.data(), tail.size()) && sync.next(page);
    }
    constexpr size_t kHeader = 27;
    for (size_t p = 0; p + kHeader <= tail.size(); ++p) {
        if (std::memcmp(&tail[p], "OggS", 4) != 0) continue;
        const size_t segments = tail[p + 26];
        if (p + kHeader + segments > tail.size()) continue;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += tail[p + kHeader + i];
        if (p + kHeader + segments + body > tail.size()) continue; // not whole before the end
        if (std::find(first.begin(), first.end(), page_serial(&tail[p])) == first.end()) return true;
    }
    source.keep_end(from, std::move(tail));
    return false;
}

class VorbisStream final : public PcmStream {
public:
    explicit VorbisStream(HookedFile file) : mSource(std::move(file)) {}
    ~VorbisStream() override {
        if (mOpen) ov_clear(&mVf);
    }

    bool open(std::string& error) {
        mSeekable = !has_later_link(mSource);
        if (!mSource.seek(0, SEEK_SET)) {
            error = "can't seek";
            return false;
        }
        return open_vorbis(error);
    }

    bool open_vorbis(std::string& error) {
        ov_callbacks callbacks{hook_read, mSeekable ? hook_seek : nullptr, nullptr, hook_tell};
        if (ov_open_callbacks(&mSource, &mVf, nullptr, 0, callbacks) != 0) {
            error = "not an Ogg Vorbis file";
            return false;
        }
        mOpen = true;
        vorbis_info* info = ov_info(&mVf, -1);
        if (!info || info->channels < 1 || info->channels > kMaxFileChannels || info->rate < 1 ||
            info->rate > kMaxFileRate) {
            error = "unsupported Vorbis stream";
            return false;
        }
        mFileChannels = info->channels;
        mRate = int(info->rate);
        mChannels = std::min(mFileChannels, 2);
        return true;
    }

    long read(int16_t* out, long frames) override {
        long done = 0;
        while (done < frames) {
            const long want = std::min<long>(frames - done, 4096);
            mWide.resize(size_t(want) * mFileChannels);
            int section = 0;
            long bytes = ov_read(&mVf, reinterpret_cast<char*>(mWide.data()),
                                 int(mWide.size() * sizeof(int16_t)), 0, 2, 1, &section);
            if (bytes == OV_HOLE) continue; // a gap in the data; decoding goes on
            if (bytes < 0) return done ? done : -1;
            if (bytes == 0) break;
            vorbis_info* info = ov_info(&mVf, section);
            if (!info || info->channels != mFileChannels || info->rate != mRate)
                break; // a chained stream of another shape ends this sound
            const long got = bytes / long(sizeof(int16_t) * mFileChannels);
            KeepFirstTwoChannels(mWide.data(), mFileChannels, out + done * mChannels, got);
            done += got;
        }
        return done;
    }

    bool seek(double seconds) override {
        if (mSeekable) {
            ogg_int64_t frame = ogg_int64_t(std::max(0.0, seconds) * mRate);
            return ov_pcm_seek(&mVf, frame) == 0;
        }
        // A streamed file can only start again from its beginning.
        if (seconds > 0.0) return false;
        ov_clear(&mVf);
        mOpen = false;
        std::string error;
        return mSource.seek(0, SEEK_SET) && open_vorbis(error);
    }

    long long length() const override {
        ogg_int64_t total = ov_pcm_total(const_cast<OggVorbis_File*>(&mVf), -1);
        return total < 0 ? -1 : total;
    }

private:
    Source mSource;
    OggVorbis_File mVf{};
    bool mOpen = false;
    bool mSeekable = true;
    int mFileChannels = 0;
    std::vector<int16_t> mWide;
};

} // namespace

std::unique_ptr<PcmStream> OpenVorbis(HookedFile file, std::string& error) {
    auto stream = std::make_unique<VorbisStream>(std::move(file));
    if (!stream->open(error)) return nullptr;
    return stream;
}

} // namespace Sexy::detail
