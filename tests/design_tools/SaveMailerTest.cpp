// The debug save mailer against the platform's built-in mail table, whose
// outbox lies in a per-user folder of the test: the message, the save and
// the screenshot handed over, and no temporary file left behind whatever
// happens.
#include "GameTestSupport.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/GameDifficultRules.h"
#include "orvex/brisvale/SaveMailer.h"
#include "orvex/brisvale/ScreenCapture.h"

#include "../kit/DeveloperLibraryHook.h"
#include "stream_test_support.h"

#include <orvex/popcap/ConfigValues.h>
#include <m/stream_file.h>
#include <sexy/ImageLib.h>
#include <sexy/MemoryImage.h>
#include <win/shell.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <unistd.h>

using namespace game_test;
namespace cv = orvex::popcap::config_values;

namespace {

// The exact note text of the mail, line breaks included. fake_send compares the whole note with
// it, and the outbox test expects it after a blank line with one newline behind it, so a change in
// the mailer's wording must be repeated here.
const std::string body =
    "Dear Developers!\nLooks like game is not work as supposed. Here is game save file. Check it, please.\n"
    "If I wanted I could write some description here ;-).\nThanks for your cool work!";

// Binary mode keeps each byte as stored, which the comparisons of the save and the JPEG rely on. A
// file that cannot be opened gives an empty string, so it shows up as a content mismatch and not
// as an exception.
std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// "private temporary" for a file of the temporary folder that only its owner
// can read and write.
std::string where(const fs::path& file) {
    // With an error code the lookups below do not throw: a missing file comes out as "shared", and
    // an unset TMPDIR gives "elsewhere" without being looked up.
    std::error_code ec;
    const char* tmp = std::getenv("TMPDIR");
    const bool temporary = tmp && fs::equivalent(file.parent_path(), tmp, ec);
    // The mask drops bits such as sticky, then the rest must equal 0600 exactly: a file of mode
    // 0644 reads as "shared", and so does one of 0400.
    const bool owner_only =
        (fs::status(file, ec).permissions() & fs::perms::all) == (fs::perms::owner_read | fs::perms::owner_write);
    return std::string(owner_only ? "private" : "shared") + (temporary ? " temporary" : " elsewhere");
}

// A mail system of the test's own that records how it is called.
std::vector<std::string>* g_mapi_calls = nullptr;
// What fake_send returns. It is global, so a test that changes it has to put SUCCESS_SUCCESS back
// for the next one.
ULONG g_send_result = SUCCESS_SUCCESS;

// Pointers are logged only as set or none, so the expected text does not depend on addresses. The
// session handle 7 is handed out here so that the later calls can be seen to pass it on.
// g_mapi_calls must point to a live vector before any of the three fakes is called.
ULONG fake_logon(ULONG_PTR parent, LPSTR profile, LPSTR password, FLAGS flags, ULONG reserved, LHANDLE* session) {
    g_mapi_calls->push_back("logon parent=" + std::to_string(parent) + " profile=" + (profile ? "set" : "none") +
                            " password=" + (password ? "set" : "none") + " flags=" + std::to_string(flags) +
                            " reserved=" + std::to_string(reserved));
    *session = 7;
    return SUCCESS_SUCCESS;
}

// Describes the message while the call is still running. This is the one moment at which the
// attachments can be inspected, because both files are gone again by the time mail_debug_save
// returns.
ULONG fake_send(LHANDLE session, ULONG_PTR parent, MapiMessage* message, FLAGS flags, ULONG reserved) {
    std::string call = "send session=" + std::to_string(session) + " parent=" + std::to_string(parent) +
                       " flags=" + std::to_string(flags) + " reserved=" + std::to_string(reserved);
    call += std::string(" subject=") + message->lpszSubject + " type=" + (message->lpszMessageType ? "set" : "none") +
            " date=" + (message->lpszDateReceived ? "set" : "none") +
            " conversation=" + (message->lpszConversationID ? "set" : "none") +
            " message_flags=" + std::to_string(message->flFlags) +
            " originator=" + (message->lpOriginator ? "set" : "none");
    // Each recipient adds its own " to" part, so a second recipient or a missing one changes the
    // logged line. The entry size and the state of the entry pointer are joined without a space,
    // which gives "entry=0none".
    for (ULONG i = 0; i < message->nRecipCount; ++i) {
        const MapiRecipDesc& r = message->lpRecips[i];
        call += " to class=" + std::to_string(r.ulRecipClass) + " name=" + r.lpszName + " address=" + r.lpszAddress +
                " entry=" + std::to_string(r.ulEIDSize) + (r.lpEntryID ? "set" : "none");
    }
    for (ULONG i = 0; i < message->nFileCount; ++i) {
        const MapiFileDesc& f = message->lpFiles[i];
        // Only the first nine characters of the file name are logged, the part the test can
        // predict: a name starting with "dbg_game-" gives just that, and one starting with
        // "save_screen-" gives "save_scre".
        call += " file flags=" + std::to_string(f.flFlags) + " position=" + std::to_string(f.nPosition) +
                " path=" + fs::path(f.lpszPathName).filename().string().substr(0, 9) +
                " name=" + (f.lpszFileName ? "set" : "none") + " type=" + (f.lpFileType ? "set" : "none") +
                " exists=" + (fs::exists(f.lpszPathName) ? "yes" : "no") + " " + where(f.lpszPathName);
    }
    // The word is added only if the whole note matches, so a wrong text shows as a line that lacks
    // " body" at its end.
    if (std::string(message->lpszNoteText) == body) call += " body";
    g_mapi_calls->push_back(call);
    return g_send_result;
}

ULONG fake_logoff(LHANDLE session, ULONG_PTR parent, FLAGS flags, ULONG reserved) {
    g_mapi_calls->push_back("logoff session=" + std::to_string(session) + " parent=" + std::to_string(parent) +
                            " flags=" + std::to_string(flags) + " reserved=" + std::to_string(reserved));
    return SUCCESS_SUCCESS;
}

// Gives each test its own temporary folder and outbox below root_, a recipient, a made-up screen
// and a game that has a scenario path and difficulty rules. Much of this is process-wide state,
// which is why the old values are kept in members.
class Mailer : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The game reads back with its scenario.
        write_scenes({"hall", "garden"});
        root_ = work_;
        fs::create_directories(root_ / "tmp");
        const char* tmp = std::getenv("TMPDIR");
        // An unset TMPDIR and an empty one would both be saved as "". had_tmp_ tells them apart,
        // so that TearDown unsets the variable instead of leaving it set to nothing.
        saved_tmp_ = tmp ? tmp : "";
        had_tmp_ = tmp != nullptr;
        ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        win::set_per_user_folder((root_ / "user").string());
        // The screen is 64 x 48 pixels of a single colour. The first test encodes the same size
        // and colour itself and compares the bytes, so the two places must change together.
        previous_ = bv::set_display_services({[] {
                                                  auto screen = std::make_shared<Sexy::MemoryImage>(64, 48);
                                                  for (int i = 0; i < 64 * 48; ++i) screen->GetBits()[i] = 0xFF2060A0u;
                                                  return std::shared_ptr<Sexy::Image>(screen);
                                              },
                                              {},
                                              {}});
        address("qa@example.com");
        game_.set_scenario_path("root/brisvale/scenario");
        game_.set_difficulty_rules(boost::shared_ptr<bv::GameDifficultRules>(new bv::BVGameDifficultRules(1)));
    }
    // Undoes the process-wide settings before the base class cleans up, so that later tests do not
    // capture the made-up screen or use a temporary folder of this one.
    void TearDown() override {
        bv::set_display_services(previous_);
        address("");
        if (had_tmp_) ::setenv("TMPDIR", saved_tmp_.c_str(), 1);
        else ::unsetenv("TMPDIR");
        GameFixture::TearDown();
    }
    // The text is stored under the setting's own path first and loaded second, so that the setting
    // takes up the new address.
    static void address(const std::string& text) {
        orvex::popcap::app_config().set_text(cv::debug_saved_game_mailer_address.path(), text);
        cv::debug_saved_game_mailer_address.load();
    }
    // Each entry of the outbox is one mail, a folder with message.txt and the attachments. An
    // outbox that was never made gives an empty list, because the error code keeps the iterator
    // from throwing.
    std::vector<fs::path> mails() const {
        std::vector<fs::path> found;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root_ / "user" / "outbox", ec)) found.push_back(entry.path());
        return found;
    }
    bool temp_folder_empty() const { return fs::is_empty(root_ / "tmp"); }

    fs::path root_;
    std::string saved_tmp_;
    bool had_tmp_ = false;
    bv::DisplayServices previous_;
    bv::BrisvaleGame game_;
};

