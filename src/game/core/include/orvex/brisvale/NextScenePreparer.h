// Prepares one neighbouring scene on its own thread: creates it through the
// scenario (or takes a given one) and steps its resource loading until done
// or stopped. The main thread polls it and takes the scene when ready.
#pragma once

#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <thread>

namespace orvex::brisvale {

class BrisvaleGameScenario;

class NextScenePreparer {
public:
    NextScenePreparer() = default;
    NextScenePreparer(const NextScenePreparer&) = delete;
    NextScenePreparer& operator=(const NextScenePreparer&) = delete;
    ~NextScenePreparer();

    // Creates the scene of that index and loads it.
    void start(boost::shared_ptr<BrisvaleGameScenario> scenario, std::int32_t index);
    // Continues loading a scene that exists.
    void start(boost::shared_ptr<popcap_game::logic::BaseScene> scene);
    // Cancels and waits for the thread, then empties the preparer.
    void stop();
    // Stops, and gives the scene when it was created; the preparer is empty after.
    boost::shared_ptr<popcap_game::logic::BaseScene> take_scene();
    // Created, with a resources object that has loaded everything.
    bool is_ready() const;

    bool started() const { return started_.load(); }
    bool running() const { return thread_.joinable(); }

private:
    void launch();
    void run();

    boost::shared_ptr<BrisvaleGameScenario> scenario_;
    std::int32_t scene_index_ = -1;
    std::thread thread_;
    boost::shared_ptr<popcap_game::logic::BaseScene> scene_;
    std::atomic<bool> started_{false};
    std::atomic<bool> cancel_{false};
};

// Lowers the calling thread's scheduling priority, best effort.
void lower_current_thread_priority();
// Joins the thread, logging when that took longer than 2 seconds.
void join_logged(std::thread& thread, const char* what);

} // namespace orvex::brisvale
