// Helpers shared by the object-stream sources.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <streambuf>
#include <string>

namespace orvex::io {

// Writes text into buf the way describe does: at most size - 1 characters
// and a terminator; returns the length written.
inline int put_text(char* buf, int size, const char* text) {
    if (!buf || size <= 0)
        return 0;
    const int n = static_cast<int>(std::min<std::size_t>(std::strlen(text), size - 1));
    std::memcpy(buf, text, n);
    buf[n] = '\0';
    return n;
}

// Collects the data of one object record in memory, so that its length can
// be written in front of it without positioning the stream's own buffer.
class StagingBuf : public std::streambuf {
public:
    void reset() {
        data_.clear();
        pos_ = 0;
    }
    const std::string& data() const { return data_; }

    // What sputn does, without the virtual call.
    void put(const char* s, std::size_t count) {
        if (pos_ == data_.size()) {
            data_.append(s, count);
        } else {
            if (pos_ + count > data_.size())
                data_.resize(pos_ + count);
            std::memcpy(data_.data() + pos_, s, count);
        }
        pos_ += count;
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        put(s, static_cast<std::size_t>(n));
        return n;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (!(which & std::ios_base::out))
            return pos_type(off_type(-1));
        const off_type base = dir == std::ios_base::beg   ? 0
                              : dir == std::ios_base::cur ? static_cast<off_type>(pos_)
                                                          : static_cast<off_type>(data_.size());
        const off_type target = base + off;
        if (target < 0 || target > static_cast<off_type>(data_.size()))
            return pos_type(off_type(-1));
        pos_ = static_cast<std::size_t>(target);
        return pos_type(target);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

private:
    std::string data_;
    std::size_t pos_ = 0;
};

} // namespace orvex::io
