// The dialogs of one scene: a first-in, first-out queue of which one dialog
// is shown at a time by a dialog control. The shown dialog ends when its
// control's completion callback (dialog_signalled) has fired; the next frame
// step drops it and shows the next one. Three callbacks given at
// construction connect the manager to its host; the queue is saved with the
// scene.
#pragma once

#include "orvex/popcap_game/gui/DialogControl.h"

#include <orvex/popcap/DesignMode.h>

#include <vector>

namespace orvex::popcap_game::gui {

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

    // A design-mode request to insert or delete a page: the dialog's node,
    // its property manager and the page's index (its number minus 1).
    struct InsertDeletePageData {
        std::string path;
        std::string property_manager_id;
        std::int32_t page_index = 0;
    };
    using InsertDeletePageDataPtr = std::shared_ptr<InsertDeletePageData>;

    DialogManager();
    // The host's callbacks: told after a dialog's control was made, a page's
    // action reader and a page's sound player; and the design-mode switch.
    // In design mode the property window's context menu gets the page
    // entries of the shown dialog until the manager is destroyed.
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
    // shown. The shown control is updated unless the visual editor's overlay
    // shows.
    void update(float seconds);

    // Creates the control of the dialog (in design mode its definition first,
    // when missing), applies its overrides to the pages' spots and tells the
    // host.
    void show_dialog(const PushedDialog& dialog);

    // Design mode. Copies the default dialog's nodes and texts under the
    // dialog's name when its manager exists and lacks that node.
    void create_definition(const PushedDialog& dialog);
    // "Insert Page" and "Delete Page" for a page node of the shown dialog.
    void fill_property_menu(const std::string& node_path, std::vector<std::string>& entries);
    // Asks, then stores the request that the next update serves.
    void on_property_menu(const std::string& command, const std::string& node_path);
    // Renumber the page nodes of the definition, their "_actions" nodes and
    // "die_on_page" values; nothing changes while a holder is bound under the
    // dialog, without page nodes or a numeric "pages_count", or (deletion)
    // on the only page.
    void insert_page(const InsertDeletePageData& request);
    void delete_page(const InsertDeletePageData& request);
    const InsertDeletePageDataPtr& pending_insert() const { return pending_insert_; }
    const InsertDeletePageDataPtr& pending_delete() const { return pending_delete_; }
    // The context-menu handler's number; -1 when none.
    int menu_handler() const { return menu_handler_.number(); }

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
    void set_spot_extension(DialogSpotExtensionPtr extension) { spot_extension_ = std::move(extension); }

    // The usage event of a story dialog: the name percent-encoded, so that
    // it cannot add fields.
    static std::string statistics_event(const std::string& name, const char* action);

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
    virtual void on_page_inserted(const std::string& /*path*/, const std::string& /*manager_id*/,
                                  std::int32_t /*page*/) {}
    virtual void on_page_deleted(const std::string& /*path*/, const std::string& /*manager_id*/,
                                 std::int32_t /*page*/) {}
    // Called after the ended dialog was dropped.
    virtual void on_dialog_finished() {}

private:
    std::function<void()> on_control_created_;
    ReadPageActions read_page_actions_;
    PlayPageSound play_page_sound_;
    bool design_mode_ = false;
    bool finished_ = false;
    DialogSpotExtensionPtr spot_extension_;
    DialogControlPtr control_;
    std::list<PushedDialog> queue_;
    PushedDialogPtr current_;
    bool editor_shown_ = false;
    InsertDeletePageDataPtr pending_insert_;
    InsertDeletePageDataPtr pending_delete_;
    popcap::ContextMenuHandle menu_handler_;

    // The page number a node path names in the shown dialog (the page node
    // itself); 0 for any other path or without a shown dialog.
    std::int32_t shown_page_of(const std::string& node_path) const;
    // Serves one waiting request: the control released, the definition
    // changed, the window refreshed and the dialog shown again.
    void serve_page_request();
};

void write_dialog_manager(io::OStream& os, const DialogManager& manager);
void read_dialog_manager(io::IStream& is, DialogManager& manager);

} // namespace orvex::popcap_game::gui
