/*
 * Provokes real crashes in child processes and checks from the parent what the handler left on
 * disk, then tests the later step that offers the stored report to a server. A crash leaves the
 * report in crash.txt and a mark in crash.pending, and read_pending_report joins the two.
 * offer_crash_report asks for consent, posts the report as a form with its addresses named from a
 * linker map if the folder has one, and drops the mark once the report is sent or declined.
 * Scripted message boxes and a loopback server take the place of a user and a remote host.
 */
#include "orvex/popcap/CrashCatcher.h"

#include "../DataTestSupport.h"
#include "../../allocation_guard.h"

#include "netkit/LoopbackServer.h"

#include "appkit/AppKit.h"

#include <m/error_report.h>
#include <m/file_system.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <thread>
#include <regex>

namespace {

namespace crash = orvex::popcap::crash;

// Real faults: the undefined-behaviour checks must not stop them first.
[[gnu::noinline, gnu::no_sanitize("undefined")]] void write_through_null() {
    // The pointer itself is volatile, so the compiler cannot assume it is null. A store through a
    // known null pointer could be dropped or turned into a trap, which would end the child with
    // another signal.
    volatile int* volatile pointer = nullptr;
    *pointer = 42;
}

[[gnu::noinline, gnu::no_sanitize("undefined")]] void divide_by_zero() {
    // Volatile operands keep the division from being folded at compile time, and the volatile
    // result keeps it from being removed as unused.
    volatile int zero = 0;
    volatile int one = 1;
    volatile int result = one / zero;
    (void)result;
}

// An exception escapes a thread's function: std::terminate, then abort.
[[gnu::noinline]] void throw_out_of_a_thread() {
    // The join holds the caller until the abort ends the process. Without it, the destructor of
    // the still joinable thread would call std::terminate itself, and the crash would no longer
    // come from the escaping exception.
    std::thread([] { throw std::runtime_error("level file broken"); }).join();
}

// The catcher's filter with the allocation guard raised: nothing allocates,
// the end of a running demo recording included.
void catch_without_allocating(const orvex::CrashInfo* info) {
    // The guard has to go up before the filter runs, so that the whole handling is covered. The
    // tests install this function after install_crash_filter, and it passes the crash on to the
    // catcher's own filter.
    orvex::test::forbid_allocation();
    crash::crash_exception_filter(info);
}

std::string line_after(const std::string& text, const std::string& prefix) {
    // Returns the text from the end of the prefix up to the next line break, or to the end of the
    // text if there is none, since substr cuts an oversized length. A missing prefix gives an
    // empty string, which the callers' checks then reject.
    const std::size_t at = text.find(prefix);
    if (at == std::string::npos) return {};
    const std::size_t begin = at + prefix.size();
    return text.substr(begin, text.find_first_of("\r\n", begin) - begin);
}

TEST(CrashCatcher, ChildThatCrashesLeavesCrashTxt) {
    // The fast style forks at the statement, so the child shares the scratch folder already made
    // by the parent. The threadsafe style would run the test again from its start and create a
    // different folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Case {
        const char* name;
        void (*crash)();
        int signal;
        const char* first_line;
    };
    // The last code is 0xE0000000 combined with the signal number, and SIGABRT is 6. Such codes
    // have no name, so the line begins with "Unknown exception".
    const Case cases[] = {
        {"null write", &write_through_null, SIGSEGV, "Exception: Access Violation (code 0xc0000005) at address "},
        {"division", &divide_by_zero, SIGFPE, "Exception: Integer Divide by Zero (code 0xc0000094) at address "},
        {"escaping exception", &throw_out_of_a_thread, SIGABRT, "Unknown exception: (code 0xe0000006) at address "},
    };
    for (const Case& c : cases) {
        datatest::ScratchFolder folder;
        // The exit codes 3 and 4 mark a failed chdir and a crash that did not end the child.
        // Either one fails the test, because the child must die from the expected signal even
        // after the handler has run.
        EXPECT_EXIT(
            {
                if (::chdir(folder.path().c_str()) != 0) std::_Exit(3);
                // Nothing may be shown from the handler.
                orvex::set_message_box_function([](const std::string&, const std::string&, int) {
                    // Memory written by the child is lost to the parent, so a shown box is
                    // recorded as a file in the scratch folder, whose absence is checked below.
                    datatest::write_file("box_shown", "yes");
                    return 0;
                });
                crash::install_crash_filter();
                orvex::install_exception_filter(&catch_without_allocating);
                c.crash();
                std::_Exit(4);
            },
            ::testing::KilledBySignal(c.signal), "")
            << c.name;
        const std::string report = datatest::read_file(folder / "crash.txt");
        // A search limited to position 0 tests that the report starts with this text.
        EXPECT_EQ(report.rfind(c.first_line, 0), 0u) << c.name << "\n" << report;
        EXPECT_NE(report.find("\r\nModule: "), std::string::npos) << report;
        const std::string logical = line_after(report, "\r\nLogical Address: ");
        EXPECT_TRUE(std::regex_match(logical, std::regex("[0-9A-F]{4}:[0-9A-F]{8,}"))) << logical;
        EXPECT_NE(logical.substr(0, 4), "0000") << "the fault lies in a segment of the program";
        EXPECT_NE(report.find("popcap_net_CrashCatcher"), std::string::npos) << "the stack names the program";
        EXPECT_NE(report.find("\r\nWindows Ver: NT "), std::string::npos) << report;
#if defined(__x86_64__)
        EXPECT_NE(report.find("\r\nRIP:"), std::string::npos) << "the interrupted registers are reported";
#endif
        // The whole content is compared: the title repeats the logical address of the report, and
        // there is no demo line because nothing was being recorded.
        EXPECT_EQ(datatest::read_file(folder / "crash.pending"), "title=Exception at " + logical + "\n");
        EXPECT_FALSE(orvex::file_exists(folder / "box_shown"));
        EXPECT_TRUE(orvex::file_exists(folder / "popcap_net_CrashCatcher.dmp")) << "the crash dump is written too";
    }
}

