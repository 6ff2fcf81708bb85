// Demo recording and playback: the bit buffer's records, the demo file and
// the recorded files and values.

#include <m/error_report.h>
#include <m/file_system.h>
#include <m/log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "sexy/DemoFile.h"
#include "sexy/SexyAppBase.h"
#include "sexy/WidgetManager.h"

namespace Sexy {

namespace {

constexpr uint32_t kDemoMagic = 0x42BEEF78;
constexpr uint32_t kDemoVersion = 3;
constexpr char kStreamMagic[] = "orvex::io::Stream"; // 17 bytes, no terminator written
constexpr uint32_t kStreamFlags = 2;                  // with_lengths
// When a count field holds this value, the real count is in the next four bytes; only the marker
// list is read that way.
constexpr uint32_t kCountMarker = 0xFFFFFFFE;
// 1 GiB; read_demo_file refuses anything larger before it allocates memory for the contents.
constexpr size_t kMaxDemoFile = size_t(1) << 30;

// The demo file's fields, into a byte sink.
class ByteWriter {
public:
    virtual ~ByteWriter() = default;
    // Lowest byte first whatever the host's byte order: kDemoMagic goes out as 78 EF BE 42.
    void u32(uint32_t v) {
        uint8_t b[4];
        for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i));
        put(b, 4);
    }
    void bytes(const void* data, size_t n) { put(static_cast<const uint8_t*>(data), n); }
    // The length goes first and no terminator follows, so a text may hold zero bytes.
    void text(const std::string& s) {
        u32(uint32_t(s.size()));
        bytes(s.data(), s.size());
    }
    void block(const std::vector<uint8_t>& b) {
        u32(uint32_t(b.size()));
        bytes(b.data(), b.size());
    }

protected:
    // The only step that differs between sinks. Both the normal save and the crash save run
    // write_demo_records over it, so their files share one layout.
    virtual void put(const uint8_t* data, size_t n) = 0;
};

class MemoryWriter : public ByteWriter {
public:
    std::vector<uint8_t> mOut;

protected:
    void put(const uint8_t* data, size_t n) override { mOut.insert(mOut.end(), data, data + n); }
};

// write(2) through a buffer of the caller's: allocates nothing, for the
// crash handler.
class DescriptorWriter : public ByteWriter {
public:
    DescriptorWriter(int fd, char* buffer, size_t capacity) : mFd(fd), mBuffer(buffer), mCapacity(capacity) {}
    // Writes what is buffered; false when a write failed.
    bool finish() {
        flush();
        return mOk;
    }

protected:
    // Input larger than the free room is split. With a 4096-byte buffer holding 4000, a put of 200
    // copies 96, flushes, then copies 104. The buffer is never left full, so each pass has room to
    // copy into.
    void put(const uint8_t* data, size_t n) override {
        while (n > 0) {
            const size_t k = std::min(n, mCapacity - mUsed);
            std::memcpy(mBuffer + mUsed, data, k);
            mUsed += k;
            data += k;
            n -= k;
            if (mUsed == mCapacity) flush();
        }
    }

private:
    // After one failed write, mOk stays false and later data is dropped. mUsed is still reset, or
    // put would find no room and loop forever. The failure is reported by finish.
    void flush() {
        if (mUsed > 0 && mOk) mOk = orvex::write_fully(mFd, mBuffer, mUsed);
        mUsed = 0;
    }
    int mFd;
    char* mBuffer;
    size_t mCapacity;
    size_t mUsed = 0;
    bool mOk = true;
};

// The order of the fields is the file format: read_demo_file reads them back in the same sequence,
// so a change here needs the same change there and a new kDemoVersion.
void write_demo_records(const SexyAppBase& app, ByteWriter& w) {
    w.bytes(kStreamMagic, 17);
    w.u32(kStreamFlags);
    w.u32(kDemoMagic);
    w.u32(kDemoVersion);
    w.u32(app.mRandSeed);
    w.text(app.mProductVersion);
    w.u32(uint32_t(app.mDemoMarkers.size()));
    for (auto& m : app.mDemoMarkers) {
        w.text(m.first);
        w.u32(uint32_t(m.second));
    }
    w.u32(uint32_t(app.mRecordedFiles.size()));
    for (auto& f : app.mRecordedFiles) {
        w.text(f.first);
        w.block(f.second);
    }
    w.u32(uint32_t(app.mRecordedValues.size()));
    for (auto& v : app.mRecordedValues) {
        w.text(v.first);
        w.text(v.second);
    }
    // The update count at the time of saving becomes mDemoLength on playback.
    w.u32(uint32_t(app.mUpdateCount));
    w.u32(uint32_t(app.mDemoBuffer.ByteCount()));
    w.bytes(app.mDemoBuffer.Bytes().data(), app.mDemoBuffer.ByteCount());
}

