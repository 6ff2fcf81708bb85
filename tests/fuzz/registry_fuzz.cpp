// The registry file that stands in for the Windows registry (the window
// position): read as the game opens its key; a value written to it is saved,
// and the file read and saved again holds the same lines.
#include "fuzz_support.h"

#include <win/registry.h>

#include <cstring>

namespace {

constexpr const char* key_path = "Software\\Orvexworks\\CommonParam\\AppPos\\widescreen";

// Opens the key, reads its "x" value, writes "fuzz" and returns the file.
std::string touch(const std::string& path) {
    win::reload_registry();
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return {};
    BYTE value[64];
    DWORD type = 0, size = sizeof value;
    RegQueryValueExA(key, "x", nullptr, &type, value, &size);
    const DWORD number = 1234;
    const LONG set = RegSetValueExA(key, "fuzz", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);
    BV_FUZZ_CHECK(set == ERROR_SUCCESS);
    return bv::fuzz::read_back(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = bv::fuzz::scratch_file("registry.txt", bv::fuzz::bytes_of(data, size));
    win::set_registry_file(path);
    const std::string first = touch(path);
    if (first.empty()) return 0;
    BV_FUZZ_CHECK(touch(path) == first);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    const std::string path = folder + "/registry.txt";
    win::set_registry_file(path);
    touch(path);
    win::reload_registry();
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvexworks\\CommonParam\\AppPos\\3x4", 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &key, nullptr);
    const char text[] = "tab\there";
    RegSetValueExA(key, "name\\with", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegCloseKey(key);
}
