// The items of the search tasks: clickable pictures that a task manager may
// take away. An item carries the data the managers test and announces its
// clicks with "click_takeable_object"; the managers decide the rest.
#pragma once

#include "orvex/brisvale/InventoryItemSceneObject.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/ObjectInHandSceneObject.h"

#include <orvex/popcap_game/logic/ActionDispatcher.h>

#include <boost/weak_ptr.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class TakeableSceneObject : public MaterialSceneObject {
public:
    TakeableSceneObject() = default;
    TakeableSceneObject(const std::string& name, std::int32_t deep_level) : MaterialSceneObject(name, deep_level) {}
    ~TakeableSceneObject() override;

    // u32 version 0, the material record, takeable, takeable bound.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Binds the on-take actions, "task_context" and, once per item life,
    // "takeable".
    void on_game_attached() override;
    // Drops the on-take holder; the list read so far stays.
    void on_game_detached() override;
    // The material click, then "click_takeable_object" with this item; the
    // takeable flag is the managers' business.
    void on_lb_down(math::Point2<int> point) override;

    bool takeable() const { return takeable_; }
    void set_takeable(bool takeable) { takeable_ = takeable; }
    bool takeable_bound() const { return takeable_bound_; }
    const std::string& task_context() const { return task_context_; }
    void set_task_context(std::string context) { task_context_ = std::move(context); }
    // The actions of its "/on_take_actions" node, run by the scene on
    // "take_object".
    const ActionList& take_actions() const { return on_take_actions_; }
    void set_take_actions(ActionList actions) { on_take_actions_ = std::move(actions); }

private:
    ActionList on_take_actions_;
    std::string task_context_;
    std::shared_ptr<popcap::PopCapPropertyHolder> on_take_holder_;
    bool takeable_ = true;
    bool takeable_bound_ = false;
};

using TakeableSceneObjectPtr = boost::shared_ptr<TakeableSceneObject>;

// An item of the find-by-name task.
class ItemByNameSceneObject : public TakeableSceneObject {
public:
    ItemByNameSceneObject() = default;
    ItemByNameSceneObject(const std::string& name, std::int32_t deep_level) : TakeableSceneObject(name, deep_level) {}
    ~ItemByNameSceneObject() override;

    // u32 version 1, the takeable record, group changed and, when set, the
    // group. Version 0 has no group fields.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // The takeable attach, "group" (unless changed at run time) and the
    // "/task" keys.
    void on_game_attached() override;

    // The item's name as the task list shows it.
    virtual std::wstring task_title() const;

    // Names of objects that must have left the scene before it is offered.
    const std::vector<std::string>& dependencies() const { return dependencies_; }
    void set_dependencies(std::vector<std::string> names) { dependencies_ = std::move(names); }
    const std::set<std::string>& have_marks() const { return have_marks_; }
    const std::set<std::string>& not_have_marks() const { return not_have_marks_; }
    void set_marks(std::set<std::string> have, std::set<std::string> not_have) {
        have_marks_ = std::move(have);
        not_have_marks_ = std::move(not_have);
    }
    const std::string& group() const { return group_; }
    // Also marks the group changed: it is saved and no longer read.
    void set_group(const std::string& group);
    bool group_changed() const { return group_changed_; }

private:
    std::vector<std::string> dependencies_;
    std::set<std::string> have_marks_;
    std::set<std::string> not_have_marks_;
    std::string group_ = "default";
    bool group_changed_ = false;
};

using ItemByNameSceneObjectPtr = boost::shared_ptr<ItemByNameSceneObject>;

// An item of the collect-by-type task.
class ItemByTypeSceneObject : public TakeableSceneObject {
public:
    ItemByTypeSceneObject() = default;
    ItemByTypeSceneObject(const std::string& name, std::int32_t deep_level) : TakeableSceneObject(name, deep_level) {}
    ~ItemByTypeSceneObject() override;

    // u32 version 0, then the takeable record.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // The takeable attach, then "type_name".
    void on_game_attached() override;

    const std::string& type_name() const { return type_name_; }
    void set_type_name(std::string type) { type_name_ = std::move(type); }

private:
    std::string type_name_;
};

using ItemByTypeSceneObjectPtr = boost::shared_ptr<ItemByTypeSceneObject>;

// An item of the contour task, shown in the panel by its silhouette.
class ItemByContourSceneObject : public TakeableSceneObject {
public:
    ItemByContourSceneObject() = default;
    ItemByContourSceneObject(const std::string& name, std::int32_t deep_level)
        : TakeableSceneObject(name, deep_level) {}
    ~ItemByContourSceneObject() override;

    // u32 version 0, then the takeable record.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // The takeable attach, then the contour keys.
    void on_game_attached() override;

    const std::string& contour_group() const { return contour_group_; }
    void set_contour_group(std::string group) { contour_group_ = std::move(group); }
    const std::string& contour_image_id() const { return contour_image_id_; }
    bool use_own_picture() const { return use_orig_image_; }

private:
    std::string contour_group_ = "default_contour";
    std::string contour_image_id_;
    bool use_orig_image_ = false;
};

using ItemByContourSceneObjectPtr = boost::shared_ptr<ItemByContourSceneObject>;

// One entry of the find-by-name task made of several pieces, each an item by
// name of the same "multi_object_name". It draws nothing, keeps its title
// counted and asks for its own take when the last piece is taken.
class MultiItemByNameSceneObject : public ItemByNameSceneObject {
public:
    MultiItemByNameSceneObject() = default;
    explicit MultiItemByNameSceneObject(const std::string& name) : ItemByNameSceneObject(name, 0) {}
    ~MultiItemByNameSceneObject() override;

    // u32 version 0, the item-by-name record, then the pieces left as
    // shared-object references.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // The item-by-name attach, then the subscription to "take_object".
    void on_game_attached() override;
    void on_game_detached() override;
    // Nothing is drawn.
    SceneObjectRenderablePtr create_renderable(SceneResourcesObject* resources) override;
    // The plain title with one piece left, else "root/tasks/multi_item_by_name/@title".
    std::wstring task_title() const override;

    void add_piece(const ItemByNameSceneObjectPtr& piece) { pieces_.push_back(piece); }
    // The pieces not yet taken, in the builder's order.
    const std::vector<boost::weak_ptr<ItemByNameSceneObject>>& pieces() const { return pieces_; }
    bool has_piece(const popcap_game::logic::BaseSceneObject* object) const;

private:
    void on_take(const popcap_game::logic::BaseAction& action);

    std::vector<boost::weak_ptr<ItemByNameSceneObject>> pieces_;
    popcap_game::logic::PacketActionRegistratorPtr subscriptions_;
};

using MultiItemByNameSceneObjectPtr = boost::shared_ptr<MultiItemByNameSceneObject>;

// The first object of the scene, in scene order, that is an item by name of
// that name; empty when none.
ItemByNameSceneObjectPtr find_item_by_name(const popcap_game::logic::BaseScene& scene, const std::string& name);

} // namespace orvex::brisvale
