// The find-the-differences puzzle in a scene: its objects from the mini-game
// folder (plain ones always, a random draw of the differences), the board
// with its fades, finds, hints, the completion actions, and the by-name task
// item whose title counts the finds.
#pragma once

#include "orvex/brisvale/FindDifferenciesMiniGameControl.h"
#include "orvex/brisvale/MiniGameSceneHost.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvex::brisvale {

class AlphaFaderImageRenderable;
class HintRenderable;
class PacketRenderables;

// One object of the puzzle with its picture, drawn by the board only.
class FindDifferenciesSpotSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    FindDifferenciesSpotSceneObject();
    FindDifferenciesSpotSceneObject(std::string name, std::string mini_game_name);
    ~FindDifferenciesSpotSceneObject() override;

    // u32 version 0, name, mini-game name, difference.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // The picture over the object's node, moved by its "position".
    void on_game_attached() override;
    void on_game_detached() override;

    const std::string& name() const { return name_; }
    const std::string& mini_game_name() const { return mini_game_name_; }
    void set_difference(bool difference) { difference_ = difference; }
    bool is_difference() const { return difference_; }
    std::int32_t deep_level() const { return deep_level_; }
    const boost::shared_ptr<FindDifferenciesImageRenderable>& renderable() const { return renderable_; }

private:
    std::string name_;
    std::string mini_game_name_;
    bool difference_ = false;
    std::int32_t deep_level_ = 0;
    boost::shared_ptr<FindDifferenciesImageRenderable> renderable_;
    std::shared_ptr<popcap::RectanglePropertyHolder> holder_;
};

using FindDifferenciesSpotPtr = boost::shared_ptr<FindDifferenciesSpotSceneObject>;

class FindDifferenciesMiniGameSceneObject : public BoardSceneObject<FindDifferenciesBoardHost> {
public:
    static constexpr float fade_seconds = 2.0f;

    FindDifferenciesMiniGameSceneObject();
    explicit FindDifferenciesMiniGameSceneObject(std::string name);
    ~FindDifferenciesMiniGameSceneObject() override;

    // u32 version 1, name, the spots as shared references, complete,
    // total_count, found_count, whether the board has shown (version 0: it has).
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    // Builds the play: plain objects and the drawn differences enter the scene.
    void on_added() override;
    void on_game_attached() override;
    void on_game_detached() override;

    std::vector<FindDifferenciesBoardHost::Object> board_objects() const override;
    void on_found(const std::string& name) override;
    // The custom hint: a marker on a random difference left; its price, or 0 without one.
    float show_hint(const popcap_game::logic::BaseAction& action);

    std::size_t spot_count() const { return spots_.size(); }
    // std::out_of_range "invalid vector<T> subscript" past the count.
    const FindDifferenciesSpotPtr& spot(std::size_t index) const;
    std::uint32_t total_count() const { return total_count_; }
    std::uint32_t found_count() const { return found_count_; }
    bool is_complete() const { return complete_; }
    bool is_finished() const { return finished_; }
    bool is_restored() const { return restored_; }
    const std::shared_ptr<FindDifferenciesMiniGameControl>& board() const { return board_; }
    const std::map<std::string, boost::shared_ptr<HintRenderable>>& hints() const { return hints_; }
    const std::shared_ptr<PacketRenderables>& packets() const { return packets_; }

private:
    void add_fader(const boost::shared_ptr<AlphaFaderImageRenderable>& fader);

    std::shared_ptr<FindDifferenciesMiniGameControl> board_;
    bool restored_ = false;
    bool finished_ = false;
    bool complete_ = false;
    std::uint32_t total_count_ = 0;
    std::uint32_t found_count_ = 0;
    std::vector<FindDifferenciesSpotPtr> spots_;
    bool board_created_ = false;
    bool board_shown_ = false;
    float hint_price_ = 0.0f;
    MiniGameActions actions_;
    std::map<std::string, boost::shared_ptr<HintRenderable>> hints_;
    std::shared_ptr<popcap::PopCapPropertyHolder> actions_holder_;
    std::shared_ptr<PacketRenderables> packets_;
};

// A by-name task item whose title shows the puzzle's "%found%" and "%total%".
class FindDifferenciesSceneObject : public ItemByNameSceneObject {
public:
    using ItemByNameSceneObject::ItemByNameSceneObject;

    // u32 version 0, then the by-name record.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // Both counts are 0 without a puzzle of the item's group in the scene.
    std::wstring task_title() const override;
};

} // namespace orvex::brisvale
