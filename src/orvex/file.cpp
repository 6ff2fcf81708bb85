/*
 * Provides file access over POSIX descriptors and a stream buffer on top of it. Characters put
 * into BasicFileBuf collect in buf_ until overflow, sync or flush_buffer passes them to the file's
 * write; underflow refills the same buffer from the file's read. Both directions share one buffer
 * and one file position, and dir_ tells which of them is active, so flush_buffer has to run before
 * a change of direction, a seek or a close. FileBuf joins the buffer to a File of its own.
 * Failures come back as return values, with the system code kept in last_error_.
 */
#include <m/file.h>

#include <m/file_system.h>
#include <m/log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvex {

namespace {

std::size_t read_page_size() {
    long n = ::sysconf(_SC_PAGESIZE);
    return n > 0 ? static_cast<std::size_t>(n) : 4096;
}

} // namespace

AbstractFile::AbstractFile() { page_size(); }

AbstractFile::~AbstractFile() = default;

std::size_t AbstractFile::page_size() {
    static const std::size_t size = read_page_size();
    return size;
}

// mode_ changes only after open_impl succeeds, so open_impl must work from its argument: during
// the call mode_ still has its earlier value.
bool AbstractFile::open(const std::string& name, std::ios_base::openmode mode) {
    if (is_open()) return false;
    if (!open_impl(name, mode)) return false;
    mode_ = mode;
    return true;
}

bool AbstractFile::close() {
    if (!is_open()) return false;
    if (!close_impl()) return false;
    mode_ = std::ios_base::openmode{};
    return true;
}

// Gives the number of file bytes behind a range in memory. Text mode counts each newline twice,
// for the CR that read drops: "a\nb" is 3 characters but 4 bytes.
std::int64_t AbstractFile::text_size(const char* begin, const char* end) const {
    std::int64_t n = end - begin;
    if (binary()) return n;
    return n + std::count(begin, end, '\n');
}

// ---- File ----

File::File() : last_error_(-1) {}

// Closing has to happen here: once the base destructor runs, the virtual close_impl no longer
// reaches File.
File::~File() { close(); }

// Falls back to EIO when errno is 0, so that a recorded failure does not carry the code for
// success.
void File::record_error() { last_error_.set_code(errno ? errno : EIO); }

std::string File::error_text() const {
    std::string text(4096, '\0');
    text.resize(static_cast<std::size_t>(last_error_.describe(text.data(), 4096)));
    return text;
}

bool File::open_impl(const std::string& name, std::ios_base::openmode mode) {
    using std::ios_base;
    if (fd_ != -1) return false;
    // ate and binary do not affect the open flags: ate is handled by the lseek below, binary by
    // read and text_size. Of the other bits only the listed combinations are accepted; in | out |
    // app, for one, ends in EINVAL.
    ios_base::openmode access = mode & ~(ios_base::ate | ios_base::binary);
    int flags;
    // Plain out does not truncate, unlike std::filebuf: writing 3 bytes over a 10-byte file leaves
    // the last 7 in place. Only trunc empties the file.
    if (access == ios_base::in) flags = O_RDONLY;
    else if (access == ios_base::out || access == (ios_base::out | ios_base::app))
        flags = O_WRONLY | O_CREAT;
    else if (access == (ios_base::in | ios_base::out)) flags = O_RDWR | O_CREAT;
    else if (access == (ios_base::out | ios_base::trunc)) flags = O_WRONLY | O_CREAT | O_TRUNC;
    else if (access == (ios_base::in | ios_base::out | ios_base::trunc))
        flags = O_RDWR | O_CREAT | O_TRUNC;
    else {
        errno = EINVAL;
        flags = -1;
    }
    int fd = -1;
    if (flags != -1) fd = ::open(native_path(name).c_str(), flags | O_CLOEXEC, 0666);
    bool ok = fd != -1;
    if (ok && (mode & ios_base::ate) && ::lseek(fd, 0, SEEK_END) == -1) ok = false;
    if (ok) {
        // A folder opens for reading on POSIX; it is not a file.
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            ok = false;
        }
    }
    if (!ok) {
        // The error is recorded before the descriptor is closed, because close may overwrite
        // errno.
        record_error();
        if (fd != -1) ::close(fd);
        if (mode & ios_base::in) {
            ORVEX_LOG(io_warning_channel(), 1)
                << "'" << name << "' open failed: " << error_text() << std::endl;
        } else {
            ORVEX_LOG(io_error_channel(), 0)
                << "'" << name << "' open failed: " << error_text() << std::endl;
        }
        return false;
    }
    fd_ = fd;
    owns_ = true;
    ORVEX_LOG(io_info_channel(), 5) << "'" << name << "' file opened." << std::endl;
    return true;
}

