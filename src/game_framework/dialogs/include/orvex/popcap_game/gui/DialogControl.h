// One dialog on screen: its pages in order, the front page played, advanced
// when it completes or on a click, skipped with the other button; decides
// which cursor input passes to the scene below and tells its manager when
// the last page has ended.
#pragma once

#include "orvex/popcap_game/gui/DialogResources.h"

#include <orvex/popcap/Control.h>

#include <list>
#include <vector>

namespace orvex::popcap_game::gui {

class DialogPage;
using DialogPagePtr = std::shared_ptr<DialogPage>;

class DialogControl : public popcap::Control {
public:
    // A dialog never loads more pages than this.
    static constexpr int max_pages = 25;

    struct Args {
        boost::shared_ptr<DialogResources> resources;
        boost::shared_ptr<DialogPageActionDispatcher> action_dispatcher;
        std::string name;
        std::string property_manager_id;
        ReadPageActions read_page_actions;
        PlayPageSound play_page_sound;
        bool design_mode = false;
        std::int32_t start_page = 0;
        DialogSpotExtensionPtr spot_extension;
    };

    // Binds "position", "dimensions" (default: the application's size),
    // "pages_count" (loads the pages), "deny_skip", "input_transparancy" and
    // "non_transparent_spots" of the dialog's node, in this order.
    explicit DialogControl(Args args);
    ~DialogControl() override;

    void set_on_complete(std::function<void()> callback) { on_complete_ = std::move(callback); }

    // Leaves the front page (its actions run) for the next; leaving the last
    // completes the dialog. False without pages or once complete.
    bool next_page();
    // next_page when the skip delay is over and the front page can be skipped.
    bool try_next_page();
    // Leaves every skippable page; unforced only after the skip delay.
    bool skip(bool forced);

    // Counts the skip delay down, leaves a complete front page, updates the
    // (new) front page.
    virtual void update(float seconds);

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    void on_draw(Sexy::Graphics* g) override;

    float skip_delay() const { return skip_delay_; }
    bool input_transparent() const { return input_transparent_; }
    void make_input_transparent() { input_transparent_ = true; }
    bool non_transparent_spots() const { return non_transparent_spots_; }
    // The 0-based index of the front page within the dialog.
    std::int32_t page_index() const { return page_index_; }
    const std::list<DialogPagePtr>& pages() const { return pages_; }
    // Whether on_complete was called.
    bool is_finished() const { return finished_; }
    // At the next update the front page's spots drop their pictures and
    // recompute their positions.
    void request_layout() { layout_requested_ = true; }
    const boost::shared_ptr<DialogResources>& resources() const { return args_.resources; }
    const boost::shared_ptr<DialogPageActionDispatcher>& action_dispatcher() const {
        return args_.action_dispatcher;
    }
    bool design_mode() const { return args_.design_mode; }

private:
    void load_pages(int count);
    void complete();
    bool front_can_skip() const;

    Args args_;
    float skip_delay_ = 0.5f;
    bool input_transparent_ = false;
    bool non_transparent_spots_ = false;
    std::function<void()> on_complete_;
    std::list<DialogPagePtr> pages_;
    // Pages left since the last update, kept while input may still run in them.
    std::vector<DialogPagePtr> left_pages_;
    std::int32_t page_index_ = 0;
    std::int32_t ready_page_ = -1; // the last page logged as ready
    bool finished_ = false;
    bool layout_requested_ = false;
    bool pages_loaded_ = false;
    std::unique_ptr<popcap::PopCapPropertyHolder> holder_;
};

using DialogControlPtr = std::shared_ptr<DialogControl>;

} // namespace orvex::popcap_game::gui
