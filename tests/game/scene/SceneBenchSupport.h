// Shared set-up of the scene benchmarks: best-of timing and one work folder
// per process with the game classes registered under a fresh property
// manager selecter.
#pragma once

#include "../../benchkit/BestTime.h"
#include "SceneTestSupport.h"

#include <functional>
#include <memory>

namespace scene_test {

inline double best_seconds(const std::function<void()>& f) { return benchkit::best_seconds(f, 3, 300); }

// Enters the process's work folder (once), installs a new selecter and
// registers the game classes; the caller registers its property managers.
inline std::shared_ptr<orvex::popcap::PropertyManagerSelecter> enter_bench_world() {
    static game_test_folders::WorkFolder folder;
    static const bool made = [] {
        folder.enter(process_home());
        return true;
    }();
    (void)made;
    auto selecter = std::make_shared<orvex::popcap::PropertyManagerSelecter>();
    orvex::popcap::PropertyManagerSelecter::set_instance(selecter);
    bv::register_game_classes();
    return selecter;
}

// The bench world: made in the process's work folder, then opened with a
// session and a test game holding the scene "hall" (its level file from the
// XML inside <hall>) and a resources object, attached.
struct BenchHall {
    BenchHall() : selecter(enter_bench_world()) {}
    ~BenchHall() {
        if (session) session->detach_game();
        scene.reset();
        game.reset();
        session.reset();
        pictures.reset();
        orvex::popcap::PropertyManagerSelecter::set_instance(nullptr);
    }
    BenchHall(const BenchHall&) = delete;
    BenchHall& operator=(const BenchHall&) = delete;
    // Pictures load through a resource manager when load_pictures is set.
    void open(const std::string& hall = "", bool load_pictures = false) {
        if (load_pictures) pictures = std::make_unique<PictureLoading>();
        write_file("xml/properties.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><common/></root>\n");
        selecter->register_property_manager(orvex::popcap::common_property_manager_id, "xml/properties.xml");
        write_file("xml/levels/hall.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall>" + hall + "</hall></scenes></root>\n");
        selecter->register_property_manager("hall", "xml/levels/hall.xml");
        session = std::make_unique<logic::BaseGameSession>();
        game = boost::make_shared<TestGame>();
        scene = boost::make_shared<bv::BrisvaleScene>("hall");
        scene->add_object(boost::make_shared<TestResources>());
        game->add_object(scene);
        session->attach_game(game, 0);
    }

    std::shared_ptr<orvex::popcap::PropertyManagerSelecter> selecter;
    std::unique_ptr<PictureLoading> pictures;
    std::unique_ptr<logic::BaseGameSession> session;
    boost::shared_ptr<TestGame> game;
    boost::shared_ptr<bv::BrisvaleScene> scene;
};

} // namespace scene_test