// The crash handler's demo file, with system calls and static buffers only:
// the folders made, the previous file kept under its "prev_" name (a hard
// link), the new one written beside it, synced and renamed over it.
bool write_demo_file_without_allocating(const SexyAppBase& app) {
    // The eight extra bytes cover the longest additions: a name of at most 4095 characters plus
    // "prev_" and a terminator needs 4101.
    static char target[4096], temporary[4096 + 8], previous[4096 + 8], buffer[4096];
    const std::string& name = app.mDemoFileName;
    if (name.empty() || name.size() >= sizeof target) return false;
    std::memcpy(target, name.c_str(), name.size() + 1);
    std::memcpy(temporary, target, name.size());
    // Five bytes, because the terminator is copied along with ".tmp".
    std::memcpy(temporary + name.size(), ".tmp", 5);
    const char* slash = std::strrchr(target, '/');
    // Length of the folder part including its slash, or 0 without one. For "save/demo.dmo" it is
    // 5, so previous is put together from "save/", "prev_" and "demo.dmo" with its terminator.
    const size_t folder = slash ? size_t(slash - target) + 1 : 0;
    std::memcpy(previous, target, folder);
    std::memcpy(previous + folder, "prev_", 5);
    std::memcpy(previous + folder + 5, target + folder, name.size() - folder + 1);
    // Starts at the second character so that the leading slash of an absolute path is not cut down
    // to an empty name. The result of mkdir is ignored because an existing folder also makes it
    // fail; a folder that is really missing shows up when open fails.
    for (char* c = target + 1; *c; ++c)
        if (*c == '/') {
            *c = '\0';
            ::mkdir(target, 0777);
            *c = '/';
        }
    const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    DescriptorWriter w(fd, buffer, sizeof buffer);
    write_demo_records(app, w);
    // The data is synced before the rename; otherwise a power loss could leave the final name on a
    // file whose contents never reached the disk.
    bool ok = w.finish() && ::fsync(fd) == 0;
    // close stands on the left of the && so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    // link refuses a name that exists, so the older backup is removed first. Its own failure is
    // ignored, since a first recording has nothing to keep. The target name stays in place until
    // rename replaces it in one step.
    if (ok) {
        ::unlink(previous);
        (void)::link(target, previous);
        ok = ::rename(temporary, target) == 0;
    }
    if (!ok) ::unlink(temporary);
    return ok;
}

// Reads bounded by the bytes left: no count or length can ask for more.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    // mPos never passes mSize, because each read checks this value before it advances; the
    // subtraction therefore cannot wrap.
    size_t left() const { return mSize - mPos; }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(mData[mPos + i]) << (8 * i);
        mPos += 4;
        return true;
    }
    bool text(std::string& s) {
        uint32_t n = 0;
        if (!u32(n)) return false;
        // A length with all bits set is read as an empty text with no bytes after it. ByteWriter
        // itself stores an empty text as length 0.
        if (n == 0xFFFFFFFFu) {
            s.clear();
            return true;
        }
        // Checked before the copy, so a damaged length cannot cause a huge allocation or a read
        // past the data.
        if (n > left()) return false;
        s.assign(reinterpret_cast<const char*>(mData + mPos), n);
        mPos += n;
        return true;
    }
    bool block(std::vector<uint8_t>& b) {
        uint32_t n = 0;
        if (!u32(n) || n > left()) return false;
        b.assign(mData + mPos, mData + mPos + n);
        mPos += n;
        return true;
    }
    // A count whose entries (each at least minBytes) fit in what is left.
    bool count(uint32_t& n, size_t minBytes, bool acceptMarker) {
        if (!u32(n)) return false;
        if (acceptMarker && n == kCountMarker && !u32(n)) return false;
        // Multiplied in 64 bits: 0x20000000 entries of 8 bytes would come out as 0 in 32 bits and
        // pass the test.
        return uint64_t(n) * minBytes <= left();
    }
    bool skip_header() {
        // 21 is the 17 bytes of stream magic plus the four bytes of flags, whose value is not
        // checked. The header is optional: data that starts directly with the demo magic is left
        // where it is.
        if (mSize - mPos >= 21 && std::memcmp(mData + mPos, kStreamMagic, 17) == 0) mPos += 21;
        return true;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

orvex::LogChannel& DemoLog() {
    static orvex::LogChannel channel("Sexy.Demo", orvex::log_error);
    return channel;
}

// The bits after the last record that fill its byte: fewer than a record
// and all zero (every record without payload has a non-zero command).
bool OnlyPadding(DemoBuffer buffer) {
    // The parameter is a copy, so reading from it does not move the position of the buffer that
    // ProcessDemo is working through.
    size_t left = buffer.BitsLeft();
    // The shortest record takes 7 bits: one for timing, one zero bit and five for the command.
    // Seven leftover bits could thus be a real record, and the zero test below tells the two
    // apart.
    if (left >= 8) return false;
    uint32_t bits = 0;
    return buffer.ReadNumBits(int(left), bits) && bits == 0;
}

// Gives "save/prev_demo.dmo" for "save/demo.dmo", the same name the crash path puts together by
// hand.
std::filesystem::path PrevName(const std::filesystem::path& name) {
    return name.parent_path() / ("prev_" + name.filename().string());
}

} // namespace

