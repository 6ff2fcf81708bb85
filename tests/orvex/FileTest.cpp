/*
 * Exercises File and the stream buffers over it against real files, comparing what each call
 * returns with the bytes left on disk. The first tests drive File directly; the later ones go
 * through the standard streambuf and stream calls. Written content is checked after the file is
 * closed, by reading it back with read_file. The tests share work_dir and the process's log file,
 * so each test uses file names of its own, and log checks search for one line instead of comparing
 * the whole text.
 */
#include <m/file.h>
#include <m/log.h>

#include <gtest/gtest.h>

#include "core_test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <sstream>

namespace fs = std::filesystem;
using namespace orvex;
using test::read_file;
using test::write_file;
using std::ios_base;

namespace {

// Set during static initialization, before a test body runs. It must also make the folder current,
// because one test opens "sub\\a.txt" by a relative path.
const fs::path work_dir = test::enter_fresh_work_dir("file");

// Collects reads until one returns 0, so short reads are fine, but a failed read that returned 0
// would look like the end of the file.
std::string read_all(File& f, std::size_t chunk = 64) {
    std::string out;
    std::string buf(chunk, '\0');
    while (std::size_t n = f.read(buf.data(), chunk)) out.append(buf.data(), n);
    return out;
}

} // namespace

TEST(File, WritingWithTruncCreatesAndTruncates) {
    fs::path p = work_dir / "trunc.bin";
    File f;
    ASSERT_TRUE(f.open(p.string(), ios_base::out | ios_base::trunc | ios_base::binary));
    EXPECT_TRUE(f.is_open());
    EXPECT_EQ(f.write("hello world", 11), 11u);
    // The refused second open must leave the first one intact: close() still succeeds and the 11
    // bytes are on disk.
    EXPECT_FALSE(f.open(p.string(), ios_base::in)) << "already open";
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(read_file(p), "hello world");

    // Opening with trunc and closing without a write is enough to empty the file.
    ASSERT_TRUE(f.open(p.string(), ios_base::out | ios_base::trunc));
    EXPECT_EQ(f.size(), 0);
    f.close();
    EXPECT_EQ(read_file(p), "");
}

// Unlike std::filebuf, where out alone truncates, File keeps the old bytes: "ab" replaces only the
// first two of ten.
TEST(File, OutWithoutTruncKeepsContentAndAppendGoesToTheEnd) {
    fs::path p = work_dir / "keep.txt";
    write_file(p, "0123456789");
    File f;
    ASSERT_TRUE(f.open(p.string(), ios_base::out | ios_base::binary));
    f.write("ab", 2);
    f.close();
    EXPECT_EQ(read_file(p), "ab23456789");
    ASSERT_TRUE(f.open(p.string(), ios_base::out | ios_base::app | ios_base::binary));
    // The seek must not matter: in app mode the write still lands after the ten bytes, making 'Z'
    // the eleventh.
    f.seek(0, 0);
    f.write("Z", 1);
    f.close();
    EXPECT_EQ(read_file(p), "ab23456789Z");
}

// trunc without out is refused, both alone and beside in, and the File stays closed.
TEST(File, UnsupportedModeCombinationsFail) {
    File f;
    EXPECT_FALSE(f.open((work_dir / "x").string(), ios_base::trunc));
    EXPECT_FALSE(f.open((work_dir / "x").string(), ios_base::in | ios_base::trunc));
    EXPECT_FALSE(f.is_open());
}

TEST(File, MissingFileForReadingFailsWithAWarning) {
    File f;
    EXPECT_FALSE(f.open((work_dir / "missing.dat").string(), ios_base::in));
    EXPECT_EQ(f.last_error()->code(), ENOENT);
    EXPECT_EQ(f.last_error()->description(), "No such file or directory");
    std::string log = read_file(work_dir / log_file_name());
    EXPECT_NE(log.find("[orvex.io] warning: '" + (work_dir / "missing.dat").string() +
                       "' open failed: No such file or directory\n"),
              std::string::npos)
        << log;
    EXPECT_FALSE(f.open(work_dir.string(), ios_base::in)) << "a folder is not a file";
}

