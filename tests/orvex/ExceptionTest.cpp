/*
 * Checks how errors are described, traced to the log and put to the user in an assertion dialog.
 * Exceptions and error infos are judged by the text they give, and the tracing tests look for
 * fragments in the log file of the work directory. The dialog tests swap the message box function
 * for one that answers from code, so that an answer can be followed to the tracer's result. That
 * function, the wait function and the dialog switch are shared by the whole process, so a test
 * that changes them puts them back before it ends.
 */
#include <m/error_report.h>
#include <m/exception.h>
#include <m/log.h>

#include <gtest/gtest.h>

#include "core_test_support.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;
using namespace orvex;
using test::read_file;
using test::write_file;

namespace {

const fs::path work_dir = test::enter_fresh_work_dir("exception");

// Reads the log again on each call. The tests search it for a fragment instead of comparing it
// whole, since other tests in the same process may have logged too.
std::string log_text() { return test::read_file(work_dir / log_file_name()); }

// Lives in the unnamed namespace, so its class name is expected as "(anonymous
// namespace)::MyError" in what() and in the log.
class MyError : public Exception {
public:
    using Exception::Exception;
};

// Records the boxes shown and answers them from a script.
struct ScriptedBox {
    struct Shown {
        std::string caption, text;
        int buttons;
    };
    std::vector<Shown> shown;
    std::vector<int> answers;
    // The function in place before this box, put back by the destructor.
    MessageBoxFunction previous;

    // Installs a lambda that holds this object's address, so the object must stay where it is,
    // neither copied nor moved, until its destructor has run.
    explicit ScriptedBox(std::vector<int> script) : answers(std::move(script)) {
        previous = set_message_box_function(
            [this](const std::string& caption, const std::string& text, int buttons) {
                shown.push_back({caption, text, buttons});
                // Answers are used up from the front, and an empty script answers box_result_none.
                // With the script {retry}, the first box gets retry and a second one gets none.
                int answer = answers.empty() ? box_result_none : answers.front();
                if (!answers.empty()) answers.erase(answers.begin());
                return answer;
            });
    }
    // Boxes that overlap have to end in reverse order of their creation, otherwise an older
    // function would be put back too early.
    ~ScriptedBox() { set_message_box_function(previous); }
};

// Turns the dialogs off at the end instead of restoring the earlier value, so two of these can't
// be nested: the inner one would switch the outer one off.
struct DialogsOn {
    DialogsOn() { assertion_dialogs_enabled = true; }
    ~DialogsOn() { assertion_dialogs_enabled = false; }
};

const SourceLocation here{"src\\orvex\\alloc.cpp", 12, "void* orvex::Allocator::allocate(std::size_t)"};

} // namespace

TEST(Exception, MessageIsCopiedAndCut) {
    EXPECT_STREQ(Exception("disk full").what(), "disk full");
    EXPECT_STREQ(Exception(std::string("from string")).what(), "from string");
    std::string long_text(3000, 'q');
    // Of 3000 characters the first 2047 remain. The text is copied into a std::string at once,
    // because the temporary exception dies at the end of the statement.
    EXPECT_EQ(std::string(Exception(long_text).what()), std::string(2047, 'q'));
    Exception copy(Exception("copied"));
    EXPECT_STREQ(copy.what(), "copied");
}

TEST(Exception, MissingMessageReportsTheClassName) {
    EXPECT_STREQ(Exception().what(), "orvex::Exception");
    EXPECT_STREQ(Exception("").what(), "orvex::Exception");
    // The cast selects the constructor that takes a C string, and a null there counts the same as
    // an empty message.
    EXPECT_STREQ(Exception(static_cast<const char*>(nullptr)).what(), "orvex::Exception");
    // MyError has no what() of its own, so the name must come from the dynamic type of the object
    // and not from the base class.
    EXPECT_STREQ(MyError().what(), "(anonymous namespace)::MyError");
}

TEST(ErrorInfo, SystemErrorDescribesTheSystemText) {
    // Code 2 is ENOENT, whose system text is the one expected below.
    SystemErrorInfo missing(2);
    EXPECT_EQ(missing.code(), 2);
    EXPECT_EQ(missing.description(), "No such file or directory");

    missing.set_context("save.dat");
    EXPECT_EQ(missing.description(), "No such file or directory ('save.dat')");

    char small[5];
    // Five bytes hold four characters and the terminator, so the text is cut to "No s" and the
    // result is 4, the length without the terminator.
    EXPECT_EQ(missing.describe(small, sizeof small), 4);
    EXPECT_STREQ(small, "No s");
    // With a null buffer or a size of zero there is no room even for a terminator, and the result
    // is 0.
    EXPECT_EQ(missing.describe(nullptr, 10), 0);
    EXPECT_EQ(missing.describe(small, 0), 0);
}

