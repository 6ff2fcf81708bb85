/*
 * Builds the next scene and loads its resources on a low-priority background thread. Either
 * start() launches the work, is_ready() tells when loading is complete, and take_scene() ends the
 * thread and hands the scene over, fully loaded or not. The worker and its owner share scene_:
 * started_ marks when it may be read, and cancel_ asks the worker to quit.
 */
#include "orvex/brisvale/NextScenePreparer.h"

#include "orvex/brisvale/BrisvaleGameScenario.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <m/log.h>
#include <m/thread.h>

#include <chrono>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvex::brisvale {

namespace {

LogChannel& threads_channel() {
    static LogChannel channel("game_threads", log_warning);
    return channel;
}

} // namespace

void lower_current_thread_priority() {
    // On Linux, setpriority with a kernel thread id changes that one thread, not the whole
    // process.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, tid, 5);
}

void join_logged(std::thread& thread, const char* what) {
    if (!thread.joinable()) return;
    const auto begin = std::chrono::steady_clock::now();
    thread.join();
    const auto waited = std::chrono::steady_clock::now() - begin;
    if (waited > std::chrono::seconds(2))
        ORVEX_LOG(threads_channel(), log_warning)
            << what << " took " << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()
            << " ms to stop" << std::endl;
}

// The worker uses this object, and destroying a joinable std::thread would terminate the program.
NextScenePreparer::~NextScenePreparer() { stop(); }

void NextScenePreparer::start(boost::shared_ptr<BrisvaleGameScenario> scenario, std::int32_t index) {
    // The old worker must be gone before the fields it reads are changed.
    stop();
    scenario_ = std::move(scenario);
    scene_index_ = index;
    launch();
}

void NextScenePreparer::start(boost::shared_ptr<popcap_game::logic::BaseScene> scene) {
    stop();
    scene_ = std::move(scene);
    launch();
}

void NextScenePreparer::launch() {
    thread_ = start_thread([this] {
        lower_current_thread_priority();
        run();
    });
}

void NextScenePreparer::run() {
    if (!scene_ && scenario_ && scene_index_ >= 0) scene_ = scenario_->create_scene(static_cast<unsigned>(scene_index_));
    if (!scene_) return;
    // Set only once scene_ is final, because is_ready() may read scene_ while this thread is still
    // loading.
    started_.store(true);
    const auto resources = get_scene_resources(*scene_);
    // cancel_ is checked between resources, so stopping waits for the load in progress, and for
    // create_scene() if that is still running.
    while (resources && !cancel_.load())
        if (!resources->load_next()) break;
}

void NextScenePreparer::stop() {
    if (thread_.joinable()) {
        cancel_.store(true);
        join_logged(thread_, "a next-scene preparer");
    }
    scenario_.reset();
    scene_index_ = -1;
    scene_.reset();
    started_.store(false);
    // Left set, it would make the next run quit before loading anything.
    cancel_.store(false);
}

boost::shared_ptr<popcap_game::logic::BaseScene> NextScenePreparer::take_scene() {
    if (thread_.joinable()) {
        cancel_.store(true);
        join_logged(thread_, "a next-scene preparer");
    }
    // Copied before stop(), which clears both started_ and scene_.
    auto scene = started_.load() ? scene_ : boost::shared_ptr<popcap_game::logic::BaseScene>();
    stop();
    return scene;
}

bool NextScenePreparer::is_ready() const {
    if (!started_.load()) return false;
    const auto resources = get_scene_resources(*scene_);
    // A scene without a resources object is never reported as ready.
    return resources && resources->loaded_count() == resources->total_count();
}

} // namespace orvex::brisvale
