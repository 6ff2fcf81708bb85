// The library's file abstraction over POSIX file descriptors and the buffered
// stream buffers the object-stream files sit on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ios>
#include <streambuf>
#include <string>

#include <m/exception.h>

namespace orvex {

// Operations of a file; a file that is not open has mode 0.
class AbstractFile {
public:
    AbstractFile();
    AbstractFile(const AbstractFile&) = delete;
    AbstractFile& operator=(const AbstractFile&) = delete;
    virtual ~AbstractFile();

    virtual bool open_impl(const std::string& name, std::ios_base::openmode mode) = 0;
    virtual bool close_impl() = 0;
    virtual std::int64_t size() = 0;
    virtual bool flush() = 0;
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    virtual std::size_t write(const void* buffer, std::size_t count) = 0;
    // origin 0 begin, 1 current, 2 end; the new position or -1.
    virtual std::int64_t seek(std::int64_t offset, int origin) = 0;
    virtual const SystemErrorInfo* last_error() const = 0;

    // open_impl, storing the mode on success.
    bool open(const std::string& name, std::ios_base::openmode mode);
    // close_impl when open; a file whose close failed still counts as open.
    bool close();
    std::ios_base::openmode mode() const { return mode_; }
    bool is_open() const { return mode_ != std::ios_base::openmode{}; }
    bool binary() const { return (mode_ & std::ios_base::binary) != 0; }
    // Bytes a memory range takes in the file: its length, plus one per line
    // feed in text mode (each stands for CR LF).
    std::int64_t text_size(const char* begin, const char* end) const;

    // The system page size, read once (4096 when the system reports 0).
    static std::size_t page_size();

protected:
    std::ios_base::openmode mode_{};
};

// A disk file on a POSIX descriptor. Text mode turns CR LF into LF on reading
// and ends the data at a Ctrl-Z byte.
class File : public AbstractFile {
public:
    File();
    ~File() override;

    bool open_impl(const std::string& name, std::ios_base::openmode mode) override;
    bool close_impl() override;
    std::int64_t size() override;
    bool flush() override;
    std::size_t read(void* buffer, std::size_t count) override;
    std::size_t write(const void* buffer, std::size_t count) override;
    std::int64_t seek(std::int64_t offset, int origin) override;
    const SystemErrorInfo* last_error() const override { return &last_error_; }

    // Adopts an open descriptor without owning it.
    bool attach(int fd, std::ios_base::openmode mode);
    int handle() const { return fd_; }

private:
    void record_error();
    std::string error_text() const;

    int fd_ = -1;
    bool owns_ = false;
    SystemErrorInfo last_error_;
};

namespace io {

// A stream buffer that can tell what went wrong and what it reads or writes.
class StreamBufEx : public std::streambuf {
public:
    virtual const SystemErrorInfo* error_info() const { return nullptr; }
    virtual const char* description() const { return ""; }
    // Whether an object stream may read ahead and seek back by what it did
    // not use: the buffer seeks exactly and reads whatever it has.
    virtual bool allows_read_ahead() const { return false; }
};

// A buffered stream buffer over an attached file (not owned).
class BasicFileBuf : public StreamBufEx {
public:
    BasicFileBuf();
    ~BasicFileBuf() override;
    BasicFileBuf(const BasicFileBuf&) = delete;
    BasicFileBuf& operator=(const BasicFileBuf&) = delete;

    void attach(AbstractFile* file, const std::string& name = std::string());
    AbstractFile* file() const { return file_; }
    bool is_open() const { return file_ && file_->is_open(); }

    const SystemErrorInfo* error_info() const override;
    const char* description() const override { return name_.c_str(); }
    bool allows_read_ahead() const override { return true; }

protected:
    std::streambuf* setbuf(char* s, std::streamsize n) override;
    int_type overflow(int_type c) override;
    int_type underflow() override;
    int_type pbackfail(int_type c) override;
    std::streamsize showmanyc() override;
    int sync() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
    void imbue(const std::locale& loc) override;

    // Writes a pending put area and drops the get area; false on failure.
    bool flush_buffer();
    void reset_buffer();

private:
    enum class Direction { none, reading, writing };

    bool allocate();
    std::int64_t unread_file_bytes() const;

    AbstractFile* file_ = nullptr;
    std::string name_;
    char* buf_ = nullptr;
    std::size_t buf_size_ = 0;
    bool owns_buf_ = false;
    bool in_use_ = false;
    Direction dir_ = Direction::none;
    bool error_ = false;
    char putback_ = 0;
    bool in_putback_ = false;
    char* saved_eback_ = nullptr;
    char* saved_gptr_ = nullptr;
    char* saved_egptr_ = nullptr;
};

// A file buffer with its own file.
class FileBuf : public BasicFileBuf {
public:
    FileBuf();
    // Attaches an open descriptor (not owned).
    FileBuf(int fd, std::ios_base::openmode mode);
    ~FileBuf() override;

    FileBuf* open(const std::string& name, std::ios_base::openmode mode);
    // Flushes a pending put area, closes the file, resets the buffer.
    bool close();

private:
    File file_;
};

} // namespace io
} // namespace orvex
