/*
 * Supplies the scalar names, opaque handles, small structs, word macros and result codes that the
 * other Windows-shaped headers build on. The integer aliases use fixed widths where a plain C++
 * type could differ: LONG stays 32 bits even where long has 64. Failures travel in two ways, as
 * ERROR_ codes, returned directly or kept per thread for GetLastError, and as HRESULT values whose
 * sign tells success from failure.
 */
#pragma once
// Windows-shaped base types of the platform layer. Only what this program
// uses; sizes follow the Windows ABI where stored data depends on them.

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using BOOL = int;
using BOOLEAN = BYTE;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORDLONG = std::uint64_t;
using DWORD64 = std::uint64_t;
using SIZE_T = std::size_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using HRESULT = std::int32_t;
using CHAR = char;
using WCHAR = wchar_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using PLONG = LONG*;

using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef WINAPI
#define WINAPI
#endif
#ifndef APIENTRY
#define APIENTRY
#endif

// Opaque handles. The window record (HWND__) belongs to the application
// layer; this library only passes window handles on.
using HANDLE = void*;
// Distinct incomplete types make the compiler reject an HWND passed as an HKEY, though either
// still converts silently to HANDLE, a void pointer.
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;

// All bits set, not null, so a null check does not catch a failed search.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// Both views share eight bytes; LowPart is the low half only on a little-endian machine. QuadPart
// 0x100000002 then reads as HighPart 1, LowPart 2.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

// Only 4-byte aligned, so build the 64-bit value by shifting dwHighDateTime left 32 and adding
// dwLowDateTime, not through a pointer cast.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;

// Right and bottom lie just outside the area, so width is right - left.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;

// Sixteen bytes without padding (4 + 2 + 2 + 8); the first three fields are stored in the
// machine's byte order.
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;

#define MAX_PATH 260

#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xFFFF))
// 0x12345678 gives 0x1234 here and 0x5678 from LOWORD. Both are unsigned, so a negative coordinate
// needs a cast to SHORT.
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xFFFF))
// Cutting a to 16 bits first keeps a negative low word out of the high half: MAKELONG(-1, 0) is
// 0xFFFF.
#define MAKELONG(a, b) \
    (static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(a))) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))

// Result codes (GetLastError, registry).
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MORE_DATA 234L
#define ERROR_CANTWRITE 1013L
#define ERROR_NO_UNICODE_TRANSLATION 1113L

#define S_OK static_cast<HRESULT>(0)
// Counts as success: SUCCEEDED(S_FALSE) is true, so compare with S_OK to tell them apart.
#define S_FALSE static_cast<HRESULT>(1)
// The cast to 32 signed bits makes the 0x8 codes negative, which FAILED tests.
#define E_NOTIMPL static_cast<HRESULT>(0x80004001)
#define E_FAIL static_cast<HRESULT>(0x80004005)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057)
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

// The calling thread's last error.
DWORD GetLastError();
void SetLastError(DWORD code);