// The same system error as for a missing input is logged as an error instead of a warning when the
// file is opened for writing. The missing parent folder is not created.
TEST(File, OpeningForWritingFailsAsAnError) {
    File f;
    EXPECT_FALSE(f.open((work_dir / "no_such_dir" / "x.txt").string(), ios_base::out));
    std::string log = read_file(work_dir / log_file_name());
    EXPECT_NE(log.find("[orvex.io] error: '" + (work_dir / "no_such_dir" / "x.txt").string() +
                       "' open failed: No such file or directory\n"),
              std::string::npos)
        << log;
}

TEST(File, OpenedFilesAreLoggedAtVerbosityFive) {
    fs::path p = work_dir / "opened.txt";
    File f;
    ASSERT_TRUE(f.open(p.string(), ios_base::out | ios_base::trunc));
    // Read while f is still open, so the record must have reached the disk by the time open()
    // returns.
    std::string log = read_file(work_dir / log_file_name());
    EXPECT_NE(log.find("[orvex.io] '" + p.string() + "' file opened.\n"), std::string::npos) << log;
}

// On POSIX a backslash is an ordinary file name character, so this open succeeds only if File
// turns it into a separator first.
TEST(File, BackslashesSeparateFolders) {
    fs::create_directories(work_dir / "sub");
    write_file(work_dir / "sub" / "a.txt", "A");
    File f;
    ASSERT_TRUE(f.open("sub\\a.txt", ios_base::in | ios_base::binary));
    EXPECT_EQ(read_all(f), "A");
}

// The bytes on disk and the text that a read without the binary flag must make of them.
struct TextCase {
    std::string bytes;
    std::string text;
};

class FileTextRead : public ::testing::TestWithParam<TextCase> {};

TEST_P(FileTextRead, TranslatesLineEndsAndStopsAtCtrlZ) {
    fs::path p = work_dir / "text.txt";
    write_file(p, GetParam().bytes);
    // Small chunks split a CR from its LF: with chunks of 2, "a\r\nb" divides between the two, yet
    // the result must still be "a\nb".
    for (std::size_t chunk : {1u, 2u, 3u, 64u}) {
        File f;
        ASSERT_TRUE(f.open(p.string(), ios_base::in));
        EXPECT_EQ(read_all(f, chunk), GetParam().text) << "chunk " << chunk;
        EXPECT_EQ(f.read(nullptr, 0), 0u);
    }
    File bin;
    ASSERT_TRUE(bin.open(p.string(), ios_base::in | ios_base::binary));
    EXPECT_EQ(read_all(bin), GetParam().bytes);
}

// Only a CR directly before an LF is dropped, so "x\r\r\ny" keeps its first CR, and lone CRs
// survive even at the end. Byte 0x1a ends the text. Its literal is split because "\x1ab" would be
// read as one hex escape.
INSTANTIATE_TEST_SUITE_P(Table, FileTextRead,
                         ::testing::Values(TextCase{"a\r\nb", "a\nb"},
                                           TextCase{"a\x1a" "b", "a"},
                                           TextCase{"a\rb\r", "a\rb\r"},
                                           TextCase{"\r\n\r\n", "\n\n"},
                                           TextCase{"x\r\r\ny", "x\r\ny"},
                                           TextCase{"", ""}));

// Five characters with two line feeds give 5 + 2 = 7 in text mode and plain 5 in binary mode.
TEST(File, TextSizeCountsLineFeedsTwiceInTextMode) {
    File f;
    const char text[] = "a\nb\nc";
    EXPECT_EQ(f.text_size(text, text + 5), 7) << "closed: mode 0 has no binary bit";
    ASSERT_TRUE(f.open((work_dir / "ts").string(), ios_base::out | ios_base::trunc));
    EXPECT_EQ(f.text_size(text, text + 5), 7);
    f.close();
    ASSERT_TRUE(f.open((work_dir / "ts").string(), ios_base::out | ios_base::binary));
    EXPECT_EQ(f.text_size(text, text + 5), 5);
}