TEST_F(Mailer, TheMessageCarriesTheSaveAndTheScreenshotAndNoTemporaryFileStays) {
    EXPECT_EQ(bv::saved_game_mailer_address(), "qa@example.com");
    ASSERT_TRUE(bv::mail_debug_save(game_, "Brisvale", "1.000"));
    EXPECT_TRUE(temp_folder_empty());
    const std::vector<fs::path> outbox = mails();
    ASSERT_EQ(outbox.size(), 1u);
    const std::string message = read_whole(outbox[0] / "message.txt");
    const std::string head = "To: qa@example.com <SMTP:qa@example.com>\nSubject: Brisvale 1.000: save file\n";
    EXPECT_EQ(message.substr(0, head.size()), head);
    // Guards the subtraction below, which would wrap around for a short message. The 3 stands for
    // the two newlines before the body and the one after it.
    ASSERT_GE(message.size(), body.size() + 3);
    EXPECT_EQ(message.substr(message.size() - body.size() - 3), "\n\n" + body + "\n");

    // The attachments in order: the save, then the screenshot.
    std::vector<std::string> names;
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Attachment: ", 0) == 0) names.push_back(line.substr(12));
    // The names are indexed from here on, so a wrong count has to stop the test. "Attachment: " is
    // 12 characters long, hence the substr(12) above.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind("dbg_game-", 0), 0u);
    EXPECT_EQ(fs::path(names[0]).extension(), ".sav");
    EXPECT_EQ(names[1].rfind("save_screen-", 0), 0u);
    EXPECT_EQ(fs::path(names[1]).extension(), ".jpg");

    const fs::path save = outbox[0] / names[0];
    // The attachment must equal what the game writes directly, byte for byte. Reading it into a
    // fresh game then shows that those bytes also load with the rules and the scenario path.
    EXPECT_EQ(read_whole(save), orvex::test::write_stream([&](orvex::io::OStream& os) { game_.write(os); }));
    orvex::io::IFStream in(save.string());
    bv::BrisvaleGame back;
    back.read(in);
    EXPECT_TRUE(back.difficulty_rules());
    EXPECT_EQ(back.scenario_path(), "root/brisvale/scenario");

    const ImageLib::ImagePtr screenshot = ImageLib::GetJPEGImage((outbox[0] / names[1]).string());
    ASSERT_TRUE(screenshot);
    EXPECT_EQ(screenshot->mWidth, 64);
    EXPECT_EQ(screenshot->mHeight, 48);
    // The screen encoded at quality 60, byte for byte.
    const std::vector<std::uint32_t> screen(64 * 48, 0xFF2060A0u);
    std::string jpeg;
    // The fourth argument is the length of a row in bytes: 64 pixels of 4 bytes, 256.
    ASSERT_TRUE(ImageLib::EncodeJPEG(screen.data(), 64, 48, 64 * 4, 60, jpeg));
    EXPECT_EQ(read_whole(outbox[0] / names[1]), jpeg);
}

