// Objects that bring other objects of the scene in one after another: a
// dynamic object changes to its next stage when its stage is clicked; the
// cat sits at one of its stages, runs off when clicked and shows up at
// another after more items were taken, until it reaches the curtain.
#pragma once

#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <vector>

namespace orvex::brisvale {

class KeyHolderSceneObject;

class DynamicSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    // u32 version 0, the stages as object references, the current index.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // The current stage joins the scene.
    void on_added() override;
    void on_game_attached() override;
    void on_game_detached() override;

    void add_stage(const popcap_game::logic::BaseSceneObjectPtr& stage) { stages_.push_back(stage); }
    // A click on the current stage brings the next one in its place.
    void on_action(const popcap_game::logic::BaseAction& action);

    const std::vector<popcap_game::logic::BaseSceneObjectPtr>& stages() const { return stages_; }
    std::uint32_t current() const { return current_; }

private:
    std::vector<popcap_game::logic::BaseSceneObjectPtr> stages_;
    std::uint32_t current_ = 0;
    boost::shared_ptr<popcap_game::logic::PacketActionRegistrator> registrator_;
};

class CatSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    struct Stage {
        popcap_game::logic::BaseSceneObjectPtr object;
        std::int32_t delay = 1;
    };

    // u32 version 0; current, next, countdown; shown, looping; the stages
    // (u32 0, the object reference, the delay).
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // Sends the cat to the curtain once the by-name task list is empty.
    void on_update(float seconds) override;
    // Reads every stage's "cat_stage_delay"; a new cat chooses its first stage.
    void on_game_attached() override;
    void on_game_detached() override;

    void add_stage(const popcap_game::logic::BaseSceneObjectPtr& stage) { stages_.push_back({stage, 1}); }
    // "click_material_object" on the shown stage, "take_object" while away.
    void on_action(const popcap_game::logic::BaseAction& action);

    // In order on the first pass, then at random among the wandering places
    // except the one just left; the curtain once "curtain_opened" is set.
    void choose_next_stage();
    // Adds the current stage to the scene hidden and fades it in.
    void show_stage();
    bool curtain_opened() const;
    // The scene's by-name task list has items.
    bool by_name_tasks_pending() const;

    std::int32_t current() const { return current_; }
    std::int32_t next() const { return next_; }
    std::int32_t countdown() const { return countdown_; }
    bool is_shown() const { return shown_; }
    bool is_looping() const { return looping_; }
    const std::vector<Stage>& stages() const { return stages_; }

private:
    bool has_mark(const char* mark) const;
    std::int32_t delay_of(std::int32_t index) const;
    // current < N, compared as unsigned as the stored -1 is.
    bool valid(std::int32_t index) const { return std::uint32_t(index) < stages_.size(); }

    std::int32_t current_ = -1;
    std::int32_t next_ = -1;
    std::int32_t countdown_ = -1;
    bool shown_ = false;
    bool looping_ = false;
    std::vector<Stage> stages_;
    boost::weak_ptr<KeyHolderSceneObject> marks_;
    boost::shared_ptr<popcap_game::logic::PacketActionRegistrator> registrator_;
};

} // namespace orvex::brisvale