TEST(ErrorInfo, ChainsDescribeNestedFirst) {
    SystemErrorInfo inner(13);
    // The parts come out as message, nested description, context: "cannot save: " is followed by
    // the text of code 13 and then by "('slot 3')". The nested info is passed by address and is
    // declared first, so it outlives the outer one.
    TextualErrorInfo outer("cannot save: ", "slot 3", &inner);
    EXPECT_EQ(outer.description(), "cannot save: Permission denied ('slot 3')");
    Exception e(outer);
    EXPECT_STREQ(e.what(), "cannot save: Permission denied ('slot 3')");
    EXPECT_EQ(ErrorInfo().description(), "");
}

// One row of the table: a function signature as the compiler spells it, and the qualified name
// that should be left of it.
struct NameCase {
    const char* pretty;
    const char* name;
};

class ShortFunctionName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ShortFunctionName, DropsReturnTypeAndParameters) {
    EXPECT_EQ(short_function_name(GetParam().pretty), GetParam().name);
}

// The rows hold the spellings that a plain cut at the first blank or bracket would get wrong.
// Blanks and commas inside a template return type don't end it, the brackets of operator() belong
// to the name, and template arguments of the class or function stay. A lambda loses its parameters
// but keeps its place in the chain, so "bar(int)::<lambda(int)>" becomes "bar::<lambda>".
INSTANTIATE_TEST_SUITE_P(
    Table, ShortFunctionName,
    ::testing::Values(NameCase{"void* orvex::Allocator::allocate(std::size_t)",
                               "orvex::Allocator::allocate"},
                      NameCase{"int main()", "main"},
                      NameCase{"orvex::io::Stream::Stream(int)", "orvex::io::Stream::Stream"},
                      NameCase{"bool ns::C::operator()(int) const", "ns::C::operator()"},
                      NameCase{"std::vector<std::pair<int, int> > ns::f(const T&) [with T = int]",
                               "ns::f"},
                      NameCase{"static void ns::Cls<A, B>::run(void (*)(int))",
                               "ns::Cls<A, B>::run"},
                      NameCase{"ns::Foo::bar(int)::<lambda(int)>", "ns::Foo::bar::<lambda>"},
                      NameCase{"ns::Foo::bar(int)::<lambda(int)>::<lambda()>",
                               "ns::Foo::bar::<lambda>::<lambda>"},
                      NameCase{"ns::C::operator()(int) const::<lambda()>",
                               "ns::C::operator()::<lambda>"},
                      NameCase{"ns::C::g<double>(double) const::<lambda()>", "ns::C::g<double>::<lambda>"},
                      NameCase{"already_short", "already_short"}, NameCase{"", ""}));

TEST(Location, EmptyPartsAreLeftOut) {
    EXPECT_EQ(location_text(here), "src\\orvex\\alloc.cpp(12) : orvex::Allocator::allocate : ");
    // The line number belongs to the file: with no file name the 7 is dropped, and only the
    // function is left.
    EXPECT_EQ(location_text({"", 7, "void f()"}), "f : ");
    EXPECT_EQ(location_text({"a.cpp", 3, ""}), "a.cpp(3) : ");
    EXPECT_EQ(location_text({"", 0, ""}), "");
    // Null pointers are treated like empty strings.
    EXPECT_EQ(location_text({nullptr, 0, nullptr}), "");
}

TEST(TraceThrow, WithoutDialogsLogsAndContinues) {
    // The script is empty because no box is expected; the object is there to show that none was
    // asked for.
    ScriptedBox box({});
    std::runtime_error err("bad level file");
    EXPECT_FALSE(trace_throw(here, err));
    EXPECT_TRUE(box.shown.empty());
    // The prefix "[exception] error: " is 19 characters long, so the following lines of the record
    // are indented by 19 blanks to stand below its text.
    std::string blanks(19, ' ');
    std::string expected = "[exception] error: std::runtime_error\n" + blanks +
                           "    src\\orvex\\alloc.cpp(12) : orvex::Allocator::allocate : \n" +
                           blanks + "    bad level file\n";
    EXPECT_NE(log_text().find(expected), std::string::npos) << log_text();
}

