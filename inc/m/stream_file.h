// Object streams bound to a disk file: saved games, profiles, high scores and
// the other object-stream files. Users open them with the exception mask
// badbit + failbit + lossbit, so any failure, a skipped object included,
// throws orvex::io::Failure.
#pragma once

#include <functional>
#include <ios>
#include <string>

#include "m/file.h"
#include "m/file_system.h"
#include "m/stream.h"

namespace orvex::io {

inline constexpr std::uint32_t file_stream_exceptions = Stream::badbit | Stream::failbit | Stream::lossbit;

// The part of a file stream that holds its file buffer.
class FStreamMixin {
public:
    FileBuf& file_buf() { return file_buf_; }
    bool is_open() const { return file_buf_.is_open(); }

protected:
    FileBuf file_buf_;
};

class IFStream : public FStreamMixin, public IStream {
public:
    IFStream();
    explicit IFStream(const std::string& name, std::ios_base::openmode mode = std::ios_base::in,
                      std::uint32_t exception_mask = file_stream_exceptions);
    ~IFStream() override;

    // Closes what was open, resets the state, installs the mask, opens the
    // file and recognises its header (unless the stream is headerless).
    void open(const std::string& name, std::ios_base::openmode mode = std::ios_base::in,
              std::uint32_t exception_mask = file_stream_exceptions);
    void close();
};

class OFStream : public FStreamMixin, public OStream {
public:
    OFStream();
    explicit OFStream(const std::string& name,
                      std::ios_base::openmode mode = std::ios_base::out | std::ios_base::trunc,
                      std::uint32_t exception_mask = file_stream_exceptions);
    ~OFStream() override;

    // As IFStream::open, writing the header.
    void open(const std::string& name,
              std::ios_base::openmode mode = std::ios_base::out | std::ios_base::trunc,
              std::uint32_t exception_mask = file_stream_exceptions);
    // Flushes and closes the file.
    void close();
};

// Writes an object-stream file crash-safely: body writes into a stream held
// in memory (header written, the file streams' exception mask), and the
// bytes then replace the file through replace_file. A throwing body or a
// failed replace is logged and gives false; the old file stays whole.
bool write_stream_file(const std::string& path, const std::function<void(OStream&)>& body,
                       const ReplaceOptions& options = {});

} // namespace orvex::io
