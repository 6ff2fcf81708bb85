// Property files: every attributed element path of an XML file is a
// property set, every attribute a property.
#pragma once

#include "orvex/properties/Properties.h"

namespace orvex::popcap {

class PopCapPropertyManager : public properties::PropertyManager {
public:
    ~PopCapPropertyManager() override;

    // A missing file leaves the manager empty; a parse error propagates.
    void load_file(const std::string& file_name) override;
    // Writes through file_name + ".tmp", keeping the previous file as ".bak".
    void save_file(const std::string& file_name) override;
};

} // namespace orvex::popcap
