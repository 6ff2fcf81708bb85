/*
 * Checks how Windows library names are turned into shared objects and which of them may load. A
 * name maps to a file in the program's own folder, and loading it needs a switch that is off at
 * start. Tests turn the switch on through a scoped object, so it is off again for the next one.
 * One test starts this same program as a child with a different library path and judges it by its
 * exit code.
 */
#include <win/loader.h>
#include <win/kernel.h>
#include <win/mapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Answer = int (*)();

// Turns the switch off again in the destructor, so it is reset even when a failed ASSERT leaves
// the test early.
struct ExternalLibraries {
    explicit ExternalLibraries(bool on) { win::set_external_libraries_enabled(on); }
    ~ExternalLibraries() { win::set_external_libraries_enabled(false); }
};

int call_answer(HMODULE lib) {
    auto f = reinterpret_cast<Answer>(GetProcAddress(lib, "probe_answer"));
    // -1 stands for a missing export, which cannot be confused with the expected 42.
    return f ? f() : -1;
}

} // namespace

TEST(WinLoader, FileNameIsLowerCaseWithoutDllBesideTheProgram) {
    EXPECT_EQ(win::library_file("BvLoaderProbe.dll"), win::program_folder() + "/libbvloaderprobe.so");
    EXPECT_EQ(win::library_file("LuaDebug"), win::program_folder() + "/libluadebug.so");
    // Names with a separator, a parent folder, a space or nothing at all give an empty file name.
    for (const char* bad : {"../bvloaderprobe", "/tmp/libx.so", "sub/bvloaderprobe", "a\\b", "", "..", "x y"})
        EXPECT_EQ(win::library_file(bad), "") << bad;
}

TEST(WinLoader, LoadsFromTheProgramFolderOnlyWhenEnabled) {
    EXPECT_EQ(LoadLibraryA("bvloaderprobe"), nullptr) << "external libraries are off at start";
    ExternalLibraries on(true);
    HMODULE lib = LoadLibraryA("BvLoaderProbe.dll");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(call_answer(lib), 42);
    EXPECT_EQ(GetProcAddress(lib, "no_such_export"), nullptr);
    EXPECT_TRUE(FreeLibrary(lib));
    EXPECT_EQ(LoadLibraryA("absent_library"), nullptr);
}

TEST(WinLoader, NeverLoadsFromTheCurrentFolderOrByPath) {
    ExternalLibraries on(true);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // The current folder belongs to the whole process. The checks that follow are EXPECTs, which
    // do not return, so the line that restores it is reached.
    ASSERT_EQ(chdir(STRAY_FOLDER), 0);
    EXPECT_EQ(LoadLibraryA("bvstrayprobe"), nullptr);
    EXPECT_EQ(LoadLibraryA("./libbvstrayprobe.so"), nullptr);
    EXPECT_EQ(LoadLibraryA(STRAY_FOLDER "/libbvstrayprobe.so"), nullptr);
    ASSERT_EQ(chdir(here), 0);
}

// The child of IgnoresLibraryPath, started with LD_LIBRARY_PATH naming the
// stray folder, checks before the tests run and exits: 0 when only the
// library beside the program loads.
[[maybe_unused]] static const bool loader_child_checked = [] {
    if (!std::getenv("BV_LOADER_CHILD")) return false;
    win::set_external_libraries_enabled(true);
    bool ok = LoadLibraryA("bvstrayprobe") == nullptr;
    HMODULE lib = LoadLibraryA("bvloaderprobe");
    ok = ok && lib && call_answer(lib) == 42;
    // Leaves before the test runner starts; otherwise the child would run the tests as well and
    // start children of its own.
    std::_Exit(ok ? 0 : 3);
}();

TEST(WinLoader, IgnoresLibraryPath) {
    std::string self = win::program_path();
    char* argv[] = {self.data(), nullptr};
    std::string path = "LD_LIBRARY_PATH=" STRAY_FOLDER;
    std::string child = "BV_LOADER_CHILD=1";
    // This is the child's whole environment; nothing is inherited from the parent.
    char* envp[] = {path.data(), child.data(), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit code has a meaning only after a normal exit, so a child killed by a signal fails
    // here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(WinLoader, MapiIsBuiltInWhateverTheMode) {
    // No ExternalLibraries object here: this library has to load with the switch off.
    HMODULE mapi = LoadLibraryA("Mapi32.dll");
    ASSERT_NE(mapi, nullptr);
    EXPECT_NE(GetProcAddress(mapi, "MAPISendMail"), nullptr);
    EXPECT_NE(GetProcAddress(mapi, "MAPILogon"), nullptr);
    EXPECT_NE(GetProcAddress(mapi, "MAPILogoff"), nullptr);
    EXPECT_EQ(GetProcAddress(mapi, "MAPIReadMail"), nullptr);
    EXPECT_TRUE(FreeLibrary(mapi));
}
