#pragma once
// Demo support for the game's files and configuration values: streams that
// record the bytes a run reads and give them back on playback, and recorded
// values captured or replaced at their first read.

#include <cstdint>
#include <cstdio>
#include <istream>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include <m/stream.h>

namespace orvex::popcap {

// A byte stream buffer over a disk file, the recorded bytes of that file, or both.
class DemoIFStreamBuf : public std::streambuf {
public:
    explicit DemoIFStreamBuf(const std::string& path);
    ~DemoIFStreamBuf() override;
    DemoIFStreamBuf(const DemoIFStreamBuf&) = delete;
    DemoIFStreamBuf& operator=(const DemoIFStreamBuf&) = delete;

    bool is_open() const { return mFile != nullptr || (mPlaying && mRecorded != nullptr); }
    // Reads n bytes by the demo rules; the count read.
    std::streamsize read_block(char* out, std::streamsize n);

protected:
    std::streamsize xsgetn(char* out, std::streamsize n) override;
    int_type underflow() override;
    int_type uflow() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    std::FILE* mFile = nullptr;
    std::vector<uint8_t>* mRecorded = nullptr;
    uint64_t mPos = 0;
    bool mPlaying = false;
    bool mRecording = false;
    int mPeek = -1; // a byte read ahead by underflow
};

// An object stream over one DemoIFStreamBuf; an open stream has checked the
// object-stream header (a file without one is read as a legacy stream).
class DemoIFStream : public orvex::io::IStream {
public:
    explicit DemoIFStream(const std::string& path);
    ~DemoIFStream() override;
    bool is_open() const { return mBuf.is_open(); }

private:
    DemoIFStreamBuf mBuf;
};

// Text forms of recorded values: floats "%0.2f", booleans "true"/"false",
// integers decimal.
std::string demo_value_text(float value);
std::string demo_value_text(bool value);
std::string demo_value_text(int32_t value);
bool demo_value_parse(const std::string& text, float& value);
bool demo_value_parse(const std::string& text, bool& value);
bool demo_value_parse(const std::string& text, int32_t& value);

// A recorded value's first read: while a demo is recorded, key's text is
// stored in it; while one is played, text becomes the recorded one. True
// only when text was replaced.
bool demo_recorded_text(const std::string& key, std::string& text);

} // namespace orvex::popcap
