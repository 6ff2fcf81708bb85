// Value selecters of the game's properties: the lists of names the property
// window offers in design mode. Shared ones live from their first use to
// exit; the scene-dependent ones are made per registration.
#pragma once

#include <orvex/properties/PropertyView.h>

#include <boost/weak_ptr.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap_game {
class GameResources;
namespace logic {
class BaseScene;
}
} // namespace orvex::popcap_game

namespace orvex::brisvale {

// A list selecter whose names a subclass fills in refresh(), which size()
// calls first.
class NamesPropertyValueSelecter : public properties::StringListPropertyValueSelecter {
public:
    NamesPropertyValueSelecter(bool a, bool b, bool c) : options_{a, b, c} {}
    bool update_values() override { return options_[0]; }
    bool second_flag() const override { return options_[1]; }
    bool third_flag() const override { return options_[2]; }
    bool is_list() const override { return true; }
    std::size_t size() const override;
    // Raises std::out_of_range "invalid vector<T> subscript" outside the list.
    const std::string& value(std::size_t index) const override;

protected:
    virtual void refresh(std::vector<std::string>& /*names*/) const {}

private:
    bool options_[3];
    mutable std::vector<std::string> names_;
};

// The action type names: the 91 built-in ones, then what the providers add;
// built once.
class ActionsPropertyValueSelecter : public NamesPropertyValueSelecter {
public:
    using NameProvider = std::function<void(std::vector<std::string>&)>;
    ActionsPropertyValueSelecter() : NamesPropertyValueSelecter(false, true, true) {}
    static std::shared_ptr<ActionsPropertyValueSelecter> instance();
    static std::vector<NameProvider>& name_providers();

protected:
    void refresh(std::vector<std::string>& names) const override;

private:
    mutable bool built_ = false;
};

// The 26 condition type names.
class ConditionsPropertyValueSelecter : public NamesPropertyValueSelecter {
public:
    ConditionsPropertyValueSelecter() : NamesPropertyValueSelecter(true, false, false) {}
    static std::shared_ptr<ConditionsPropertyValueSelecter> instance();

protected:
    void refresh(std::vector<std::string>& names) const override;
};

// The mini-game types.
class MiniGamePropertyValueSelecter : public NamesPropertyValueSelecter {
public:
    MiniGamePropertyValueSelecter() : NamesPropertyValueSelecter(false, false, true) {}
    static std::shared_ptr<MiniGamePropertyValueSelecter> instance();

protected:
    void refresh(std::vector<std::string>& names) const override;
};

// The scenes of the scenario but the common scene, built once.
class ScenesPropertyValueSelecter : public NamesPropertyValueSelecter {
public:
    ScenesPropertyValueSelecter() : NamesPropertyValueSelecter(false, false, false) {}
    static std::shared_ptr<ScenesPropertyValueSelecter> instance();

protected:
    void refresh(std::vector<std::string>& names) const override;

private:
    mutable bool built_ = false;
};

// Lists over the current scene, rebuilt on every size(); empty without a
// current scene.
class SceneNamesPropertyValueSelecter : public NamesPropertyValueSelecter {
public:
    using Collect = std::function<void(const popcap_game::logic::BaseScene&, std::vector<std::string>&)>;
    SceneNamesPropertyValueSelecter(Collect collect, bool a, bool b, bool c)
        : NamesPropertyValueSelecter(a, b, c), collect_(std::move(collect)) {}
    // Appends the names this selecter lists for the scene.
    void collect(const popcap_game::logic::BaseScene& scene, std::vector<std::string>& names) const;

protected:
    void refresh(std::vector<std::string>& names) const override;

private:
    Collect collect_;
};

// The names of the current scene's material objects, circles objects and
// containers, in drawing order.
struct MaterialSceneObjectsPropertyValueSelecter {
    static std::shared_ptr<SceneNamesPropertyValueSelecter> create(bool a, bool b, bool c);
};
struct CirclesSceneObjectsPropertyValueSelecter {
    static std::shared_ptr<SceneNamesPropertyValueSelecter> create(bool a, bool b, bool c);
};
struct ContainersSceneObjectsPropertyValueSelecter {
    static std::shared_ptr<SceneNamesPropertyValueSelecter> create(bool a, bool b, bool c);
};
// "none", then the cursor resources; global inventory items; the items the
// inventory holds; the task contexts of the scene's takeable objects.
struct CursorsPropertyValueSelecter {
    static std::shared_ptr<SceneNamesPropertyValueSelecter> create();
};
struct GlobalInventoryItemsPropertyValueSelecter {
    static std::shared_ptr<SceneNamesPropertyValueSelecter> create();
};
struct ItemsInInventoryPropertyValueSelecter {
    static std::shared_ptr<SceneNamesPropertyValueSelecter> create();
};
struct TaskContextsPropertyValueSelecter {
    static std::shared_ptr<SceneNamesPropertyValueSelecter> create();
};
// The font names of the game's resources; one shared instance. Installed
// over the resources at start-up (held weakly), it lists their fonts;
// otherwise those of the current scene's game.
struct FontsPropertyValueSelecter {
    static void install(boost::weak_ptr<popcap_game::GameResources> resources);
    static std::shared_ptr<SceneNamesPropertyValueSelecter> instance();
};

// "inventory; item_by_name; item_by_contour; tasks; inventory_item_task".
properties::PropertyValueSelecterPtr item_kinds_value_list();

// Registers the selecter for the property when the design-mode registry
// exists; does nothing otherwise.
void register_value_selecter(const std::string& set_name, const std::string& property,
                             properties::PropertyValueSelecterPtr selecter);

} // namespace orvex::brisvale