void SexyAppBase::ParseCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        // Recording and playing exclude each other; when both options are given, the later one
        // wins.
        if (arg == "-record") {
            mRecordingDemoBuffer = true;
            mPlayingDemoBuffer = false;
        } else if (arg == "-play") {
            mPlayingDemoBuffer = true;
            mRecordingDemoBuffer = false;
        } else if (arg.rfind("-demofile=", 0) == 0) {
            // 10 is the length of "-demofile=". The name may also come as a separate argument; a
            // final "-demofile" with nothing after it is ignored, as are unknown arguments.
            mDemoFileName = arg.substr(10);
        } else if (arg == "-demofile" && i + 1 < argc) {
            mDemoFileName = argv[++i];
        } else if (arg.rfind("-frametimes=", 0) == 0) {
            if (!mFrameLog.Open(arg.substr(12)))
                ORVEX_LOG(orvex::general_error_channel()) << "Cannot write the frame log " << arg.substr(12) << std::endl;
        }
    }
}

// Stores the updates passed since the previous record, and a single 0 bit when there are none. If
// the last record was at update 100, one at 100 writes 0, and one at 105 writes a 1 bit and then 5
// in 32 bits. ProcessDemo adds these differences up again, so each record must start with this
// block.
void SexyAppBase::WriteDemoTimingBlock() {
    int delta = mUpdateCount - mLastDemoUpdateCnt;
    mLastDemoUpdateCnt = mUpdateCount;
    if (delta <= 0) {
        mDemoBuffer.WriteNumBits(0, 1);
    } else {
        mDemoBuffer.WriteNumBits(1, 1);
        mDemoBuffer.WriteNumBits(uint32_t(delta), 32);
    }
}

void SexyAppBase::WriteDemoCommand(uint32_t command) {
    // ProcessDemo treats anything but 0 in this bit as damage. The five bits after it limit
    // commands to 0 through 31.
    mDemoBuffer.WriteNumBits(0, 1);
    mDemoBuffer.WriteNumBits(command, 5);
}

void SexyAppBase::AddDemoMarker(const std::string& name) {
    // The marker keeps the update it was set at; outside recording the call does nothing.
    if (mRecordingDemoBuffer) mDemoMarkers.emplace_back(name, mUpdateCount);
}

