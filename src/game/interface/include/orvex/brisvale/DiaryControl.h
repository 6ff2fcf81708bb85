// The diary window: the received records two at a time as the left and
// right sides of an open book, with a previous and a next button. Each side
// is drawn from the spots its record node lists ("image", "text"). The
// window takes every event no other control took; a left click that no
// button takes asks its owner to close it.
#pragma once

#include <orvex/popcap/BasicSpot.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {
class Image;
}

namespace orvex::popcap_game::gui {
class ButtonWithSpots;
}

namespace orvex::brisvale {

class DiaryGameObject;
class DiarySpot;

class DiaryControl : public popcap::Control {
public:
    static constexpr const char* node = "root/gui/diary";

    class SideControl : public popcap::Control {
    public:
        SideControl(DiaryControl* diary, int number);
        ~SideControl() override;
        void on_draw(Sexy::Graphics* g) override;
        std::int32_t side_index = -1;

    private:
        DiaryControl* diary_;
        std::unique_ptr<popcap::PropertyControlHolder> holder_;
    };

    struct SpotData {
        std::shared_ptr<DiarySpot> spot;
        popcap::BasicSpot area;
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
        std::shared_ptr<popcap::PopCapPropertyHolder> text_holder;
        std::shared_ptr<popcap::PropertySpotHolder> area_holder;
    };
    using SpotDataPtr = std::shared_ptr<SpotData>;

    struct SideData {
        std::string record;
        std::shared_ptr<std::list<SpotDataPtr>> spots;
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    };
    using SideDataPtr = std::shared_ptr<SideData>;

    explicit DiaryControl(DiaryGameObject* owner);
    ~DiaryControl() override;

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    void on_draw(Sexy::Graphics* g) override;

    void prev_page();
    void next_page();
    void create_side(std::uint32_t index);
    void build_side_spots(const std::string& spots, std::uint32_t index);

    std::uint32_t page() const { return page_; }
    bool closed() const { return close_requested_; }
    const std::vector<SideDataPtr>& side_data() const { return side_data_; }
    SideControl& side(int i) { return *sides_.at(static_cast<std::size_t>(i)); }
    popcap_game::gui::ButtonWithSpots& prev_button() { return *prev_button_; }
    popcap_game::gui::ButtonWithSpots& next_button() { return *next_button_; }

private:
    void show_page();
    std::shared_ptr<popcap_game::gui::ButtonWithSpots> make_button(const std::string& name, std::function<void()> click);

    DiaryGameObject* owner_;
    std::uint32_t page_ = 0;
    std::shared_ptr<Sexy::Image> background_;
    std::vector<SideDataPtr> side_data_;
    bool close_requested_ = false;
    std::vector<std::unique_ptr<SideControl>> sides_;
    popcap::PopCapPropertyHolder holder_;
    std::shared_ptr<popcap_game::gui::ButtonWithSpots> prev_button_;
    std::shared_ptr<popcap_game::gui::ButtonWithSpots> next_button_;
};

} // namespace orvex::brisvale
