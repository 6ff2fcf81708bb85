// The program's package reader: created during static initialisation, so it
// serves every file read of the program; linked in by whoever refers to it.
#include "paklib/PakInterface.h"

namespace paklib {

PakInterface* g_pak_interface = new PakInterface;

void delete_program_pak_interface() {
    delete g_pak_interface;
    g_pak_interface = nullptr;
}

} // namespace paklib
