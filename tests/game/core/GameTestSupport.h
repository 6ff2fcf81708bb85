// Shared pieces of the game core tests: a per-process data home and a fresh
// working folder per test with the scenario and level files made from text,
// a property-manager selecter, a recording subscriber and scenes whose
// resources count steps the test controls.
#pragma once

#include <gtest/gtest.h>

#include "../GameTestFolders.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleGameScenario.h"
#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameClasses.h"
#include "orvex/brisvale/HiddenObjectsSceneBuilder.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <orvex/popcap/paths/AppPaths.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/logic/Events.h>
#include <resources/GroupResourceManager.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace game_test {

namespace fs = std::filesystem;
namespace logic = orvex::popcap_game::logic;
namespace bv = orvex::brisvale;

inline const fs::path& process_home() { return game_test_folders::process_home("game_core"); }
using game_test_folders::read_file;
using game_test_folders::write_file;

#ifdef BV_DEMO_MADE_DIR
// What the build makes of the demo (fonts, animations, sounds) copied over the
// demo's own folders in the work folder.
inline void copy_built_demo_data(const fs::path& work) {
    for (const char* folder : {"data", "data_en"})
        if (const fs::path made = fs::path(BV_DEMO_MADE_DIR).parent_path() / folder; fs::exists(made))
            fs::copy(made, work / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}
// Only the fonts the build makes.
inline void copy_built_demo_fonts(const fs::path& work) {
    if (const fs::path made = fs::path(BV_DEMO_MADE_DIR) / "fonts"; fs::exists(made))
        fs::copy(made, work / "data" / "fonts", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}
#endif

// A scenario file listing the scenes (all "hidden_objects").
inline std::string scenario_xml(const std::vector<std::string>& scenes) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><brisvale><scenario><scenes>\n";
    for (const auto& scene : scenes) xml += "<" + scene + " type=\"hidden_objects\"/>\n";
    return xml + "</scenes></scenario></brisvale></root>\n";
}

// A level file: the scene's params (visit_once false unless given), its
// exits ("name" -> target) and action nodes below "objects" given as XML.
inline std::string level_xml(const std::string& scene, const std::map<std::string, std::string>& exits = {},
                             const std::string& objects = "", bool visit_once = false) {
    std::string rects, exit_nodes;
    for (const auto& [name, target] : exits) {
        rects += (rects.empty() ? "" : ";") + name;
        exit_nodes += "<" + name + " exit_to_scene=\"" + target + "\"/>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><" + scene + "><params visit_once=\"" +
           (visit_once ? "true" : "false") + "\"><exit_rects rects=\"" + rects + "\">" + exit_nodes +
           "</exit_rects></params><objects>" + objects + "</objects></" + scene + "></scenes></root>\n";
}

// Sets a property of the scene's level data in memory; its updaters follow.
inline void set_level_property(const std::string& scene, const std::string& node, const std::string& name,
                               const std::string& value) {
    orvex::popcap::PopCapPropertyHolder holder(node, scene);
    if (orvex::properties::Property* property = holder.find_or_create_property(name, value))
        property->set_value(value);
}

// Adds an exit to the scene's level data; an attached scene reads it at once.
inline void add_level_exit(const std::string& scene, const std::string& exit, const std::string& target) {
    const std::string list = bv::scene_params_path(scene) + "/exit_rects";
    set_level_property(scene, list + "/" + exit, "exit_to_scene", target);
    orvex::popcap::PopCapPropertyHolder holder(list, scene);
    std::string rects = holder.property("rects", "");
    rects += (rects.empty() ? "" : ";") + exit;
    set_level_property(scene, list, "rects", rects);
}

inline void set_level_visit_once(const std::string& scene, bool once) {
    set_level_property(scene, bv::scene_params_path(scene), "visit_once", once ? "true" : "false");
}

// Events of the game, in order, with their payloads as text.
// The common properties of the data in the working folder, and the manager,
// without threads, installed as the application's resource manager.
inline void use_data_resources(orvex::resources::GroupResourceManager& grm, bool loader_threads = false) {
    orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
        orvex::popcap::common_property_manager_id, "xml/properties.xml");
    Sexy::register_image_font_loaders(grm);
    grm.start("", "", 0, loader_threads);
    orvex::resources::set_resource_manager(&grm);
}

// Every picture handed to the render layers, as the game screen gets them.
class DrawnPictures {
public:
    explicit DrawnPictures(logic::ActionDispatcher& dispatcher) : registrations_(&dispatcher) {
        registrations_.register_action(logic::events::add_renderable, [this](const logic::BaseAction& action) {
            pictures.push_back(static_cast<const logic::AddRenderableAction&>(action).renderable);
        });
    }
    std::vector<orvex::popcap_game::BaseRenderablePtr> pictures;

private:
    logic::PacketActionRegistrator registrations_;
};

class Recorder {
public:
    explicit Recorder(logic::ActionDispatcher& dispatcher) : registrations_(&dispatcher) {
        namespace ev = logic::events;
        for (const logic::ActionId* id :
             {&ev::attach_scene, &ev::detach_scene, &ev::show_control_layer, &ev::freeze_control_layer,
              &ev::add_renderable, &ev::set_cursor, &ev::custom_action, &ev::survey, &ev::scenario_complete,
              &ev::set_sub_layer_min_priority})
            registrations_.register_action(*id, [this](const logic::BaseAction& a) { record(a); });
    }
    std::vector<std::string> events() const {
        std::lock_guard guard(lock_);
        return events_;
    }
    void clear() {
        std::lock_guard guard(lock_);
        events_.clear();
    }
    // Everything but the custom actions.
    std::vector<std::string> flow() const {
        std::vector<std::string> out;
        for (const auto& e : events())
            if (e.rfind("custom ", 0) != 0) out.push_back(e);
        return out;
    }
    // The custom actions seen: type and "name" parameter.
    std::vector<std::string> custom() const {
        std::vector<std::string> out;
        for (const auto& e : events())
            if (e.rfind("custom ", 0) == 0) out.push_back(e.substr(7));
        return out;
    }
    int running_below_zero = 0;
    logic::BaseGame* watched = nullptr;

private:
    void record(const logic::BaseAction& a) {
        namespace ev = logic::events;
        std::string text;
        if (a.id == ev::attach_scene || a.id == ev::detach_scene) {
            const auto& s = static_cast<const bv::SceneAction&>(a);
            text = std::string(a.id == ev::attach_scene ? "attach " : "detach ") + (s.scene ? s.scene->name() : "-");
        } else if (a.id == ev::show_control_layer || a.id == ev::freeze_control_layer) {
            const auto& l = static_cast<const bv::ControlLayerAction&>(a);
            text = std::string(a.id == ev::show_control_layer ? "show " : "freeze ") + std::to_string(l.layer) +
                   (l.value ? " true" : " false");
            if (watched && !watched->is_running()) ++running_below_zero;
        } else if (a.id == ev::add_renderable) {
            const auto& r = static_cast<const logic::AddRenderableAction&>(a);
            text = "renderable " + std::to_string(r.layer_group) + " " + std::to_string(r.layer_index);
        } else if (a.id == ev::set_cursor) {
            text = "cursor " + static_cast<const logic::SetCursorAction&>(a).cursor;
        } else if (a.id == ev::custom_action) {
            const auto& p = static_cast<const logic::CustomActionEvent&>(a).properties;
            std::string name;
            p.get_param("name", name);
            text = "custom " + p.name() + (name.empty() ? "" : " " + name);
        } else if (a.id == ev::set_sub_layer_min_priority) {
            const auto& m = static_cast<const bv::SubLayerMinPriorityAction&>(a);
            text = "min_priority " + std::to_string(m.layer) + " " + std::to_string(m.sub_layer) + " " +
                   std::to_string(m.min_priority);
        } else {
            text = a.id == ev::survey ? "survey" : "scenario_complete";
        }
        std::lock_guard guard(lock_);
        events_.push_back(text);
    }

    mutable std::mutex lock_;
    std::vector<std::string> events_;
    logic::PacketActionRegistrator registrations_;
};

// Resources whose steps the test counts: total steps, an optional pause per
// step, and a gate that holds every step while closed.
class StepResources : public bv::SceneResourcesObject {
public:
    explicit StepResources(int total = 3, int step_ms = 0) : step_ms_(step_ms) { set_counts(0, total); }
    // No folder walk: the test sets the counts.
    void on_added() override {}
    void on_game_attached() override {}
    bool load_next() override {
        {
            std::unique_lock guard(lock_);
            open_.wait(guard, [&] { return gate_open_; });
        }
        if (loaded_count() >= total_count()) return false;
        if (step_ms_) std::this_thread::sleep_for(std::chrono::milliseconds(step_ms_));
        ++steps;
        set_counts(loaded_count() + 1, total_count());
        return loaded_count() < total_count();
    }
    void free_resources() override { set_counts(0, total_count()); }
    // Sets the loaded count.
    void set_counts_for_test(int loaded) { set_counts(loaded, total_count()); }
    void close_gate() {
        std::lock_guard guard(lock_);
        gate_open_ = false;
    }
    void open_gate() {
        {
            std::lock_guard guard(lock_);
            gate_open_ = true;
        }
        open_.notify_all();
    }
    std::atomic<int> steps{0};

private:
    int step_ms_;
    std::mutex lock_;
    std::condition_variable open_;
    bool gate_open_ = true;
};

// How the step scenes of a test are made.
struct StepPlan {
    int total = 3;
    int step_ms = 0;
    bool visit_once = false;
    std::map<std::string, std::string> exits;
};

// A builder giving each scene StepResources and the plan's exits.
// Plans written while preparers may read them go through set_plan.
struct StepPlans {
    std::mutex lock;
    std::map<std::string, StepPlan> plans;
};

class StepBuilder : public bv::SceneBuilder {
public:
    explicit StepBuilder(StepPlans* plans) : plans_(plans) {}
    bool build(const orvex::popcap::xml::NodePtr&, const boost::shared_ptr<logic::BaseScene>& base) override {
        auto scene = boost::dynamic_pointer_cast<bv::BrisvaleScene>(base);
        if (!scene) return false;
        StepPlan plan;
        {
            std::lock_guard guard(plans_->lock);
            if (plans_->plans.count(scene->name())) plan = plans_->plans.at(scene->name());
        }
        scene->insert_object(boost::shared_ptr<StepResources>(new StepResources(plan.total, plan.step_ms)), 0);
        set_level_visit_once(scene->name(), plan.visit_once);
        for (const auto& [exit, target] : plan.exits) add_level_exit(scene->name(), exit, target);
        ++built;
        return true;
    }
    std::atomic<int> built{0};

private:
    StepPlans* plans_;
};

class StepScenario : public bv::BrisvaleGameScenario {
public:
    explicit StepScenario(boost::shared_ptr<StepBuilder> builder) : builder_(std::move(builder)) {}
    void register_scene_builders(bv::SceneBuilders& builders) override { builders["hidden_objects"] = builder_; }

private:
    boost::shared_ptr<StepBuilder> builder_;
};

// A game over StepScenario; threaded or not.
class StepGame : public bv::BrisvaleGame {
public:
    explicit StepGame(bool threaded = true) : threaded_(threaded) {}
    // The preparers' builders read the plans.
    ~StepGame() override { stop_background_work(); }
    boost::shared_ptr<bv::BrisvaleGameScenario> create_scenario() override {
        return boost::shared_ptr<bv::BrisvaleGameScenario>(new StepScenario(builder));
    }
    bool load_scene_in_thread() const override { return threaded_; }
    StepPlans shared_plans;
    // Before any scene is made; set_plan afterwards.
    std::map<std::string, StepPlan>& plans = shared_plans.plans;
    void set_plan(const std::string& scene, const StepPlan& plan) {
        std::lock_guard guard(shared_plans.lock);
        shared_plans.plans[scene] = plan;
    }
    boost::shared_ptr<StepBuilder> builder{new StepBuilder(&shared_plans)};

private:
    bool threaded_;
};

inline boost::shared_ptr<StepResources> step_resources(const logic::BaseScene& scene) {
    return bv::find_scene_object<StepResources>(scene);
}

// Every test gets a fresh working folder (the data files) inside the
// process's data home, a selecter and an empty profiles folder.
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = process_home();
        work_folder_.enter(home_);
        work_ = work_folder_.path();
        std::error_code ec;
        fs::remove_all(orvex::popcap_game::profiles_folder(), ec);
        orvex::popcap::PropertyManagerSelecter::set_instance(std::make_shared<orvex::popcap::PropertyManagerSelecter>());
        bv::register_game_classes();
    }
    void TearDown() override {
        orvex::popcap::PropertyManagerSelecter::set_instance(nullptr);
        work_folder_.leave();
    }
    // Scenario and level files; every scene gets a level file.
    void write_scenes(const std::vector<std::string>& scenes,
                      const std::map<std::string, std::string>& levels = {}) {
        write_file("xml/scenario.xml", scenario_xml(scenes));
        for (const auto& scene : scenes)
            write_file("xml/levels/" + scene + ".xml",
                       levels.count(scene) ? levels.at(scene) : level_xml(scene));
    }

    fs::path home_, work_;
    game_test_folders::WorkFolder work_folder_;
};

