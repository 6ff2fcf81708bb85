// The error report box, the replaceable message box under it, crash dumps
// and call stacks.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace orvex {

// Results of a message box: 1 Cancel or Abort, 2 Retry, 4 Ignore, 0 else.
inline constexpr int box_result_none = 0;
inline constexpr int box_result_abort = 1;
inline constexpr int box_result_retry = 2;
inline constexpr int box_result_ignore = 4;

// Button masks: 3 Retry and Cancel, 7 Abort, Retry and Ignore (Retry is the
// default), anything else a single OK.
inline constexpr int box_buttons_ok = 0;
inline constexpr int box_buttons_retry_cancel = 3;
inline constexpr int box_buttons_abort_retry_ignore = 7;

// Shows a modal box and returns the result of the pressed button.
using MessageBoxFunction =
    std::function<int(const std::string& caption, const std::string& text, int buttons)>;

// Installs the message box used by report_error; an empty function restores
// the default. Returns the previous one. The default uses SDL's message box
// while SDL's video subsystem is initialised, otherwise it writes the text to
// stderr and takes the default button.
MessageBoxFunction set_message_box_function(MessageBoxFunction box);
// Shows a box through the installed function.
int show_message_box(const std::string& caption, const std::string& text, int buttons);
// The default box.
int default_message_box(const std::string& caption, const std::string& text, int buttons);
// The default box's answer when nobody can be asked: the default button.
int default_box_answer(int buttons);

} // namespace orvex

namespace m {
// The error report: the message, the recent lines of the log file and the
// details, in a box; the owner is unused on this platform.
int report_error(const char* message, const char* caption, int buttons,
                 void* owner = nullptr, const char* details = nullptr);
} // namespace m
