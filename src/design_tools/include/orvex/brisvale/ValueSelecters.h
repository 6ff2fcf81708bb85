// Value selecters of the game's properties: the lists of names the property
// window offers in design mode. Shared ones live from their first use to
// exit; the scene-dependent ones are made per registration.
#pragma once

#include <orvex/properties/PropertyView.h>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvex::popcap_game {
class GameResources;
namespace logic {
class BaseScene;
}
} // namespace orvex::popcap_game

namespace orvex::brisvale {

class BrisvaleScene;

// Where the selecters and pickers find the running game's current scene;
// an empty source restores the application's. Tests replace it.
using CurrentSceneSource = std::function<boost::shared_ptr<BrisvaleScene>()>;
void set_current_scene_source(CurrentSceneSource source);
boost::shared_ptr<BrisvaleScene> selecters_current_scene();

// A list selecter over a vector of names that a subclass fills in refresh(),
// which size() calls first.
class NamesPropertyValueSelecter : public properties::StringListPropertyValueSelecter {
public:
    NamesPropertyValueSelecter(bool a, bool b, bool c) : options_{a, b, c} {}
    bool list_option_a() override { return options_[0]; }
    bool list_option_b() const override { return options_[1]; }
    bool list_option_c() const override { return options_[2]; }
    std::size_t size() const override;
    // Raises std::out_of_range "invalid vector<T> subscript" outside the list.
    const std::string& value(std::size_t index) const override;

protected:
    virtual void refresh(std::vector<std::string>& /*names*/) const {}
    std::vector<std::string>& names() const { return names_; }
    // True at the first call only: a refresh() that fills its list once asks
    // it when it can build.
    bool first_build() const { return !std::exchange(built_, true); }

private:
    mutable bool built_ = false;
    bool options_[3];
    mutable std::vector<std::string> names_;
};

// The action type names: the 91 built-in ones, then what the providers add;
// built once, at the first size().
class ActionsPropertyValueSelecter : public NamesPropertyValueSelecter {
public:
    // Appends names; an empty one throws boost::bad_function_call.
    using NameProvider = boost::function<void(std::vector<std::string>&)>;
    ActionsPropertyValueSelecter() : NamesPropertyValueSelecter(false, true, true) {}
    static std::shared_ptr<ActionsPropertyValueSelecter> instance();
    static std::vector<NameProvider>& name_providers();

protected:
    void refresh(std::vector<std::string>& names) const override;
};

// The 26 condition type names.
class ConditionsPropertyValueSelecter : public NamesPropertyValueSelecter {
public:
    ConditionsPropertyValueSelecter() : NamesPropertyValueSelecter(true, false, false) {}
    static std::shared_ptr<ConditionsPropertyValueSelecter> instance();

protected:
    void refresh(std::vector<std::string>& names) const override;
};

// The ten mini-game types.
class MiniGamePropertyValueSelecter : public NamesPropertyValueSelecter {
public:
    MiniGamePropertyValueSelecter() : NamesPropertyValueSelecter(false, false, true) {}
    static std::shared_ptr<MiniGamePropertyValueSelecter> instance();

protected:
    void refresh(std::vector<std::string>& names) const override;
};

// The fifteen scene object types.
class ObjectTypePropertyValueSelecter : public NamesPropertyValueSelecter {
public:
    ObjectTypePropertyValueSelecter() : NamesPropertyValueSelecter(false, false, false) {}
    static std::shared_ptr<ObjectTypePropertyValueSelecter> instance();

protected:
    void refresh(std::vector<std::string>& names) const override;
};

// The level files "xml/levels/*.xml" of the packages, without the extension
// and without the common scene; built once.
class ScenesPropertyValueSelecter : public NamesPropertyValueSelecter {
public:
    ScenesPropertyValueSelecter() : NamesPropertyValueSelecter(false, false, false) {}
    static std::shared_ptr<ScenesPropertyValueSelecter> instance();

protected:
    void refresh(std::vector<std::string>& names) const override;
};

// "none", then the game's cursor resources without "cursors/"; rebuilt when
// the first option is asked, which answers false. Empty without a current
// scene.
class CursorsPropertyValueSelecter : public NamesPropertyValueSelecter {
public:
    CursorsPropertyValueSelecter() : NamesPropertyValueSelecter(false, false, false) {}
    static std::shared_ptr<CursorsPropertyValueSelecter> create();
    bool list_option_a() override;
};

// The game's resources directly below "inventory/", prefix cut; rebuilt on
// every size(), empty without a current scene.
class GlobalInventoryItemsPropertyValueSelecter : public NamesPropertyValueSelecter {
public:
    GlobalInventoryItemsPropertyValueSelecter() : NamesPropertyValueSelecter(false, false, false) {}
    static std::shared_ptr<GlobalInventoryItemsPropertyValueSelecter> create();

protected:
    void refresh(std::vector<std::string>& names) const override;
};

// The items the game's inventory holds, in its order; rebuilt on every
// size(), empty without a current scene.
class ItemsInInventoryPropertyValueSelecter : public NamesPropertyValueSelecter {
public:
    ItemsInInventoryPropertyValueSelecter() : NamesPropertyValueSelecter(false, false, false) {}
    static std::shared_ptr<ItemsInInventoryPropertyValueSelecter> create();

protected:
    void refresh(std::vector<std::string>& names) const override;
};

// The distinct task contexts of the current scene's takeable objects,
// sorted; rebuilt on every size().
class TaskContextsPropertyValueSelecter : public NamesPropertyValueSelecter {
public:
    TaskContextsPropertyValueSelecter() : NamesPropertyValueSelecter(false, false, false) {}
    static std::shared_ptr<TaskContextsPropertyValueSelecter> create();

protected:
    void refresh(std::vector<std::string>& names) const override;
};

// Names of the current scene's objects in drawing order, filtered by the
// subclass; size() clears the list and collects from the current scene.
class SceneObjectsPropertyValueSelecter : public NamesPropertyValueSelecter {
public:
    using NamesPropertyValueSelecter::NamesPropertyValueSelecter;
    // Appends the names this selecter lists for the scene.
    virtual void collect(const BrisvaleScene& scene, std::vector<std::string>& names) const = 0;

protected:
    void refresh(std::vector<std::string>& names) const override;
};

// Every object.
class MaterialSceneObjectsPropertyValueSelecter : public SceneObjectsPropertyValueSelecter {
public:
    using SceneObjectsPropertyValueSelecter::SceneObjectsPropertyValueSelecter;
    static std::shared_ptr<MaterialSceneObjectsPropertyValueSelecter> create(bool a, bool b, bool c);
    void collect(const BrisvaleScene& scene, std::vector<std::string>& names) const override;
};

// The circles objects.
class CirclesSceneObjectsPropertyValueSelecter : public SceneObjectsPropertyValueSelecter {
public:
    using SceneObjectsPropertyValueSelecter::SceneObjectsPropertyValueSelecter;
    static std::shared_ptr<CirclesSceneObjectsPropertyValueSelecter> create(bool a, bool b, bool c);
    void collect(const BrisvaleScene& scene, std::vector<std::string>& names) const override;
};

// The containers.
class ContainersSceneObjectsPropertyValueSelecter : public SceneObjectsPropertyValueSelecter {
public:
    using SceneObjectsPropertyValueSelecter::SceneObjectsPropertyValueSelecter;
    static std::shared_ptr<ContainersSceneObjectsPropertyValueSelecter> create(bool a, bool b, bool c);
    void collect(const BrisvaleScene& scene, std::vector<std::string>& names) const override;
};

} // namespace orvex::brisvale

namespace orvex::popcap_game {

// The font resources of the game's resources; one shared instance, installed
// over the resources at start-up (held weakly) and built at the first size()
// while they exist.
class FontsPropertyValueSelecter : public brisvale::NamesPropertyValueSelecter {
public:
    FontsPropertyValueSelecter() : NamesPropertyValueSelecter(false, false, false) {}
    static void install(boost::weak_ptr<GameResources> resources);
    static std::shared_ptr<FontsPropertyValueSelecter> instance();

protected:
    void refresh(std::vector<std::string>& names) const override;
};

} // namespace orvex::popcap_game

namespace orvex::brisvale {

using popcap_game::FontsPropertyValueSelecter;

// "inventory; item_by_name; item_by_contour; tasks; inventory_item_task".
properties::PropertyValueSelecterPtr item_kinds_value_list();

// Registers the selecter for the property when the design-mode registry
// exists; does nothing otherwise.
void register_value_selecter(const std::string& set_name, const std::string& property,
                             properties::PropertyValueSelecterPtr selecter);

} // namespace orvex::brisvale