// A game session with a recorder on its dispatcher and room for a step game;
// the game is detached and released before the session.
class SessionFixture : public GameFixture {
protected:
    void make_session() {
        session_ = std::make_unique<bv::BrisvaleGameSession>();
        recorder_ = std::make_unique<Recorder>(session_->action_dispatcher());
    }
    // A synchronous step game over the scenes, started at the first one and
    // attached, past its first two updates ("on_start", "on_visit"), with
    // the recorder cleared.
    void start_step_game(const std::vector<std::string>& scenes,
                         const std::map<std::string, std::string>& levels = {}) {
        write_scenes(scenes, levels);
        make_session();
        game_ = boost::shared_ptr<StepGame>(new StepGame(false));
        ASSERT_TRUE(game_->set_scenario_path("root/brisvale/scenario"));
        game_->start_scene(0);
        session_->attach_game(game_, 0);
        session_->update(0.02f);
        session_->update(0.02f);
        recorder_->clear();
    }
    void TearDown() override {
        if (game_) game_->wait_loading();
        recorder_.reset();
        if (session_) session_->detach_game();
        game_.reset();
        session_.reset();
        GameFixture::TearDown();
    }

    std::unique_ptr<bv::BrisvaleGameSession> session_;
    std::unique_ptr<Recorder> recorder_;
    boost::shared_ptr<StepGame> game_;
};

// Runs updates until the predicate holds (at most the count).
template <class Pred>
bool update_until(logic::BaseGameSession& session, Pred pred, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
        if (pred()) return true;
        session.update(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

inline orvex::popcap_game::NamedProperties action(const std::string& type,
                                                  const std::map<std::string, std::string>& params = {}) {
    orvex::popcap_game::NamedProperties p(type);
    for (const auto& [k, v] : params) p.set_param(k, v);
    return p;
}

inline void dispatch_custom(logic::BaseGameSession& session, const orvex::popcap_game::NamedProperties& p) {
    session.action_dispatcher().dispatch(logic::CustomActionEvent(p));
}

} // namespace game_test
