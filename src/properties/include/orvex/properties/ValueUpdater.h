// Value updaters: bind one property to a setter or a variable, converting the
// property text on every change.
#pragma once

#include "orvex/properties/ValueText.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace orvex::properties {

// Hides the value type, so that updaters for different types can share one UpdaterList and be told
// of a change with the property text alone.
class PropertyValueUpdaterBase {
public:
    virtual ~PropertyValueUpdaterBase() = default;
    virtual void update(const std::string& text) { (void)text; }
};

using PropertyValueUpdaterPtr = std::shared_ptr<PropertyValueUpdaterBase>;

namespace detail {

// Left undefined, so an updater for a type without a specialization fails to compile. In each one,
// from returns false when the text does not fit, leaving out as it was, and the updaters then
// deliver nothing.
template <class T>
struct Conversion;

template <>
struct Conversion<std::string> {
    static bool from(const std::string& text, std::string& out, bool) {
        out = text;
        return true;
    }
};
template <>
struct Conversion<bool> {
    // Never refuses: "True" or "1" is delivered as false.
    static bool from(const std::string& text, bool& out, bool) {
        out = bool_from_text(text);
        return true;
    }
};
template <>
struct Conversion<int> {
    // Never refuses either: "12px" gives 12 and "abc" gives 0, so bad text reaches the target as a
    // number.
    static bool from(const std::string& text, int& out, bool) {
        out = int_from_text(text);
        return true;
    }
};
template <>
struct Conversion<unsigned> {
    // Goes through int, so "-1" wraps to the largest unsigned value.
    static bool from(const std::string& text, unsigned& out, bool) {
        out = static_cast<unsigned>(int_from_text(text));
        return true;
    }
};
template <>
struct Conversion<float> {
    static bool from(const std::string& text, float& out, bool) {
        out = float_from_text(text);
        return true;
    }
};
// Takes exactly two numbers: "10; 20" gives (10, 20), while "10" and "10; 20; 30" are both
// refused.
template <class P>
bool pair_from(const std::string& text, P& out) {
    const std::vector<int> n = parse_int_list(text);
    if (n.size() != 2) return false;
    out = P(n[0], n[1]);
    return true;
}
template <>
struct Conversion<math::Point2<int>> {
    static bool from(const std::string& t, math::Point2<int>& o, bool) { return pair_from(t, o); }
};
template <>
struct Conversion<math::Vector2<int>> {
    static bool from(const std::string& t, math::Vector2<int>& o, bool) { return pair_from(t, o); }
};
template <>
struct Conversion<math::Dimensions2<int>> {
    static bool from(const std::string& t, math::Dimensions2<int>& o, bool) { return pair_from(t, o); }
};
// Setters take three or more numbers; variables exactly three or four.
// Components are the low 8 bits of each number.
template <>
struct Conversion<Sexy::Color> {
    // "300; 0; 0" gives red 44 (300 & 0xFF) and alpha 255. With five numbers a setter gets the
    // first four, while a variable keeps its old colour.
    static bool from(const std::string& text, Sexy::Color& out, bool for_setter) {
        const std::vector<int> n = parse_int_list(text);
        if (n.size() < 3 || (!for_setter && n.size() > 4)) return false;
        out = Sexy::Color(n[0] & 0xFF, n[1] & 0xFF, n[2] & 0xFF, n.size() >= 4 ? (n[3] & 0xFF) : 255);
        return true;
    }
};

} // namespace detail

// Calls a setter with the converted value; an empty setter raises std::bad_function_call.
template <class T>
class PropertyValueUpdater : public PropertyValueUpdaterBase {
public:
    using Value = std::decay_t<T>;
    using Setter = std::function<void(T)>;

    explicit PropertyValueUpdater(Setter setter) : setter_(std::move(setter)) {}
    void update(const std::string& text) override {
        // T may be a const reference, as in const std::string&; the decayed Value gives the
        // conversion an object to write to.
        Value value{};
        if (detail::Conversion<Value>::from(text, value, true)) setter_(value);
    }

private:
    Setter setter_;
};

// Stores the converted value into a variable, then calls the change function.
template <class T>
class ValueUpdater : public PropertyValueUpdaterBase {
public:
    // The target is not owned: it must outlive every shared pointer to this updater that can still
    // be called.
    ValueUpdater(T* target, std::function<void()> changed)
        : target_(target), changed_(std::move(changed)) {}
    void update(const std::string& text) override {
        // Converted into a local first, so refused text leaves the variable alone and the change
        // function uncalled.
        T value{};
        if (!detail::Conversion<T>::from(text, value, false)) return;
        *target_ = value;
        // Runs after the store, so it sees the new value; it also runs when that equals the old
        // one.
        if (changed_) changed_();
    }

private:
    T* target_;
    std::function<void()> changed_;
};

// T cannot be deduced from a lambda, so the caller names it, as in
// make_property_value_updater<int>(...).
template <class T>
PropertyValueUpdaterPtr make_property_value_updater(std::function<void(T)> setter) {
    return std::make_shared<PropertyValueUpdater<T>>(std::move(setter));
}

template <class T>
PropertyValueUpdaterPtr make_value_updater(T* target, std::function<void()> changed = {}) {
    return std::make_shared<ValueUpdater<T>>(target, std::move(changed));
}

} // namespace orvex::properties
