/*
 * Keeps two values apart: the installation's language code, cached after its first read, and the
 * current interface language, guarded by a mutex. The first language_code call also sets the
 * current language from the code it found.
 */
#include "orvex/popcap/paths/Language.h"

#include <orvex/popcap/xml/Document.h>

#include <mutex>

namespace orvex::popcap {

namespace {

std::string& cached_code() {
    static std::string code;
    return code;
}

struct CurrentLanguage {
    std::mutex lock;
    std::string code;
};

CurrentLanguage& current_language() {
    static CurrentLanguage current;
    return current;
}

} // namespace

const std::string& language_code() {
    std::string& code = cached_code();
    // An empty cache means not read yet.
    if (!code.empty()) return code;
    xml::Document document;
    std::string lang;
    if (document.load(language_id_file)) {
        if (xml::NodePtr node = document.find_node("root/language"))
            xml::get_attribute(node, "lang", lang);
    } else {
        // Starts from an empty document, so nothing of a failed load reaches the file saved below.
        document = xml::Document();
    }
    if (lang.empty()) {
        code = "en";
        set_document_attribute(document, "root/language", "lang", code);
        document.save(language_id_file);
    } else {
        code = lang;
    }
    set_language(code);
    return code;
}

// Leaves the current interface language alone; set_language changes that.
void set_language_code(const std::string& code) { cached_code() = code; }

void set_language(const std::string& code) {
    CurrentLanguage& current = current_language();
    std::lock_guard lock(current.lock);
    current.code = code;
}

// Returns a copy made under the lock, so a later set_language cannot alter it.
std::string language() {
    CurrentLanguage& current = current_language();
    std::lock_guard lock(current.lock);
    return current.code;
}

namespace detail {
void reset_language_code() { cached_code().clear(); }
} // namespace detail

} // namespace orvex::popcap
