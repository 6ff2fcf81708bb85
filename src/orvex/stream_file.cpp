/*
 * Ties object streams to files in two ways. The stream classes own a file buffer, hand it to their
 * base in the constructor, and on opening run the base's open step only once the buffer has
 * opened. The free function at the end instead builds the whole output in memory and passes it on
 * for replacement in one call.
 */
#include "m/stream_file.h"

#include "m/log.h"

#include <exception>
#include <sstream>

namespace orvex::io {

namespace {

// The failure of opening: the system error with the file name as context.
void fail_open(Stream& stream, const std::string& name, const FileBuf& buf) {
    const ErrorInfo info(name.c_str(), buf.error_info());
    stream.setstate(Stream::failbit, &info);
}

} // namespace

IFStream::IFStream() { init(&file_buf_); }

IFStream::IFStream(const std::string& name, std::ios_base::openmode mode, std::uint32_t exception_mask) {
    init(&file_buf_);
    open(name, mode, exception_mask);
}

IFStream::~IFStream() { file_buf_.close(); }

void IFStream::open(const std::string& name, std::ios_base::openmode mode, std::uint32_t exception_mask) {
    if (file_buf_.is_open()) {
        file_buf_.close();
        IStream::close();
    }
    // State left by the previous file is dropped first, and the new mask is set before the buffer
    // opens, so it already governs a failure reported by fail_open.
    clear();
    exceptions(exception_mask);
    forget_position();
    if (!file_buf_.open(name, mode | std::ios_base::in | std::ios_base::binary)) {
        fail_open(*this, name, file_buf_);
        return;
    }
    if (!(flags() & headerless))
        IStream::open();
}

void IFStream::close() {
    file_buf_.close();
    IStream::close();
}

OFStream::OFStream() { init(&file_buf_); }

OFStream::OFStream(const std::string& name, std::ios_base::openmode mode, std::uint32_t exception_mask) {
    init(&file_buf_);
    open(name, mode, exception_mask);
}

OFStream::~OFStream() { file_buf_.close(); }

void OFStream::open(const std::string& name, std::ios_base::openmode mode, std::uint32_t exception_mask) {
    if (file_buf_.is_open()) {
        file_buf_.close();
        OStream::close();
    }
    clear();
    exceptions(exception_mask);
    if (!file_buf_.open(name, mode | std::ios_base::out | std::ios_base::binary)) {
        fail_open(*this, name, file_buf_);
        return;
    }
    if (!(flags() & headerless))
        OStream::open();
}

void OFStream::close() {
    // A file that isn't open counts as success. The result is kept until the base has closed too,
    // so reporting a failure can't skip that step.
    const bool ok = !file_buf_.is_open() || file_buf_.close();
    OStream::close();
    if (!ok) {
        const TextualErrorInfo info("Failed to write the end of the file.");
        setstate(failbit, &info);
    }
}

// The path goes to replace_file only after body and close finish without throwing. Exceptions not
// derived from std::exception pass through to the caller.
bool write_stream_file(const std::string& path, const std::function<void(OStream&)>& body,
                       const ReplaceOptions& options) {
    std::stringbuf bytes(std::ios_base::out | std::ios_base::binary);
    try {
        OStream os(&bytes);
        os.exceptions(file_stream_exceptions);
        os.open();
        body(os);
        os.close();
    } catch (const std::exception& e) {
        ORVEX_LOG(general_error_channel()) << "cannot write \"" << path << "\": " << e.what() << std::endl;
        return false;
    }
    return replace_file(path, bytes.view(), options);
}

} // namespace orvex::io
