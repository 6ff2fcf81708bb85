/*
 * Checks that the Sexy file functions serve mounted package entries and loose disk files alike
 * while the paklib hooks are installed, and no longer find packaged names once the hooks are
 * removed.
 */
#include "PakTestSupport.h"

#include "paklib/PakFileHooks.h"

using namespace paktest;

TEST(PakFileHooks, FrameworkReadsPackagedAndDiskFiles) {
    ScratchFolder scratch;
    make_package("h.pak", {source("images/logo.png", "PNGDATA-0123456789")});
    write_file("sounds/click.wav", "RIFF");
    paklib::PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("h.pak"));
    paklib::install_pak_file_hooks();
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Sexy::ReadWholeFile("images\\LOGO.png", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "PNGDATA-0123456789");
    EXPECT_TRUE(Sexy::ReadWholeFile("sounds/click.wav", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "RIFF");
    EXPECT_TRUE(Sexy::GetFileHooks().Exists("images/logo.png"));

    // Offsets from the end count as in the C runtime, for both kinds of file.
    for (const char* name : {"images/logo.png", "sounds/click.wav"}) {
        Sexy::HookedFile f(name);
        ASSERT_TRUE(f.is_open());
        // The 18-byte picture is read from offset 16 and the 4-byte sound from offset 2.
        // PakInterface::seek counts a positive offset back from the end, so the sign has to be
        // turned for packaged files.
        ASSERT_TRUE(f.seek(-2, SEEK_END));
        char tail[2];
        EXPECT_EQ(f.read(tail, 2), 2u) << name;
        EXPECT_EQ(f.tell(), f.size()) << name;
    }
    paklib::uninstall_pak_file_hooks();
    EXPECT_FALSE(Sexy::ReadWholeFile("images/logo.png", bytes)); // stdio again
}
