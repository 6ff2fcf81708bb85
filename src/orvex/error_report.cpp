/*
 * Shows error text in a message box and returns the button chosen. report_error joins the message,
 * recent log lines and details, and show_message_box hands the result to the installed function
 * or, if none is set, to default_message_box, which uses SDL and falls back to stderr. The
 * installed function is shared between threads under box_lock, which is held only while the
 * function is copied or replaced.
 */
#include <m/error_report.h>

#include <m/log.h>

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace orvex {

namespace {

std::mutex& box_lock() {
    static std::mutex lock;
    return lock;
}

MessageBoxFunction& installed_box() {
    static MessageBoxFunction box;
    return box;
}

struct BoxButton {
    int result;
    const char* text;
    bool is_default;
};

// An unknown mask gets a single OK button. Each list has exactly one default, which
// default_box_answer relies on to answer without a user.
std::vector<BoxButton> buttons_of(int mask) {
    if (mask == box_buttons_retry_cancel) return {{2, "Retry", true}, {1, "Cancel", false}};
    if (mask == box_buttons_abort_retry_ignore)
        return {{1, "Abort", false}, {2, "Retry", true}, {4, "Ignore", false}};
    return {{0, "OK", true}};
}

} // namespace

int default_box_answer(int buttons) {
    for (const BoxButton& b : buttons_of(buttons))
        if (b.is_default) return b.result;
    return box_result_none;
}

int show_system_box(const std::string& caption, const std::string& text,
                    const std::vector<SystemBoxButton>& buttons, SystemBoxIcon icon) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return system_box_unavailable;
    // A pending quit would close the box at once: keep it aside meanwhile.
    SDL_Event quit;
    bool had_quit = SDL_PeepEvents(&quit, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) == 1;
    std::vector<SDL_MessageBoxButtonData> data;
    for (const SystemBoxButton& b : buttons) {
        SDL_MessageBoxButtonData d{};
        if (b.is_default) d.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.is_escape) d.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        d.buttonid = b.id;
        d.text = b.text;
        data.push_back(d);
    }
    SDL_MessageBoxData box{};
    box.flags = icon == SystemBoxIcon::error     ? SDL_MESSAGEBOX_ERROR
                : icon == SystemBoxIcon::warning ? SDL_MESSAGEBOX_WARNING
                                                 : SDL_MESSAGEBOX_INFORMATION;
    box.window = SDL_GetKeyboardFocus();
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    // Taken after the last push_back, which could have moved the array. SDL only borrows this and
    // the text pointers, so they must live until the box closes.
    box.buttons = data.data();
    int pressed = -1;
    int rc = SDL_ShowMessageBox(&box, &pressed);
    // Put back before the result is checked, so the quit isn't lost when the box fails.
    if (had_quit) SDL_PushEvent(&quit);
    if (rc != 0) return system_box_unavailable;
    // SDL gives -1 when the box is closed without a button, so button ids must not be negative.
    return pressed < 0 ? system_box_closed : pressed;
}

int default_message_box(const std::string& caption, const std::string& text, int buttons) {
    std::vector<BoxButton> list = buttons_of(buttons);
    // Escape is tied to the button that answers box_result_abort, or to the only button there is.
    std::vector<SystemBoxButton> shown;
    for (const BoxButton& b : list)
        shown.push_back({b.result, b.text, b.is_default, b.result == box_result_abort || list.size() == 1});
    int pressed = show_system_box(caption, text, shown, SystemBoxIcon::error);
    if (pressed == system_box_closed) return box_result_none;
    if (pressed != system_box_unavailable) return pressed;
    // Nobody can be asked: the text goes to stderr and no button answers.
    std::fprintf(stderr, "%s\n%s\n[not shown]\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return box_result_none;
}

// Returns the former function so that a caller can restore it; an empty one brings back
// default_message_box.
MessageBoxFunction set_message_box_function(MessageBoxFunction box) {
    std::lock_guard<std::mutex> guard(box_lock());
    MessageBoxFunction previous = std::move(installed_box());
    installed_box() = std::move(box);
    return previous;
}

int show_message_box(const std::string& caption, const std::string& text, int buttons) {
    MessageBoxFunction box;
    {
        // Copied out so that the box runs without the lock. It can then call back into these
        // functions, and a box left open doesn't hold up other threads that want to show or
        // replace one.
        std::lock_guard<std::mutex> guard(box_lock());
        box = installed_box();
    }
    return box ? box(caption, text, buttons) : default_message_box(caption, text, buttons);
}

namespace {

// The last lines of the log file, at most nine, oldest first.
void append_recent_log_lines(std::ostream& text) {
    LogStream* stream = general_info_channel().stream();
    if (!stream) return;
    const std::string& name = stream->file_buf().file_name();
    text << "Recent log entries (\"" << name << "\"):\n";
    std::ifstream in(name, std::ios::binary);
    constexpr int slots = 10;
    constexpr std::size_t slot_size = 260;
    std::string ring[slots];
    int next = 0;
    std::string line;
    while (in && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool too_long = line.size() > slot_size - 2;
        if (too_long) line.resize(slot_size - 2);
        ring[next] = line;
        next = (next + 1) % slots;
        if (too_long) break;
    }
    // The slot about to be overwritten holds the oldest line; at most nine
    // lines are shown.
    for (int i = 1; i < slots; ++i) {
        const std::string& entry = ring[(next + i) % slots];
        if (!entry.empty()) text << entry << '\n';
    }
    text << '\n';
}

} // namespace

} // namespace orvex

namespace m {

int report_error(const char* message, const char* caption, int buttons, void*,
                 const char* details) {
    using namespace orvex;
    // A failure while building or showing the text is logged and answered with abort, which
    // show_assertion_message turns into its stop result. Message, caption and details may each be
    // null.
    try {
        if (!(buttons & 6)) buttons &= ~1;
        std::ostringstream text;
        if (message) text << message << "\n\n";
        append_recent_log_lines(text);
        if (details) text << details;
        // Only the two known combinations pass; every other mask is shown with OK alone.
        int mask = buttons == box_buttons_retry_cancel || buttons == box_buttons_abort_retry_ignore
                       ? buttons
                       : box_buttons_ok;
        return show_message_box(caption ? caption : "", text.str(), mask);
    } catch (const std::exception& e) {
        ORVEX_LOG(general_error_channel())
            << "m::report_error() failed with std::exception: " << e.what() << std::endl;
    } catch (...) {
        ORVEX_LOG(general_error_channel()) << "m::report_error() failed" << std::endl;
    }
    return box_result_abort;
}

} // namespace m
