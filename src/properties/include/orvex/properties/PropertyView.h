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

// What the property window asks of a property's values.
class PropertyValueSelecter {
public:
    virtual ~PropertyValueSelecter() = default;
    // Told of a changed value; every selecter of the program ignores it.
    virtual void value_changed(void* first, void* second) { (void)first, (void)second; }
};

// A list of names to choose from. The window alone reads the four options.
class StringListPropertyValueSelecter : public PropertyValueSelecter {
public:
    virtual bool list_option_a() = 0;
    virtual bool list_option_b() const = 0;
    virtual bool list_option_c() const = 0;
    virtual bool list_option_d() const { return true; }
    virtual std::size_t size() const = 0;
    // Asked only below size().
    virtual const std::string& value(std::size_t index) const = 0;
};

// A value the designer picks in the game window: the window starts the pick
// with the current value, polls it and ends it.
class CustomPropertyValueSelecter : public PropertyValueSelecter {
public:
    virtual void begin_select(const std::string& value) = 0;
    virtual void end_select() = 0;
    virtual bool is_selected() = 0;
    virtual std::string selected_value() = 0;
    // Gives the game window the keyboard focus; true when there is no pick
    // going on any more.
    virtual bool focus_game_window() = 0;
};

// Texts stored by key (the skin's texts).
class TextPropertyValueSelecter : public PropertyValueSelecter {
public:
    // Valid until the next call.
    virtual const std::string& text(const std::string& key) = 0;
    // keep_store: the text is not stored, only reported.
    virtual void set_text(const std::string& key, const std::string& text, bool keep_store) = 0;
};

class StringsContainerPropertyValueSelecter : public StringListPropertyValueSelecter {
public:
    StringsContainerPropertyValueSelecter(std::vector<std::string> values, bool flag1, bool flag2, bool flag3)
        : values_(std::move(values)), flags_{flag1, flag2, flag3} {}
    bool list_option_a() override { return flags_[0]; }
    bool list_option_b() const override { return flags_[1]; }
    bool list_option_c() const override { return flags_[2]; }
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
