// Our own RIFF WAVE reader: PCM, 8 or 16 bits, any rate and channel count.
// Every chunk is bounded by the file's real size before anything is read or
// allocated, so damaged or hostile headers are refused.

#include "Decoders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Sexy::detail {
namespace {

// The top byte is widened first, since shifting a value of 128 or more by 24 would not fit an int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

class WavStream final : public PcmStream {
public:
    // The file must already stand at dataOffset; the constructor doesn't seek.
    WavStream(HookedFile file, int rate, int channels, int bits, long dataOffset, long long frames)
        : mFile(std::move(file)), mFileChannels(channels), mBits(bits), mDataOffset(dataOffset),
          mFrames(frames) {
        mRate = rate;
        mChannels = std::min(channels, 2);
    }

    long read(int16_t* out, long frames) override {
        // Stops at the end of the data chunk, so that chunks after it are not played as sound.
        frames = long(std::min<long long>(frames, mFrames - mPos));
        if (frames <= 0) return 0;
        const int bytesPerFrame = mFileChannels * mBits / 8;
        mRaw.resize(size_t(frames) * bytesPerFrame);
        size_t got = mFile.read(mRaw.data(), mRaw.size());
        // Only whole frames count: 10 bytes of 4-byte frames give 2. With none at all the result
        // is -1, because 0 would pass for the normal end.
        long whole = long(got / bytesPerFrame);
        if (whole < frames) {
            // The data chunk was checked against the file size, so a short
            // read means the file changed or can't be read.
            if (whole == 0) return -1;
            frames = whole;
        }
        mWide.resize(size_t(frames) * mFileChannels);
        const uint8_t* p = mRaw.data();
        if (mBits == 8) {
            // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            for (size_t i = 0; i < mWide.size(); ++i) mWide[i] = int16_t((int(p[i]) - 128) << 8);
        } else {
            for (size_t i = 0; i < mWide.size(); ++i) mWide[i] = int16_t(le16(p + 2 * i));
        }
        KeepFirstTwoChannels(mWide.data(), mFileChannels, out, frames);
        mPos += frames;
        return frames;
    }

    bool seek(double seconds) override {
        // At 44100 Hz, 1.5 seconds is frame 66150, which in 16-bit stereo lies 264600 bytes into
        // the data. Times past the end land on mFrames, where the next read returns 0.
        long long frame = std::clamp<long long>((long long)(seconds * mRate), 0, mFrames);
        const long bytesPerFrame = mFileChannels * mBits / 8;
        if (!mFile.seek(mDataOffset + long(frame * bytesPerFrame), SEEK_SET)) return false;
        // Set only once the file has moved, so a failed seek leaves the old count.
        mPos = frame;
        return true;
    }

    long long length() const override { return mFrames; }

private:
    HookedFile mFile;
    int mFileChannels;
    int mBits;
    long mDataOffset;
    long long mFrames;
    // Frames already read, counted from the start of the data; read and seek keep it in step with
    // the file.
    long long mPos = 0;
    std::vector<uint8_t> mRaw;
    std::vector<int16_t> mWide;
};

} // namespace

// Expects the file at its start. Walks the chunks until it has both a format and a data chunk, in
// either order, and on failure returns null with the reason in error.
std::unique_ptr<PcmStream> OpenWav(HookedFile file, std::string& error) {
    const long fileSize = file.size();
    uint8_t head[12];
    if (fileSize < 12 || file.read(head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return nullptr;
    }
    bool haveFormat = false;
    int channels = 0, rate = 0, bits = 0, blockAlign = 0;
    long dataOffset = -1;
    long long dataBytes = 0;
    long pos = 12;
    while (pos + 8 <= fileSize && (!haveFormat || dataOffset < 0)) {
        uint8_t chunk[8];
        if (!file.seek(pos, SEEK_SET) || file.read(chunk, 8) != 8) break;
        const uint32_t size = le32(chunk + 4);
        const long body = pos + 8;
        // Holds for skipped chunks too. It also keeps the step to the next chunk within range of
        // long, as size can't exceed what is left of the file.
        if (static_cast<long long>(size) > fileSize - body) {
            error = "chunk larger than the file";
            return nullptr;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t fmt[40] = {};
            if (size < 16 || file.read(fmt, std::min<size_t>(size, sizeof fmt)) < 16) {
                error = "short format chunk";
                return nullptr;
            }
            int tag = le16(fmt);
            // The extensible form keeps the real tag in the first two bytes of that GUID, at
            // offset 24.
            if (tag == 0xFFFE && size >= 40) tag = le16(fmt + 24); // extensible: sub-format GUID
            channels = le16(fmt + 2);
            // Capped so that a huge rate doesn't turn negative as an int.
            rate = int(std::min<uint32_t>(le32(fmt + 4), 0x7fffffff));
            blockAlign = le16(fmt + 12);
            bits = le16(fmt + 14);
            if (tag != 1) {
                error = "not PCM";
                return nullptr;
            }
            if (bits != 8 && bits != 16) {
                error = "unsupported sample size";
                return nullptr;
            }
            if (channels < 1 || channels > kMaxFileChannels || rate < 1 || rate > kMaxFileRate ||
                blockAlign != channels * bits / 8) {
                error = "bad format chunk";
                return nullptr;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            dataOffset = body;
            dataBytes = size;
        }
        // Chunks are padded to an even length: a body at 20 with size 5 puts the next chunk at 26.
        pos = body + long(size) + long(size & 1);
    }
    if (!haveFormat || dataOffset < 0) {
        error = haveFormat ? "no data chunk" : "no format chunk";
        return nullptr;
    }
    // The walk may have ended in a later format chunk, and WavStream reads from wherever the file
    // stands.
    if (!file.seek(dataOffset, SEEK_SET)) {
        error = "can't seek to the data";
        return nullptr;
    }
    // The division drops a cut-off last frame: 1002 bytes at 4 per frame give 250 frames.
    return std::make_unique<WavStream>(std::move(file), rate, channels, bits, dataOffset,
                                       dataBytes / blockAlign);
}

} // namespace Sexy::detail