TEST_F(Mailer, ALongProductNameGoesIntoTheSubjectWhole) {
    const std::string product(400, 'B');
    ASSERT_TRUE(bv::mail_debug_save(game_, product, "1.000"));
    ASSERT_EQ(mails().size(), 1u);
    // The subject is 417 characters long here, 400 for the name and 17 for the rest. Searching up
    // to the newline makes a subject cut at any length fail.
    EXPECT_NE(read_whole(mails()[0] / "message.txt").find("Subject: " + product + " 1.000: save file\n"),
              std::string::npos);
    EXPECT_TRUE(temp_folder_empty());
}

TEST_F(Mailer, TheMailSystemIsCalledAsSimpleMapiAsks) {
    std::vector<std::string> calls;
    g_mapi_calls = &calls;
    devlib_test::Hook hook;
    hook.replace("MAPILogon", reinterpret_cast<void*>(&fake_logon));
    hook.replace("MAPISendMail", reinterpret_cast<void*>(&fake_send));
    hook.replace("MAPILogoff", reinterpret_cast<void*>(&fake_logoff));
    // Logged on with flags 3 in the parent window 0; one recipient of class 1, both files (owner-only, in the
    // temporary folder) with flags 0 and no position, flags 8 to show the message; logged off from the same session.
    const std::string expected_send =
        "send session=7 parent=0 flags=8 reserved=0 subject=Brisvale 1.000: save file type=none date=none "
        "conversation=none message_flags=0 originator=none to class=1 name=qa@example.com "
        "address=SMTP:qa@example.com entry=0none"
        " file flags=0 position=4294967295 path=dbg_game- name=none type=none exists=yes private temporary"
        " file flags=0 position=4294967295 path=save_scre name=none type=none exists=yes private temporary body";
    // A user who closes the message window makes the save count as not mailed, yet the session
    // must still be logged off and both files deleted, so the same three calls are expected in
    // both rounds.
    for (const ULONG result : {ULONG(SUCCESS_SUCCESS), ULONG(MAPI_E_USER_ABORT)}) {
        SCOPED_TRACE(result);
        calls.clear();
        g_send_result = result;
        EXPECT_EQ(bv::mail_debug_save(game_, "Brisvale", "1.000"), result == SUCCESS_SUCCESS);
        EXPECT_EQ(calls, (std::vector<std::string>{"logon parent=0 profile=none password=none flags=3 reserved=0",
                                                   expected_send, "logoff session=7 parent=0 flags=0 reserved=0"}));
        EXPECT_TRUE(temp_folder_empty());
    }
    g_send_result = SUCCESS_SUCCESS;
    // calls is a local vector, so the global pointer must not outlive this test.
    g_mapi_calls = nullptr;
}

