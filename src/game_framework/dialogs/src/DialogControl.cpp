#include "orvex/popcap_game/gui/DialogControl.h"

#include "orvex/popcap_game/gui/DialogPage.h"
#include "orvex/popcap_game/gui/DialogPageQuestionSpot.h"
#include "DialogSupport.h"

#include <m/log.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>

#include <algorithm>

namespace orvex::popcap_game::gui {

namespace {

// The control's rectangle defaults to the whole application: the holder the
// control makes takes what is stored, so a missing "dimensions" is stored
// first.
const std::string& with_default_rectangle(const DialogControl::Args& args) {
    if (properties::PropertyManager* manager = popcap::property_manager(args.property_manager_id)) {
        popcap::PopCapPropertyHolder holder(manager, args.name, args.property_manager_id);
        holder.point_property("position", {0, 0});
        holder.dimensions_property("dimensions", popcap::application_dimensions());
    }
    return args.name;
}

// Where each answer of the page's questions lies on the screen, for a player
// driving the game from outside.
void log_answer_places(const DialogPage& page, math::Point2<int> origin) {
    for (const auto& [name, spot] : page.spots()) {
        auto* question = dynamic_cast<DialogPageQuestionSpot*>(spot.get());
        if (!question) continue;
        // Its answers lie where its balloon's layout puts them, made at the latest here.
        question->picture();
        for (std::size_t i = 0; i < question->answers().size(); ++i) {
            const math::Rect2 r = question->answer_rect(i);
            ORVEX_LOG(detail::dialog_info()) << "Dialog answer shown: " << page.path() << "/" << name << "/"
                                             << question->answers()[i]->name << " at " << origin.x + r.left << " "
                                             << origin.y + r.top << " " << r.right - r.left << " "
                                             << r.bottom - r.top << std::endl;
        }
    }
}

} // namespace

DialogControl::DialogControl(Args args)
    : Control(with_default_rectangle(args), args.property_manager_id), args_(std::move(args)),
      page_index_(args_.start_page) {
    if (!popcap::property_manager(args_.property_manager_id)) resize(popcap::application_dimensions());
    holder_ = std::make_unique<popcap::PopCapPropertyHolder>(args_.name, args_.property_manager_id);
    // Design-mode edits of "pages_count" load the pages again.
    const int count = holder_->int_property(
        "pages_count", 1, properties::make_property_value_updater<int>([this](int value) {
            if (!pages_loaded_ || args_.design_mode) load_pages(value);
            pages_loaded_ = true;
        }));
    if (!pages_loaded_) load_pages(count);
    pages_loaded_ = true;
    // A negative delay would never count down and lock skipping for good.
    holder_->float_property("deny_skip", 0.5f, properties::make_property_value_updater<float>(
                                                   [this](float value) { skip_delay_ = std::max(0.0f, value); }));
    holder_->bool_property("input_transparancy", false, properties::make_value_updater(&input_transparent_));
    holder_->bool_property("non_transparent_spots", false, properties::make_value_updater(&non_transparent_spots_));
}

DialogControl::~DialogControl() {
    // The pages (and their spots) go before the holders they are bound through.
    pages_.clear();
    left_pages_.clear();
}

void DialogControl::load_pages(int count) {
    pages_.clear();
    const int limit = std::min(count, max_pages);
    for (int i = page_index_; i < limit; ++i)
        pages_.push_back(std::make_shared<DialogPage>(this, args_.resources, args_.spot_extension,
                                                      args_.action_dispatcher,
                                                      args_.name + "/page_" + std::to_string(i + 1),
                                                      args_.property_manager_id, args_.read_page_actions,
                                                      args_.play_page_sound, args_.design_mode));
}

void DialogControl::complete() {
    if (finished_) return;
    finished_ = true;
    if (on_complete_) on_complete_();
}

bool DialogControl::front_can_skip() const { return !pages_.empty() && pages_.front()->can_skip(); }

bool DialogControl::next_page() {
    if (pages_.empty() || finished_) return false;
    ++page_index_;
    DialogPagePtr left = pages_.front();
    if (const auto& dispatcher = args_.action_dispatcher) {
        dispatcher->busy = true;
        dispatcher->run(left->actions());
        dispatcher->busy = false;
    }
    if (pages_.size() == 1) {
        left->leave(nullptr);
        complete();
        return true;
    }
    pages_.pop_front();
    DialogPage& next = *pages_.front();
    next.take_over(*left, page_index_);
    left->leave(&next);
    // A spot's own click may have moved the dialog on: its page goes at the
    // next update, not under the click still running.
    left_pages_.push_back(std::move(left));
    return true;
}

bool DialogControl::try_next_page() {
    if (finished_) return false;
    if (pages_.empty()) return true;
    if (skip_delay_ != 0 || !pages_.front()->can_skip()) return false;
    return next_page();
}

bool DialogControl::skip(bool forced) {
    if (finished_) return false;
    if (skip_delay_ != 0 && !forced) return false;
    const std::size_t n = pages_.size();
    for (std::size_t i = 0; i < n && !pages_.empty() && !finished_; ++i) {
        if (!pages_.front()->can_skip()) return false;
        next_page();
    }
    return true;
}

void DialogControl::update(float seconds) {
    left_pages_.clear();
    if (skip_delay_ > 0) skip_delay_ = std::max(0.0f, skip_delay_ - seconds);
    if (finished_) return;
    // A dialog without pages ends at once instead of catching input for ever.
    if (pages_.empty()) {
        complete();
        return;
    }
    if (layout_requested_) {
        layout_requested_ = false;
        pages_.front()->reset_layout();
    }
    if (pages_.front()->is_complete()) next_page();
    if (!pages_.empty() && !finished_) pages_.front()->update(seconds);
    // Once per page, when it is shown and a click may leave it.
    if (!pages_.empty() && !finished_ && ready_page_ != page_index_ && skip_delay_ == 0 && pages_.front()->is_shown()) {
        ready_page_ = page_index_;
        log_answer_places(*pages_.front(), absolute_position());
        ORVEX_LOG(detail::dialog_info()) << "Dialog page ready: " << pages_.front()->path() << std::endl;
    }
}

popcap::EventFilterResult DialogControl::filter_event(const popcap::events::Event& /*event*/) { return true; }

popcap::EventProcessResult DialogControl::process_event(const popcap::events::Event& event) {
    if (event.processing_control()) return false;
    const auto* cursor = dynamic_cast<const popcap::CursorEvent*>(&event);
    if (!cursor) return false;
    const math::Point2<int> origin = absolute_position();
    const math::Point2<int> point{cursor->position().x - origin.x, cursor->position().y - origin.y};
    const DialogPagePtr front = pages_.empty() ? nullptr : pages_.front();
    const std::int32_t mode = front ? front->input_mode() : DialogPage::input_unset;
    bool processed = mode == DialogPage::input_non_transparent ||
                     (!input_transparent_ && mode != DialogPage::input_transparent);
    if (!processed && non_transparent_spots_ && front) processed = front->hit_spot(point) != nullptr;
    // A completed dialog only waits for its manager to drop it.
    if (finished_ || !inside(cursor->position())) return processed;
    if (dynamic_cast<const popcap::PositionEvent*>(&event)) {
        if (front) front->on_position(point);
    } else if (dynamic_cast<const popcap::SelectPressEvent*>(&event)) {
        if (front) front->on_select_press(point);
        try_next_page();
    } else if (dynamic_cast<const popcap::ContextPressEvent*>(&event)) {
        if (front) front->on_context_press(point);
        if (skip_delay_ == 0) {
            const std::size_t n = pages_.size();
            for (std::size_t i = 0; i < n && front_can_skip() && !finished_; ++i) next_page();
        }
    }
    return processed;
}

void DialogControl::on_draw(Sexy::Graphics* g) {
    if (g && !pages_.empty()) pages_.front()->draw(*g);
}

} // namespace orvex::popcap_game::gui
