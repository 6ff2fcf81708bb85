#include "orvex/brisvale/SaveMailer.h"

#include "orvex/brisvale/ScreenCapture.h"

#include <orvex/popcap/ConfigValue.h>

#include <m/log.h>
#include <m/ptr.h>
#include <m/stream_file.h>
#include <sexy/ImageLib.h>
#include <sexy/MemoryImage.h>
#include <win/loader.h>
#include <win/mapi.h>
#include <win/shell.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace orvex::brisvale {

namespace {

LogChannel& mailer_channel() {
    static LogChannel channel("save_mailer", log_warning);
    return channel;
}

constexpr const char* body =
    "Dear Developers!\nLooks like game is not work as supposed. Here is game save file. Check it, please.\n"
    "If I wanted I could write some description here ;-).\nThanks for your cool work!";

// The mail system's three entries for one mailing; logs on when built.
class MapiMailer {
public:
    MapiMailer() {
        library_ = LoadLibraryA("Mapi32.dll");
        if (!library_) return;
        send_ = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(library_, "MAPISendMail"));
        logon_ = reinterpret_cast<LPMAPILOGON>(GetProcAddress(library_, "MAPILogon"));
        logoff_ = reinterpret_cast<LPMAPILOGOFF>(GetProcAddress(library_, "MAPILogoff"));
        if (logon_) logon_(0, nullptr, nullptr, MAPI_LOGON_UI | MAPI_NEW_SESSION, 0, &session_);
    }
    ~MapiMailer() {
        if (!library_) return;
        if (logoff_) logoff_(session_, 0, 0, 0);
        FreeLibrary(library_);
    }
    MapiMailer(const MapiMailer&) = delete;
    MapiMailer& operator=(const MapiMailer&) = delete;

    bool send(const std::string& address, const std::string& subject, const std::vector<std::string>& paths) {
        if (!send_) return false;
        std::string name = address;
        std::string smtp = "SMTP:" + address;
        MapiRecipDesc recipient{0, MAPI_TO, name.data(), smtp.data(), 0, nullptr};
        std::vector<std::string> files(paths);
        std::vector<MapiFileDesc> attachments;
        for (std::string& path : files) attachments.push_back({0, 0, 0xFFFFFFFFu, path.data(), nullptr, nullptr});
        std::string subject_text = subject;
        std::string note = body;
        MapiMessage message{0,       subject_text.data(), note.data(), nullptr, nullptr, nullptr, 0, nullptr, 1,
                            &recipient, static_cast<ULONG>(attachments.size()), attachments.data()};
        return send_(session_, 0, &message, MAPI_DIALOG, 0) == SUCCESS_SUCCESS;
    }

private:
    HMODULE library_ = nullptr;
    LPMAPISENDMAIL send_ = nullptr;
    LPMAPILOGON logon_ = nullptr;
    LPMAPILOGOFF logoff_ = nullptr;
    LHANDLE session_ = 0;
};

popcap::ConfigValueReadOnly<std::string> mailer_address("debug/@saved_game_mailer_address", std::string());

} // namespace

std::string saved_game_mailer_address() { return mailer_address.value(); }

bool mail_debug_save(const popcap_game::logic::BaseGame& game, const std::string& product_name,
                     const std::string& product_version) {
    const std::string folder = win::per_user_folder();
    const std::string save = folder + "/dbg_game.sav";
    const std::string screen = folder + "/save_screen.jpg";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    io::write_stream_file(save, [&game](io::OStream& os) { game.write(os); });
    const std::shared_ptr<Sexy::Image> capture = brisvale::capture_screen();
    if (auto* picture = dynamic_cast<Sexy::MemoryImage*>(capture.get()))
        ImageLib::WriteJPEGImage(screen, picture->GetBits(), picture->mWidth, picture->mHeight, 0, 60);
    std::vector<std::string> attachments;
    for (const std::string& path : {save, screen})
        if (std::filesystem::exists(path, error)) attachments.push_back(path);
    bool sent = false;
    {
        MapiMailer mailer;
        sent = mailer.send(saved_game_mailer_address(), product_name + " " + product_version + ": save file", attachments);
    }
    if (!sent) ORVEX_LOG(mailer_channel(), log_warning) << "the save mail was not handed over" << std::endl;
    std::filesystem::remove(save, error);
    std::filesystem::remove(screen, error);
    return sent;
}

} // namespace orvex::brisvale
