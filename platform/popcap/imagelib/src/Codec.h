#pragma once
// Helpers shared by the codecs.

#include "sexy/ImageLib.h"

#include <string>

namespace ImageLib::detail {

// Records why this thread's last operation failed; returns null for chaining.
std::nullptr_t Fail(const std::string& why);
void ClearError();

// Reads a whole file through the file hooks and decodes it.
using Decoder = ImagePtr (*)(const uint8_t*, size_t);
ImagePtr LoadWith(const std::string& path, Decoder decode);

// Writes bytes to a disk file ('\\' taken as a separator); false on failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// Checks the arguments every writer takes.
bool WritableArgs(const uint32_t* bits, int width, int height, int& pitchBytes);

} // namespace ImageLib::detail
