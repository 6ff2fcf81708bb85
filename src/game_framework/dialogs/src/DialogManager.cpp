/*
 * Shows queued dialogs one at a time and saves or restores that queue. Pushing only appends a
 * record; update() takes the front record, makes it current_ and builds a control from it, then
 * feeds the control time until finished_ is seen. The end is handled at the start of a later
 * update(), which can open the next dialog in the same call. In design mode, page edits chosen
 * from the property window's menu wait in pending requests that update() also serves. Saving
 * writes the current dialog apart from the queue, and loading puts it back at the queue's front.
 */
#include "orvex/popcap_game/gui/DialogManager.h"

#include "orvex/popcap_game/gui/DialogPage.h"
#include "orvex/popcap_game/gui/DialogPageSpot.h"
#include "orvex/popcap_game/gui/DialogPageTextSpots.h"

#include "DialogSupport.h"

#include <m/log.h>
#include <m/ptr.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/WebStatistics.h>

namespace orvex::popcap_game::gui {

namespace {

LogChannel& dialog_warnings() {
    static LogChannel channel("dialogs", log_warning);
    return channel;
}

void write_map(io::OStream& os, const std::map<std::string, std::string>& map) {
    io::write_sequence(os, map, [](io::OStream& o, const auto& entry) {
        o.write_string(entry.first);
        o.write_string(entry.second);
    });
}

// Replaces the map's former content. A key that occurs twice keeps its last value, and a failed
// stream ends the loop early.
void read_map(io::IStream& is, std::map<std::string, std::string>& map) {
    map.clear();
    std::uint32_t count = 0;
    if (!io::read_count(is, count, true, 8)) return;
    for (std::uint32_t i = 0; i < count && !is.fail(); ++i) {
        std::string key, value;
        is.read_string(key);
        is.read_string(value);
        map[key] = value;
    }
}

// read_pushed reads these fields in the same order, so a change here needs a new version number
// and a matching branch there.
void write_pushed(io::OStream& os, const DialogManager::PushedDialog& d) {
    io::write_version(os, 1);
    io::write_shared(os, d.resources);
    io::write_shared(os, d.action_dispatcher);
    os.write_string(d.name);
    os.write_string(d.property_manager_id);
    io::write_version(os, 0);
    write_map(os, d.overrides.balloon_texts);
    write_map(os, d.overrides.text_texts);
    write_map(os, d.overrides.images);
    io::write_value(os, d.start_page);
}

// False when the record failed or names no resources (an unknown class):
// such a dialog is dropped.
bool read_pushed(io::IStream& is, DialogManager::PushedDialog& d) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    io::read_shared(is, d.resources);
    io::read_shared(is, d.action_dispatcher);
    is.read_string(d.name);
    is.read_string(d.property_manager_id);
    d.overrides = {};
    // Version 0 records hold a single string where later ones hold the three maps. It is read and
    // thrown away so that start_page is read from the right place.
    if (version == 0) {
        std::string discarded;
        is.read_string(discarded);
    } else {
        std::uint32_t overrides_version = 0;
        io::read_value(is, overrides_version);
        read_map(is, d.overrides.balloon_texts);
        read_map(is, d.overrides.text_texts);
        read_map(is, d.overrides.images);
    }
    io::read_value(is, d.start_page);
    // The checks come after the whole record has been read, so dropping a dialog leaves the stream
    // at the start of the next record.
    if (is.fail()) return false;
    if (!d.resources) {
        ORVEX_LOG(dialog_warnings()) << "saved dialog " << d.name << " has no resources: dropped" << std::endl;
        return false;
    }
    // DialogControl::load_pages starts at this index and names pages index + 1, so a start of -1
    // would ask for "/page_0".
    if (d.start_page < 0) {
        ORVEX_LOG(dialog_warnings()) << "saved dialog " << d.name << " starts at page " << d.start_page
                                     << ": shown from its first page" << std::endl;
        d.start_page = 0;
    }
    return true;
}

} // namespace

// ---- Manager ------------------------------------------------------------------------------

DialogManager::DialogManager() : editor_shown_(popcap::PopCapVisualHoldersManager::is_shown()) {}

