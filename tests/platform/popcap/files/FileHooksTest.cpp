/*
 * Checks that whole-file reads and HookedFile go through the installed file hooks, and that the
 * stdio hooks serve when none are installed. One test reads a real file from a temporary folder by
 * a name that mixes both separators. The other installs an in-memory table, reads part of an
 * entry, then removes the table and expects the same name to fail. The installed hooks are global
 * to the process, so a test that sets them has to reset them before its table goes away.
 */
#include "sexy/FileHooks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

// Serves files from a name -> bytes table, as a package reader would.
class TableHooks final : public Sexy::FileHooks {
public:
    // Points at the string inside the map, so the entry must stay in the table while a handle is
    // open.
    struct Handle { const std::string* data; size_t pos; };
    std::map<std::string, std::string> files;

    // An unknown name gives null. Otherwise the handle is allocated here and Close deletes it.
    void* Open(const char* name, const char* /*mode*/) override {
        auto it = files.find(name);
        return it == files.end() ? nullptr : new Handle{&it->second, 0};
    }
    int Close(void* f) override { delete static_cast<Handle*>(f); return 0; }
    int Seek(void* f, long off, int origin) override {
        auto* h = static_cast<Handle*>(f);
        long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? long(h->pos) : long(h->data->size());
        // A target before the start fails and leaves the position alone. One past the end is
        // accepted, and reads from there return nothing.
        if (base + off < 0) return -1;
        h->pos = size_t(base + off);
        return 0;
    }
    long Tell(void* f) override { return long(static_cast<Handle*>(f)->pos); }
    size_t Read(void* buf, size_t size, size_t count, void* f) override {
        auto* h = static_cast<Handle*>(f);
        // Checked first because the sizes are unsigned: with the position past the end the
        // difference would wrap to a huge number.
        size_t left = h->pos < h->data->size() ? h->data->size() - h->pos : 0;
        // Counts whole items, as fread does: 6 bytes left and items of 4 bytes give 1 item.
        size_t n = std::min(left / size, count);
        std::memcpy(buf, h->data->data() + h->pos, n * size);
        h->pos += n * size;
        return n;
    }
    // True as soon as the position reaches the end, unlike feof, which needs a read to have hit it
    // first.
    int Eof(void* f) override { auto* h = static_cast<Handle*>(f); return h->pos >= h->data->size(); }
    bool Exists(const char* name) override { return files.count(name) != 0; }
};

TEST(FileHooks, StdioReadsDiskWithEitherSeparator) {
    // The process id keeps test runs at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("bv_file_hooks_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "sub" / "a.bin", std::ios::binary) << "hello";

    std::vector<uint8_t> bytes;
    std::string windowsName = (dir / "sub").string() + "\\a.bin";
    ASSERT_TRUE(Sexy::ReadWholeFile(windowsName, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
    EXPECT_TRUE(Sexy::GetFileHooks().Exists(windowsName.c_str()));
    EXPECT_FALSE(Sexy::ReadWholeFile((dir / "missing").string(), bytes));
    EXPECT_FALSE(Sexy::ReadWholeFile(windowsName, bytes, 4)) << "over the size limit";
    std::filesystem::remove_all(dir);
}

TEST(FileHooks, InstalledHooksServeReadsUntilRemoved) {
    TableHooks table;
    table.files["data\\x.txt"] = "packed";
    Sexy::SetFileHooks(&table);

    Sexy::HookedFile file("data\\x.txt");
    ASSERT_TRUE(file.is_open());
    EXPECT_EQ(file.size(), 6);
    char buf[4] = {};
    EXPECT_EQ(file.read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "pac");
    EXPECT_EQ(file.tell(), 3);
    // Closed while the table is still installed and alive, as the handle came from it.
    file.close();

    Sexy::SetFileHooks(nullptr);
    EXPECT_EQ(&Sexy::GetFileHooks(), &Sexy::StdioFileHooks());
    EXPECT_FALSE(Sexy::HookedFile("data\\x.txt").is_open());
}

} // namespace