TEST(File, SeekRefusesPositionsBeforeTheStart) {
    fs::path p = work_dir / "ten";
    write_file(p, "0123456789");
    File f;
    ASSERT_TRUE(f.open(p.string(), ios_base::in | ios_base::binary));
    // The second argument is the origin, numbered as for lseek: 0 start, 1 current position, 2
    // end. One back from the end of ten bytes is 9.
    EXPECT_EQ(f.seek(-1, 2), 9);
    char c = 0;
    EXPECT_EQ(f.read(&c, 1), 1u);
    EXPECT_EQ(c, '9');
    // From the end, -11 would give 10 - 11 = -1, before the start; 7 is no origin at all.
    EXPECT_EQ(f.seek(-11, 2), -1);
    EXPECT_EQ(f.seek(-1, 0), -1);
    EXPECT_EQ(f.seek(0, 7), -1);
    EXPECT_EQ(f.seek(3, 0), 3);
    EXPECT_EQ(f.seek(2, 1), 5);
    EXPECT_EQ(f.size(), 10);
}

TEST(File, AteStartsAtTheEnd) {
    fs::path p = work_dir / "ate";
    write_file(p, "abc");
    File f;
    ASSERT_TRUE(f.open(p.string(), ios_base::in | ios_base::out | ios_base::ate | ios_base::binary));
    // A move of 0 from the current position only reports it: ate has put it at 3, behind "abc".
    EXPECT_EQ(f.seek(0, 1), 3);
    f.write("d", 1);
    f.close();
    EXPECT_EQ(read_file(p), "abcd");
}

