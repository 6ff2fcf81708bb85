// Ogg Vorbis through libvorbisfile, reading through the file hooks.

#include "Decoders.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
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

class VorbisStream final : public PcmStream {
public:
    explicit VorbisStream(HookedFile file) : mFile(std::move(file)) {}
    ~VorbisStream() override {
        if (mOpen) ov_clear(&mVf);
    }

    bool open(std::string& error) {
        ov_callbacks callbacks{hook_read, hook_seek, nullptr, hook_tell};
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
        ogg_int64_t frame = ogg_int64_t(std::max(0.0, seconds) * mRate);
        return ov_pcm_seek(&mVf, frame) == 0;
    }

    long long length() const override {
        ogg_int64_t total = ov_pcm_total(const_cast<OggVorbis_File*>(&mVf), -1);
        return total < 0 ? -1 : total;
    }

private:
    HookedFile mFile;
    OggVorbis_File mVf{};
    bool mOpen = false;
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
