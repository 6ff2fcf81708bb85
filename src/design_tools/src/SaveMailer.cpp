#include "orvex/brisvale/SaveMailer.h"

#include "ControlCharacters.h"
#include "orvex/brisvale/ScreenCapture.h"

#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/DesignMode.h>

#include <m/error_report.h>
#include <m/file_system.h>
#include <m/log.h>
#include <m/stream_file.h>
#include <sexy/ImageLib.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <sstream>
#include <string_view>

#include <unistd.h>

namespace orvex::brisvale {

namespace {

LogChannel& mailer_channel() {
    static LogChannel channel("save_mailer", log_warning);
    return channel;
}

constexpr const char* body =
    "Dear Developers!\nLooks like game is not work as supposed. Here is game save file. Check it, please.\n"
    "If I wanted I could write some description here ;-).\nThanks for your cool work!";

// C0, DEL and, in UTF-8, C1 (NEL among them) and the line and paragraph
// separators U+2028 and U+2029.
bool has_control_character(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (detail::control_character_at(text, i)) return true;
        if (text.compare(i, 3, "\u2028") == 0 || text.compare(i, 3, "\u2029") == 0) return true;
    }
    return false;
}

template <class Entry>
Entry entry_point(void* library, const char* name) {
    return reinterpret_cast<Entry>(popcap::developer_library_proc(library, name));
}

// The game's own stream write, held in memory, then into the open file (what
// was written before a failure included, as a file stream would have left it).
void write_game(const popcap_game::logic::BaseGame& game, int fd) {
    std::stringbuf bytes(std::ios_base::out | std::ios_base::binary);
    try {
        io::OStream os(&bytes);
        os.exceptions(io::file_stream_exceptions);
        os.open();
        game.write(os);
        os.close();
    } catch (const std::exception& error) {
        ORVEX_LOG(mailer_channel(), log_warning) << "the game could not be saved for mailing: " << error.what()
                                                 << std::endl;
    }
    const std::string_view view = bytes.view();
    if (!write_fully(fd, view.data(), view.size()))
        ORVEX_LOG(mailer_channel(), log_warning) << "the game could not be written for mailing" << std::endl;
}

// The current screen as a JPEG of quality 60 into the open file. A capture
// larger than the screen (a render target of power-of-two size) gives only
// its screen-sized top left.
void write_screenshot(int fd) {
    const std::shared_ptr<Sexy::Image> capture = brisvale::capture_screen();
    auto* picture = dynamic_cast<Sexy::MemoryImage*>(capture.get());
    std::string bytes;
    const Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
    const auto side = [](int captured, int screen) { return screen > 0 ? std::min(captured, screen) : captured; };
    const int width = picture ? side(picture->mWidth, app ? app->mWidth : 0) : 0;
    const int height = picture ? side(picture->mHeight, app ? app->mHeight : 0) : 0;
    if (!picture || !picture->GetBits() ||
        !ImageLib::EncodeJPEG(picture->GetBits(), width, height, picture->mWidth * 4, 60, bytes) ||
        !write_fully(fd, bytes.data(), bytes.size()))
        ORVEX_LOG(mailer_channel(), log_warning) << "the screenshot could not be written for mailing" << std::endl;
}

} // namespace

std::string saved_game_mailer_address() { return popcap::config_values::debug_saved_game_mailer_address.value(); }

MapiMailer::MapiMailer(ULONG_PTR parent_window) : parent_window_(parent_window) {
    const popcap::PropertyWnd::Loader& loader = popcap::library_loader();
    library_ = loader.load ? loader.load("Mapi32.dll") : nullptr;
    if (!library_) return;
    send_ = entry_point<LPMAPISENDMAIL>(library_, "MAPISendMail");
    logon_ = entry_point<LPMAPILOGON>(library_, "MAPILogon");
    logoff_ = entry_point<LPMAPILOGOFF>(library_, "MAPILogoff");
    if (logon_) logon_(parent_window_, nullptr, nullptr, MAPI_LOGON_UI | MAPI_NEW_SESSION, 0, &session_);
}

MapiMailer::~MapiMailer() {
    if (!library_) return;
    if (logoff_) logoff_(session_, parent_window_, 0, 0);
    popcap::free_developer_library(library_);
}

bool MapiMailer::send(const std::string& address, const std::string& subject, const std::string& text,
                      const std::vector<std::string>& paths) {
    if (!send_) return false;
    // A line break in the address would add lines of its own to the message.
    if (has_control_character(address)) {
        ORVEX_LOG(mailer_channel(), log_warning) << "refused a mail recipient holding a control character"
                                                 << std::endl;
        return false;
    }
    std::string name = address;
    std::string smtp = "SMTP:" + address;
    MapiRecipDesc recipient{0, MAPI_TO, name.data(), smtp.data(), 0, nullptr};
    std::vector<std::string> files(paths);
    std::vector<MapiFileDesc> attachments;
    for (std::string& path : files) attachments.push_back({0, 0, 0xFFFFFFFFu, path.data(), nullptr, nullptr});
    std::string subject_text = subject;
    std::string note = text;
    MapiMessage message{0,       subject_text.data(), note.data(), nullptr, nullptr, nullptr, 0, nullptr, 1,
                        &recipient, static_cast<ULONG>(attachments.size()), attachments.data()};
    return send_(session_, parent_window_, &message, MAPI_DIALOG, 0) == SUCCESS_SUCCESS;
}

namespace {

// A temporary file of one mailing: closed and deleted however the mailing ends.
struct MailedFile {
    MailedFile(std::string_view prefix, std::string_view suffix) : fd(create_temp_file(prefix, suffix, path)) {}
    ~MailedFile() {
        if (fd >= 0) ::close(fd);
        if (!path.empty()) ::unlink(path.c_str());
    }
    MailedFile(const MailedFile&) = delete;
    MailedFile& operator=(const MailedFile&) = delete;

    std::string path;
    int fd;
};

} // namespace

bool mail_debug_save(const popcap_game::logic::BaseGame& game, const std::string& product_name,
                     const std::string& product_version) {
    const MailedFile save("dbg_game-", ".sav");
    const MailedFile screen("save_screen-", ".jpg");
    if (save.fd < 0 || screen.fd < 0) {
        ORVEX_LOG(mailer_channel(), log_warning) << "no temporary file for the save mail: " << std::strerror(errno)
                                                 << std::endl;
        return false;
    }
    bool sent = false;
    try {
        write_game(game, save.fd);
        write_screenshot(screen.fd);
        MapiMailer mailer(0);
        sent = mailer.send(saved_game_mailer_address(), product_name + " " + product_version + ": save file", body,
                           {save.path, screen.path});
    } catch (const std::exception& error) {
        // A developer key must not take the game down.
        ORVEX_LOG(mailer_channel(), log_warning) << "the save mail failed: " << error.what() << std::endl;
    }
    if (!sent) ORVEX_LOG(mailer_channel(), log_warning) << "the save mail was not handed over" << std::endl;
    return sent;
}

} // namespace orvex::brisvale