void SexyAppBase::RecordMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    auto point = [&] {
        // Going through 16 unsigned bits keeps negative coordinates: -5 is stored as 0xFFFB, and
        // the int16_t cast in ProcessDemo turns it back into -5.
        mDemoBuffer.WriteNumBits(uint32_t(uint16_t(GET_X_LPARAM(lParam))), 16);
        mDemoBuffer.WriteNumBits(uint32_t(uint16_t(GET_Y_LPARAM(lParam))), 16);
    };
    // Timing comes first, then the command, then its payload. The payload widths below must match
    // the reads in ProcessDemo bit for bit, since nothing in the stream marks where a record ends.
    WriteDemoTimingBlock();
    switch (message) {
    case WM_MOUSEMOVE: WriteDemoCommand(DEMO_MOUSE_MOVE); point(); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
        WriteDemoCommand(DEMO_MOUSE_DOWN);
        // The distance from WM_LBUTTONDOWN fits in three bits: 0 for left down, 2 for left double
        // click, 3 for right down, 5 for right double click and 6 for middle down.
        mDemoBuffer.WriteNumBits(message - WM_LBUTTONDOWN, 3);
        point();
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        WriteDemoCommand(DEMO_MOUSE_UP);
        // Counted from WM_LBUTTONDOWN as well, giving 1, 4 and 7 for left, right and middle, so
        // playback can use one formula for presses and releases.
        mDemoBuffer.WriteNumBits(message - WM_LBUTTONDOWN, 3);
        point();
        break;
    case WM_MOUSEWHEEL:
        WriteDemoCommand(DEMO_MOUSE_WHEEL);
        mDemoBuffer.WriteNumBits(uint32_t(uint16_t(GET_WHEEL_DELTA_WPARAM(wParam))), 16);
        point();
        break;
    // Only the low byte of the key code is kept. lParam is not recorded; playback passes 1 in its
    // place.
    case WM_KEYDOWN: WriteDemoCommand(DEMO_KEY_DOWN); mDemoBuffer.WriteNumBits(uint32_t(wParam) & 0xFF, 8); break;
    case WM_KEYUP: WriteDemoCommand(DEMO_KEY_UP); mDemoBuffer.WriteNumBits(uint32_t(wParam) & 0xFF, 8); break;
    case WM_CHAR: WriteDemoCommand(DEMO_KEY_CHAR); mDemoBuffer.WriteNumBits(uint32_t(wParam), 32); break;
    case WM_CLOSE: WriteDemoCommand(DEMO_CLOSE); break;
    case WM_SETFOCUS: WriteDemoCommand(DEMO_SET_FOCUS); break;
    case WM_KILLFOCUS: WriteDemoCommand(DEMO_KILL_FOCUS); break;
    case WM_NCMOUSEMOVE: WriteDemoCommand(DEMO_NC_MOUSE_MOVE); point(); break;
    case WM_MOUSEHOVER: WriteDemoCommand(DEMO_MOUSE_HOVER); point(); break;
    case WM_MOUSELEAVE: WriteDemoCommand(DEMO_MOUSE_LEAVE); break;
    // Any other message leaves a record without payload, which replays as nothing but still
    // carries its timing.
    default: WriteDemoCommand(DEMO_SYNC); break;
    }
}

