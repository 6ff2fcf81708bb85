// The bee-rondo board: a disc with eight slots turns in eighths of a turn;
// eight bees stand around it, one in front of each slot position. Clicking a
// bee moves a roll between the bee and the slot in front of it, then the
// disc turns one step; solved when every bee holds a roll and the disc is
// empty. Rolls (items) and bees may have to be placed from the inventory
// first.
#pragma once

#include "orvex/popcap/mini_games/BaseMiniGameControl.h"

#include <orvex/popcap/BasicButton.h>

#include <m/geometry.h>

#include <memory>
#include <string>
#include <vector>

namespace orvex::io {
class IStream;
class OStream;
} // namespace orvex::io

namespace orvex::popcap::mini_games {

class BeeRondoMiniGameControl : public BaseMiniGameControl {
public:
    static constexpr int bee_count = 8;

    // Four lists of eight once filled.
    struct SaveableData {
        std::vector<bool> circle_rolls; // per disc slot; turns with the disc
        std::vector<bool> bee_rolls;    // per bee
        std::vector<bool> items_placed; // per roll index
        std::vector<bool> bees_placed;  // per bee

        // u32 version 0; the four lists in this order, each a u32 count and
        // one byte per value.
        void write(io::OStream& os) const;
        // Accepts the count marker; lists that are neither all empty nor all
        // eight long read as an empty record, with a warning. False when the
        // stream failed or the lists were refused.
        bool read(io::IStream& is);
    };
    using SaveableDataPtr = std::shared_ptr<SaveableData>;

    class CircleControl : public Control {
    public:
        // A bee: an image button that never marks an event processed, so
        // clicks also reach the board root and the host.
        class BeeButton : public ImagePushButton {
        public:
            EventProcessResult process_event(const events::Event& event) override;
        };

        struct BeeButtonData {
            std::shared_ptr<BeeButton> button;
            std::shared_ptr<PropertyControlHolder> holder;
        };

        explicit CircleControl(BeeRondoMiniGameControl* owner);
        ~CircleControl() override;

        void on_update(float seconds) override;
        void on_draw(Sexy::Graphics* g) override;

        // An inventory item "<name>_item_<n>" or "<name>_button_<n>" placed.
        bool place(const std::string& item_name);
        // The click of bee i (0 to 7).
        void click(int bee);
        bool everything_placed() const;

        float angle() const { return angle_; }
        float target_angle() const { return target_angle_; }
        int rolling() const { return rolling_; }
        float roll_progress() const { return roll_progress_; }
        const std::vector<BeeButtonData>& bees() const { return bees_; }
        math::Point2<int> circle_pos() const { return circle_pos_; }

    private:
        SaveableData& record() const;
        void draw_roll(Sexy::Graphics* g, int distance, float angle) const;

        BeeRondoMiniGameControl* owner_;
        ImagePtr circle_picture_, roll_picture_, decor_picture_;
        math::Point2<int> circle_pos_{0, 0}, decor_pos_{0, 0};
        int closed_distance_ = 100;
        int opened_distance_ = 120;
        float roll_angle_offset_ = 0.0f;
        float rotate_speed_ = 1.0f;
        float roll_speed_ = 1.0f;
        float angle_ = 0.0f;
        float target_angle_ = 0.0f;
        int rolling_ = -1;
        float roll_progress_ = 0.0f;
        std::vector<BeeButtonData> bees_;
    };

    BeeRondoMiniGameControl();
    ~BeeRondoMiniGameControl() override;

    EventProcessResult process_event(const events::Event& event) override;
    void on_draw(Sexy::Graphics* g) override;
    void init() override;

    void set_saveable_data(SaveableDataPtr data) { saveable_data_ = std::move(data); }
    const SaveableDataPtr& saveable_data() const { return saveable_data_; }
    bool place(const std::string& item_name);

    const std::shared_ptr<CircleControl>& circle() const { return circle_; }
    const std::shared_ptr<StaticImage>& foreground() const { return foreground_; }
    bool leaves_on_transparent_pixel_click() const { return leave_on_transparent_pixel_click_; }

private:
    ImagePtr background_;
    SaveableDataPtr saveable_data_;
    std::shared_ptr<CircleControl> circle_;
    std::shared_ptr<StaticImage> foreground_;
    bool leave_on_transparent_pixel_click_ = false;
};

} // namespace orvex::popcap::mini_games
