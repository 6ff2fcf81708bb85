// Helpers of the mini-game host tests: a scene world whose boards take an
// 80 x 60 content, hosts inserted as the scene's start does, a log of the
// scenario actions with their parameters, a fake board host, and the
// host's opening and closing pictures played as the game screen would.
#pragma once

#include "SceneTestSupport.h"

#include "orvex/brisvale/BaseMiniGameSceneObject.h"

#include <orvex/popcap/Skin.h>
#include <orvex/popcap_game/logic/Events.h>

#include <memory>
#include <string>
#include <vector>

namespace host_test {

using namespace scene_test;

// A host whose board is a plain 40 x 30 control made once resources are loaded.
class FakeBoardHost : public bv::BaseMiniGameSceneObject {
public:
    FakeBoardHost() = default;
    explicit FakeBoardHost(std::string name) : BaseMiniGameSceneObject(std::move(name)) {}
    void on_resources_loaded() override {
        board = std::make_shared<orvex::popcap::Control>();
        board->resize({40, 30});
        board->move({5, 7});
        attach_control_with_effect(board);
    }
    void on_game_detached() override {
        BaseMiniGameSceneObject::on_game_detached();
        board.reset();
    }
    std::shared_ptr<orvex::popcap::Control> board;
};

class HostFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        orvex::popcap::set_content_dimensions(80, 60);
    }
    void TearDown() override {
        actions_.reset();
        SceneFixture::TearDown();
        orvex::popcap::set_content_dimensions(0, 0);
    }
    // The world with the scene's level XML; every scenario action is logged
    // as "type key=value ..." (keys in order, common keys left out).
    void world(const std::string& level = "") {
        make_world(level);
        actions_ = std::make_unique<logic::PacketActionRegistrator>(&session_->action_dispatcher());
        actions_->register_action(logic::events::custom_action, [this](const logic::BaseAction& a) {
            const auto& p = static_cast<const logic::CustomActionEvent&>(a).properties;
            std::string text = p.name();
            for (const auto& [key, value] : p.params())
                if (key == "name" || key.find("_time") != std::string::npos) text += " " + key + "=" + value;
            log.push_back(text);
        });
    }
    // As the scene's "start_mini_game" does with a new object.
    template <class Host>
    boost::shared_ptr<Host> start(const boost::shared_ptr<Host>& host, bool active = true) {
        if (active) scene_->set_active_mini_game(host, host->name());
        host->set_leave(host->is_complete());
        scene_->add_object(host);
        return host;
    }
    void update(float seconds = 0.1f) { game_->update(seconds); }
    // Plays the host's running picture for the seconds.
    static void play(const bv::BaseMiniGameSceneObject& host, float seconds) {
        if (const auto picture = host.control_renderable()) picture->on_update(seconds);
    }
    bool in_scene(const boost::shared_ptr<bv::BaseMiniGameSceneObject>& host) const {
        return host && host->scene() == scene_.get();
    }
    // The boards' attaches; the hint indicator's (layer 1, priority 2) left out.
    std::vector<std::string> attaches() const {
        std::vector<std::string> all = recorder_->only("attach_control");
        std::erase(all, std::string("attach_control 1 2"));
        return all;
    }

    std::vector<std::string> log;
    std::unique_ptr<logic::PacketActionRegistrator> actions_;
};

} // namespace host_test
