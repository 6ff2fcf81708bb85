// Game objects of the scene subsystem: the factory of zoomed close-up
// contents and the exit shine.
#pragma once

#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <m/geometry.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace orvex::popcap {
class Control;
class PopCapPropertyHolder;
} // namespace orvex::popcap

namespace orvex::brisvale {

class AlphaFaderImageRenderable;
class BrisvaleSceneInputHandler;

// Makes the content controls of zoomed close-ups by kind: "static_image",
// "static_text" and "print_password" are registered at construction.
class ZoomedContentFactory : public popcap_game::logic::BaseGameObject {
public:
    using Creator = std::function<std::shared_ptr<popcap::Control>(popcap::PopCapPropertyHolder&)>;

    ZoomedContentFactory();
    ~ZoomedContentFactory() override;

    // u32 version 0.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // Replaces an earlier creator of the kind.
    void register_creator(const std::string& kind, Creator creator);
    // The kind's content for the close-up at that path of the current
    // scene's level data; empty for an unknown kind or nothing to show.
    std::shared_ptr<popcap::Control> create(const std::string& kind, const std::string& path);
    const std::map<std::string, Creator>& creators() const { return creators_; }

private:
    std::shared_ptr<popcap::Control> create_static_image(popcap::PopCapPropertyHolder& holder);
    std::shared_ptr<popcap::Control> create_static_text(popcap::PopCapPropertyHolder& holder);
    std::shared_ptr<popcap::Control> create_print_password(popcap::PopCapPropertyHolder& holder);

    std::map<std::string, Creator> creators_;
};

// The exit under the cursor of the attached scene lights up: a picture
// made for that exit fades in at a place fixed relative to the exit's
// rectangle and goes as soon as the cursor leaves the exit.
class SceneExitsShineGameObject : public popcap_game::logic::BaseGameObject {
public:
    static constexpr float fade_time = 0.25f;

    struct ShineData {
        math::Vector2<int> offset{};
        std::string h_align = "left";
        std::string v_align = "top";
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    };

    SceneExitsShineGameObject();
    ~SceneExitsShineGameObject() override;

    // u32 version 0.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    void on_update(float seconds) override;
    void on_game_attached() override;
    void on_game_detached() override;
    void on_action(const popcap_game::logic::BaseAction& action);

    // The shine of the exit placed by its settings for the screen mode;
    // null without a picture.
    boost::shared_ptr<AlphaFaderImageRenderable> make_shine(const std::string& exit);

    const std::string& shown_exit() const { return shown_exit_; }
    const boost::shared_ptr<AlphaFaderImageRenderable>& shine() const { return shine_; }

private:
    void drop_shine();

    std::string shown_exit_;
    boost::shared_ptr<AlphaFaderImageRenderable> shine_;
    boost::weak_ptr<BrisvaleSceneInputHandler> input_handler_;
    popcap_game::logic::PacketActionRegistratorPtr registrator_;
    std::map<std::string, std::map<std::string, ShineData>> shine_cache_;
};

} // namespace orvex::brisvale
