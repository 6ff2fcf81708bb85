// The monolith: a memory game on the scene's own plates. Each phase lights a
// sequence of plates (their "_shine" objects) one after the other; the
// player clicks the plates in the same order. A wrong click plays
// "miss_plate" and shows the sequence again; 0.75 s after a phase's last
// plate the next phase begins; after the last phase the scene's stored list
// "monolith_mini_game_complete" runs and the object leaves the scene.
#pragma once

#include <orvex/popcap_game/NamedPropertiesStream.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}
namespace orvex::popcap_game::logic {
class PacketActionRegistrator;
}

namespace orvex::brisvale {

struct MonolithPhase {
    float show_time = 0.5f;
    float shine_time = 0.5f;
    float hide_time = 0.5f;
    float wait_next_time = 0.5f;
    std::vector<std::string> plates;
    std::shared_ptr<popcap::PopCapPropertyHolder> holder;
};

class MonolithMiniGameSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    static constexpr int max_phases = 10;
    static constexpr float phase_pause = 0.75f;

    struct PendingSound {
        std::string name;
        float seconds = 0.0f;
    };

    MonolithMiniGameSceneObject();
    explicit MonolithMiniGameSceneObject(std::string name);
    ~MonolithMiniGameSceneObject() override;

    // u32 version 0, the name, phase_index, show_timer, clicks, lit_plates,
    // finish_timer.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    // Reads the phases from the current one on; a first attach starts the
    // first demonstration.
    void on_game_attached() override;
    void on_game_detached() override;

    // A clicked scene object.
    void on_click(const std::string& object_name);

    const std::string& name() const { return name_; }
    std::int32_t phase_index() const { return phase_index_; }
    const std::vector<std::string>& lit_plates() const { return lit_plates_; }
    float show_timer() const { return show_timer_; }
    std::int32_t clicks() const { return clicks_; }
    float finish_timer() const { return finish_timer_; }
    const std::vector<MonolithPhase>& phases() const { return phases_; }
    const std::list<PendingSound>& pending_sounds() const { return pending_sounds_; }

private:
    void show_phase();
    // "hide_object" of every lit light, which is then forgotten.
    void hide_lit(std::vector<popcap_game::NamedPropertiesPtr>& actions);
    void run(const std::vector<popcap_game::NamedPropertiesPtr>& actions) const;
    void play(const std::string& sound) const;

    std::string name_;
    std::int32_t phase_index_ = -1;
    std::vector<std::string> lit_plates_;
    float show_timer_ = 0.0f;
    std::int32_t clicks_ = 0;
    float finish_timer_ = 0.0f;
    std::vector<MonolithPhase> phases_;
    std::list<PendingSound> pending_sounds_;
    std::shared_ptr<popcap::PopCapPropertyHolder> holder_;
    std::shared_ptr<popcap_game::logic::PacketActionRegistrator> registrator_;
};

} // namespace orvex::brisvale
