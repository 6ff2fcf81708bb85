#pragma once
// Registry stand-in: the current user's keys in one key/value file in the
// per-user folder, rewritten through a temporary file and a rename after
// every change. Key paths and value names compare ignoring ASCII case; the
// default value of a key has the empty name.

#include <win/types.h>

#include <string>

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

using REGSAM = DWORD;

// The roots hold one tree (the current user's); HKEY_LOCAL_MACHINE and
// HKEY_CLASSES_ROOT open nothing (ERROR_FILE_NOT_FOUND) and create nothing
// (ERROR_ACCESS_DENIED).
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                     REGSAM access, void* security, PHKEY result, LPDWORD disposition);
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// A null or empty name sets the default value.
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// Null data asks for the size; a short buffer gives ERROR_MORE_DATA and the size.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
LONG RegCloseKey(HKEY key);
// The default value of a subkey as text (REG_SZ only); RegSetValueA creates the subkey.
LONG RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD size);
LONG RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG size);

namespace win {
// The registry file; an empty path (the default) means "registry.txt" in the
// per-user folder, followed when that folder changes.
void set_registry_file(const std::string& path);
std::string registry_file();
// Forgets the loaded tree so the next call reads the file again; for tests.
void reload_registry();
} // namespace win