// Replays, in order, the records due at the current update. It returns when the next record lies
// in a later update, when an update step has been read, or when playback ends.
void SexyAppBase::ProcessDemo() {
    if (!mPlayingDemoBuffer) return;
    // Playback is switched off before the error is raised, so the loop cannot go on reading a
    // damaged stream.
    auto bad = [this] {
        mPlayingDemoBuffer = false;
        DoFatalError("Invalid demo file.");
    };
    while (mPlayingDemoBuffer && !mShutdown) {
        // Nothing recorded after a step runs before that step's update.
        if (mDemoPendingStep >= 0) return;
        // True when the next bits are a record's header. It stays false while a header has been
        // read but its record is not due yet, so a later call does not read the header twice.
        if (mDemoNeedsCommand) {
            if (mDemoBuffer.AtEnd() || OnlyPadding(mDemoBuffer)) {
                // The recording ends here.
                mPlayingDemoBuffer = false;
                Shutdown();
                return;
            }
            uint32_t more = 0, delta = 0, zero = 0, command = 0;
            if (!mDemoBuffer.ReadNumBits(1, more)) return bad();
            if (more && !mDemoBuffer.ReadNumBits(32, delta)) return bad();
            if (!mDemoBuffer.ReadNumBits(1, zero) || zero != 0 || !mDemoBuffer.ReadNumBits(5, command))
                return bad();
            // A recorder writes only positive counts: one that takes the due
            // update past the counter's range is damage.
            if (delta > uint32_t(std::numeric_limits<int>::max() - mLastDemoUpdateCnt)) return bad();
            mLastDemoUpdateCnt += int(delta);
            mDemoCommand = command;
            mDemoNeedsCommand = false;
        }
        // With the last record at update 100 and a difference of 5, calls during updates 101 to
        // 104 return here, and the record runs at 105.
        if (mUpdateCount < mLastDemoUpdateCnt) return; // not due yet
        mDemoNeedsCommand = true;
        uint32_t a = 0, x = 0, y = 0;
        // The && fixes the order: x has to be read before y, as RecordMessage wrote them.
        auto point = [&] { return mDemoBuffer.ReadNumBits(16, x) && mDemoBuffer.ReadNumBits(16, y); };
        auto replay = [&](UINT message, WPARAM wParam, LPARAM lParam) {
            // The flag is up just while DispatchInput runs, marking the message as a replayed one.
            mReplayingMessage = true;
            DispatchInput(message, wParam, lParam);
            mReplayingMessage = false;
        };
        LPARAM pl = 0;
        switch (mDemoCommand) {
        case DEMO_UPDATE_STEP:
            if (!mDemoBuffer.ReadNumBits(32, a)) return bad();
            // From here until mDemoPendingStep is negative again, the check at the top of the loop
            // holds back the records that follow.
            mDemoPendingStep = int32_t(a);
            mLastUpdateStepMs = int32_t(a);
            return; // the step belongs to the coming update
        case DEMO_MOUSE_MOVE:
            if (!point()) return bad();
            replay(WM_MOUSEMOVE, 0, MakePointLParam(int16_t(x), int16_t(y)));
            break;
        case DEMO_MOUSE_DOWN:
        case DEMO_MOUSE_UP:
            if (!mDemoBuffer.ReadNumBits(3, a) || !point()) return bad();
            // The offset alone decides between press and release: 4 gives 0x0205, WM_RBUTTONUP.
            // Each 3-bit value lands on a button message between 0x0201 and 0x0208.
            replay(WM_LBUTTONDOWN + a, 0, MakePointLParam(int16_t(x), int16_t(y)));
            break;
        case DEMO_MOUSE_WHEEL:
            if (!mDemoBuffer.ReadNumBits(16, a) || !point()) return bad();
            // The delta goes into the high word, where GET_WHEEL_DELTA_WPARAM looks for it. A turn
            // of -120 is stored as 0xFF88 and sign-extended again by int16_t.
            replay(WM_MOUSEWHEEL, WPARAM(MAKELONG(0, int16_t(a))), MakePointLParam(int16_t(x), int16_t(y)));
            break;
        case DEMO_KEY_DOWN:
        case DEMO_KEY_UP:
            if (!mDemoBuffer.ReadNumBits(8, a)) return bad();
            replay(mDemoCommand == DEMO_KEY_DOWN ? WM_KEYDOWN : WM_KEYUP, WPARAM(a), 1);
            break;
        case DEMO_KEY_CHAR:
            if (!mDemoBuffer.ReadNumBits(32, a)) return bad();
            replay(WM_CHAR, WPARAM(a), 1);
            break;
        case DEMO_CLOSE: replay(WM_CLOSE, 0, 0); break;
        case DEMO_SET_FOCUS: replay(WM_SETFOCUS, 0, 0); break;
        case DEMO_KILL_FOCUS: replay(WM_KILLFOCUS, 0, 0); break;
        case DEMO_NC_MOUSE_MOVE:
        case DEMO_MOUSE_HOVER:
            if (!point()) return bad();
            pl = MakePointLParam(int16_t(x), int16_t(y));
            replay(mDemoCommand == DEMO_NC_MOUSE_MOVE ? WM_NCMOUSEMOVE : WM_MOUSEHOVER, 0, pl);
            break;
        case DEMO_MOUSE_LEAVE: replay(WM_MOUSELEAVE, 0, 0); break;
        case DEMO_SYNC: break;
        // Written by write_crash_demo as the last record; it ends the playback just as running out
        // of records does.
        case DEMO_CRASH_END:
            mPlayingDemoBuffer = false;
            Shutdown();
            return;
        // The payload size of an unknown command cannot be known, so there is no way to find the
        // next record.
        default: return bad();
        }
    }
}

// Closes the recording with an end record and saves it without allocating. Returns the file's
// name, which points into mDemoFileName, or null when nothing is being recorded or the save
// failed.
const char* SexyAppBase::write_crash_demo() {
    if (!mRecordingDemoBuffer) return nullptr;
    // The closing records go into the room the buffer keeps ahead.
    mDemoBuffer.SetFixedCapacity(true);
    WriteDemoTimingBlock();
    WriteDemoCommand(DEMO_CRASH_END);
    mDemoBuffer.SetFixedCapacity(false);
    return write_demo_file_without_allocating(*this) ? mDemoFileName.c_str() : nullptr;
}

