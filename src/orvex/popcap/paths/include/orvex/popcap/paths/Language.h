// The installation's language from "language_id.xml" and the current
// language of the interface texts.
#pragma once

#include <string>

namespace orvex::popcap {

inline constexpr const char* language_id_file = "language_id.xml";

// The language code: read once from "language_id.xml" ("root/language",
// attribute "lang"); "en", written back into the file, when it names none.
const std::string& language_code();
// Replaces the cached code; the file is not read afterwards.
void set_language_code(const std::string& code);

// The current language of the interface texts (empty until set).
void set_language(const std::string& code);
std::string language();

namespace detail {
// Forgets the cached code; for tests.
void reset_language_code();
} // namespace detail

} // namespace orvex::popcap
