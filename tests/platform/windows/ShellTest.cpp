/*
 * Checks GUID text, the opening of web addresses, shortcut files, the application data folder and
 * mail written to an outbox. Opening an address passes through two replaceable hooks: first a
 * question to the player, then the opener that would start a browser. The tests put recording
 * functions in both, so they can tell a refused target from a declined one and no browser starts.
 * The hooks and the per-user folder belong to the whole process, so a test that sets them clears
 * them before it ends.
 */
#include <win/loader.h>
#include <win/mapi.h>
#include <win/shell.h>

#include <win/user.h>

#include <m/error_report.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Owns a temporary folder and deletes it with its contents on destruction, so paths returned by
// write are good only while the object lives.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/bv-shell-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
    std::string write(const std::string& name, const std::string& text) const {
        // Binary mode keeps "\r\n" as written. The stream is a temporary that closes at the end of
        // the statement, so the text is on disk before the path is returned.
        std::ofstream(path + "/" + name, std::ios::binary) << text;
        return path + "/" + name;
    }
    std::string path;
};

// A file that cannot be opened reads as an empty string, which then fails the comparison in the
// test.
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ShellExecuteA returns a status number dressed as a handle: values above 32 mean success, the
// SE_ERR codes lie below.
INT_PTR code_of(HINSTANCE h) { return reinterpret_cast<INT_PTR>(h); }

// Records what ShellExecuteA asks and opens.
struct ShellScript {
    // Read afresh at each question, so a test can change the player's answer between two calls.
    bool agree = true;
    std::vector<std::string> asked, opened;
    ShellScript() {
        // The hooks hold a pointer to this object, so it must stay where it is until the
        // destructor takes them out again.
        win::set_open_url_question([this](const std::string& url) {
            asked.push_back(url);
            return agree;
        });
        win::set_url_opener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~ShellScript() {
        win::set_open_url_question(nullptr);
        win::set_url_opener(nullptr);
    }
};

} // namespace

TEST(WinGuid, VersionFourInBracedUpperCase) {
    // The fixed 4 is the version digit, and one of 8, 9, A or B must open the fourth group to mark
    // the variant.
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    // Fifty rounds, with the set catching a repeated value. Each text must also survive parsing
    // and agree with the wide form from StringFromIID.
    for (int i = 0; i < 50; ++i) {
        GUID g;
        ASSERT_EQ(CoCreateGuid(&g), S_OK);
        std::string text = win::guid_text(g);
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
        GUID back{};
        ASSERT_TRUE(win::parse_guid(text, back));
        EXPECT_EQ(win::guid_text(back), text);
        LPWSTR wide = nullptr;
        ASSERT_EQ(StringFromIID(g, &wide), S_OK);
        EXPECT_EQ(std::wstring(wide), std::wstring(text.begin(), text.end()));
        // StringFromIID allocates the text and hands it to the caller to free.
        CoTaskMemFree(wide);
    }
    EXPECT_EQ(seen.size(), 50u);
    // Shows the grouping and the padding: the first two bytes of the last field form "A001", the
    // other six the final group, and leading zeros stay.
    GUID fixed{0x0123ABCD, 0x4567, 0x89EF, {0xA0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF}};
    EXPECT_EQ(win::guid_text(fixed), "{0123ABCD-4567-89EF-A001-0203040506FF}");
    GUID dummy;
    // In order: nothing at all, no braces, a G that is no hex digit, and a plus where the third
    // hyphen belongs.
    for (const char* bad : {"", "0123ABCD-4567-89EF-A001-0203040506FF", "{0123ABCD-4567-89EF-A001-0203040506FG}",
                            "{0123ABCD-4567-89EF+A001-0203040506FF}"})
        EXPECT_FALSE(win::parse_guid(bad, dummy)) << bad;
}

