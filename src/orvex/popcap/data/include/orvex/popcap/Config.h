// The configuration stores: every attribute of a configuration file as text,
// grouped by section and reached by "section/@attribute" paths.
#pragma once

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvex::popcap {

class Config;

// A typed configuration value registered in a store; the class templates of
// the properties library derive from it.
class BasicConfigValue {
public:
    virtual ~BasicConfigValue() = default;
    // Fills in the default when the attribute is missing; true when it did.
    virtual bool load() = 0;
};

// The text of one attribute with its conversions. A text that does not
// convert raises std::domain_error ("Cannot convert value to Int", ...).
class ConfigAttribute {
public:
    ConfigAttribute() = default;
    explicit ConfigAttribute(std::string text) : text_(std::move(text)) {}

    operator int() const;
    operator unsigned int() const;
    operator float() const;
    // True for exactly "true" or "1".
    operator bool() const { return text_ == "true" || text_ == "1"; }
    const std::string& text() const { return text_; }

    ConfigAttribute& operator=(int value);
    ConfigAttribute& operator=(unsigned int value);
    ConfigAttribute& operator=(float value);
    ConfigAttribute& operator=(bool value);
    ConfigAttribute& operator=(const std::string& text);
    ConfigAttribute& operator=(const char* text) { return *this = std::string(text); }

private:
    std::string text_;
};

class Config {
public:
    using Pair = std::pair<std::string, ConfigAttribute>;
    using Section = std::list<Pair>;

    void add_value(BasicConfigValue* value);
    // Loads every registered value; true when any of them wrote its default.
    bool load_values();

    // The first pair of the path's attribute name in its section, or null.
    Pair* attribute(const std::string& path);
    const Pair* attribute(const std::string& path) const;
    bool has_attribute(const std::string& path) const { return attribute(path) != nullptr; }
    void add_attribute(const std::string& path, const ConfigAttribute& value);

    template <class T>
    T get(const std::string& path, T default_value) const {
        const Pair* pair = attribute(path);
        return pair ? static_cast<T>(pair->second) : default_value;
    }
    std::string get_text(const std::string& path, const std::string& default_text = {}) const;

    void set(const std::string& path, bool value);
    void set(const std::string& path, unsigned int value);
    void set(const std::string& path, int value);
    void set(const std::string& path, float value);
    void set_text(const std::string& path, const std::string& text);

    // Replaces every section with the attributes of the file; false when the
    // file cannot be read (the store is then empty). A file that is not
    // well-formed XML still loads; damage then receives what is wrong.
    bool load(const std::string& path, std::string* damage = nullptr);
    // Writes the store as UTF-8 XML; false when the file could not be written.
    bool save(const std::string& path) const;

    const std::map<std::string, Section>& sections() const { return sections_; }
    const std::vector<BasicConfigValue*>& values() const { return values_; }
    void remove_value(BasicConfigValue* value);

    // Section and attribute name of a path ("a/b/@x" gives "a/b" and "x").
    static std::pair<std::string, std::string> split_path(const std::string& path);

private:
    template <class T>
    void set_value(const std::string& path, T value);

    std::vector<BasicConfigValue*> values_;
    std::map<std::string, Section> sections_;
};

// The application configuration and the user options.
Config& app_config();
Config& user_config();

} // namespace orvex::popcap