TEST(CrashCatcher, CrashClosesTheRecordingAndReportsTheDescription) {
    GTEST_FLAG_SET(death_test_style, "fast");
    datatest::ScratchFolder folder;
    // The product name and the recording are set before UpdateCrashDescription, and the
    // description is ready before the crash, since the handler may not allocate. Switching the
    // dump off changes the forked child alone and leaves the other tests as they were.
    EXPECT_EXIT(
        {
            if (::chdir(folder.path().c_str()) != 0) std::_Exit(3);
            appkit::FakeApp app;
            app.mProdName = "Brisvale";
            app.UseDemo(Sexy::DEMO_RECORDING, "crash.dmo", "1.000");
            app.UpdateCrashDescription();
            app.mUpdateCount = 3; // a timing block is due
            crash::set_write_minidump(false);
            crash::install_crash_filter();
            orvex::install_exception_filter(&catch_without_allocating);
            write_through_null();
            std::_Exit(4);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string report = datatest::read_file(folder / "crash.txt");
    EXPECT_NE(report.find("\r\n\r\nProduct: Brisvale\r\nVersion: 1.000\r\n"), std::string::npos) << report;
    const std::string pending = datatest::read_file(folder / "crash.pending");
    // The line breaks around the text show that demo is an entry of its own line, after the title.
    EXPECT_NE(pending.find("\ndemo=crash.dmo\n"), std::string::npos) << pending;
    EXPECT_TRUE(orvex::file_exists(folder / "crash.dmo")) << "the recording was closed and written";
    EXPECT_FALSE(orvex::file_exists(folder / "popcap_net_CrashCatcher.dmp")) << "dump writing switched off";
    // Reads both files back through the function that the offer depends on, so the writer and the
    // reader are checked against each other.
    crash::PendingReport read;
    ASSERT_TRUE(crash::read_pending_report(folder.path(), read));
    EXPECT_EQ(read.demo_file, "crash.dmo");
    EXPECT_EQ(read.report, report);
}

TEST(CrashCatcher, ExceptionCodesAndNames) {
    struct Case {
        int signal;
        int code;
        bool near_stack;
        std::uint32_t expected;
        const char* name;
    };
    // The first two rows share signal and code, and near_stack alone turns an access violation
    // into a stack overflow. A signal without a mapping gets 0xE0000000 combined with its number.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, 0xC0000005, "Access Violation"},
        {SIGSEGV, SEGV_MAPERR, true, 0xC00000FD, "Stack Overflow"},
        {SIGFPE, FPE_INTDIV, false, 0xC0000094, "Integer Divide by Zero"},
        {SIGFPE, FPE_FLTDIV, false, 0xC000008E, "Divide by Zero"},
        {SIGFPE, FPE_FLTINV, false, 0xC0000090, "Float Invalid Operation"},
        {SIGILL, ILL_ILLOPC, false, 0xC000001D, "Illegal Instruction"},
        {SIGILL, ILL_PRVOPC, false, 0xC0000096, "Privileged Instruction"},
        {SIGBUS, BUS_ADRALN, false, 0x80000002, "Data Type Misalignment"},
        {SIGBUS, BUS_ADRERR, false, 0xC0000006, "In Page Error"},
        {SIGUSR1, 0, false, 0xE0000000u | SIGUSR1, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(crash::exception_code(c.signal, c.code, c.near_stack), c.expected) << c.signal;
        // A null name is a valid result and means that the code is unknown, so callers have to
        // test for it before printing.
        const char* name = crash::exception_name(c.expected);
        if (c.name)
            EXPECT_STREQ(name, c.name);
        else
            EXPECT_EQ(name, nullptr) << "reported as an unknown exception";
    }
}

// A linker map in the form the symbolizer reads.
std::string map_text() {
    // The Rva+Base column is the same for both symbols, so the expected names can come only from
    // the segment and offset in the first column.
    auto symbol = [](const char* address, const char* name) {
        return std::string(" ") + address + "       " + name + "   00401100 f   game.obj\n";
    };
    std::string text = "  Address         Publics by Value              Rva+Base       Lib:Object\n\n";
    // The mangled name must appear as crash_here() in the result, while plain_symbol is not
    // mangled and stays as it is.
    text += symbol("0001:00000100", "_Z10crash_herev");
    text += symbol("0001:00000200", "plain_symbol");
    text += "\nLine numbers for .\\Release\\game.obj(c:\\src\\game.cpp) segment .text\n\n";
    // Pairs of a source line and the address where its code begins, in rising order. An address
    // between two of them belongs to the lower one.
    text += "    12 0001:00000100    13 0001:00000110    14 0001:00000118    15 0001:00000130\n";
    return text;
}

TEST(CrashCatcher, MapFileNamesTheAddresses) {
    datatest::ScratchFolder folder;
    // A folder without a map gives an empty path, not an error.
    EXPECT_EQ(crash::find_map_file(folder.path()), "");
    datatest::write_file(folder / "game.map", map_text());
    EXPECT_EQ(crash::find_map_file(folder.path()), folder / "game.map");
    struct Case {
        std::string report;
        std::string expected;
    };
    const Case cases[] = {
        {"Logical Address: 0001:00000120\r\n",
         "Logical Address: crash_here()+0x20\r\n    c:\\src\\game.cpp line 14 +0x8\r\n"},
        {"at 0001:00000100 and 0001:00000204.", "at crash_here()\r\n    c:\\src\\game.cpp line 12 +0x0 and "
                                                "plain_symbol+0x4\r\n    c:\\src\\game.cpp line 15 +0xD4."},
        {"0002:00000120 0001:00000010 00012:000001 ", "0002:00000120 0001:00000010 00012:000001 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crash::map_file_symbolize(c.report, folder / "game.map"), c.expected) << c.report;
    // A map that cannot be read leaves the report as it was, so the crash text is never lost for
    // want of a map.
    EXPECT_EQ(crash::map_file_symbolize("Logical Address: 0001:00000120", folder / "missing.map"),
              "Logical Address: 0001:00000120");
}

// Answers message boxes from a script and keeps what they asked.
struct Boxes {
    Boxes() {
        // The lambda holds this, so the object has to stay in place while it is installed. The
        // former function is kept for the destructor to put back.
        previous = orvex::set_message_box_function([this](const std::string& caption, const std::string& text, int buttons) {
            asked.push_back({caption, text});
            // The mask leaves the button layout and removes icon and other flags, which would
            // otherwise spoil the comparisons below.
            const UINT type = win::windows_box_type(buttons) & MB_TYPEMASK;
            // A box takes the next answer whatever its buttons are, so a script must count plain
            // OK boxes too. Once the script has run out the answer is no or cancel.
            const bool yes = next < answers.size() ? answers[next++] : false;
            if (type == MB_YESNO) return yes ? IDYES : IDNO;
            if (type == MB_RETRYCANCEL) return yes ? IDRETRY : IDCANCEL;
            return IDOK;
        });
    }
    ~Boxes() { orvex::set_message_box_function(previous); }
    std::vector<bool> answers;
    std::size_t next = 0;
    std::vector<std::pair<std::string, std::string>> asked;
    orvex::MessageBoxFunction previous;
};

// The address 0001:00000120 fits the table of map_text, where it lies 0x20 into crash_here.
const std::string crash_report =
    "Exception: Access Violation (code 0xc0000005) at address 0000DEAD in thread 1F\r\nModule: brisvale\r\n"
    "Logical Address: 0001:00000120\r\n\r\n";

struct PendingCrash {
    // The folder is declared last, but members are constructed before this body runs, so it
    // already exists when the files are written.
    PendingCrash() {
        datatest::write_file(folder / "crash.txt", crash_report);
        // The explicit length of 10 keeps the zero byte and what follows it. A plain literal would
        // end after DEMO and could not show that the demo is sent as binary data.
        datatest::write_file(folder / "demo.dmo", std::string("DEMO\0BYTES", 10));
        datatest::write_file(folder / "crash.pending",
                             "title=Exception at 0001:00000120\ndemo=" + (folder / "demo.dmo") + "\n");
    }
    crash::OfferSettings settings(const std::string& host) const {
        crash::OfferSettings s;
        s.folder = folder.path();
        s.host = host;
        s.product = "Brisvale";
        s.version = "1.000";
        s.timeouts = {5000, 10000};
        return s;
    }
    datatest::ScratchFolder folder;
};

// Builds one text field of a multipart form: the boundary line, the header naming the field, an
// empty line, then the value. The closing boundary is not part of it.
std::string form_part(const std::string& name, const std::string& value) {
    return "--" + std::string(crash::upload_boundary) + "\r\nContent-Disposition: form-data; name=\"" + name +
           "\"\r\n\r\n" + value + "\r\n";
}

TEST(CrashUpload, ConsentSendsTheFieldsInOrderOnce) {
    PendingCrash pending;
    netkit::LoopbackServer server(netkit::ok_answer("thanks"));
    Boxes boxes;
    boxes.answers = {true, true};
    crash::OfferSettings settings = pending.settings(server.host());
    // Given out of alphabetical order on purpose of the check below, which expects alpha before
    // zeta and both before the fixed fields.
    settings.extra_fields = {{"zeta", "2"}, {"alpha", "1"}};
    settings.ask_user_text = [](const std::string& prompt) {
        EXPECT_NE(prompt.find("Please help out"), std::string::npos);
        return std::string("clicked the diary");
    };
    EXPECT_EQ(crash::offer_crash_report(settings), crash::OfferResult::sent);
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[0].first, "Fatal Error!");
    EXPECT_NE(boxes.asked[0].second.find(server.host()), std::string::npos);
    EXPECT_NE(boxes.asked[0].second.find("Access Violation"), std::string::npos);
    EXPECT_NE(boxes.asked[1].second.find("saved games"), std::string::npos) << "the demo's content is named";
    auto requests = server.requests(1);
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    EXPECT_EQ(request.rfind("POST /dumps/dump.php HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(netkit::header(request, "Content-Type"),
              "multipart/form-data; boundary=" + std::string(crash::upload_boundary));
    EXPECT_EQ(netkit::header(request, "User-Agent"), "Mozilla/4.0 (compatible; popcap)");
    // The whole body is compared byte for byte, so a changed field order or line break fails here.
    // The demo comes last, under the fixed name error.dmo instead of its own file name, and the
    // boundary with two more dashes ends the form.
    const std::string expected_body =
        form_part("alpha", "1") + form_part("zeta", "2") + form_part("prod", "Brisvale") +
        form_part("version", "1.000") + form_part("usertext", "clicked the diary") +
        form_part("errortitle", "Exception at 0001:00000120") + form_part("errortext", crash_report) + "--" +
        crash::upload_boundary +
        "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"error.dmo\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n" +
        std::string("DEMO\0BYTES", 10) + "\r\n--" + crash::upload_boundary + "--\r\n";
    EXPECT_EQ(netkit::body(request), expected_body);
    EXPECT_FALSE(orvex::file_exists(pending.folder / "crash.pending"));
    // Sending removed the mark, so a second call finds no report and asks nothing, although
    // crash.txt was not checked for removal.
    EXPECT_EQ(crash::offer_crash_report(settings), crash::OfferResult::no_report) << "offered once";
    EXPECT_EQ(boxes.asked.size(), 2u);
}

TEST(CrashUpload, DemoStaysHomeWithoutItsOwnConsent) {
    PendingCrash pending;
    netkit::LoopbackServer server(netkit::ok_answer("thanks"));
    Boxes boxes;
    // Yes to the report, no to the demo: the second answer holds back the recording without
    // stopping the upload.
    boxes.answers = {true, false};
    EXPECT_EQ(crash::offer_crash_report(pending.settings(server.host())), crash::OfferResult::sent);
    auto requests = server.requests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].find("demofile"), std::string::npos);
    // With no function set to ask the user, the field is still sent, with an empty value.
    EXPECT_NE(requests[0].find(form_part("usertext", "")), std::string::npos);
}

TEST(CrashUpload, NothingIsSentWithoutConsentOrHost) {
    netkit::LoopbackServer server(netkit::ok_answer("thanks"));
    {
        PendingCrash pending;
        Boxes boxes;
        boxes.answers = {false};
        EXPECT_EQ(crash::offer_crash_report(pending.settings(server.host())), crash::OfferResult::declined);
        EXPECT_EQ(boxes.asked.size(), 1u);
        // Declining also removes the mark, so the user is not asked about the same crash at the
        // next start.
        EXPECT_FALSE(orvex::file_exists(pending.folder / "crash.pending"));
    }
    // An empty or malformed host is found before the first box, so the user is never asked to
    // agree to an upload that cannot be made.
    for (const char* host : {"", "bad host/path"}) {
        PendingCrash pending;
        Boxes boxes;
        boxes.answers = {true, true};
        EXPECT_EQ(crash::offer_crash_report(pending.settings(host)), crash::OfferResult::not_offered) << host;
        EXPECT_TRUE(boxes.asked.empty());
    }
    {
        PendingCrash pending;
        Boxes boxes;
        crash::OfferSettings settings = pending.settings(server.host());
        settings.offer_upload = false;
        EXPECT_EQ(crash::offer_crash_report(settings), crash::OfferResult::not_offered);
        EXPECT_TRUE(boxes.asked.empty());
    }
    // Covers the declined offer and the switched-off upload, both of which named this server as
    // their host.
    EXPECT_TRUE(server.requests().empty());
}

TEST(CrashUpload, FailureAsksRetryOrCancel) {
    PendingCrash pending;
    Boxes boxes;
    // After the retry the next box is again the connection failure: the consent given at first
    // still holds and is not asked for a second time.
    boxes.answers = {true, false, true, false}; // send, no demo, retry, cancel
    const std::string host = "127.0.0.1:" + std::to_string(netkit::LoopbackServer::closed_port());
    EXPECT_EQ(crash::offer_crash_report(pending.settings(host)), crash::OfferResult::failed);
    ASSERT_EQ(boxes.asked.size(), 4u);
    EXPECT_EQ(boxes.asked[2].first, "Connection Failed");
    EXPECT_EQ(boxes.asked[2].second, "Failed to connect to server.");
    EXPECT_EQ(boxes.asked[3].first, "Connection Failed");
}

TEST(CrashUpload, MapFileSymbolizesTheStoredReport) {
    PendingCrash pending;
    // The map has to be in the folder of the report before the offer is made, as that is where it
    // is looked up.
    datatest::write_file(pending.folder / "brisvale.map", map_text());
    netkit::LoopbackServer server(netkit::ok_answer("thanks"));
    Boxes boxes;
    boxes.answers = {true, false};
    EXPECT_EQ(crash::offer_crash_report(pending.settings(server.host())), crash::OfferResult::sent);
    // The named addresses are written back to crash.txt, and the form carries the same text, so
    // the stored and the sent report agree.
    const std::string stored = datatest::read_file(pending.folder / "crash.txt");
    EXPECT_NE(stored.find("Logical Address: crash_here()+0x20\r\n    c:\\src\\game.cpp line 14 +0x8\r\n"),
              std::string::npos)
        << stored;
    auto requests = server.requests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find(form_part("errortext", stored)), std::string::npos);
}

TEST(CrashUpload, DamagedPendingMarkIsHarmless) {
    datatest::ScratchFolder folder;
    crash::PendingReport report;
    EXPECT_FALSE(crash::read_pending_report(folder.path(), report));
    datatest::write_file(folder / "crash.pending", "\x01\x02garbage without keys");
    EXPECT_FALSE(crash::read_pending_report(folder.path(), report)) << "no crash.txt";
    datatest::write_file(folder / "crash.txt", crash_report);
    // A mark without usable keys still counts once crash.txt exists. The report text is delivered,
    // and the title and demo file stay empty.
    ASSERT_TRUE(crash::read_pending_report(folder.path(), report));
    EXPECT_EQ(report.report, crash_report);
    EXPECT_EQ(report.title, "");
    EXPECT_EQ(report.demo_file, "");
}

} // namespace