// Files are matched by the order they are opened in, not by path: the first two for "any_file" get
// the keys "any_file0" and "any_file1". While recording, a new empty entry is made for the caller
// to fill; on playback the result is null if the key was not recorded. Pointers into the map stay
// valid as more entries are added.
std::vector<uint8_t>* SexyAppBase::next_recorded_file(const std::string& prefix) {
    if (!mRecordingDemoBuffer && !mPlayingDemoBuffer) return nullptr;
    int n = mRecordedFileNumbers[prefix]++;
    std::string key = prefix + std::to_string(n);
    if (mRecordingDemoBuffer) return &mRecordedFiles[key];
    auto it = mRecordedFiles.find(key);
    return it == mRecordedFiles.end() ? nullptr : &it->second;
}

void SexyAppBase::skip_recorded_file(const std::string& prefix) {
    // Uses up a number without making an entry. If the second of three files is missing, the
    // recording holds numbers 0 and 2, and playback finds nothing for 1.
    if (mRecordingDemoBuffer || mPlayingDemoBuffer) ++mRecordedFileNumbers[prefix];
}

// Recording stores the text, replacing an earlier one under the same key. Playback overwrites the
// caller's text with the recorded one and leaves it alone if there is none.
void SexyAppBase::demo_value(const std::string& key, std::string& text) {
    if (mRecordingDemoBuffer) {
        mRecordedValues[key] = text;
    } else if (mPlayingDemoBuffer) {
        auto it = mRecordedValues.find(key);
        if (it != mRecordedValues.end()) text = it->second;
    }
}

bool SexyAppBase::write_demo_file() {
    if (!mRecordingDemoBuffer) return false;
    MemoryWriter w;
    write_demo_records(*this, w);

    // The previous recording is kept under the ".prev" name; a failure to
    // keep it does not stop the new one from being written.
    const std::string name = mDemoFileName;
    orvex::ReplaceOptions options;
    options.before_rename = [&name] {
        const std::string prev = PrevName(name).string();
        if (orvex::file_exists(name) && !orvex::keep_backup(name, prev))
            ORVEX_LOG(DemoLog()) << "cannot keep the previous demo as " << prev << ": " << std::strerror(errno) << std::endl;
        return true;
    };
    orvex::create_directories(name);
    // A view into w.mOut, so the writer has to stay alive and unchanged until replace_file
    // returns.
    const std::string_view bytes(reinterpret_cast<const char*>(w.mOut.data()), w.mOut.size());
    if (orvex::replace_file(name, bytes, options)) return true;
    ORVEX_LOG(DemoLog()) << "cannot write the demo file " << name << ": " << std::strerror(errno) << std::endl;
    return false;
}

bool SexyAppBase::read_demo_file(std::string& error) {
    std::ifstream in(mDemoFileName, std::ios::binary);
    if (!in) {
        error = "Demo file not found: " + mDemoFileName;
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 on failure, so the sign is tested before the cast to an unsigned size.
    if (size < 0 || size_t(size) > kMaxDemoFile) {
        error = "Invalid demo file.";
        return false;
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) {
        error = "Demo file not found: " + mDemoFileName;
        return false;
    }
    ByteReader r(data.data(), data.size());
    r.skip_header();
    uint32_t magic = 0, version = 0, seed = 0;
    if (!r.u32(magic) || magic != kDemoMagic) {
        error = "Invalid demo file.";
        return false;
    }
    if (!r.u32(version) || version != kDemoVersion) {
        error = "Invalid demo file version.";
        return false;
    }
    std::string fileVersion;
    if (!r.u32(seed) || !r.text(fileVersion)) {
        error = "Invalid demo file.";
        return false;
    }
    // The recorded input leads to the same run only if the random numbers start from the same
    // seed.
    SRand(seed);
    // The version text must match exactly, as another build could react differently to the same
    // input.
    if (fileVersion != mProductVersion) {
        error = "This demo file appears to be for '" + fileVersion + "'";
        return false;
    }
    // The lists are collected in locals and moved into the members only after the whole file has
    // been parsed, so damage halfway through does not leave a mix of old and new records.
    std::vector<std::pair<std::string, int>> markers;
    std::map<std::string, std::vector<uint8_t>> files;
    std::map<std::string, std::string> values;
    uint32_t n = 0, length = 0, bufferBytes = 0;
    // Each entry takes at least 8 bytes: a name length and an update number here, two lengths in
    // the lists below. With 20 bytes left, a count of 3 is refused because it needs 24. Each later
    // step runs only while ok holds.
    bool ok = r.count(n, 8, true);
    for (uint32_t i = 0; ok && i < n; ++i) {
        std::string markerName;
        uint32_t update = 0;
        ok = r.text(markerName) && r.u32(update);
        if (ok) markers.emplace_back(markerName, int(update));
    }
    ok = ok && r.count(n, 8, false);
    for (uint32_t i = 0; ok && i < n; ++i) {
        std::string key;
        std::vector<uint8_t> bytes;
        ok = r.text(key) && r.block(bytes);
        if (ok) files[key] = std::move(bytes);
    }
    ok = ok && r.count(n, 8, false);
    for (uint32_t i = 0; ok && i < n; ++i) {
        std::string key, value;
        ok = r.text(key) && r.text(value);
        if (ok) values[key] = value;
    }
    ok = ok && r.u32(length) && r.u32(bufferBytes) && bufferBytes <= r.left();
    if (!ok) {
        error = "Invalid demo file.";
        return false;
    }
    // The reader's position is the end of data minus what is left. With 100 bytes, 30 left and a
    // buffer of 25, bytes 70 to 94 are copied; anything after them is ignored.
    std::vector<uint8_t> bits(data.end() - std::ptrdiff_t(r.left()), data.end() - std::ptrdiff_t(r.left()) + bufferBytes);
    mDemoMarkers = std::move(markers);
    mRecordedFiles = std::move(files);
    mRecordedValues = std::move(values);
    // File numbers start again at 0, so that the files opened during playback meet the keys given
    // while recording.
    mRecordedFileNumbers.clear();
    mDemoLength = int(length);
    mDemoBuffer.SetBytes(std::move(bits));
    // The start state ProcessDemo relies on: differences count from update 0, the first bits are a
    // header, and -1 means no step is pending.
    mLastDemoUpdateCnt = 0;
    mDemoNeedsCommand = true;
    mDemoPendingStep = -1;
    return true;
}

} // namespace Sexy

