// Property holders of the game: the manager found by id, every property kept
// in exactly one of the common and the language managers; rectangle holders.
#pragma once

#include "orvex/properties/PropertyHolder.h"

#include <m/geometry.h>
#include <sexy/Color.h>

#include <memory>
#include <string>

namespace orvex::popcap {

inline constexpr const char* common_property_manager_id = "common_property_manager_id";
inline constexpr const char* lang_property_manager_id = "lang_property_manager_id";

class PopCapPropertyHolder : public properties::PropertyHolder {
public:
    PopCapPropertyHolder(const std::string& set_name, const std::string& manager_id);
    PopCapPropertyHolder(const std::string& set_name, bool common);
    // A manager id given as a literal names that manager (without this it
    // would convert to the bool of the form above).
    PopCapPropertyHolder(const std::string& set_name, const char* manager_id)
        : PopCapPropertyHolder(set_name, std::string(manager_id ? manager_id : "")) {}
    PopCapPropertyHolder(PopCapPropertyHolder* owner, properties::Properties* inherited,
                         const std::string& manager_id);
    // Over a manager already found for the id.
    PopCapPropertyHolder(properties::PropertyManager* manager, const std::string& set_name,
                         const std::string& manager_id);

    std::string property(const std::string& name, const std::string& default_text,
                         properties::PropertyValueUpdaterPtr updater = {}) override;
    using properties::PropertyHolder::property;

    math::Point2<int> point_property(const std::string& name, math::Point2<int> default_value,
                                     properties::PropertyValueUpdaterPtr updater = {});
    math::Dimensions2<int> dimensions_property(const std::string& name, math::Dimensions2<int> default_value,
                                               properties::PropertyValueUpdaterPtr updater = {});
    Sexy::Color color_property(const std::string& name, const Sexy::Color& default_value,
                               properties::PropertyValueUpdaterPtr updater = {});

    const std::string& property_manager_id() const { return manager_id_; }
    using properties::PropertyHolder::set_base_holder;
    void set_base_holder(const std::string& set_name, const std::string& manager_id);

    // The set named by the property's value (the property becomes an inherit
    // link); null when there is none. With create, a missing set is created.
    properties::Properties* inherited_set(const std::string& name, const std::string& default_text,
                                          bool create = false);
    std::shared_ptr<PopCapPropertyHolder> inherited_holder(const std::string& name,
                                                           const std::string& default_text);

private:
    std::string manager_id_;
};

using PopCapPropertyHolderPtr = std::shared_ptr<PopCapPropertyHolder>;

// Moves a property between the language and the common managers.
void move_property(const std::string& set_name, const std::string& name, bool into_common);
properties::PropertyManager* property_manager(const std::string& manager_id);
properties::PropertyManager* common_property_manager();
properties::PropertyManager* lang_property_manager();

class RectanglePropertyHolderBase : public PopCapPropertyHolder {
public:
    using PopCapPropertyHolder::PopCapPropertyHolder;
    virtual math::Point2<int> position() const = 0;
    virtual math::Dimensions2<int> dimensions() const = 0;
    virtual void set_position(math::Point2<int> position) = 0;
    virtual void set_dimensions(math::Dimensions2<int> dimensions) = 0;
    virtual math::Point2<int> absolute_position() const = 0;
    virtual bool is_shown() const = 0;
};

// A rectangle kept as the properties "position" and "dimensions".
class RectanglePropertyHolder : public RectanglePropertyHolderBase {
public:
    RectanglePropertyHolder(const std::string& set_name, bool common);
    RectanglePropertyHolder(const std::string& set_name, const std::string& manager_id);
    // A width or height below 1 becomes 50.
    RectanglePropertyHolder(const std::string& set_name, math::Point2<int> position,
                            math::Dimensions2<int> dimensions, bool common);
    RectanglePropertyHolder(const std::string& set_name, math::Point2<int> position,
                            math::Dimensions2<int> dimensions, const std::string& manager_id);
    ~RectanglePropertyHolder() override;

    math::Point2<int> position() const override;
    math::Dimensions2<int> dimensions() const override;
    void set_position(math::Point2<int> position) override;
    void set_dimensions(math::Dimensions2<int> dimensions) override;
    math::Point2<int> absolute_position() const override { return position(); }
    bool is_shown() const override { return true; }

protected:
    void register_rectangle_properties(math::Point2<int> position, math::Dimensions2<int> dimensions);

private:
    std::string text_of(const char* name) const;
};

} // namespace orvex::popcap
