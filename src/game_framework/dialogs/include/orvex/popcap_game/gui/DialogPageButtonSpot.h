// The button spot: a real button made of text and image parts on a dialog
// page, running the spot's actions when clicked. At full alpha the live button
// is a child of the dialog control from the spot's next update; while the
// spot fades it is taken out and the spot draws a still picture of it.
#pragma once

#include "orvex/popcap_game/gui/DialogPageSpot.h"

#include <orvex/popcap/ResourceLoaders.h>

namespace Sexy {
class MemoryImage;
}

namespace orvex::popcap {
class Control;
class ControlPropertyHolder;
} // namespace orvex::popcap

namespace orvex::popcap_game::gui {

class ButtonWithSpots;

// Button text fonts from the dialog's common resources.
class DialogPageButtonSpotFontLoader : public popcap::FontLoader {
public:
    explicit DialogPageButtonSpotFontLoader(DialogResources* resources) : resources_(resources) {}
    std::shared_ptr<Sexy::Font> load(const std::string& name) override {
        return resources_ ? resources_->font(name, true) : nullptr;
    }

private:
    DialogResources* resources_;
};

class DialogPageButtonSpotImageLoader : public popcap::ImageLoader {
public:
    DialogPageButtonSpotImageLoader(DialogResources* resources, bool common) : resources_(resources), common_(common) {}
    std::shared_ptr<Sexy::Image> load(const std::string& name) override {
        return resources_ ? resources_->image(name, common_) : nullptr;
    }

private:
    DialogResources* resources_;
    bool common_;
};

class DialogPageButtonSpot : public DialogPageSpot {
public:
    DialogPageButtonSpot(DialogResources* resources, DialogPageActionDispatcher* dispatcher,
                         ReadPageActions action_reader, DialogControl* control, const std::string& path,
                         const std::string& manager_id, bool design_mode);
    ~DialogPageButtonSpot() override;

    // The fade, then the button detached below alpha 1 and attached again at 1.
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override;
    std::uint32_t die_on_page() const override { return die_on_page_; }
    // The page is left: the button stays a child until the page goes at the
    // control's next update, but hidden, so it takes no further click.
    void on_die() override;
    // In the dialog control's coordinates.
    bool hit_test(math::Point2<int> point) override;
    void reset_layout() override { cached_picture_.reset(); }

    void run_actions();
    void rebuild_parts(const std::string& list);

    ButtonWithSpots& button() { return *button_; }
    const ActionRecords& actions() const { return actions_; }
    const std::shared_ptr<Sexy::MemoryImage>& cached_picture() const { return cached_picture_; }

private:
    void capture();

    DialogResources* resources_;
    DialogPageActionDispatcher* dispatcher_;
    ReadPageActions action_reader_;
    popcap::Control* parent_;
    std::string manager_id_;
    std::unique_ptr<ButtonWithSpots> button_;
    std::uint32_t die_on_page_ = 1;
    ActionRecords actions_;
    std::unique_ptr<popcap::PopCapPropertyHolder> actions_holder_;
    std::shared_ptr<popcap::ControlPropertyHolder> control_holder_;
    std::shared_ptr<Sexy::MemoryImage> cached_picture_;
};

} // namespace orvex::popcap_game::gui