TEST_F(Mailer, AFailedMailingStillDeletesBothFiles) {
    enum Fault { send_fails, no_library, no_send_entry, line_break_recipient, capture_throws };
    // capture_throws has to stay last: the throwing display services are not replaced until
    // TearDown, so a fault listed after it would already fail at the capture.
    for (const Fault fault : {send_fails, no_library, no_send_entry, line_break_recipient, capture_throws}) {
        SCOPED_TRACE(fault);
        devlib_test::Hook hook;
        if (fault == send_fails) {
            // The per-user folder lies under a plain file: no outbox can be made.
            std::ofstream(root_ / "plain") << "x";
            win::set_per_user_folder((root_ / "plain" / "user").string());
        }
        if (fault == no_library) hook.refuse("Mapi32.dll");
        if (fault == no_send_entry) hook.hide("MAPISendMail");
        if (fault == line_break_recipient) address("qa@example.com\r\nBcc: other@example.com");
        if (fault == capture_throws)
            bv::set_display_services({[]() -> std::shared_ptr<Sexy::Image> { throw std::runtime_error("no screen"); },
                                      {},
                                      {}});
        EXPECT_FALSE(bv::mail_debug_save(game_, "Brisvale", "1.000"));
        // The screen is captured before the mail library is loaded, so a throwing capture never
        // gets that far. In the other rounds one load is tried, and a refused one counts too.
        EXPECT_EQ(hook.loads("Mapi32.dll"), fault == capture_throws ? 0 : 1);
        EXPECT_TRUE(temp_folder_empty());
        EXPECT_TRUE(mails().empty()) << "nothing reached the outbox";
        win::set_per_user_folder((root_ / "user").string());
        address("qa@example.com");
    }
}

TEST_F(Mailer, ARecipientHoldingALineBreakOrAControlCharacterIsRefused) {
    struct Case {
        const char* address;
        bool sent;
    };
    // The refused bytes include the UTF-8 forms of U+0085 and U+2028, which also break lines,
    // while é and the no-break space pass, so bytes above 0x7F are not refused as such. The
    // literals are split before "Bcc" because B and c are hex digits and would be read as part of
    // the escape.
    for (const Case& c : {Case{"qa@example.com\r\nBcc: other@example.com", false}, Case{"qa@exa\tmple.com", false},
                          Case{"qa@example.com\x7f", false}, Case{"qa@example.com\xC2\x85" "Bcc: x@example.com", false},
                          Case{"qa@example.com\xE2\x80\xA8" "Bcc: x@example.com", false},
                          Case{"jos\xC3\xA9@example.com", true}, Case{"qa\xC2\xA0@example.com", true}}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.address)));
        std::error_code ec;
        // Empties the outbox, so that the count below belongs to this case alone.
        fs::remove_all(root_ / "user" / "outbox", ec);
        address(c.address);
        EXPECT_EQ(bv::mail_debug_save(game_, "Brisvale", "1.000"), c.sent);
        EXPECT_EQ(mails().size(), c.sent ? 1u : 0u);
        EXPECT_TRUE(temp_folder_empty());
    }
}

} // namespace
