// The dialogs of one scene: a first-in, first-out queue of which one dialog
// is shown at a time by a dialog control. The shown dialog ends when its
// control's completion callback (dialog_signalled) has fired; the next frame
// step drops it and shows the next one. Three callbacks given at
// construction connect the manager to its host; the queue is saved with the
// scene.
#pragma once

#include <m/stream.h>
#include <orvex/popcap/Control.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace Sexy {
class Font;
class Image;
} // namespace Sexy

namespace orvex::popcap::a3d {
class Animation;
}

namespace orvex::popcap_game {
class NamedProperties;
}

namespace orvex::popcap_game::gui {

// Where a dialog's pictures, fonts and animations come from; the common flag
// selects the game's common resources instead of the scene's.
class DialogResources : public io::Object {
public:
    ~DialogResources() override = default;
    virtual std::shared_ptr<Sexy::Image> image(const std::string& name, bool common) = 0;
    virtual std::shared_ptr<popcap::a3d::Animation> animation(const std::string& name, bool common) = 0;
    virtual std::shared_ptr<Sexy::Font> font(const std::string& name, bool common) = 0;
    virtual void unload_image(const std::string& name, bool common) = 0;
};

using ActionRecords = std::list<std::shared_ptr<NamedProperties>>;

// Runs a dialog page's scenario actions.
class DialogPageActionDispatcher : public io::Object {
public:
    ~DialogPageActionDispatcher() override = default;
    virtual void run(const ActionRecords& actions) = 0;
    // Whether the conditions stored under the node hold.
    virtual bool is_active(const std::string& /*path*/) { return true; }
    bool busy = false;
};

// Per-dialog overrides of spot contents; a dialog without any is a story
// dialog.
struct DialogLoaders {
    std::map<std::string, std::string> balloon_texts;
    std::map<std::string, std::string> text_texts;
    std::map<std::string, std::string> images;
    bool empty() const { return balloon_texts.empty() && text_texts.empty() && images.empty(); }
};

// Turns a page's action list text (at a node of a property manager) into records.
using ReadPageActions =
    std::function<void(const std::string& list, const std::string& path, const std::string& manager_id, ActionRecords& out)>;
// Plays a page's sound by resource id; the sound handle, 0 when nothing plays.
using PlayPageSound = std::function<std::int32_t(const std::string& id, bool common)>;

// Shows one dialog page by page: "pages_count" pages (1 by default) read at
// the dialog's node; after the last page the dialog completes.
class DialogControl : public popcap::Control {
public:
    struct Args {
        boost::shared_ptr<DialogResources> resources;
        boost::shared_ptr<DialogPageActionDispatcher> action_dispatcher;
        std::string name;
        std::string property_manager_id;
        ReadPageActions read_page_actions;
        PlayPageSound play_page_sound;
        bool design_mode = false;
        std::int32_t start_page = 0;
    };

    explicit DialogControl(Args args);
    ~DialogControl() override;

    void set_completion_callback(std::function<void()> callback) { on_complete_ = std::move(callback); }
    // Closes the current page and opens the next; after the last the dialog completes.
    void next_page();
    // Skips the remaining pages; true when the dialog is done.
    bool skip(bool forced);

    std::int32_t current_page() const { return page_; }
    std::int32_t pages_count() const { return pages_; }
    bool completed() const { return completed_; }
    const Args& args() const { return args_; }
    // The dialog's node path.
    const std::string& path() const { return args_.name; }

private:
    void complete();

    Args args_;
    std::int32_t pages_ = 1;
    std::int32_t page_ = 0;
    bool completed_ = false;
    std::function<void()> on_complete_;
};

using DialogControlPtr = std::shared_ptr<DialogControl>;

class DialogManager {
public:
    // One queued dialog.
    struct PushedDialog {
        boost::shared_ptr<DialogResources> resources;
        boost::shared_ptr<DialogPageActionDispatcher> action_dispatcher;
        std::string name;
        std::string property_manager_id;
        DialogLoaders overrides;
        std::int32_t start_page = 0;
    };
    using PushedDialogPtr = std::shared_ptr<PushedDialog>;

    DialogManager();
    // The host's callbacks: told after a dialog's control was made, a page's
    // action reader and a page's sound player; and the design-mode switch.
    DialogManager(std::function<void()> on_control_created, ReadPageActions read_page_actions,
                  PlayPageSound play_page_sound, bool design_mode);
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;
    virtual ~DialogManager();

    // Appends the dialog (from its first page); a story dialog (no
    // overrides) queues the usage event "dialog&base=<name>&action=begin".
    // Nothing is shown here.
    void push_dialog(boost::shared_ptr<DialogResources> resources,
                     boost::shared_ptr<DialogPageActionDispatcher> action_dispatcher, const std::string& name,
                     const std::string& property_manager_id, const DialogLoaders* overrides = nullptr);
    void push_dialog(const std::string& name, const std::string& property_manager_id) {
        push_dialog({}, {}, name, property_manager_id);
    }
    // A dialog whose "baloon" and "text" spots show the text key.
    void push_dialog_default(boost::shared_ptr<DialogResources> resources, const std::string& name,
                             const std::string& property_manager_id, const std::string& text_key);

    // Once per frame. A signalled end is handled first: the end event (story
    // dialogs), on_dialog_finished (also without a current dialog) and the
    // dialog dropped. Then, with no control shown, the front of the queue is
    // shown. The shown control is updated.
    void update(float seconds);

    // The shown control's completion callback: asks the next update to drop it.
    void dialog_signalled() { finished_ = true; }
    std::function<void()> completion_callback() {
        return [this] { dialog_signalled(); };
    }

    // Drops the shown control, the current dialog and the queue, without
    // events or on_dialog_finished.
    void clear();

    const PushedDialogPtr& current() const { return current_; }
    const DialogControlPtr& current_control() const { return control_; }
    const std::list<PushedDialog>& queue() const { return queue_; }
    bool signalled() const { return finished_; }
    bool design_mode() const { return design_mode_; }

    // The scene's save block: version 0, the queue, whether a dialog is
    // shown and that dialog at its shown page. Reading puts the shown dialog
    // back at the front of the queue and asks the next update to drop the
    // dialog shown before.
    friend void write_dialog_manager(io::OStream& os, const DialogManager& manager);
    friend void read_dialog_manager(io::IStream& is, DialogManager& manager);

protected:
    virtual DialogControlPtr create_dialog_control(DialogControl::Args args);
    virtual void write_extra(io::OStream& /*os*/) const {}
    virtual void read_extra(io::IStream& /*is*/) {}
    // Called after the ended dialog was dropped.
    virtual void on_dialog_finished() {}

private:
    void show_dialog();

    std::function<void()> on_control_created_;
    ReadPageActions read_page_actions_;
    PlayPageSound play_page_sound_;
    bool design_mode_ = false;
    bool finished_ = false;
    DialogControlPtr control_;
    std::list<PushedDialog> queue_;
    PushedDialogPtr current_;
};

void write_dialog_manager(io::OStream& os, const DialogManager& manager);
void read_dialog_manager(io::IStream& is, DialogManager& manager);

} // namespace orvex::popcap_game::gui