// ---- Recorded files and values --------------------------------------------------------------

namespace orvex::popcap {

using Sexy::gSexyAppBase;

DemoIFStreamBuf::DemoIFStreamBuf(const std::string& path) {
    Sexy::SexyAppBase* app = gSexyAppBase;
    // Without an application both flags stay false and the buffer simply reads the file from disk.
    mPlaying = app && app->IsPlaying();
    mRecording = app && app->IsRecording();
    // Playback leaves the disk alone; its bytes come from the recording.
    if (!mPlaying) mFile = std::fopen(path.c_str(), "rb");
    // A file missing while recording takes its number too, so the files after
    // it keep theirs on playback, where it is missing again.
    if (mRecording && !mFile)
        app->skip_recorded_file("any_file");
    else if (mPlaying || mRecording)
        mRecorded = app->next_recorded_file("any_file");
}

DemoIFStreamBuf::~DemoIFStreamBuf() {
    if (mFile) std::fclose(mFile);
}

std::streamsize DemoIFStreamBuf::read_block(char* out, std::streamsize n) {
    if (n <= 0) return 0;
    if (mPlaying) {
        if (!mRecorded) return 0;
        // A seek may have put mPos beyond the recorded bytes; that counts as nothing left instead
        // of wrapping around.
        uint64_t left = mPos < mRecorded->size() ? mRecorded->size() - mPos : 0;
        std::streamsize take = std::streamsize(std::min<uint64_t>(uint64_t(n), left));
        std::memcpy(out, mRecorded->data() + mPos, size_t(take));
        mPos += uint64_t(take);
        return take;
    }
    if (!mFile) return 0;
    if (mRecording && mRecorded) {
        // The vector mirrors the file by position, so seeks replay alike.
        long at = std::ftell(mFile);
        size_t got = std::fread(out, 1, size_t(n), mFile);
        // All or nothing: a short read returns 0 and adds nothing to the recording.
        if (got != size_t(n) || at < 0) return 0;
        // Reading 10 bytes at position 100 makes the vector 110 long; bytes skipped by a seek stay
        // zero unless they are read later.
        size_t end = size_t(at) + size_t(n);
        if (mRecorded->size() < end) mRecorded->resize(end);
        std::memcpy(mRecorded->data() + at, out, size_t(n));
        return n;
    }
    size_t got = std::fread(out, 1, size_t(n), mFile);
    return got == size_t(n) ? n : 0;
}

std::streamsize DemoIFStreamBuf::xsgetn(char* out, std::streamsize n) {
    std::streamsize done = 0;
    // A byte read ahead by underflow has already left the file or the recording, so it has to be
    // handed out before the block read continues.
    if (mPeek >= 0 && n > 0) {
        *out++ = char(mPeek);
        mPeek = -1;
        ++done;
        --n;
    }
    return done + read_block(out, n);
}

// Looks one byte ahead and keeps it in mPeek, where a negative value means there is none. Repeated
// calls return the same byte without reading again.
DemoIFStreamBuf::int_type DemoIFStreamBuf::underflow() {
    if (mPeek < 0) {
        char c;
        if (read_block(&c, 1) != 1) return traits_type::eof();
        // The unsigned cast turns 0xFF into 255; as a signed char it could become -1, which would
        // look like an empty mPeek.
        mPeek = static_cast<unsigned char>(c);
    }
    return mPeek;
}

// Takes the byte underflow found and drops it from mPeek; at the end of the data mPeek is already
// -1.
DemoIFStreamBuf::int_type DemoIFStreamBuf::uflow() {
    int_type c = underflow();
    mPeek = -1;
    return c;
}

DemoIFStreamBuf::pos_type DemoIFStreamBuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) {
    // A byte read ahead is given back before seeking.
    if (mPeek >= 0) {
        mPeek = -1;
        // After a peek at position 10, mPos is 11. Without the step back, relative seeks and
        // reported positions would be one too high.
        if (mPlaying) --mPos;
        else if (mFile) std::fseek(mFile, -1, SEEK_CUR);
    }
    if (mPlaying) {
        if (!mRecorded) return pos_type(off_type(-1));
        int64_t base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? int64_t(mPos) : int64_t(mRecorded->size());
        // From the end, playback accepts only offset 0, which leads to the length of the recorded
        // bytes.
        if (dir == std::ios_base::end && off != 0) return pos_type(off_type(-1));
        int64_t target = base + off;
        if (target < 0) return pos_type(off_type(-1));
        // Positions past the end are accepted; read_block then returns 0.
        mPos = uint64_t(target);
        return pos_type(off_type(mPos));
    }
    if (!mFile) return pos_type(off_type(-1));
    int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    if (std::fseek(mFile, long(off), whence) != 0) return pos_type(off_type(-1));
    // ftell turns each kind of seek into the absolute position the caller expects.
    return pos_type(off_type(std::ftell(mFile)));
}

