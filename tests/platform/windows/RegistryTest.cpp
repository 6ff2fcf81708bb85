/*
 * Checks the registry calls against a store kept in a text file. The fixture makes a fresh
 * temporary folder for a test and points the registry at a file in it, so tests do not see one
 * another's keys. Tests write through the Reg calls, then often call win::reload_registry so that
 * the next read has to come from the file and not from memory. One test writes the file by hand to
 * feed it broken lines, and two others move the file elsewhere to check write failures and the
 * per-user folder.
 */
#include <win/registry.h>
#include <win/shell.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The registry path is state of the whole process, which is why the fixture sets it before a test
// body runs. The tests count on the new path naming a file that does not exist yet, which reads as
// an empty registry.
class WinRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/bv-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        win::set_registry_file(folder_ + "/registry.txt");
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Reads a text value and turns failure or a wrong type into distinct marker strings, so a
    // failed comparison shows which of them happened. A value longer than 256 bytes also comes
    // back as "<missing>", since ERROR_MORE_DATA is not success.
    static std::string query_text(HKEY key, const char* name) {
        char buf[256] = {0};
        DWORD size = sizeof buf, type = 0;
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS)
            return "<missing>";
        return type == REG_SZ ? std::string(buf) : "<not text>";
    }

    std::string folder_;
};

const char* const pos_key = "Software\\Orvexworks\\CommonParam\\AppPos\\3x4";

} // namespace

// Creates, writes, reloads and reads back one key, using a different spelling of the path on each
// side of the reload.
TEST_F(WinRegistry, RoundTripThroughTheFileIgnoringCase) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, pos_key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    const char text[] = "120; 64";
    // The empty name stands for the key's default value. The size counts the terminating null: 7
    // characters of "120; 64" plus 1 make 8 bytes.
    ASSERT_EQ(RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    // The top bit is set and the four bytes differ, so a sign error or a swapped byte order on the
    // way through the file would show.
    DWORD number = 0xDEADBEEF;
    ASSERT_EQ(RegSetValueExA(key, "Volume", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A leftover .tmp file would mean that a write was not carried through to the real name.
    EXPECT_FALSE(fs::exists(folder_ + "/registry.txt.tmp"));

    // Without this the reads below could be answered from memory and would prove nothing about the
    // file.
    win::reload_registry();
    HKEY again = nullptr;
    // Besides the changed case, the path mixes a forward slash with backslashes, and both must
    // separate key names.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE/orvexworks\\commonparam\\APPPOS\\3X4", 0, KEY_READ, &again),
              ERROR_SUCCESS);
    // A null name and an empty name must reach the same default value.
    EXPECT_EQ(query_text(again, nullptr), "120; 64");
    EXPECT_EQ(query_text(again, ""), "120; 64");
    DWORD got = 0, size = sizeof got, type = 0;
    ASSERT_EQ(RegQueryValueExA(again, "VOLUME", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(got, 0xDEADBEEF);
    RegCloseKey(again);

    // The key keeps its first spelling; creating it again opens it.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "software\\orvexworks\\commonparam\\apppos\\3x4", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);
    std::ifstream file(folder_ + "/registry.txt");
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The file doubles each backslash of the path and ends the key with a tab, so the four in this
    // literal stand for two in the file and one in the key.
    EXPECT_NE(all.find("Software\\\\Orvexworks\\\\CommonParam\\\\AppPos\\\\3x4\t"), std::string::npos) << all;
}

TEST_F(WinRegistry, ResultCodes) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // The machine-wide root holds nothing and takes nothing: opening a key there reports it as
    // missing, while creating one is denied.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Codes", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const char text[] = "a longer text";
    ASSERT_EQ(RegSetValueExA(key, "t", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    DWORD size = 0;
    // A null buffer asks for the size alone, here 13 characters plus the null, 14.
    EXPECT_EQ(RegQueryValueExA(key, "t", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof text);
    char small[4];
    size = sizeof small;
    // Four bytes cannot hold 14, so the call fails but still leaves the needed size in the
    // variable, ready for a second try.
    EXPECT_EQ(RegQueryValueExA(key, "t", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(RegQueryValueExA(key, "absent", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The handle's value is unchanged after closing, so the calls themselves must recognise that
    // it is no longer open.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(key, "t", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(WinRegistry, DefaultValueThroughTheTextCalls) {
    // Creates the missing keys on the path as well as the value. The length argument is 0, yet the
    // whole text is stored.
    ASSERT_EQ(RegSetValueA(HKEY_CURRENT_USER, pos_key, REG_SZ, "-5; 30", 0), ERROR_SUCCESS);
    win::reload_registry();
    char buf[256];
    LONG size = sizeof buf;
    ASSERT_EQ(RegQueryValueA(HKEY_CURRENT_USER, pos_key, buf, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "-5; 30");
    // The size comes back as 6 characters plus the null.
    EXPECT_EQ(size, 7);
    size = sizeof buf;
    EXPECT_EQ(RegQueryValueA(HKEY_CURRENT_USER, "Software\\Orvexworks\\Absent", buf, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(WinRegistry, DamagedLinesAreSkipped) {
    {
        // The inner block closes the stream, which puts the text on disk before the reload. Fields
        // are key, value name, type and hex bytes, parted by tabs. The good line has an empty
        // name, type 1 (REG_SZ) and the bytes 6f 6b 00, which spell "ok". The others have a type
        // that is no number, three hex digits that do not form whole bytes, and no tabs.
        std::ofstream out(folder_ + "/registry.txt");
        out << "orvex-registry 1\n"
            << "Software\\\\Good\t\t1\t6f6b00\n"
            << "Software\\\\Bad\tx\tnot-a-number\t00\n"
            << "Software\\\\Odd\ty\t1\t6f6\n"
            << "garbage line\n";
    }
    win::reload_registry();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\good", 0, KEY_READ, &key), ERROR_SUCCESS);
    char buf[8] = {0};
    DWORD size = sizeof buf;
    EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "ok");
    RegCloseKey(key);
    // A skipped line must not leave an empty key behind either.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\bad", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\odd", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(WinRegistry, UnwritableFileReportsCantWrite) {
    // Folders cannot be made under /proc, even by root, so the write fails. The error comes from
    // creating the key because that already saves the file.
    win::set_registry_file("/proc/bv-no-such-place/registry.txt");
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_CANTWRITE);
}

TEST_F(WinRegistry, FollowsThePerUserFolder) {
    // An empty path drops the fixture's fixed file and lets the per-user folder decide where the
    // registry lives.
    win::set_registry_file("");
    win::set_per_user_folder(folder_ + "/first");
    ASSERT_EQ(RegSetValueA(HKEY_CURRENT_USER, "Software\\A", REG_SZ, "one", 0), ERROR_SUCCESS);
    EXPECT_TRUE(fs::exists(folder_ + "/first/registry.txt"));
    win::set_per_user_folder(folder_ + "/second");
    EXPECT_EQ(win::registry_file(), folder_ + "/second/registry.txt");
    HKEY key = nullptr;
    // The second folder has a registry of its own, so what was loaded from the first must not show
    // through.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\A", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    win::set_per_user_folder(folder_ + "/first");
    char buf[16];
    LONG size = sizeof buf;
    ASSERT_EQ(RegQueryValueA(HKEY_CURRENT_USER, "Software\\A", buf, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "one");
    win::set_per_user_folder("");
}
