// The kind tests that follow events: the task tests' scene
// fixture and event recorder, with helpers to dispatch scenario records and
// to read the marks that "set_mark" records carry.
#pragma once

#include "../tasks/TasksTestSupport.h"

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kinds_recording {

using namespace tasks_test;

// The bytes written by write on a stream that is not opened (no header),
// as an object's own record.
inline std::string record_bytes(const std::function<void(orvex::io::OStream&)>& write) {
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&buf);
    write(os);
    return buf.str();
}

class RecordingFixture : public TasksFixture {
protected:
    void custom(const std::string& type, const std::map<std::string, std::string>& params = {}) {
        orvex::popcap_game::NamedProperties action(type);
        for (const auto& [key, value] : params) action.set_param(key, value);
        game_->action_dispatcher()->dispatch(logic::CustomActionEvent(action));
    }
    void send(const char* event) { game_->action_dispatcher()->dispatch(logic::BaseAction(logic::ActionId(event))); }
    // The "name" of every recorded custom record of the type, in order.
    std::vector<std::string> named(const std::string& type) const {
        std::vector<std::string> names;
        for (const auto& event : events_) {
            std::string name;
            if (event.name == "custom_action" && event.custom.name() == type && event.custom.get_param("name", name))
                names.push_back(name);
        }
        return names;
    }
    std::vector<std::string> marks() const { return named("set_mark"); }
    std::size_t count(const std::string& event_name) const {
        std::size_t n = 0;
        for (const auto& event : events_) n += event.name == event_name;
        return n;
    }
};

} // namespace kinds_recording
