/*
 * Looks up and edits texts in an XML file by key, where "a/b" means the text of an element and
 * "a/b/@name" one of its attributes. load() parses the file into reader_, lookups and edits work
 * on that tree, and save() writes it back only if it was modified and the file is held open
 * through fd_. Loads and edits take a new revision from a counter shared by all objects. A
 * process-wide list keeps the opened texts alive until destroy_language_texts().
 */
#include "orvex/popcap/LanguageText.h"

#include "orvex/popcap/xml/XmlText.h"
#include "paklib/PakInterface.h"

#include <m/exception.h>
#include <m/log.h>
#include <m/text.h>

#include <atomic>
#include <cwctype>
#include <fcntl.h>
#include <unistd.h>

namespace orvex::popcap {
namespace {

bool g_create_missing = false;
// One counter serves all texts, so two objects, or two states of one object, do not get the same
// number.
std::atomic<std::uint64_t> g_revisions{0};
bool g_registry_destroyed = false;

// Empty until language_texts() fills it; handed out by reference so that the list can be
// destroyed.
std::unique_ptr<std::list<LanguageTextPtr>>& registry() {
    static std::unique_ptr<std::list<LanguageTextPtr>> texts;
    return texts;
}

std::wstring trimmed(const std::wstring& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::iswspace(text[begin])) ++begin;
    while (end > begin && std::iswspace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Every element name of the path and the attribute name (when there is one)
// can stand in an XML file.
bool is_writable_key(const std::string& node_path, const std::string& attribute) {
    // Empty parts are skipped, so "a//b" passes; "a/2nd" fails because a name cannot begin with a
    // digit.
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = node_path.find_first_of("/\\", start);
        const std::string part = node_path.substr(start, slash == std::string::npos ? slash : slash - start);
        if (!part.empty() && !xml::is_xml_name(part)) return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return attribute.empty() || xml::is_xml_name(attribute);
}

} // namespace

LanguageText::LanguageText() { renew(); }

LanguageText::~LanguageText() { release_file(); }

void LanguageText::renew() { revision_ = ++g_revisions; }

bool LanguageText::split_key(const std::string& key, std::string& node_path, std::string& attribute) {
    // "menu/play/@hint" splits at 9 into "menu/play" and "hint"; the result tells whether an
    // attribute is meant.
    const std::size_t at = key.rfind("/@");
    if (at == std::string::npos) {
        node_path = key;
        attribute.clear();
        return false;
    }
    node_path = key.substr(0, at);
    attribute = key.substr(at + 2);
    return true;
}

void LanguageText::hold_file() {
    release_file();
    // If the file cannot be opened, fd_ is negative and save() writes nothing. O_CLOEXEC keeps the
    // descriptor from programs started by this process.
    fd_ = ::open(paklib::disk_path(path_).c_str(), O_RDONLY | O_CLOEXEC);
}

void LanguageText::release_file() {
    if (fd_ >= 0) ::close(fd_);
    // Marks it as closed, so a second call does not close a number that may belong to another file
    // by then.
    fd_ = -1;
}

void LanguageText::load(const std::string& path) {
    release_file();
    auto reader = std::make_shared<xml::PugiXmlNodeReader>();
    path_ = path;
    modified_ = false;
    // A file that does not parse throws here, before reader_ is replaced: the earlier tree stays,
    // with no file held.
    reader->load(path);
    reader_ = reader;
    renew();
    if (!read_only_) hold_file();
}

bool LanguageText::has(const std::string& key) const {
    std::string node_path, attribute;
    const bool is_attribute = split_key(key, node_path, attribute);
    const pugi::xml_node node = reader_->find(node_path);
    if (!node) return false;
    return !is_attribute || static_cast<bool>(node.attribute(attribute.c_str()));
}

bool LanguageText::lookup(const std::string& key, std::wstring& text) const {
    std::string node_path, attribute;
    const bool is_attribute = split_key(key, node_path, attribute);
    const pugi::xml_node node = reader_->find(node_path);
    if (!node) return false;
    if (is_attribute) {
        const pugi::xml_attribute a = node.attribute(attribute.c_str());
        if (!a) return false;
        text = xml::to_wide(a.value());
        return true;
    }
    // The first text child counts, the same one that set() changes. An element without text is
    // found and gives an empty string, unlike a missing key.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text = trimmed(xml::to_wide(child.value()));
            return true;
        }
    text.clear();
    return true;
}

// Falls back to the key itself, so a missing text shows up as its key. With creation on,
// "menu/@play" is added first: set() gives a new attribute its own name as text, so the result is
// "play".
std::wstring LanguageText::get(const std::string& key) {
    std::wstring text;
    if (lookup(key, text)) return text;
    if (g_create_missing) {
        set(key, std::wstring());
        if (lookup(key, text)) return text;
    }
    return widen(key);
}

void LanguageText::set(const std::string& key, const std::wstring& text) {
    if (key.empty()) return;
    std::string node_path, attribute;
    const bool is_attribute = split_key(key, node_path, attribute);
    // Only new keys are checked; one that exists already can be changed.
    if (!has(key) && !is_writable_key(node_path, attribute)) {
        // The file would no longer load at the next start: the key stays out.
        ORVEX_LOG(general_error_channel()) << "The language text key " << key
                                           << " holds a name that cannot be written; not added" << std::endl;
        return;
    }
    modified_ = true;
    renew();
    if (!has(key)) {
        // A new attribute is complete here; a new element goes on below to get its text.
        if (is_attribute) {
            if (!attribute.empty())
                reader_->set_attribute(node_path, attribute, text.empty() ? widen(attribute) : text);
            return;
        }
        reader_->add_element(node_path);
    }
    pugi::xml_node node = reader_->find(node_path);
    if (!node) return;
    if (!is_attribute) {
        pugi::xml_node data;
        for (pugi::xml_node child = node.first_child(); child && !data; child = child.next_sibling())
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) data = child;
        // An element that holds no text yet gets a text node after its other children.
        if (!data) data = node.append_child(pugi::node_pcdata);
        data.set_value(xml::to_utf8(text).c_str());
        return;
    }
    // Taken out and appended, so the changed attribute moves to the end. Unlike a new one, it may
    // become empty.
    node.remove_attribute(attribute.c_str());
    node.append_attribute(attribute.c_str()).set_value(xml::to_utf8(text).c_str());
}

