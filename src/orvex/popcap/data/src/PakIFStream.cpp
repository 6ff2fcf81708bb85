/*
 * Lets standard stream code read a file opened through paklib. The stream attaches its buffer,
 * opens the path and shows failure as failbit. Small reads come from a block refilled on demand,
 * while bulk reads empty that block and then bypass it. The paklib position therefore runs ahead
 * of the reader by the unread part of the block.
 */
#include "orvex/popcap/PakIFStream.h"

#include "paklib/PakInterface.h"

#include <cstring>

namespace orvex::popcap {

bool PakIFStreamBuf::open(const std::string& path) {
    close();
    file_ = pak_open(path.c_str(), "rb");
    path_ = path;
    setg(buffer_, buffer_, buffer_);
    return file_ != nullptr;
}

void PakIFStreamBuf::close() {
    if (file_) pak_close(file_);
    file_ = nullptr;
    setg(buffer_, buffer_, buffer_);
}

PakIFStreamBuf::int_type PakIFStreamBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!file_) return traits_type::eof();
    const std::size_t n = pak_read(buffer_, 1, sizeof buffer_, file_);
    setg(buffer_, buffer_, buffer_ + n);
    return n ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

std::streamsize PakIFStreamBuf::xsgetn(char* s, std::streamsize n) {
    std::streamsize done = 0;
    // With 10 bytes buffered, a request for 100 copies 10 here and asks the file for 90; a request
    // for 4 never reaches the file.
    const std::streamsize buffered = std::min<std::streamsize>(egptr() - gptr(), n);
    if (buffered > 0) {
        std::memcpy(s, gptr(), static_cast<std::size_t>(buffered));
        gbump(static_cast<int>(buffered));
        done = buffered;
    }
    if (done < n && file_) {
        // Large blocks go straight from the package into the caller's memory.
        done += static_cast<std::streamsize>(
            pak_read(s + done, 1, static_cast<std::size_t>(n - done), file_));
    }
    return done;
}

PakIFStreamBuf::pos_type PakIFStreamBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                                 std::ios_base::openmode which) {
    if (!file_ || !(which & std::ios_base::in)) return pos_type(off_type(-1));
    // With the file at 4096 and 96 bytes unread the reader is at 4000, so a move of +10 becomes
    // -86 and lands on 4010.
    if (dir == std::ios_base::cur) {
        // The file is ahead of the reader by what is still buffered.
        off -= egptr() - gptr();
    }
    const int origin = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    // Empty the block only after its unread length has been used above.
    setg(buffer_, buffer_, buffer_);
    // Packaged files count an offset from the end backwards; disk files forwards.
    const bool backwards = origin == SEEK_END && file_->entry;
    if (pak_seek(file_, static_cast<std::int32_t>(backwards ? -off : off), origin) != 0)
        return pos_type(off_type(-1));
    return pos_type(off_type(pak_tell(file_)));
}

PakIFStreamBuf::pos_type PakIFStreamBuf::seekpos(pos_type pos, std::ios_base::openmode which) {
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

PakIFStream::PakIFStream(const std::string& path) {
    // Attaching the buffer also resets the stream state, so it has to come before failbit can be
    // set.
    init(&buf_);
    if (buf_.open(path))
        IStream::open();
    else
        setstate(failbit);
}

PakIFStream::~PakIFStream() { buf_.close(); }

} // namespace orvex::popcap
