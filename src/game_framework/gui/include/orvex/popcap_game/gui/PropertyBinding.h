// Reading a property once and keeping it bound: the holder calls the setter
// with the value now (when it has its set) and on every later change; a
// holder without a set gives the default, which the setter then gets.
#pragma once

#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/properties/ValueUpdater.h"

#include <m/geometry.h>
#include <sexy/Color.h>

#include <functional>
#include <string>
#include <type_traits>

namespace orvex::popcap_game::gui::detail {

template <class T>
void bind(popcap::PopCapPropertyHolder& holder, const std::string& name, const T& default_value,
          std::function<void(const T&)> setter) {
    auto updater = properties::make_property_value_updater<const T&>(setter);
    T value{};
    if constexpr (std::is_same_v<T, std::string>)
        value = holder.property(name, default_value, updater);
    else if constexpr (std::is_same_v<T, bool>)
        value = holder.bool_property(name, default_value, updater);
    else if constexpr (std::is_same_v<T, int>)
        value = holder.int_property(name, default_value, updater);
    else if constexpr (std::is_same_v<T, float>)
        value = holder.float_property(name, default_value, updater);
    else if constexpr (std::is_same_v<T, math::Point2<int>>)
        value = holder.point_property(name, default_value, updater);
    else if constexpr (std::is_same_v<T, math::Dimensions2<int>>)
        value = holder.dimensions_property(name, default_value, updater);
    else if constexpr (std::is_same_v<T, Sexy::Color>)
        value = holder.color_property(name, default_value, updater);
    else
        static_assert(sizeof(T) == 0, "no reader for this type");
    if (!holder.properties()) setter(value);
}

} // namespace orvex::popcap_game::gui::detail