TEST(TraceThrow, UnknownExceptionRecord) {
    EXPECT_FALSE(trace_unknown_throw({"x.cpp", 4, "void g()"}));
    // With no exception object to describe, "..." stands where the message would be, and the
    // record fits on one line.
    EXPECT_NE(log_text().find("[exception] error: Unknown Exception:     x.cpp(4) : g : ...\n"),
              std::string::npos)
        << log_text();
}

TEST(TraceThrow, ThrowMacroTracesWithTheThrowSite) {
    int line = 0;
    try {
        // The throw must stay on the very next line, since the log is searched for this number
        // below.
        line = __LINE__ + 1;
        ORVEX_THROW(MyError, "broken save");
    } catch (const MyError& e) {
        EXPECT_STREQ(e.what(), "broken save");
    }
    std::string text = log_text();
    // Only the end of the path is compared, as the directory part of the source file name depends
    // on how the build was started.
    std::string site = "ExceptionTest.cpp(" + std::to_string(line) + ") : ";
    EXPECT_NE(text.find("(anonymous namespace)::MyError\n"), std::string::npos) << text;
    EXPECT_NE(text.find(site), std::string::npos) << text;
    // TEST() puts its code into a method named TestBody, which is therefore the function at the
    // throw site.
    EXPECT_NE(text.find("TestBody : "), std::string::npos) << text;
    EXPECT_NE(text.find("    broken save\n"), std::string::npos) << text;
}

TEST(TraceThrow, StandardErrorHelpersThrowTheirTypes) {
    EXPECT_THROW(throw_logic_error(here, "logic"), std::logic_error);
    EXPECT_THROW(throw_domain_error(here, "domain"), std::domain_error);
    try {
        throw_runtime_error(here, "runtime text");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "runtime text");
    }
    // The type name in the log shows that the helper traced the exception as well as throwing it.
    EXPECT_NE(log_text().find("std::domain_error\n"), std::string::npos);
}

// Retry makes the tracer return true and ignore makes it return false. Each block has a box of its
// own, so its script and its record of shown boxes start fresh.
TEST(AssertionDialog, AnswersMapToTracerResults) {
    DialogsOn on;
    {
        ScriptedBox box({box_result_retry});
        EXPECT_TRUE(trace_throw(here, Exception("retry me")));
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].caption, "Assertion failed!");
        EXPECT_EQ(box.shown[0].buttons, box_buttons_abort_retry_ignore);
        const std::string& text = box.shown[0].text;
        // rfind() with position 0 can only match at the start, so this checks that the message
        // comes first, followed by an empty line.
        EXPECT_EQ(text.rfind("retry me\n\n", 0), 0u) << text;
        EXPECT_NE(text.find("File:     src\\orvex\\alloc.cpp\n"
                            "Line:     12\n"
                            "Function: orvex::Allocator::allocate\n"
                            "\nPress 'Abort'  to stop program execution\n"
                            "Press 'Retry'  to debug program\n"
                            "Press 'Ignore' to continue program execution\n"),
                  std::string::npos)
            << text;
    }
    {
        ScriptedBox box({box_result_ignore});
        EXPECT_FALSE(trace_throw(here, Exception("ignore me")));
        EXPECT_EQ(box.shown.size(), 1u);
    }
    {
        ScriptedBox box({box_result_ignore});
        EXPECT_FALSE(trace_unknown_throw(here));
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].text.rfind("Unknown Exception\n\n", 0), 0u);
    }
}

TEST(AssertionDialog, DetailsLeaveOutEmptyParts) {
    ScriptedBox box({box_result_ignore});
    // Called directly, the dialog appears without DialogsOn: the switch is for the tracers. The
    // results are 0 for retry, 1 for ignore and 2 for abort.
    EXPECT_EQ(m::show_assertion_message({"", 0, ""}, "bare"), 1);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text.find("File:"), std::string::npos);
    EXPECT_EQ(box.shown[0].text.find("Line:"), std::string::npos);
    EXPECT_EQ(box.shown[0].text.find("Function:"), std::string::npos);
}

