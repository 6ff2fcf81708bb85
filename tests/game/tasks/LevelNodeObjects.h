// Scene objects bound to their node below the hall's objects in its level
// file, as the scene builder binds them.
#pragma once

#include "orvex/brisvale/ScenarioPaths.h"

#include <orvex/popcap/PopCapPropertyHolder.h>

#include <memory>
#include <string>

namespace tasks_test {

template <class Base>
class AtNode : public Base {
public:
    explicit AtNode(const std::string& name, std::int32_t deep_level = 5)
        : Base(name, deep_level),
          holder_(std::make_shared<orvex::popcap::PopCapPropertyHolder>(
              orvex::brisvale::scene_object_path("hall", "", name), "hall")) {}
    orvex::popcap::PopCapPropertyHolder* property_holder() const override { return holder_.get(); }

private:
    std::shared_ptr<orvex::popcap::PopCapPropertyHolder> holder_;
};

} // namespace tasks_test
