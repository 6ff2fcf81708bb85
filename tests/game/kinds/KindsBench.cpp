// A scene update with the kinds waiting as a busy scene holds them: 200
// triggers whose conditions do not hold, 200 objects with a permanent blink
// and 50 closed containers, beside the same update of the scene without them
// (goal: the difference well inside a 16 ms frame). "vs_bare": the bare
// scene's time over the busy one's; "vs_memcpy_frame": memcpy of one
// 1024 x 768 frame of 32-bit pixels over the busy update.
#include "orvex/brisvale/BlinksSceneObject.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/GameClasses.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/TriggerSceneObject.h"

#include <BestTime.h>

#include <orvex/popcap/a3d/Animation.h>
#include <orvex/popcap_game/logic/Objects.h>
#include <sexy/MemoryImage.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

namespace bv = orvex::brisvale;
namespace logic = orvex::popcap_game::logic;

// Every blink type plays an empty animation.
class BenchBlinks : public bv::BlinksSceneObject {
protected:
    std::shared_ptr<orvex::popcap::a3d::Animation> find_blink_animation(const std::string&) override {
        return animation_;
    }

private:
    std::shared_ptr<orvex::popcap::a3d::Animation> animation_ = std::make_shared<orvex::popcap::a3d::Animation>();
};

struct World {
    logic::BaseGameSession session;
    boost::shared_ptr<logic::BaseGame> game{new logic::BaseGame()};
    boost::shared_ptr<bv::BrisvaleScene> scene{new bv::BrisvaleScene("bench")};
    boost::shared_ptr<BenchBlinks> blinks;

    explicit World(bool busy) {
        bv::register_game_classes();
        session.attach_game(game, 0);
        for (int i = 0; i < 20; ++i) scene->add_object(picture<bv::MaterialSceneObject>("wall_" + std::to_string(i)));
        if (busy) {
            blinks = boost::make_shared<BenchBlinks>();
            scene->add_object(blinks);
            for (int i = 0; i < 200; ++i) scene->add_object(boost::make_shared<bv::TriggerSceneObject>("t" + std::to_string(i)));
            for (int i = 0; i < 50; ++i) scene->add_object(picture<bv::ContainerSceneObject>("box_" + std::to_string(i)));
        }
        game->add_object(scene);
        if (busy)
            for (int i = 0; i < 200; ++i) {
                auto object = picture<bv::MaterialSceneObject>("lamp_" + std::to_string(i));
                scene->add_object(object);
                object->enable_blink();
                if (object->blink_data()) object->blink_data()->blink_type = "hos";
            }
        for (int i = 0; i < 3; ++i) game->update(0.02f);
    }
    ~World() {
        game->remove_object(scene.get());
        session.detach_game();
    }
    template <class T>
    static boost::shared_ptr<T> picture(const std::string& name) {
        auto object = boost::make_shared<T>(name, 1);
        object->set_renderable(boost::make_shared<bv::SceneObjectRenderable>(
            std::make_shared<Sexy::MemoryImage>(8, 8), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), 1));
        return object;
    }
};

void BM_SceneUpdateWithWaitingKinds(benchmark::State& state) {
    World busy(true), bare(false);
    if (busy.blinks->permanent_blinks().size() < 200) {
        state.SkipWithError("the permanent blinks were not set up");
        return;
    }
    for (auto _ : state) busy.game->update(0.02f);
    const double ours = benchkit::best_seconds([&] { busy.game->update(0.02f); });
    const double bare_time = benchkit::best_seconds([&] { bare.game->update(0.02f); });
    const std::size_t frame_bytes = 1024u * 768u * 4u;
    std::vector<char> from(frame_bytes, 1), to(frame_bytes);
    const double copy_time = benchkit::best_seconds([&] {
        std::memcpy(to.data(), from.data(), frame_bytes);
        benchmark::DoNotOptimize(to.data());
    });
    state.counters["vs_bare"] = bare_time / ours;
    state.counters["vs_memcpy_frame"] = copy_time / ours;
    state.counters["extra_ms"] = (ours - bare_time) * 1000.0;
}
BENCHMARK(BM_SceneUpdateWithWaitingKinds)->Unit(benchmark::kMillisecond);

} // namespace

