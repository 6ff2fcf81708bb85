// MP3 through libmpg123, reading through the file hooks.

#include "Decoders.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace Sexy::detail {
namespace {

// The handle is the address of the stream's mFile, given to libmpg123 in open().
mpg123_ssize_t hook_read(void* handle, void* buffer, size_t bytes) {
    return mpg123_ssize_t(static_cast<HookedFile*>(handle)->read(buffer, bytes));
}

off_t hook_seek(void* handle, off_t offset, int whence) {
    auto* file = static_cast<HookedFile*>(handle);
    // Offsets are held to the range of a 32-bit long, as the file's seek takes a long. libmpg123
    // expects the new position back, as from lseek, or -1.
    if (offset > 0x7fffffff || offset < -0x7fffffff || !file->seek(long(offset), whence)) return -1;
    return off_t(file->tell());
}

// Decodes an MP3 to 16-bit frames at the file's own rate and channel count. libmpg123 keeps a
// pointer to mFile, so the object must not move once opened. The destructor closes the handle in
// its body, while mFile still exists.
class Mp3Stream final : public PcmStream {
public:
    explicit Mp3Stream(HookedFile file) : mFile(std::move(file)) {}
    ~Mp3Stream() override {
        if (mHandle) {
            mpg123_close(mHandle);
            mpg123_delete(mHandle);
        }
    }

    bool open(std::string& error) {
        static std::once_flag once;
        // The library is initialised once per process, even when several threads open files
        // together.
        std::call_once(once, [] { mpg123_init(); });
        int err = MPG123_OK;
        mHandle = mpg123_new(nullptr, &err);
        if (!mHandle) {
            error = "mpg123 unavailable";
            return false;
        }
        mpg123_param(mHandle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // First every rate the library knows is allowed, but only as signed 16-bit, so the file's
        // own rate comes through without resampling.
        mpg123_format_none(mHandle);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(mHandle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_replace_reader_handle(mHandle, hook_read, hook_seek, nullptr) != MPG123_OK ||
            mpg123_open_handle(mHandle, &mFile) != MPG123_OK) {
            error = "can't open MP3 stream";
            return false;
        }
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(mHandle, &rate, &channels, &encoding) != MPG123_OK || rate < 1 ||
            channels < 1 || channels > 2) {
            error = "not an MP3 file";
            return false;
        }
        // From here only the format just found is allowed, the one mRate and mChannels describe.
        mpg123_format_none(mHandle);
        mpg123_format(mHandle, rate, channels, MPG123_ENC_SIGNED_16);
        mRate = int(rate);
        mChannels = channels;
        return true;
    }

    // Returns the frames delivered, 0 at the end, or -1 when decoding fails before this call has
    // delivered any. If it fails later, the frames so far are returned and the next read gives 0.
    long read(int16_t* out, long frames) override {
        long done = 0;
        while (done < frames && !mEnded) {
            size_t got = 0;
            const size_t want = size_t(frames - done) * mChannels * sizeof(int16_t);
            int rc = mpg123_read(mHandle, reinterpret_cast<unsigned char*>(out + done * mChannels),
                                 want, &got);
            // Counted before the result code is looked at, since data can arrive along with it. In
            // stereo 4608 bytes are 1152 frames.
            done += long(got / (mChannels * sizeof(int16_t)));
            if (rc == MPG123_DONE) {
                mEnded = true;
            } else if (rc == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0, encoding = 0;
                mpg123_getformat(mHandle, &rate, &channels, &encoding);
                // The first format notice normally repeats what open() found and reading goes on.
                // A real change ends the stream, because callers took the rate and channels once.
                if (rate != mRate || channels != mChannels) mEnded = true;
            } else if (rc != MPG123_OK) {
                if (done == 0) return -1;
                mEnded = true;
            } else if (got == 0) {
                mEnded = true; // no progress: treat as the end
            }
        }
        return done;
    }

    bool seek(double seconds) override {
        off_t frame = off_t(std::max(0.0, seconds) * mRate);
        if (mpg123_seek(mHandle, frame, SEEK_SET) < 0) return false;
        // Cleared only after a successful seek, so a song that reached its end can be read again
        // when it loops.
        mEnded = false;
        return true;
    }

    long long length() const override {
        off_t total = mpg123_length(mHandle);
        // An unknown length is -1; MusicStream wraps positions only for lengths above 0.
        return total < 0 ? -1 : (long long)total;
    }

private:
    HookedFile mFile;
    mpg123_handle* mHandle = nullptr;
    bool mEnded = false;
};

} // namespace

std::unique_ptr<PcmStream> OpenMp3(HookedFile file, std::string& error) {
    // The stream is put on the heap before open() hands out the address of its file. If opening
    // fails, its destructor releases the handle.
    auto stream = std::make_unique<Mp3Stream>(std::move(file));
    if (!stream->open(error)) return nullptr;
    return stream;
}

} // namespace Sexy::detail