TEST(WinShell, OpensOnlyAgreedWebAddresses) {
    TempFolder t;
    // The capitals in the extension and the Windows line ends must both be accepted.
    std::string link = t.write("Site.URL", "[InternetShortcut]\r\nURL=https://example.invalid/game?x=1\r\n");
    ShellScript script;
    EXPECT_EQ(code_of(ShellExecuteA(nullptr, "open", link.c_str(), nullptr, nullptr, SW_SHOW)), 42);
    EXPECT_EQ(script.asked, (std::vector<std::string>{"https://example.invalid/game?x=1"}));
    // The opener gets exactly the address that the player was shown.
    EXPECT_EQ(script.opened, script.asked);

    script.agree = false;
    EXPECT_EQ(code_of(ShellExecuteA(nullptr, "open", "http://example.invalid/", nullptr, nullptr, SW_SHOW)),
              SE_ERR_ACCESSDENIED);
    EXPECT_EQ(script.opened.size(), 1u) << "declined addresses are not opened";
    script.agree = true;

    struct Refused {
        const char* op;
        const char* file;
        const char* params;
    };
    std::string program = t.write("run.sh", "#!/bin/sh\ntouch " + t.path + "/ran\n");
    std::string bad_link = t.write("evil.url", "[InternetShortcut]\nURL=file:///etc/passwd\n");
    // Targets that must be turned down before anybody is asked: a local file, a bare program name,
    // another scheme, a shortcut to a file address, an address with a space, a verb other than
    // open, and a good address with parameters added. The question count staying at 2 proves that
    // none of them got as far as the hook.
    for (const Refused& r : std::vector<Refused>{{"open", program.c_str(), nullptr},
                                                  {"open", "notepad.exe", nullptr},
                                                  {"open", "javascript:alert(1)", nullptr},
                                                  {"open", bad_link.c_str(), nullptr},
                                                  {"open", "https://example.invalid/ x", nullptr},
                                                  {"print", "https://example.invalid/", nullptr},
                                                  {"open", "https://example.invalid/", "--flag"}}) {
        EXPECT_EQ(code_of(ShellExecuteA(nullptr, r.op, r.file, r.params, nullptr, SW_SHOW)), SE_ERR_NOASSOC)
            << r.file;
    }
    EXPECT_EQ(script.asked.size(), 2u) << "refused targets are never offered to the player";
    // The script would create this file if it had been run.
    EXPECT_FALSE(fs::exists(t.path + "/ran"));
    EXPECT_EQ(code_of(ShellExecuteA(nullptr, "open", (t.path + "/missing.url").c_str(), nullptr, nullptr, SW_SHOW)),
              SE_ERR_FNF);
}

TEST(WinShell, NobodyToAskMeansNotOpened) {
    // No question hook is set here, and that counts as a refusal. The null verb is taken as open,
    // since another verb such as print gives SE_ERR_NOASSOC instead.
    EXPECT_EQ(code_of(ShellExecuteA(nullptr, nullptr, "https://example.invalid/", nullptr, nullptr, SW_SHOW)),
              SE_ERR_ACCESSDENIED);
}

TEST(WinShell, UrlFileLines) {
    TempFolder t;
    // The address under [Other] must be passed over. The right one has a lower-case key, with
    // spaces around the equals sign and at the end that are not part of the result.
    EXPECT_EQ(win::read_url_file(t.write("a.url", "[Other]\nURL=http://wrong/\n[InternetShortcut]\nIconIndex=0\n"
                                                  "url = http://right/ \n")),
              "http://right/");
    // A line ahead of any section header counts as well.
    EXPECT_EQ(win::read_url_file(t.write("b.url", "URL=http://bare/\n")), "http://bare/");
    EXPECT_EQ(win::read_url_file(t.write("c.url", "[Other]\nURL=http://wrong/\n")), "");
}

