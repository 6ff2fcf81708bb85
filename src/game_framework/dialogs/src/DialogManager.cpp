#include "orvex/popcap_game/gui/DialogManager.h"

#include <m/ptr.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap/WebStatistics.h>

namespace orvex::popcap_game::gui {

namespace {

void write_map(io::OStream& os, const std::map<std::string, std::string>& map) {
    io::write_sequence(os, map, [](io::OStream& o, const auto& entry) {
        o.write_string(entry.first);
        o.write_string(entry.second);
    });
}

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

void read_pushed(io::IStream& is, DialogManager::PushedDialog& d) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    io::read_shared(is, d.resources);
    io::read_shared(is, d.action_dispatcher);
    is.read_string(d.name);
    is.read_string(d.property_manager_id);
    d.overrides = {};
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
}

} // namespace

// ---- Control ----------------------------------------------------------------------------

DialogControl::DialogControl(Args args) : args_(std::move(args)), page_(args_.start_page) {
    if (popcap::PropertyManagerSelecter* selecter = popcap::PropertyManagerSelecter::instance();
        selecter && selecter->find(args_.property_manager_id)) {
        popcap::PopCapPropertyHolder holder(args_.name, args_.property_manager_id);
        pages_ = holder.int_property("pages_count", 1);
    }
}

DialogControl::~DialogControl() = default;

void DialogControl::complete() {
    if (completed_) return;
    completed_ = true;
    if (on_complete_) on_complete_();
}

void DialogControl::next_page() {
    if (completed_) return;
    ++page_;
    if (page_ >= pages_) complete();
}

bool DialogControl::skip(bool /*forced*/) {
    page_ = pages_;
    complete();
    return true;
}

// ---- Manager ------------------------------------------------------------------------------

DialogManager::DialogManager() = default;

DialogManager::DialogManager(std::function<void()> on_control_created, ReadPageActions read_page_actions,
                             PlayPageSound play_page_sound, bool design_mode)
    : on_control_created_(std::move(on_control_created)), read_page_actions_(std::move(read_page_actions)),
      play_page_sound_(std::move(play_page_sound)), design_mode_(design_mode) {}

DialogManager::~DialogManager() = default;

void DialogManager::push_dialog(boost::shared_ptr<DialogResources> resources,
                                boost::shared_ptr<DialogPageActionDispatcher> action_dispatcher,
                                const std::string& name, const std::string& property_manager_id,
                                const DialogLoaders* overrides) {
    PushedDialog dialog{std::move(resources), std::move(action_dispatcher), name, property_manager_id,
                        overrides ? *overrides : DialogLoaders{}, 0};
    const bool story = dialog.overrides.empty();
    queue_.push_back(std::move(dialog));
    if (story) popcap::web_statistics().add_event("dialog&base=" + name + "&action=begin");
}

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

void DialogManager::show_dialog() {
    control_ = create_dialog_control({current_->resources, current_->action_dispatcher, current_->name,
                                      current_->property_manager_id, read_page_actions_, play_page_sound_,
                                      design_mode_, current_->start_page});
    if (!control_) return;
    control_->set_completion_callback(completion_callback());
    if (on_control_created_) on_control_created_();
}

void DialogManager::update(float seconds) {
    if (finished_) {
        finished_ = false;
        if (current_ && current_->overrides.empty())
            popcap::web_statistics().add_event("dialog&base=" + current_->name + "&action=end");
        on_dialog_finished();
        current_.reset();
        control_.reset();
    }
    if (!control_) {
        if (queue_.empty()) return;
        current_ = std::make_shared<PushedDialog>(queue_.front());
        queue_.pop_front();
        show_dialog();
        if (!control_) return;
    }
    control_->on_update(seconds);
}

void DialogManager::clear() {
    control_.reset();
    current_.reset();
    queue_.clear();
}

void write_dialog_manager(io::OStream& os, const DialogManager& manager) {
    io::write_version(os, 0);
    io::write_sequence(os, manager.queue_, [](io::OStream& o, const auto& d) { write_pushed(o, d); });
    io::write_bool(os, manager.current_ != nullptr);
    if (manager.current_) {
        DialogManager::PushedDialog shown = *manager.current_;
        if (manager.control_) shown.start_page = manager.control_->current_page();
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
            read_pushed(is, d);
            if (!is.fail()) manager.queue_.push_back(std::move(d));
        }
    bool has_current = false;
    io::read_bool(is, has_current);
    manager.finished_ = true;
    if (has_current) {
        DialogManager::PushedDialog d;
        read_pushed(is, d);
        if (!is.fail()) manager.queue_.push_front(std::move(d));
    }
    manager.read_extra(is);
}

} // namespace orvex::popcap_game::gui