TEST(AssertionDialog, AbortEndsTheProcess) {
    // The fast style forks and goes on from here, while the threadsafe style would start the
    // program again and repeat its start-up, including enter_fresh_work_dir().
    GTEST_FLAG_SET(death_test_style, "fast");
    // The block runs in the child process, so neither the switch nor the box function changes in
    // this one. The empty pattern accepts whatever the child writes to stderr.
    EXPECT_EXIT(
        {
            DialogsOn on;
            ScriptedBox box({box_result_abort});
            trace_throw(here, Exception("abort me"));
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

TEST(AssertionDialog, NestedAssertionContinuesWithoutSecondBox) {
    DialogsOn on;
    int nested_answer = -1;
    int calls = 0;
    MessageBoxFunction previous =
        set_message_box_function([&](const std::string&, const std::string&, int) {
            ++calls;
            // This call fails an assertion while the box for the first one is still open on the
            // same thread. It must return at once with 1; showing another box would enter this
            // lambda again without end.
            nested_answer = m::show_assertion_message(here, "again");
            return box_result_ignore;
        });
    EXPECT_EQ(m::show_assertion_message(here, "first"), 1);
    set_message_box_function(previous);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(nested_answer, 1);
    EXPECT_NE(log_text().find("[assertion] error: Nested failed assertion: \n"),
              std::string::npos);
}

TEST(AssertionDialog, FailingBoxCountsAsAbort) {
    MessageBoxFunction previous = set_message_box_function(
        [](const std::string&, const std::string&, int) -> int { throw 42; });
    EXPECT_EQ(m::show_assertion_message(here, "box breaks"), 2);
    set_message_box_function(previous);
    EXPECT_NE(log_text().find("[] error: m::report_error() failed\n"), std::string::npos)
        << log_text();
}

TEST(AssertionDialog, ABoxThatCannotBeShownCountsAsAbort) {
    // No video in this program: the default box cannot be shown.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(m::show_assertion_message(here, "nobody to ask"), 2);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("nobody to ask"), std::string::npos) << err;
}

// The worker's box is carried to this thread, which fails in turn before it
// has shown it: waiting for the worker's dialog must keep serving its box.
TEST(AssertionDialog, AThreadWaitingForAnotherDialogKeepsServingItsBox) {
    DialogsOn on;
    const std::thread::id main_id = std::this_thread::get_id();
    // Guards the queue alone. The list of shown texts needs no lock, because both places that add
    // to it are meant to run on the main thread.
    std::mutex queue_lock;
    std::deque<std::function<void()>> queue;
    std::atomic<bool> worker_box_open{false};
    std::vector<std::string> shown;
    // Stands in for an event loop: it runs the calls that other threads have queued and returns
    // when there are none left.
    std::function<void()> previous_wait = set_assertion_wait_function([&] {
        std::unique_lock<std::mutex> guard(queue_lock);
        while (!queue.empty()) {
            std::function<void()> call = std::move(queue.front());
            queue.pop_front();
            // The lock is released while the call runs, so that another thread can queue a call
            // meanwhile.
            guard.unlock();
            call();
            guard.lock();
        }
    });
    MessageBoxFunction previous_box =
        set_message_box_function([&](const std::string&, const std::string& text, int) {
            if (std::this_thread::get_id() == main_id) {
                shown.push_back(text.substr(0, text.find('\n')));
                return box_result_ignore;
            }
            // On the worker the box can't be shown directly, so a call is queued for the main
            // thread and the worker blocks until it has an answer.
            std::promise<int> answer;
            std::future<int> answered = answer.get_future();
            {
                std::lock_guard<std::mutex> guard(queue_lock);
                // The text is copied, but the promise is captured by reference; it stays alive
                // because this function waits in get() until the value is set.
                queue.push_back([&, text] {
                    shown.push_back(text.substr(0, text.find('\n')));
                    answer.set_value(box_result_retry);
                });
            }
            // Set after the call was queued, so the main thread finds it there as soon as it sees
            // the flag.
            worker_box_open = true;
            return answered.get();
        });
    int worker_answer = -1;
    std::thread worker([&] { worker_answer = m::show_assertion_message(here, "worker"); });
    while (!worker_box_open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The worker's dialog is still open here, so this call has to wait for it, and the wait
    // function shows the worker's box from within.
    int main_answer = m::show_assertion_message(here, "main");
    // Joining first makes worker_answer readable here and ensures that the worker has left the
    // lambdas before they are replaced; they refer to locals of this test.
    worker.join();
    set_message_box_function(previous_box);
    set_assertion_wait_function(previous_wait);
    EXPECT_EQ(worker_answer, 0);
    EXPECT_EQ(main_answer, 1);
    // The order shows that the worker's box was served during the wait, before the main thread's
    // own.
    EXPECT_EQ(shown, (std::vector<std::string>{"worker", "main"}));
}