TEST(WinShell, OnlyPlainWebAddressesOfSmallShortcutsOpen) {
    TempFolder t;
    ShellScript script;
    const std::string good = t.write("website.url", "[InternetShortcut]\nURL=https://example.org/x\n");
    EXPECT_EQ(code_of(ShellExecuteA(nullptr, "open", good.c_str(), nullptr, nullptr, SW_SHOWNORMAL)), 42);
    EXPECT_EQ(script.opened, std::vector<std::string>{"https://example.org/x"});
    script.agree = false;
    EXPECT_EQ(code_of(ShellExecuteA(nullptr, "open", good.c_str(), nullptr, nullptr, SW_SHOWNORMAL)),
              SE_ERR_ACCESSDENIED);
    EXPECT_EQ(script.opened.size(), 1u);
    script.agree = true;
    for (const std::string& url : std::vector<std::string>{"https://", "https://:80/x", "https://\"quoted\"/", "https://a.org/\\b",
                                  "https://a.org/'x'", "https://caf\xC3\xA9.org/", "https://a.org/\x7F",
                                  "https://a.org/" + std::string(2049 - 14, 'x')}) {
        EXPECT_FALSE(win::is_web_url(url)) << url;
        const std::string link = t.write("bad.url", "[InternetShortcut]\nURL=" + url + "\n");
        // The result is not looked at here; the count of opened addresses at the end of the test
        // must still be 1.
        ShellExecuteA(nullptr, "open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    // Exactly 2048 characters are still accepted.
    EXPECT_TRUE(win::is_web_url("https://a.org/" + std::string(2048 - 14, 'x')));
    EXPECT_TRUE(win::is_web_url("http://user@a.org:8080/p?q#f"));
    // The address in it is a good one, so the megabyte of padding is the sole reason for the
    // refusal.
    const std::string big = t.write("big.url", "[InternetShortcut]\nURL=https://example.org/x\n" +
                                                   std::string(1 << 20, ';'));
    EXPECT_EQ(win::read_url_file(big), "") << "a 1 MB file is no shortcut";
    // A shortcut that yields no address is reported as file not found, the same code as for a
    // missing file.
    EXPECT_EQ(code_of(ShellExecuteA(nullptr, "open", big.c_str(), nullptr, nullptr, SW_SHOWNORMAL)), SE_ERR_FNF);
    EXPECT_EQ(script.opened.size(), 1u);
}

TEST(WinShell, AppDataIsTheXdgDataHome) {
    // An unset variable and an empty one are treated alike and end up unset after the test.
    std::string saved_xdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", "/srv/data/", 1);
    // The trailing slash is dropped, so callers can append "/name" themselves.
    EXPECT_EQ(win::app_data_folder(), "/srv/data");
    // A relative path is ignored, as the XDG rules ask, and the folder under HOME is used in its
    // place.
    setenv("XDG_DATA_HOME", "relative", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(win::app_data_folder(), "/home/player/.local/share");
    char path[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, path), S_OK);
    EXPECT_STREQ(path, "/home/player/.local/share");
    if (saved_xdg.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
}

TEST(WinMapi, SendMailWritesTheOutbox) {
    TempFolder t;
    win::set_per_user_folder(t.path);
    std::string save = t.write("dbg_game.sav", "SAVE");
    std::string shot = t.write("save_screen.jpg", "JPEG");
    // The library is found by its Windows name and its functions by theirs, the way a program that
    // loads mail support at run time does it.
    HMODULE mapi = LoadLibraryA("Mapi32.dll");
    ASSERT_NE(mapi, nullptr);
    auto logon = reinterpret_cast<LPMAPILOGON>(GetProcAddress(mapi, "MAPILogon"));
    auto send = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(mapi, "MAPISendMail"));
    ASSERT_TRUE(logon && send);
    LHANDLE session = 0;
    EXPECT_EQ(logon(0, nullptr, nullptr, MAPI_LOGON_UI | MAPI_NEW_SESSION, 0, &session), 0u);

    // The mail structures take writable char pointers into these strings, hence data(), and the
    // strings must outlive the send calls.
    std::string address = "dev@example.invalid", smtp = "SMTP:" + address;
    MapiRecipDesc to{0, MAPI_TO, address.data(), smtp.data(), 0, nullptr};
    // The position 0xFFFFFFFF means that the attachment has no place in the text. No separate file
    // name is given, so the copy in the outbox takes the last part of the path.
    MapiFileDesc files[2] = {{0, 0, 0xFFFFFFFF, save.data(), nullptr, nullptr},
                             {0, 0, 0xFFFFFFFF, shot.data(), nullptr, nullptr}};
    std::string subject = "Brisvale 1.000: save file", body = "Dear Developers!\nLine two";
    // The braces zero the fields that are not set below, so their pointers are null and not
    // garbage.
    MapiMessage message{};
    message.lpszSubject = subject.data();
    message.lpszNoteText = body.data();
    message.nRecipCount = 1;
    message.lpRecips = &to;
    message.nFileCount = 2;
    message.lpFiles = files;
    EXPECT_EQ(send(session, 0, &message, MAPI_DIALOG, 0), static_cast<ULONG>(SUCCESS_SUCCESS));
    EXPECT_EQ(send(session, 0, &message, MAPI_DIALOG, 0), static_cast<ULONG>(SUCCESS_SUCCESS));

    std::vector<fs::path> mails;
    for (const auto& e : fs::directory_iterator(t.path + "/outbox")) mails.push_back(e.path());
    ASSERT_EQ(mails.size(), 2u) << "each mail gets a folder of its own";
    // Directory order is not fixed, but both mails have the same content, so either may come
    // first.
    std::string text = read((mails[0] / "message.txt").string());
    EXPECT_NE(text.find("To: dev@example.invalid <SMTP:dev@example.invalid>"), std::string::npos) << text;
    EXPECT_NE(text.find("Subject: Brisvale 1.000: save file"), std::string::npos);
    EXPECT_NE(text.find("Dear Developers!\nLine two"), std::string::npos);
    EXPECT_EQ(read((mails[0] / "dbg_game.sav").string()), "SAVE");
    EXPECT_EQ(read((mails[0] / "save_screen.jpg").string()), "JPEG");

    MapiFileDesc missing{0, 0, 0xFFFFFFFF, const_cast<char*>("/nonexistent/file"), nullptr, nullptr};
    message.nFileCount = 1;
    message.lpFiles = &missing;
    // An attachment that cannot be found fails the send with a code of its own.
    EXPECT_EQ(send(session, 0, &message, 0, 0), static_cast<ULONG>(MAPI_E_ATTACHMENT_NOT_FOUND));
    FreeLibrary(mapi);
    win::set_per_user_folder("");
}

// Joins the two layers: the address question is built on the core library's message box hook,
// which is replaced here to record the box and supply the answer.
TEST(WinShell, AskingThroughAMessageBox) {
    std::vector<std::string> texts;
    std::vector<int> buttons;
    int answer = IDYES;
    // The function refers to local variables, so the previous one must be put back before they go
    // out of scope.
    orvex::MessageBoxFunction previous = orvex::set_message_box_function(
        [&](const std::string& caption, const std::string& text, int b) {
            texts.push_back(caption + "|" + text);
            buttons.push_back(b);
            return answer;
        });
    std::vector<std::string> opened;
    win::set_open_url_question(win::message_box_url_question("Brisvale", "Open this page in your browser?"));
    win::set_url_opener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_EQ(code_of(ShellExecuteA(nullptr, "open", "https://example.invalid/a", nullptr, nullptr, SW_SHOW)), 42);
    answer = IDNO;
    EXPECT_EQ(code_of(ShellExecuteA(nullptr, "open", "https://example.invalid/b", nullptr, nullptr, SW_SHOW)),
              SE_ERR_ACCESSDENIED);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/a"}));
    ASSERT_EQ(texts.size(), 2u);
    // The address follows the question after a blank line, so the player sees what would be
    // opened.
    EXPECT_EQ(texts[0], "Brisvale|Open this page in your browser?\n\nhttps://example.invalid/a");
    EXPECT_EQ(buttons[0], win::windows_box_buttons(MB_YESNO | MB_ICONQUESTION));
    win::set_open_url_question(nullptr);
    win::set_url_opener(nullptr);
    orvex::set_message_box_function(std::move(previous));
}
