// One scenario action record: the action type name and its parameters, all
// kept as text, with typed accessors over the text forms of ParamText.h.
#pragma once

#include <m/geometry.h>

#include <map>
#include <string>

namespace orvex::popcap_game {

class NamedProperties {
public:
    using Params = std::map<std::string, std::string>;

    NamedProperties() = default;
    explicit NamedProperties(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const Params& params() const { return params_; }
    Params& params() { return params_; }

    bool has_param(const std::string& key) const { return params_.count(key) != 0; }

    // Every getter returns false and leaves its output alone when the key is
    // absent.
    bool get_param(const std::string& key, std::string& out) const;
    // "true" exactly reads as true, any other text as false.
    bool get_bool_param(const std::string& key, bool& out) const;
    // C atoi: "12abc" gives 12, "abc" gives 0.
    bool get_int_param(const std::string& key, int& out) const;
    // C atof, always with '.' as the decimal point.
    bool get_float_param(const std::string& key, float& out) const;
    // False also when the text holds fewer than two numbers.
    bool get_point_param(const std::string& key, math::Point2<int>& out) const;

    void set_param(const std::string& key, const std::string& value) { params_[key] = value; }
    void set_param(const std::string& key, const char* value) { params_[key] = value ? value : ""; }
    void set_int_param(const std::string& key, int value);
    void set_bool_param(const std::string& key, bool value);
    void set_float_param(const std::string& key, float value);
    void set_point_param(const std::string& key, math::Point2<int> value);

private:
    std::string name_;
    Params params_;
};

} // namespace orvex::popcap_game
