// The ".log.ini" reader: bracketed sections name channels ("*" the defaults,
// "!" the global gate), level words select a level, values raise or lower
// the limits.
#include <m/log.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

namespace orvex {

namespace {

// As an int this is -2147483647, the negative of INT_MAX. value() tests for it and lowers the
// limits to -1.
constexpr int all_off = static_cast<int>(0x80000001);

// Reads the text in a single pass and applies each value as soon as it is met, so the order of
// sections matters. Unknown characters are skipped rather than reported.
class ConfigReader {
public:
    explicit ConfigReader(const std::string& text) : s_(text) {}

    // In "[net] w=3" the section selects "net", the word selects level 1, and the value raises
    // that level's limit to at least 3. A value that does not directly follow a level word applies
    // to all three levels, so in "w=3 +5" the 5 is for all of them.
    void run() {
        for (;;) {
            skip_blanks();
            if (at_end()) return;
            char c = s_[pos_];
            if (c == '[') {
                ++pos_;
                section(read_section_name());
                previous_ = Token::section;
            } else if (c == 'e' || c == 'w' || c == 'i') {
                while (!at_end() && std::isalpha(static_cast<unsigned char>(s_[pos_]))) ++pos_;
                // The first letter alone decides, so "e", "err" and "error" mean the same level.
                level_ = c == 'e' ? 0 : c == 'w' ? 1 : 2;
                previous_ = Token::level;
            } else if (c == '=') {
                ++pos_;
                skip_blanks();
                char sign = 0;
                if (!at_end() && (s_[pos_] == '+' || s_[pos_] == '-')) sign = s_[pos_++];
                value(read_value(sign));
            } else if (c == '+' || c == '-') {
                ++pos_;
                skip_blanks();
                if (!at_end() && s_[pos_] == '=') {
                    // "+=" and "-=" are reserved: the reading stops there,
                    // keeping what was set before.
                    return;
                }
                value(read_value(c));
            } else if (c == '*') {
                ++pos_;
                value(INT_MAX);
            } else if (c == ';') {
                skip_line();
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
                skip_line();
            } else if (c == '#') {
                skip_line();
                // A '#' line makes the reader forget a preceding level word, while ';' and '//'
                // comments leave it in force for the value that follows.
                previous_ = Token::other;
            } else {
                ++pos_;
                previous_ = Token::other;
            }
        }
    }

private:
    enum class Token { none, section, level, value, other };

    bool at_end() const { return pos_ >= s_.size(); }

    void skip_blanks() {
        while (!at_end() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }

    void skip_line() {
        while (!at_end() && s_[pos_] != '\n') ++pos_;
    }

    char escaped(char c) {
        switch (c) {
        case 'a': return 7;
        case 'b': return 8;
        case 'f': return 12;
        case 'n': return 10;
        case 'r': return 13;
        case 't': return 9;
        case 'v': return 11;
        default: return c;
        }
    }

    // Called just after the opening bracket and consumes the closing one. A name may be quoted,
    // and a backslash escapes the next character, so "\]" puts a bracket into the name. Leading
    // blanks are dropped, but blanks at the end of an unquoted name belong to it.
    std::string read_section_name() {
        skip_blanks();
        std::string name;
        if (at_end()) return name;
        char c = s_[pos_];
        if (c == '\'' || c == '"') {
            char quote = c;
            ++pos_;
            while (!at_end() && s_[pos_] != quote && s_[pos_] != ']') {
                char ch = s_[pos_++];
                if (ch == '\\' && !at_end()) ch = escaped(s_[pos_++]);
                name += ch;
            }
            if (!at_end() && s_[pos_] == quote) ++pos_;
            skip_blanks();
            if (!at_end()) ++pos_; // normally the closing bracket
            return name;
        }
        name += s_[pos_++];
        while (!at_end() && s_[pos_] != ']') {
            char ch = s_[pos_++];
            if (ch == '\\' && !at_end()) ch = escaped(s_[pos_++]);
            name += ch;
        }
        if (!at_end()) ++pos_;
        return name;
    }

    // After an optional sign and blanks: "*", digits, or anything else.
    int read_value(char sign) {
        skip_blanks();
        if (!at_end() && s_[pos_] == '*') {
            ++pos_;
            return sign == '-' ? all_off : INT_MAX;
        }
        if (!at_end() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
            long long n = 0;
            while (!at_end() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
                // Once n reaches INT_MAX, further digits are consumed without being added, so a
                // long number cannot overflow and is capped below.
                if (n < INT_MAX) n = n * 10 + (s_[pos_] - '0');
                ++pos_;
            }
            if (n > INT_MAX) n = INT_MAX;
            return sign == '-' ? static_cast<int>(-n) : static_cast<int>(n);
        }
        // The character stays for the next token.
        if (sign == '+') return INT_MAX;
        // A lone sign works like a sign with "*": plus opens the levels fully, minus shuts them.
        if (sign == '-') return all_off;
        // A '=' with nothing usable after it therefore counts as "=0".
        return 0;
    }

    void section(const std::string& name) {
        section_ = name;
        // Creates the entry even if the section sets no value, so the name then has its own copy
        // of the current defaults.
        if (name != "*" && name != "!") log_settings_for(name);
    }

    void value(int v) {
        // Fetched for each value because section_ may also be "*" or "!", which stand for the
        // defaults and the global gate.
        LogSettings* settings = log_settings_for(section_);
        int mask = previous_ == Token::level ? 1 << level_ : log_all_levels;
        if (v == all_off) {
            settings->lower(mask, 0);
        } else {
            // Zero takes both branches: a limit of 5 first drops to -1 and is then raised to 0, so
            // "=0" sets exactly 0. Other values move in one direction: "=3" leaves a limit of 7
            // alone, and "-3" brings it down to 2.
            if (v <= 0) settings->lower(mask, -v);
            if (v >= 0) settings->raise(mask, v);
        }
        // Each value under "*" overwrites all named entries, including those set by earlier
        // sections, so the defaults belong ahead of the named sections.
        if (section_ == "*") reset_all_named_settings_to_default();
        previous_ = Token::value;
    }

    // A reference, so the text must outlive the reader.
    const std::string& s_;
    std::size_t pos_ = 0;
    std::string section_;
    Token previous_ = Token::none;
    int level_ = 0;
};

} // namespace

// The lock is held for the whole text, so other threads that take it never see half of the
// settings applied.
void apply_log_config(const std::string& text) {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    ConfigReader(text).run();
}

void read_log_config() {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    // The file layer's own records are dropped while the file is read.
    ++thread_log_suspension();
    std::string text;
    {
        File file;
        // A missing file leaves the text empty, and the settings stay as they are.
        if (file.open(log_config_file_name(), std::ios_base::in)) {
            char buf[4096];
            while (std::size_t n = file.read(buf, sizeof buf)) text.append(buf, n);
        }
    }
    try {
        ConfigReader(text).run();
    } catch (...) {
        // Without this decrement an exception would leave the thread's logging suspended for good.
        --thread_log_suspension();
        throw;
    }
    --thread_log_suspension();
}

} // namespace orvex
