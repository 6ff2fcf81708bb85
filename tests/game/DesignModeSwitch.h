// Switching the game's design mode in tests, alone or with the registry of
// value selecters for a scope.
#pragma once

#include <orvex/popcap/ConfigValues.h>
#include <orvex/properties/PropertyView.h>

#include <memory>
#include <string>

namespace design_mode_test {

inline void set_design_mode(bool on) {
    namespace cv = orvex::popcap::config_values;
    orvex::popcap::app_config().set(cv::debug_design_mode.path(), on);
    cv::debug_design_mode.load();
}

// Design mode with its selecter registry for one test.
class DesignMode {
public:
    DesignMode() {
        set_design_mode(true);
        orvex::properties::create_property_value_selecters();
    }
    ~DesignMode() {
        orvex::properties::destroy_property_value_selecters();
        set_design_mode(false);
    }
    DesignMode(const DesignMode&) = delete;
    DesignMode& operator=(const DesignMode&) = delete;
    // The selecter registered for the set's property, as T; null when none or another kind.
    template <class T>
    static std::shared_ptr<T> registered(const std::string& set, const std::string& property) {
        const auto* registry = orvex::properties::property_value_selecters();
        return registry ? std::dynamic_pointer_cast<T>(registry->get(set, property)) : nullptr;
    }
};

} // namespace design_mode_test