DialogManager::DialogManager(std::function<void()> on_control_created, ReadPageActions read_page_actions,
                             PlayPageSound play_page_sound, bool design_mode)
    : on_control_created_(std::move(on_control_created)), read_page_actions_(std::move(read_page_actions)),
      play_page_sound_(std::move(play_page_sound)), design_mode_(design_mode),
      editor_shown_(popcap::PopCapVisualHoldersManager::is_shown()) {
    // Both callbacks capture this, so the manager must stay alive at the same address while they
    // are registered.
    if (design_mode_)
        menu_handler_ = popcap::PropertyWnd::instance().hold_context_menu_handler(
            [this](const std::string& path, std::vector<std::string>& entries) { fill_property_menu(path, entries); },
            [this](const std::string& command, const std::string& path) { on_property_menu(command, path); });
}

DialogManager::~DialogManager() = default;

void DialogManager::push_dialog(boost::shared_ptr<DialogResources> resources,
                                boost::shared_ptr<DialogPageActionDispatcher> action_dispatcher,
                                const std::string& name, const std::string& property_manager_id,
                                const DialogLoaders* overrides) {
    PushedDialog dialog{std::move(resources), std::move(action_dispatcher), name, property_manager_id,
                        overrides ? *overrides : DialogLoaders{}, 0};
    // Worked out before the record is moved into the queue. Dialogs with overrides send no
    // statistics, and update() applies the same test before sending "end". The "begin" event marks
    // queueing, not showing; restored dialogs bypass this method and send no second one.
    const bool story = dialog.overrides.empty();
    queue_.push_back(std::move(dialog));
    if (story) popcap::web_statistics().add_event(statistics_event(name, "begin"));
}

// Puts the same text key on the spots named "baloon" and "text", whichever the dialog has. Without
// a dispatcher, the control skips the page actions when it turns pages.
void DialogManager::push_dialog_default(boost::shared_ptr<DialogResources> resources, const std::string& name,
                                        const std::string& property_manager_id, const std::string& text_key) {
    DialogLoaders overrides;
    overrides.balloon_texts["baloon"] = text_key;
    overrides.text_texts["text"] = text_key;
    push_dialog(std::move(resources), {}, name, property_manager_id, &overrides);
}

DialogControlPtr DialogManager::create_dialog_control(DialogControl::Args args) {
    return std::make_shared<DialogControl>(std::move(args));
}

// Percent-encodes the name byte by byte, keeping slashes so that paths stay readable: "a b" with
// action "end" gives "dialog&base=a%20b&action=end".
std::string DialogManager::statistics_event(const std::string& name, const char* action) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    // The unsigned type matters: a byte such as 0xC3 must give the indexes 12 and 3 ("%C3"), while
    // a signed char could make c >> 4 negative.
    for (unsigned char c : name) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '~' || c == '/';
        if (keep) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return "dialog&base=" + encoded + "&action=" + action;
}

void DialogManager::show_dialog(const PushedDialog& dialog) {
    // Must precede the control: create_definition does nothing once a set of that name exists, and
    // the control's constructor stores properties under the name.
    if (design_mode_) create_definition(dialog);
    DialogControl::Args args{dialog.resources,        dialog.action_dispatcher, dialog.name,
                             dialog.property_manager_id, read_page_actions_,     play_page_sound_,
                             design_mode_,             dialog.start_page,        spot_extension_};
    control_ = create_dialog_control(std::move(args));
    if (!control_) return;
    control_->set_on_complete(completion_callback());
    if (!dialog.overrides.empty())
        for (const DialogPagePtr& page : control_->pages())
            for (const auto& entry : page->spots()) {
                const auto& spot = entry.second;
                // Answers null when the map has no entry for this spot, so an entry with an empty
                // string still counts as an override.
                const auto override_of = [&](const std::map<std::string, std::string>& map) -> const std::string* {
                    const auto found = map.find(entry.first);
                    return found == map.end() ? nullptr : &found->second;
                };
                // Each map reaches the spots of its kind only.
                if (auto* image = dynamic_cast<DialogPageImageSpot*>(spot.get()))
                    if (const std::string* name = override_of(dialog.overrides.images)) image->set_image_name(*name);
                if (auto* text = dynamic_cast<DialogPageTextSpot*>(spot.get()))
                    if (const std::string* key = override_of(dialog.overrides.text_texts)) text->set_text_key(*key);
                if (auto* balloon = dynamic_cast<DialogPageBaloonSpot*>(spot.get()))
                    if (const std::string* key = override_of(dialog.overrides.balloon_texts))
                        balloon->set_text_key(*key);
            }
    // Called last, when the completion callback and the overrides are already in place.
    if (on_control_created_) on_control_created_();
}