TEST(FileBuf, StreamsReadAndWriteThroughTheBuffer) {
    fs::path p = work_dir / "buf.bin";
    {
        io::FileBuf buf;
        ASSERT_NE(buf.open(p.string(), ios_base::out | ios_base::trunc | ios_base::binary), nullptr);
        EXPECT_EQ(buf.open(p.string(), ios_base::out), nullptr) << "already open";
        std::ostream os(&buf);
        // The numbers and commas come to 13,890 bytes. os is declared after buf and so is
        // destroyed before the buffer it points to.
        for (int i = 0; i < 3000; ++i) os << i << ',';
        EXPECT_TRUE(os.good());
    } // closing flushes
    std::string expected;
    for (int i = 0; i < 3000; ++i) expected += std::to_string(i) + ",";
    EXPECT_EQ(read_file(p), expected);

    io::FileBuf buf;
    ASSERT_NE(buf.open(p.string(), ios_base::in | ios_base::binary), nullptr);
    std::istream is(&buf);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string all((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, expected);
    EXPECT_TRUE(buf.close());
    EXPECT_FALSE(buf.close());
}

TEST(FileBuf, SeekingWorksFromTheGetArea) {
    fs::path p = work_dir / "seek.bin";
    std::string data;
    // The letters repeat every 26 bytes, so a seek that lands one byte off yields a different
    // letter.
    for (int i = 0; i < 20000; ++i) data += static_cast<char>('a' + i % 26);
    write_file(p, data);
    io::FileBuf buf;
    ASSERT_NE(buf.open(p.string(), ios_base::in | ios_base::binary), nullptr);
    std::istream is(&buf);
    char c;
    is.get(c);
    EXPECT_EQ(c, 'a');
    EXPECT_EQ(static_cast<long long>(is.tellg()), 1);
    is.seekg(9000);
    is.get(c);
    EXPECT_EQ(c, data[9000]);
    // Reading data[9000] left the position at 9001, so two back is 8999.
    is.seekg(-2, ios_base::cur);
    is.get(c);
    EXPECT_EQ(c, data[8999]);
    is.seekg(-1, ios_base::end);
    is.get(c);
    EXPECT_EQ(c, data.back());
    EXPECT_FALSE(is.get(c));
    // The failed get set failbit, and tellg() returns -1 until it is cleared.
    is.clear();
    EXPECT_EQ(static_cast<long long>(is.tellg()), 20000);
    is.seekg(5);
    EXPECT_EQ(buf.in_avail(), 20000 - 5);
}

TEST(FileBuf, PutBackAndSwitchToWriting) {
    fs::path p = work_dir / "rw.bin";
    write_file(p, "abcdef");
    io::FileBuf buf;
    ASSERT_NE(buf.open(p.string(), ios_base::in | ios_base::out | ios_base::binary), nullptr);
    EXPECT_EQ(buf.sbumpc(), 'a');
    EXPECT_EQ(buf.sputbackc('a'), 'a');
    EXPECT_EQ(buf.sbumpc(), 'a');
    EXPECT_EQ(buf.sbumpc(), 'b');
    EXPECT_EQ(buf.pubseekoff(0, ios_base::cur), 2);
    // Two characters were consumed, so 'X' must replace 'c' at offset 2, however far the buffer
    // has read ahead.
    EXPECT_EQ(buf.sputc('X'), 'X');
    EXPECT_EQ(buf.pubseekoff(0, ios_base::cur), 3);
    // Going back to the start must make the new 'X' visible to the reads that follow.
    EXPECT_EQ(buf.pubseekpos(0), 0);
    std::string back;
    for (int i = 0; i < 6; ++i) back += static_cast<char>(buf.sbumpc());
    EXPECT_EQ(back, "abXdef");
    EXPECT_EQ(buf.sgetc(), std::char_traits<char>::eof());
    EXPECT_TRUE(buf.close());
}

TEST(FileBuf, PutBackAtTheStartOfTheData) {
    fs::path p = work_dir / "pb.bin";
    write_file(p, "xy");
    io::FileBuf buf;
    ASSERT_NE(buf.open(p.string(), ios_base::in | ios_base::binary), nullptr);
    // Nothing has been read, so there is no earlier character to step back to; the buffer still
    // takes 'q' and delivers it before the file's own bytes.
    EXPECT_EQ(buf.sputbackc('q'), 'q');
    EXPECT_EQ(buf.sbumpc(), 'q');
    EXPECT_EQ(buf.sbumpc(), 'x');
    EXPECT_EQ(buf.sbumpc(), 'y');
}

// Using the wrong direction yields eof, and in_avail() gives -1 when no reading is possible, also
// on a buffer that was never opened.
TEST(FileBuf, ReadingNeedsInAndWritingNeedsOut) {
    fs::path p = work_dir / "dir.bin";
    write_file(p, "data");
    io::FileBuf reader;
    ASSERT_NE(reader.open(p.string(), ios_base::in | ios_base::binary), nullptr);
    EXPECT_EQ(reader.sputc('x'), std::char_traits<char>::eof());
    io::FileBuf writer;
    ASSERT_NE(writer.open(p.string(), ios_base::out | ios_base::binary), nullptr);
    EXPECT_EQ(writer.sgetc(), std::char_traits<char>::eof());
    EXPECT_EQ(writer.in_avail(), -1);
    io::FileBuf closed;
    EXPECT_EQ(closed.in_avail(), -1);
    EXPECT_FALSE(closed.is_open());
}

TEST(FileBuf, OneCharacterBufferStillWorks) {
    fs::path p = work_dir / "one.bin";
    io::FileBuf buf;
    // For standard file buffers these arguments ask for unbuffered output; all 18 characters must
    // still arrive in order.
    buf.pubsetbuf(nullptr, 0);
    ASSERT_NE(buf.open(p.string(), ios_base::out | ios_base::trunc | ios_base::binary), nullptr);
    std::ostream os(&buf);
    os << "several characters";
    buf.close();
    EXPECT_EQ(read_file(p), "several characters");
}

TEST(FileBuf, DescriptionAndErrorInfoComeFromTheFile) {
    File f;
    io::BasicFileBuf buf;
    buf.attach(&f, "save slot 1");
    EXPECT_STREQ(buf.description(), "save slot 1");
    EXPECT_EQ(buf.error_info(), f.last_error());
    EXPECT_FALSE(buf.is_open());
    // The File is opened directly, not through the buffer, and error_info() must still show a
    // failure that came after attach().
    f.open((work_dir / "nothing_here").string(), ios_base::in);
    EXPECT_EQ(buf.error_info()->code(), ENOENT);
    buf.attach(nullptr);
}