void LanguageText::remove(const std::string& key) {
    std::string node_path, attribute;
    const bool is_attribute = split_key(key, node_path, attribute);
    pugi::xml_node node = reader_->find(node_path);
    if (!node) return;
    if (is_attribute) {
        if (node.remove_attribute(attribute.c_str())) modified_ = true;
    } else if (node.parent()) {
        // Removes the element with its children. The document node has no parent and does not get
        // here.
        if (node.parent().remove_child(node)) modified_ = true;
    }
    renew();
}

// Read only gives up the file but keeps the edits and modified_, so they can still be saved once
// writing is allowed again.
void LanguageText::set_read_only(bool read_only) {
    read_only_ = read_only;
    if (read_only)
        release_file();
    else if (fd_ < 0 && !path_.empty())
        hold_file();
}

bool LanguageText::save() {
    // True also stands for nothing to do: no edits, read only, or no file held.
    if (!modified_ || read_only_ || fd_ < 0) return true;
    // Closed for the write and opened anew afterwards, even when the write failed, so that fd_
    // refers to the file now at the path.
    release_file();
    // The file that was loaded, whatever the letter case of the path.
    const bool written = reader_->save(paklib::disk_path(path_));
    hold_file();
    if (!written)
        ORVEX_LOG(general_error_channel()) << "Cannot write the language texts " << path_ << std::endl;
    return written;
}

// The list is made at first use. After destroy_language_texts() the answer is null instead of a
// new list, so a late caller cannot bring it back.
std::list<LanguageTextPtr>* language_texts() {
    if (g_registry_destroyed) return nullptr;
    auto& texts = registry();
    if (!texts) texts = std::make_unique<std::list<LanguageTextPtr>>();
    return texts.get();
}

// Each call makes a new object, even for a path that is open already.
LanguageTextPtr open_language_text(const std::string& path) {
    std::list<LanguageTextPtr>* texts = language_texts();
    if (!texts)
        throw_logic_error(ORVEX_HERE, "the language texts were destroyed");
    auto text = std::make_shared<LanguageText>();
    texts->push_back(text);
    text->load(path);
    return text;
}

void destroy_language_texts() {
    // Drops only the list's share; a text that someone else still holds lives on.
    registry().reset();
    g_registry_destroyed = true;
}

void set_create_missing_texts(bool create) { g_create_missing = create; }
bool create_missing_texts() { return g_create_missing; }

namespace detail {
// Allows the list to be created again. The revision counter runs on, so earlier numbers are not
// reused.
void reset_language_texts() {
    registry().reset();
    g_registry_destroyed = false;
    g_create_missing = false;
}
} // namespace detail

} // namespace orvex::popcap
