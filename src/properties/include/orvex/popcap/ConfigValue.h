// Typed configuration values: static objects naming an attribute of a
// configuration store by path, with a default written when it is missing.
#pragma once

#include "orvex/popcap/Config.h"

#include <string>
#include <stdexcept>
#include <type_traits>

namespace orvex::popcap {

namespace config_detail {

// Logs that the stored text of path is unusable and the default replaces it.
void warn_unparsable(const std::string& path, const std::string& text, const std::string& default_text);

template <class T>
T read(Config& store, const std::string& path, const T& fallback) {
    if constexpr (std::is_same_v<T, std::string>)
        return store.get_text(path, fallback);
    else
        return store.get<T>(path, fallback);
}

template <class T>
void write(Config& store, const std::string& path, const T& value) {
    if constexpr (std::is_same_v<T, std::string>)
        store.set_text(path, value);
    else
        store.set(path, value);
}

// Writes the default when the attribute is missing or its text does not
// convert (logged); true when it wrote.
template <class T>
bool fill_default(Config& store, const std::string& path, const T& default_value) {
    if (!store.has_attribute(path)) {
        write(store, path, default_value);
        return true;
    }
    try {
        (void)read<T>(store, path, default_value);
        return false;
    } catch (const std::domain_error&) {
        const std::string text = store.get_text(path);
        ConfigAttribute fresh;
        fresh = default_value;
        store.attribute(path)->second = fresh;
        warn_unparsable(path, text, fresh.text());
        return true;
    }
}

} // namespace config_detail

// A value of the application configuration read once when the store loads.
template <class T>
class ConfigValueReadOnly : public BasicConfigValue {
public:
    ConfigValueReadOnly(const char* path, T default_value, Config& store = app_config())
        : default_(std::move(default_value)), path_(path), store_(store) {
        store_.add_value(this);
    }
    ~ConfigValueReadOnly() override { store_.remove_value(this); }

    bool load() override {
        const bool wrote = config_detail::fill_default(store_, path_, default_);
        value_ = config_detail::read<T>(store_, path_, T{});
        return wrote;
    }
    const T& value() const { return value_; }
    const T& default_value() const { return default_; }
    const std::string& path() const { return path_; }

protected:
    T default_;
    T value_{};
    std::string path_;
    Config& store_;
};

// A value that demo playback may take from a recording instead; cached by
// its accessors.
template <class T>
class DemoConfigValueReadOnly : public ConfigValueReadOnly<T> {
public:
    using ConfigValueReadOnly<T>::ConfigValueReadOnly;
    // Set at the first read; later loads of the configuration change only the
    // loaded value, never the kept one.
    bool cached = false;
    T kept{};
};

// A user option: its value lives in the store and is read there every time.
template <class T>
class UserConfigValue : public BasicConfigValue {
public:
    UserConfigValue(const char* path, T default_value, Config& store = user_config())
        : default_(default_value), path_(path), store_(store) {
        store_.add_value(this);
    }
    ~UserConfigValue() override { store_.remove_value(this); }

    bool load() override {
        config_detail::fill_default(store_, path_, default_);
        return true;
    }
    T get() const {
        try {
            return config_detail::read<T>(store_, path_, default_);
        } catch (const std::domain_error&) {
            return default_;
        }
    }
    void set(const T& value) { config_detail::write(store_, path_, value); }
    const std::string& path() const { return path_; }
    const T& default_value() const { return default_; }

private:
    T default_;
    std::string path_;
    Config& store_;
};

} // namespace orvex::popcap
