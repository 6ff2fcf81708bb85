// Object streams read from packaged (or disk) files through the package layer.
#pragma once

#include <m/file.h>
#include <m/stream.h>

#include <string>

namespace paklib {
struct PackageFile;
}

namespace orvex::popcap {

// A read-only byte stream buffer over one file of the package layer.
class PakIFStreamBuf : public io::StreamBufEx {
public:
    PakIFStreamBuf() = default;
    ~PakIFStreamBuf() override { close(); }
    PakIFStreamBuf(const PakIFStreamBuf&) = delete;
    PakIFStreamBuf& operator=(const PakIFStreamBuf&) = delete;

    bool open(const std::string& path);
    void close();
    bool is_open() const { return file_ != nullptr; }
    const char* description() const override { return path_.c_str(); }
    bool allows_read_ahead() const override { return true; }

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    paklib::PackageFile* file_ = nullptr;
    std::string path_;
    char buffer_[4096];
};

// An object input stream over a packaged file; failbit is set when the file
// cannot be opened, otherwise the stream header is recognised.
class PakIFStream : public io::IStream {
public:
    explicit PakIFStream(const std::string& path);
    ~PakIFStream() override;

private:
    PakIFStreamBuf buf_;
};

} // namespace orvex::popcap
