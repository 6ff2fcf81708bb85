// The developer save mailer: the game's save and a screenshot handed to the
// mail system through Simple MAPI (whose outbox on this platform is a folder
// of the per-user folder; nothing is ever sent).
#pragma once

#include <orvex/popcap_game/logic/Objects.h>

#include <win/mapi.h>

#include <string>
#include <vector>

namespace orvex::brisvale {

// The address the mail goes to ("debug/@saved_game_mailer_address", empty
// by default).
std::string saved_game_mailer_address();

// The mail system's entries for one mailing: "Mapi32.dll" through the
// developer-library loader hook (the built-in table by default), logged on
// at construction, logged off and freed at destruction.
class MapiMailer {
public:
    explicit MapiMailer(ULONG_PTR parent_window);
    ~MapiMailer();
    MapiMailer(const MapiMailer&) = delete;
    MapiMailer& operator=(const MapiMailer&) = delete;

    // One message to the address with the paths attached in order, shown
    // for the tester to send. False without the library or MAPISendMail,
    // for an address holding a control character (nothing is handed over),
    // or when MAPISendMail does not succeed.
    bool send(const std::string& address, const std::string& subject, const std::string& body,
              const std::vector<std::string>& paths);

private:
    void* library_ = nullptr;
    LPMAPISENDMAIL send_ = nullptr;
    LPMAPILOGON logon_ = nullptr;
    LPMAPILOGOFF logoff_ = nullptr;
    ULONG_PTR parent_window_ = 0;
    LHANDLE session_ = 0;
};

// Writes the game and a JPEG screenshot into new owner-only files of the
// temporary folder, mails both to saved_game_mailer_address() with the
// subject "<product> <version>: save file", then deletes them whatever
// happened. True when the mail system took the message.
bool mail_debug_save(const popcap_game::logic::BaseGame& game, const std::string& product_name,
                     const std::string& product_version);

} // namespace orvex::brisvale
