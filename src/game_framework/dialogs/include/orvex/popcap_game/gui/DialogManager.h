// The dialogs of one scene: a first-in, first-out queue of which one dialog
// is current at a time. The current dialog ends when its completion callback
// (dialog_signalled) has fired; the next frame step drops it and takes the
// next one from the queue.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace orvex::popcap_game::gui {

class DialogManager {
public:
    // One queued dialog: its node path and the property manager holding it.
    struct PushedDialog {
        std::string name;
        std::string property_manager_id;
        std::int32_t start_page = 0;
    };
    using PushedDialogPtr = std::shared_ptr<PushedDialog>;

    DialogManager();
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;
    virtual ~DialogManager();

    // Appends the dialog (from its first page) and queues the usage event
    // "dialog&base=<name>&action=begin". Nothing is shown here.
    void push_dialog(const std::string& name, const std::string& property_manager_id);

    // Once per frame. A signalled end is handled first: the event
    // "dialog&base=<name>&action=end", on_dialog_finished (also without a
    // current dialog) and the dialog dropped. Then, with no current dialog,
    // the front of the queue becomes current.
    void update(float seconds);

    // The current dialog's completion callback: asks the next update to look
    // at the current dialog.
    void dialog_signalled() { finished_ = true; }
    // The callback handed to the control of each dialog shown.
    std::function<void()> completion_callback() {
        return [this] { dialog_signalled(); };
    }

    // Drops the current dialog and the queue, without events or on_dialog_finished.
    void clear();

    const PushedDialogPtr& current() const { return current_; }
    const std::list<PushedDialog>& queue() const { return queue_; }
    bool signalled() const { return finished_; }

protected:
    // Called after the ended dialog was dropped.
    virtual void on_dialog_finished() {}

private:
    bool finished_ = false;
    std::list<PushedDialog> queue_;
    PushedDialogPtr current_;
};

} // namespace orvex::popcap_game::gui
