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

size_t hook_read(void* ptr, size_t size, size_t count, void* source) {
    if (size == 0) return 0;
    return static_cast<HookedFile*>(source)->read(ptr, size * count) / size;
}

int hook_seek(void* source, ogg_int64_t offset, int whence) {
    if (offset > 0x7fffffff || offset < -0x7fffffff) return -1;
    return static_cast<HookedFile*>(source)->seek(long(offset), whence) ? 0 : -1;
}

long hook_tell(void* source) { return static_cast<HookedFile*>(source)->tell(); }

std::uint32_t page_serial(const unsigned char* page) {
    return std::uint32_t(page[14]) | std::uint32_t(page[15]) << 8 | std::uint32_t(page[16]) << 16 |
           std::uint32_t(page[17]) << 24;
}

// Whether the file holds more than one link: its last page belongs to none of
// the streams its first pages begin. Opening such a file for seeking,
// libvorbisfile reads the headers of every link and keeps what it read of a
// link whose headers are broken, so chained files are streamed instead. Only
// the first and the last pages are read.
bool has_later_link(HookedFile& file) {
    constexpr size_t kChunk = 8192;
    constexpr size_t kReach = 65536 + kChunk; // past the longest page
    constexpr size_t kHeader = 18;            // up to the serial number
    std::vector<unsigned char> buffer;
    std::vector<std::uint32_t> first;
    for (bool done = false; !done && buffer.size() < kReach;) {
        const size_t had = buffer.size();
        buffer.resize(had + kChunk);
        const size_t got = file.read(buffer.data() + had, kChunk);
        buffer.resize(had + got);
        first.clear();
        for (size_t p = 0; p + kHeader <= buffer.size(); ++p) {
            if (std::memcmp(&buffer[p], "OggS", 4) != 0) continue;
            if ((buffer[p + 5] & 0x02) == 0) {
                done = true;
                break;
            }
            first.push_back(page_serial(&buffer[p]));
        }
        if (got == 0) break;
    }
    if (first.empty() || !file.seek(0, SEEK_END)) return false;
    const long end = file.tell();
    for (size_t back = kChunk;; back += kChunk) {
        const long from = std::max(0L, end - long(back));
        if (end < 0 || !file.seek(from, SEEK_SET)) return false;
        buffer.resize(size_t(end - from));
        const size_t got = file.read(buffer.data(), buffer.size());
        for (size_t p = got >= kHeader ? got - kHeader + 1 : 0; p-- > 0;)
            if (std::memcmp(&buffer[p], "OggS", 4) == 0)
                return std::find(first.begin(), first.end(), page_serial(&buffer[p])) == first.end();
        if (from == 0 || back >= kReach) return false;
    }
}

class VorbisStream final : public PcmStream {
public:
    explicit VorbisStream(HookedFile file) : mFile(std::move(file)) {}
    ~VorbisStream() override {
        if (mOpen) ov_clear(&mVf);
    }

    bool open(std::string& error) {
        mSeekable = !has_later_link(mFile);
        if (!mFile.seek(0, SEEK_SET)) {
            error = "can't seek";
            return false;
        }
        return open_vorbis(error);
    }

    bool open_vorbis(std::string& error) {
        ov_callbacks callbacks{hook_read, mSeekable ? hook_seek : nullptr, nullptr, hook_tell};
        if (ov_open_callbacks(&mFile, &mVf, nullptr, 0, callbacks) != 0) {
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
        return mFile.seek(0, SEEK_SET) && open_vorbis(error);
    }

    long long length() const override {
        ogg_int64_t total = ov_pcm_total(const_cast<OggVorbis_File*>(&mVf), -1);
        return total < 0 ? -1 : total;
    }

private:
    HookedFile mFile;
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
