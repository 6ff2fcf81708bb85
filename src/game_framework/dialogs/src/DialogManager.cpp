#include "orvex/popcap_game/gui/DialogManager.h"

#include <orvex/popcap/WebStatistics.h>

namespace orvex::popcap_game::gui {

DialogManager::DialogManager() = default;
DialogManager::~DialogManager() = default;

void DialogManager::push_dialog(const std::string& name, const std::string& property_manager_id) {
    queue_.push_back(PushedDialog{name, property_manager_id, 0});
    popcap::web_statistics().add_event("dialog&base=" + name + "&action=begin");
}

void DialogManager::update(float /*seconds*/) {
    if (finished_) {
        finished_ = false;
        if (current_) popcap::web_statistics().add_event("dialog&base=" + current_->name + "&action=end");
        on_dialog_finished();
        current_.reset();
    }
    if (!current_ && !queue_.empty()) {
        current_ = std::make_shared<PushedDialog>(queue_.front());
        queue_.pop_front();
    }
}

void DialogManager::clear() {
    current_.reset();
    queue_.clear();
}

} // namespace orvex::popcap_game::gui