DemoIFStreamBuf::pos_type DemoIFStreamBuf::seekpos(pos_type pos, std::ios_base::openmode which) {
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

// Base classes are built before members, so the base gets a null buffer first and init attaches
// mBuf once it exists.
DemoIFStream::DemoIFStream(const std::string& path) : orvex::io::IStream(nullptr), mBuf(path) {
    init(&mBuf);
    if (mBuf.is_open())
        open();
    else
        setstate(failbit);
}

DemoIFStream::~DemoIFStream() {
    close();
    // mBuf is destroyed before the base class, so it is detached here to keep the base from
    // holding a pointer to a dead buffer.
    init(nullptr);
}

// Two decimals are kept, so 0.126 is recorded as "0.13" and parses back as 0.13.
std::string demo_value_text(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%0.2f", double(value));
    return buf;
}
std::string demo_value_text(bool value) { return value ? "true" : "false"; }
std::string demo_value_text(int32_t value) { return std::to_string(value); }

// The whole text must be a number: "1.5x" and an empty text return false and leave value as it
// was.
bool demo_value_parse(const std::string& text, float& value) {
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    if (text.empty() || *end) return false;
    value = v;
    return true;
}
bool demo_value_parse(const std::string& text, bool& value) {
    // Accepts exactly the two words demo_value_text writes; anything else fails and leaves value
    // unchanged.
    if (text == "true") value = true;
    else if (text == "false") value = false;
    else return false;
    return true;
}
bool demo_value_parse(const std::string& text, int32_t& value) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // end must have reached the terminator, so "12a" fails although strtol read 12 from it.
    if (text.empty() || *end) return false;
    value = int32_t(v);
    return true;
}

// True only during playback, when text has been replaced by the recorded value. While recording,
// the caller's text is stored and the answer is false, so the caller goes on with its own value.
bool demo_recorded_text(const std::string& key, std::string& text) {
    if (!gSexyAppBase) return false;
    if (gSexyAppBase->IsRecording()) {
        gSexyAppBase->demo_value(key, text);
        return false;
    }
    if (!gSexyAppBase->IsPlaying()) return false;
    auto found = gSexyAppBase->mRecordedValues.find(key);
    if (found == gSexyAppBase->mRecordedValues.end()) return false;
    text = found->second;
    return true;
}

} // namespace orvex::popcap
