// Design-mode knowledge per property: how to show it (the view) and which
// values it may take (a value selecter). Neither registry exists outside
// design mode.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvex::properties {

class PropertyView {
public:
    PropertyView(std::string type, std::string extra) : type_(std::move(type)), extra_(std::move(extra)) {}
    virtual ~PropertyView() = default;
    const std::string& type() const { return type_; }
    const std::string& extra() const { return extra_; }

private:
    std::string type_;
    std::string extra_;
};

using PropertyViewPtr = std::shared_ptr<PropertyView>;

class PropertyViewHolder {
public:
    virtual ~PropertyViewHolder() = default;
    void set_view(const std::string& set_name, const std::string& property_name, PropertyViewPtr view);
    PropertyViewPtr get_view(const std::string& set_name, const std::string& property_name) const;

private:
    std::map<std::string, std::map<std::string, PropertyViewPtr>> views_;
};

void create_property_view_holder();
// Null outside design mode.
PropertyViewHolder* property_view_holder();
void destroy_property_view_holder();
PropertyViewPtr make_property_view(const std::string& type, const std::string& extra = {});
// The view of a property, null when there is none or no view holder.
PropertyViewPtr get_property_view(const std::string& set_name, const std::string& property_name);

class PropertyValueSelecter {
public:
    virtual ~PropertyValueSelecter() = default;
    virtual void hook(void* first, void* second) { (void)first, (void)second; }
};

class StringListPropertyValueSelecter : public PropertyValueSelecter {
public:
    virtual bool update_values() = 0;
    virtual bool second_flag() const = 0;
    virtual bool third_flag() const = 0;
    virtual bool is_list() const = 0;
    virtual std::size_t size() const = 0;
    virtual const std::string& value(std::size_t index) const = 0;
};

class StringsContainerPropertyValueSelecter : public StringListPropertyValueSelecter {
public:
    StringsContainerPropertyValueSelecter(std::vector<std::string> values, bool flag1, bool flag2, bool flag3)
        : values_(std::move(values)), flags_{flag1, flag2, flag3} {}
    bool update_values() override { return flags_[0]; }
    bool second_flag() const override { return flags_[1]; }
    bool third_flag() const override { return flags_[2]; }
    bool is_list() const override { return true; }
    std::size_t size() const override { return values_.size(); }
    // Raises std::out_of_range "invalid vector<T> subscript" outside the list.
    const std::string& value(std::size_t index) const override;
    const bool* flags() const { return flags_; }

private:
    std::vector<std::string> values_;
    bool flags_[3];
};

using PropertyValueSelecterPtr = std::shared_ptr<PropertyValueSelecter>;

class PropertyValueSelecters {
public:
    void set(const std::string& set_name, const std::string& property_name, PropertyValueSelecterPtr s);
    PropertyValueSelecterPtr get(const std::string& set_name, const std::string& property_name) const;
    void clear() { selecters_.clear(); }

private:
    std::map<std::string, std::map<std::string, PropertyValueSelecterPtr>> selecters_;
};

void create_property_value_selecters();
PropertyValueSelecters* property_value_selecters();
void destroy_property_value_selecters();

// Items of a ';'-separated text, each trimmed of blanks; empty items stay.
std::shared_ptr<StringsContainerPropertyValueSelecter> make_strings_selecter(
    const std::string& text, bool flag1, bool flag2, bool flag3);
std::shared_ptr<StringsContainerPropertyValueSelecter> make_strings_selecter(
    std::vector<std::string> values, bool flag1, bool flag2, bool flag3);

} // namespace orvex::properties