// Borrows a descriptor: owns_ stays false, so close only forgets it and the caller still has to
// close it. mode_ is set here directly because open is bypassed.
bool File::attach(int fd, std::ios_base::openmode mode) {
    if (is_open() || fd < 0) return false;
    fd_ = fd;
    owns_ = false;
    mode_ = mode;
    return true;
}

bool File::close_impl() {
    if (fd_ == -1) return false;
    bool ok = true;
    if (owns_) ok = ::close(fd_) == 0;
    if (!ok) record_error();
    // The descriptor is given up even when close reports an error, so it is not closed a second
    // time.
    fd_ = -1;
    owns_ = false;
    return ok;
}

// Returns 0 for an empty file and also when nothing is open or fstat fails; callers cannot tell
// these apart.
std::int64_t File::size() {
    struct stat st;
    if (fd_ == -1 || ::fstat(fd_, &st) != 0) return 0;
    return st.st_size;
}

bool File::flush() {
    if (fd_ == -1) return false;
    // EINVAL and EROFS come from descriptors that cannot be synced at all, such as pipes, and
    // count as success.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        record_error();
        ORVEX_LOG(io_error_channel(), 0) << "flush failed: " << error_text() << std::endl;
        return false;
    }
    return true;
}

namespace {

// read(2) until count bytes or the end; -1 on error.
ssize_t read_fully(int fd, char* buf, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, buf + done, count - done);
        if (n < 0) {
            // A signal arriving before any data is no failure; the same request is repeated.
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

std::size_t File::read(void* buffer, std::size_t count) {
    if (fd_ == -1 || count == 0) return 0;
    char* buf = static_cast<char*>(buffer);
    ssize_t got = read_fully(fd_, buf, count);
    if (got < 0) {
        record_error();
        ORVEX_LOG(io_error_channel(), 0) << "reading failed: " << error_text() << std::endl;
        return 0;
    }
    std::size_t n = static_cast<std::size_t>(got);
    if (binary()) return n;

    // Text mode: CR LF becomes LF, Ctrl-Z ends the data.
    std::size_t out = 0;
    // Converts in place: out never passes i, so no unread byte is overwritten. The bytes "a\r\nb"
    // come out as "a\nb", and 3 is returned for 4 bytes read.
    for (std::size_t i = 0; i < n; ++i) {
        char c = buf[i];
        // Seeks back onto the Ctrl-Z itself, so the next read meets it again and returns 0. With n
        // = 5 and Ctrl-Z at i = 2, the position moves back by 3 and 2 characters are returned.
        if (c == 26) {
            ::lseek(fd_, -static_cast<off_t>(n - i), SEEK_CUR);
            return out;
        }
        if (c == '\r') {
            if (i + 1 < n) {
                if (buf[i + 1] == '\n') continue; // the LF follows
            } else {
                // The CR is the last byte of the block, so its partner may still be in the file.
                // One byte is read ahead: an LF completes the pair, any other byte is handed back
                // by the seek and the CR is kept.
                char next;
                ssize_t m = read_fully(fd_, &next, 1);
                if (m == 1 && next == '\n') {
                    buf[out++] = '\n';
                    return out;
                }
                if (m == 1) ::lseek(fd_, -1, SEEK_CUR);
            }
        }
        buf[out++] = c;
    }
    return out;
}

std::size_t File::write(const void* buffer, std::size_t count) {
    if (fd_ == -1) return 0;
    const char* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // open_impl does not pass O_APPEND, so append mode depends on this seek before each write,
        // including the repeats after a partial one.
        if (mode_ & std::ios_base::app) ::lseek(fd_, 0, SEEK_END);
        ssize_t n = ::write(fd_, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno; EIO gives the log a cause, and the break keeps the
            // loop from spinning.
            if (n == 0) errno = EIO;
            record_error();
            ORVEX_LOG(io_error_channel(), 0) << "writing failed: " << error_text() << std::endl;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// origin is 0 for the start, 1 for the current position, 2 for the end. Targets before the start
// of the file are refused up front for 0 and 2, without recording an error; for 1 that is left to
// lseek.
std::int64_t File::seek(std::int64_t offset, int origin) {
    if (fd_ == -1) return -1;
    int whence;
    switch (origin) {
    case 0:
        if (offset < 0) return -1;
        whence = SEEK_SET;
        break;
    case 1: whence = SEEK_CUR; break;
    case 2:
        if (size() + offset < 0) return -1;
        whence = SEEK_END;
        break;
    default: return -1;
    }
    off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (pos == -1) {
        record_error();
        return -1;
    }
    return pos;
}

namespace io {

// ---- BasicFileBuf ----

BasicFileBuf::BasicFileBuf() = default;

// Only a buffer allocated here is deleted; one handed in through setbuf stays with its caller.
BasicFileBuf::~BasicFileBuf() {
    if (is_open()) flush_buffer();
    if (owns_buf_) delete[] buf_;
}

// The old file must be flushed before file_ is replaced, since flush_buffer writes to file_. The
// file is not owned and has to outlive its use here.
void BasicFileBuf::attach(AbstractFile* file, const std::string& name) {
    if (is_open()) flush_buffer();
    reset_buffer();
    file_ = file;
    name_ = name;
}

const SystemErrorInfo* BasicFileBuf::error_info() const {
    return file_ ? file_->last_error() : nullptr;
}

bool BasicFileBuf::allocate() {
    if (buf_) return true;
    std::size_t page = AbstractFile::page_size();
    std::size_t size = std::max<std::size_t>(4096, page);
    // Rounds up to whole pages: a 4096-byte page gives 4096, a 16384-byte page gives 16384.
    size = (size + page - 1) / page * page;
    buf_ = new char[size];
    buf_size_ = size;
    owns_buf_ = true;
    return true;
}

std::streambuf* BasicFileBuf::setbuf(char* s, std::streamsize n) {
    // Ignored once the buffer is in use or one was allocated here, as the get and put areas may
    // point into it. A null pointer with size 0 asks for the smallest buffer, holding one
    // character at a time.
    if (in_use_ || (buf_ && owns_buf_)) return this;
    if (s && n > 0) {
        buf_ = s;
        buf_size_ = static_cast<std::size_t>(n);
        owns_buf_ = false;
    } else if (!s && n == 0) {
        buf_ = new char[1];
        buf_size_ = 1;
        owns_buf_ = true;
    }
    return this;
}

void BasicFileBuf::imbue(const std::locale& loc) {
    // Narrow characters pass unconverted; a new locale is taken only while
    // the buffer is not in use.
    if (!in_use_) std::streambuf::imbue(loc);
}

std::int64_t BasicFileBuf::unread_file_bytes() const {
    if (dir_ != Direction::reading || !file_) return 0;
    std::int64_t n = 0;
    if (in_putback_) {
        n += 1;
        n += file_->text_size(saved_gptr_, saved_egptr_);
    } else {
        n += file_->text_size(gptr(), egptr());
    }
    return n;
}

// Brings the file position in line with what the stream's user has seen, then drops both areas.
// Pending output is written; for input the file is moved back over what was read ahead: after 4096
// binary bytes read and 100 consumed, it seeks by -3996. The areas are cleared even if the write
// fails, so that output is lost and error_ stays set.
bool BasicFileBuf::flush_buffer() {
    bool ok = true;
    if (dir_ == Direction::writing && pptr() > pbase()) {
        std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        if (!file_ || file_->write(pbase(), n) != n) {
            ok = false;
            error_ = true;
        }
    } else if (dir_ == Direction::reading && file_) {
        std::int64_t unread = unread_file_bytes();
        if (unread) file_->seek(-unread, 1);
    }
    setp(nullptr, nullptr);
    setg(nullptr, nullptr, nullptr);
    in_putback_ = false;
    dir_ = Direction::none;
    return ok;
}

// Discards without writing, so pending output has to be flushed before. buf_ is kept for reuse,
// and clearing in_use_ lets imbue take effect again.
void BasicFileBuf::reset_buffer() {
    setp(nullptr, nullptr);
    setg(nullptr, nullptr, nullptr);
    in_putback_ = false;
    dir_ = Direction::none;
    error_ = false;
    in_use_ = false;
}

BasicFileBuf::int_type BasicFileBuf::overflow(int_type c) {
    if (!is_open() || error_ || !(file_->mode() & std::ios_base::out))
        return traits_type::eof();
    // Moves the file back to the first unread character, so that output starts where reading
    // stopped.
    if (dir_ == Direction::reading) flush_buffer();
    allocate();
    in_use_ = true;
    if (dir_ != Direction::writing) {
        dir_ = Direction::writing;
        setp(buf_, buf_ + buf_size_);
    }
    if (pptr() == epptr()) {
        std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        if (file_->write(pbase(), n) != n) {
            error_ = true;
            return traits_type::eof();
        }
        setp(buf_, buf_ + buf_size_);
    }
    // Called with eof there is nothing to store; not_eof reports success, as a plain eof would
    // mean failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

BasicFileBuf::int_type BasicFileBuf::underflow() {
    if (in_putback_) {
        // The put-back character is used up, so reading goes on in the saved get area before the
        // file is asked for more.
        in_putback_ = false;
        setg(saved_eback_, saved_gptr_, saved_egptr_);
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    }
    if (gptr() && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!is_open() || error_ || !(file_->mode() & std::ios_base::in)) return traits_type::eof();
    if (dir_ == Direction::writing && !flush_buffer()) return traits_type::eof();
    allocate();
    in_use_ = true;
    dir_ = Direction::reading;
    std::size_t n = file_->read(buf_, buf_size_);
    if (n == 0) {
        setg(buf_, buf_, buf_);
        return traits_type::eof();
    }
    setg(buf_, buf_, buf_ + n);
    return traits_type::to_int_type(*gptr());
}

BasicFileBuf::int_type BasicFileBuf::pbackfail(int_type c) {
    if (!is_open()) return traits_type::eof();
    bool is_eof = traits_type::eq_int_type(c, traits_type::eof());
    // Within the get area one step back is enough. A different character replaces the one in the
    // buffer only, not in the file.
    if (gptr() && eback() < gptr()) {
        gbump(-1);
        if (!is_eof && *gptr() != traits_type::to_char_type(c))
            *gptr() = traits_type::to_char_type(c);
        return is_eof ? traits_type::not_eof(c) : c;
    }
    if (is_eof || in_putback_ || dir_ == Direction::writing) return traits_type::eof();
    // At the start of the get area: use the one-character put-back area.
    saved_eback_ = eback();
    saved_gptr_ = gptr();
    saved_egptr_ = egptr();
    putback_ = traits_type::to_char_type(c);
    in_putback_ = true;
    dir_ = Direction::reading;
    setg(&putback_, &putback_, &putback_ + 1);
    return c;
}

std::streamsize BasicFileBuf::showmanyc() {
    if (!is_open() || dir_ == Direction::writing || error_ ||
        !(file_->mode() & std::ios_base::in))
        return -1;
    if (in_putback_) return egptr() - gptr();
    std::int64_t size = file_->size();
    std::int64_t pos = file_->seek(0, 1);
    if (pos < 0) return 0;
    // The file is ahead of the reader by the unread bytes, so they are taken off its position:
    // size 5000, position 4096 and 96 unread leave 1000 available.
    pos -= unread_file_bytes();
    return size > pos ? static_cast<std::streamsize>(size - pos) : 0;
}

// Hands pending output to the file but does not fsync it. While reading it does nothing, so
// characters read ahead stay in the buffer.
int BasicFileBuf::sync() {
    if (dir_ == Direction::writing && pptr() > pbase()) {
        std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        if (!file_ || file_->write(pbase(), n) != n) {
            error_ = true;
            return -1;
        }
        setp(buf_, buf_ + buf_size_);
    }
    return 0;
}

BasicFileBuf::pos_type BasicFileBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                             std::ios_base::openmode) {
    const pos_type bad = pos_type(off_type(-1));
    if (!is_open()) return bad;
    // A relative seek starts from the reader's or writer's own position, which must be worked out
    // before flush_buffer clears the areas. With the file at 4096 and 3996 bytes unread, logical
    // is 100, and a seek by +10 goes to 110. Even a seek by 0, as tellg makes, empties the buffer.
    std::int64_t logical = -1;
    if (dir == std::ios_base::cur) {
        std::int64_t file_pos = file_->seek(0, 1);
        if (file_pos < 0) return bad;
        logical = file_pos - unread_file_bytes();
        if (dir_ == Direction::writing) logical += pptr() - pbase();
    }
    if (!flush_buffer()) return bad;
    error_ = false;
    std::int64_t result;
    if (dir == std::ios_base::beg) result = file_->seek(off, 0);
    else if (dir == std::ios_base::end) result = file_->seek(off, 2);
    else result = logical + off < 0 ? -1 : file_->seek(logical + off, 0);
    return result < 0 ? bad : pos_type(off_type(result));
}

BasicFileBuf::pos_type BasicFileBuf::seekpos(pos_type pos, std::ios_base::openmode which) {
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

// ---- FileBuf ----

FileBuf::FileBuf() { attach(&file_); }

FileBuf::FileBuf(int fd, std::ios_base::openmode mode) {
    file_.attach(fd, mode);
    attach(&file_);
}

FileBuf::~FileBuf() {
    close();
    // The member file_ is destroyed before the base destructor runs, so the base must no longer
    // point at it.
    attach(nullptr);
}

FileBuf* FileBuf::open(const std::string& name, std::ios_base::openmode mode) {
    if (file_.is_open()) return nullptr;
    reset_buffer();
    if (!file_.open(name, mode)) return nullptr;
    return this;
}

bool FileBuf::close() {
    if (!file_.is_open()) return false;
    bool ok = flush_buffer();
    // file_.close() stands first so that it runs even when the flush failed; the result still
    // reports either failure.
    ok = file_.close() && ok;
    reset_buffer();
    return ok;
}

} // namespace io
} // namespace orvex
