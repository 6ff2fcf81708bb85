#pragma once
// Shell stand-ins: the application-data folder, the per-user folder,
// ShellExecuteA that only ever opens web pages the player agreed to, GUIDs,
// the null OLE drop service, stack walks and the absent minidumps.

#include <win/types.h>

#include <functional>
#include <iosfwd>
#include <string>

namespace win {

// XDG data home: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share (no trailing '/').
std::string app_data_folder();
// The per-user folder of this program (registry file, mail outbox); by
// default app_data_folder() + "/Orvexworks". The application sets its product
// folder here at start-up; tests point it at a temporary folder.
void set_per_user_folder(const std::string& folder);
std::string per_user_folder();

// Asks the player whether a web address may be opened; true opens it. Without
// an installed question nothing is opened.
using OpenUrlQuestion = std::function<bool(const std::string& url)>;
OpenUrlQuestion set_open_url_question(OpenUrlQuestion question);
// A question that asks with a Yes/No message box: the question, an empty
// line and the address; Yes agrees.
OpenUrlQuestion message_box_url_question(const std::string& caption, const std::string& question);
// How an agreed address is opened (SDL_OpenURL by default; for tests). True on success.
using UrlOpener = std::function<bool(const std::string& url)>;
UrlOpener set_url_opener(UrlOpener opener);

inline constexpr long max_url_file_size = 4096;
inline constexpr std::size_t max_url_size = 2048;
// The address of an Internet shortcut file's "URL=" line ([InternetShortcut]
// section or anywhere when the file has no sections); empty when none or
// when the file is larger than max_url_file_size.
std::string read_url_file(const std::string& path);
// True for an absolute "http://" or "https://" address with a host, of at
// most max_url_size bytes of printable ASCII without quotes or backslashes.
bool is_web_url(const std::string& url);

} // namespace win

#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_PERSONAL 0x0005
#define CSIDL_FLAG_CREATE 0x8000
// Every folder asked for is the XDG data home (created with CSIDL_FLAG_CREATE).
HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31
// Never runs a program. The file (or, for a ".url" file, its URL= line) is
// opened only when it is an http(s) address and the player agreed through the
// open-URL question; then the result is 42. Everything else is logged and
// refused: SE_ERR_FNF for an unreadable ".url" file, SE_ERR_ACCESSDENIED when
// the player declined or nobody could be asked, SE_ERR_NOASSOC otherwise.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, INT show);

// ---- GUIDs ------------------------------------------------------------------

// A random version-4 GUID from getrandom.
HRESULT CoCreateGuid(GUID* guid);
// The registry form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case,
// allocated for CoTaskMemFree.
HRESULT StringFromIID(const IID& iid, LPWSTR* text);
int StringFromGUID2(const GUID& guid, LPWSTR text, int size);
void* CoTaskMemAlloc(SIZE_T size);
void CoTaskMemFree(void* memory);

namespace win {
// The registry form of a GUID as narrow text (38 characters).
std::string guid_text(const GUID& guid);
// Parses the registry form; false on anything else.
bool parse_guid(const std::string& text, GUID& guid);
} // namespace win

// ---- OLE drop service (null) ---------------------------------------------------
// Nothing is ever dropped: initialising succeeds, registering a drop target
// reports E_NOTIMPL.
struct IDropTarget;
HRESULT OleInitialize(void* reserved);
void OleUninitialize();
void DragAcceptFiles(HWND window, BOOL accept);
HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
HRESULT RevokeDragDrop(HWND window);

// ---- Stack walks and dumps ------------------------------------------------------

namespace win {

// The calling thread's call stack as the core library writes it
// (orvex::CallStack: at most 512 frames, names resolved within 5,000 ms).
void write_stack(std::ostream& out);

// Windows minidumps and linker ".map" files do not exist on this platform;
// crash reports say so with this text (the core library's crash writer
// leaves a text file with the fault and the stack instead).
inline constexpr const char* no_minidump_text = "no minidump";

} // namespace win
