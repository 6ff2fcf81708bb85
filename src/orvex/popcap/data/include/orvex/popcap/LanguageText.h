// The document of user-visible texts of one language, fetched by key paths
// ("root/hints/default", "root/screens/options/@title").
#pragma once

#include "orvex/popcap/xml/PugiXmlNodeReader.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace orvex::popcap {

class LanguageText {
public:
    LanguageText();
    ~LanguageText();
    LanguageText(const LanguageText&) = delete;
    LanguageText& operator=(const LanguageText&) = delete;

    // Replaces the document with the file's; a parse error propagates.
    void load(const std::string& path);
    bool has(const std::string& key) const;
    // The text, or the key itself when the document lacks it.
    std::wstring get(const std::string& key);
    void set(const std::string& key, const std::wstring& text);
    void remove(const std::string& key);
    // Writes the document back when it changed and its file is on the disk,
    // to the file that was loaded (whatever the letter case of the path),
    // through the crash-safe replace. False (logged) when the write failed;
    // the old file then stays as it was.
    bool save();
    // Read-only closes the held file (nothing is written back any more);
    // otherwise the file is held open for reading again.
    void set_read_only(bool read_only);
    bool read_only() const { return read_only_; }

    bool modified() const { return modified_; }
    // Renewed by every load and change of the document, and never the same
    // for two documents: texts read at one revision read the same while it
    // stands.
    std::uint64_t revision() const { return revision_; }
    const std::string& path() const { return path_; }
    bool file_held() const { return fd_ >= 0; }
    const xml::PugiXmlNodeReader& reader() const { return *reader_; }

    // Node path and attribute name of a key (the attribute empty for element keys).
    static bool split_key(const std::string& key, std::string& node_path, std::string& attribute);

private:
    bool lookup(const std::string& key, std::wstring& text) const;
    void hold_file();
    void release_file();

    std::string path_;
    void renew();

    bool modified_ = false;
    std::uint64_t revision_ = 0;
    std::shared_ptr<xml::PugiXmlNodeReader> reader_ = std::make_shared<xml::PugiXmlNodeReader>();
    int fd_ = -1;
    bool read_only_ = false;
};

using LanguageTextPtr = std::shared_ptr<LanguageText>;

// The registry of open documents; null after destroy_language_texts.
std::list<LanguageTextPtr>* language_texts();
// Creates a document, files it in the registry and loads the path.
LanguageTextPtr open_language_text(const std::string& path);
void destroy_language_texts();
// When on, a missing text is added to the document instead of falling back.
void set_create_missing_texts(bool create);
bool create_missing_texts();

namespace detail {
// For tests: an empty registry that can be used again, the switch off.
void reset_language_texts();
} // namespace detail

} // namespace orvex::popcap