void DialogManager::update(float seconds) {
    // Ending here, before control_->update() runs, keeps this method from destroying the control
    // inside its own update. on_dialog_finished() runs while current_ and control_ are still set.
    if (finished_) {
        finished_ = false;
        if (current_ && current_->overrides.empty())
            popcap::web_statistics().add_event(statistics_event(current_->name, "end"));
        if (current_) ORVEX_LOG(detail::dialog_info()) << "Dialog closed: " << current_->name << std::endl;
        on_dialog_finished();
        current_.reset();
        control_.reset();
    }
    if (!control_) {
        if (queue_.empty()) return;
        current_ = std::make_shared<PushedDialog>(queue_.front());
        queue_.pop_front();
        show_dialog(*current_);
        // Without a control the record has already left the queue, so the next update() goes on to
        // the following dialog.
        if (!control_) return;
    }
    const bool overlay = popcap::PopCapVisualHoldersManager::is_shown();
    // The dialog stands still while the editor is shown. In design mode, the update that first
    // finds it closed flushes the skin's texts once.
    if (!overlay) control_->update(seconds);
    if (design_mode_ && overlay != editor_shown_) {
        editor_shown_ = overlay;
        if (!overlay)
            if (popcap::Skin* s = popcap::skin()) s->flush_texts();
    }
    if (design_mode_) serve_page_request();
}

void DialogManager::serve_page_request() {
    const bool insert = pending_insert_ != nullptr;
    // An insertion goes first; a deletion pending beside it stays for a later update(). Without a
    // current dialog the request keeps waiting.
    InsertDeletePageDataPtr request = insert ? pending_insert_ : pending_delete_;
    if (!request || !current_) return;
    // The control's property holder is bound under the dialog's path, and collect_for_change
    // refuses to edit while such a holder exists.
    control_.reset();
    if (insert) insert_page(*request);
    else delete_page(*request);
    popcap::PropertyWnd& window = popcap::PropertyWnd::instance();
    window.refresh();
    window.select_set(request->path);
    // The local pointer keeps the record alive throughout show_dialog(). The dialog reopens at the
    // record's start_page, not at the page last shown.
    const PushedDialogPtr shown = current_;
    show_dialog(*shown);
    (insert ? pending_insert_ : pending_delete_).reset();
}

// Drops the shown dialog and the waiting ones without sending "end" or calling
// on_dialog_finished().
void DialogManager::clear() {
    control_.reset();
    current_.reset();
    queue_.clear();
}

void write_dialog_manager(io::OStream& os, const DialogManager& manager) {
    io::write_version(os, 0);
    io::write_sequence(os, manager.queue_, [](io::OStream& o, const auto& d) { write_pushed(o, d); });
    // A dialog that has ended (its control completed, or the end not yet
    // handled) is left out: the load goes on with the queue behind it.
    const bool ended = manager.finished_ || (manager.control_ && manager.control_->is_finished());
    const bool has_current = manager.current_ && !ended;
    io::write_bool(os, has_current);
    if (has_current) {
        // A copy takes the page reached, leaving current_ unchanged. After two page turns from
        // page 0, start_page is saved as 2, and the restored control begins with "/page_3".
        DialogManager::PushedDialog shown = *manager.current_;
        if (manager.control_) shown.start_page = manager.control_->page_index();
        write_pushed(os, shown);
    }
    manager.write_extra(os);
}

void read_dialog_manager(io::IStream& is, DialogManager& manager) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    manager.queue_.clear();
    std::uint32_t count = 0;
    if (io::read_count(is, count, true, 20))
        for (std::uint32_t i = 0; i < count && !is.fail(); ++i) {
            DialogManager::PushedDialog d;
            if (read_pushed(is, d)) manager.queue_.push_back(std::move(d));
        }
    bool has_current = false;
    io::read_bool(is, has_current);
    // Makes the next update() discard whatever dialog was on screen before the load, then open the
    // front of the restored queue.
    manager.finished_ = true;
    if (has_current) {
        DialogManager::PushedDialog d;
        // The saved current dialog goes ahead of the queue read before it, so it is shown first.
        if (read_pushed(is, d)) manager.queue_.push_front(std::move(d));
    }
    manager.read_extra(is);
}

namespace detail {

// Built on the first call and shared with the dialog control, which logs its page and answer lines
// through it.
LogChannel& dialog_info() {
    static LogChannel channel("dialogs", log_info);
    return channel;
}

} // namespace detail

} // namespace orvex::popcap_game::gui
