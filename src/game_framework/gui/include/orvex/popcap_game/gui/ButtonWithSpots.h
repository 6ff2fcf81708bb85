// A push button whose face is a level-ordered stack of spots: small drawable
// parts that carry their own look for every button state and their own hit
// test. The picture spot and the text spot read their settings from a node of
// a property manager and keep them bound.
#pragma once

#include "orvex/popcap/BasicButton.h"
#include "orvex/popcap/Control.h"

#include <m/geometry.h>
#include <m/text.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>


namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::popcap_game::gui {

class ButtonWithSpots : public popcap::BasicButton {
public:
    // The states index every per-state table of a spot.
    static constexpr int state_count = 4;

    class BaseSpot {
    public:
        BaseSpot() = default;
        BaseSpot(const BaseSpot&) = delete;
        BaseSpot& operator=(const BaseSpot&) = delete;
        virtual ~BaseSpot() = default;

        virtual void update(float seconds, int state);
        // The graphics' origin is the button's top-left.
        virtual void draw(Sexy::Graphics& g, int state) = 0;
        // Relative to the button's top-left.
        virtual math::Point2<int> position(int state) = 0;
        virtual math::Dimensions2<int> dimensions(int state) = 0;
        // The point is relative to the button's top-left.
        virtual bool inside(math::Point2<int> point, int state) = 0;

        // A changed level marks the owner's order for sorting.
        void set_level(std::int32_t level);
        std::int32_t level() const { return level_; }
        ButtonWithSpots* owner() const { return owner_; }

    private:
        friend class ButtonWithSpots;
        ButtonWithSpots* owner_ = nullptr;
        std::int32_t level_ = 0;
    };

    using BaseSpotPtr = std::shared_ptr<BaseSpot>;

    // No parent, no sound, no clipping, its own hand cursor.
    ButtonWithSpots();
    ~ButtonWithSpots() override;

    // The control's test, then the spots' (relative to the button).
    bool inside(math::Point2<int> point) override;
    // Sorts the spots by level (stably) when the order changed, then updates them.
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;

    // A null spot is ignored.
    void add_spot(const BaseSpotPtr& spot);
    void clear_spots();
    void set_property_holder(std::shared_ptr<popcap::PropertyControlHolder> holder);
    const std::shared_ptr<popcap::PropertyControlHolder>& property_holder() const { return property_holder_; }
    // The smallest x and y over the spots' positions in the current state;
    // INT32_MAX for both without spots.
    math::Point2<int> spots_origin();
    // The largest x + width and y + height; INT32_MIN for both without spots.
    math::Point2<int> spots_extent();

    const std::vector<BaseSpotPtr>& spots() const { return spots_; }
    bool order_dirty() const { return order_dirty_; }

private:
    bool order_dirty_ = false;
    std::vector<BaseSpotPtr> spots_;
    std::shared_ptr<popcap::PropertyControlHolder> property_holder_;
};

// The rules both spot kinds share.
namespace spots {

// "normal", "active", "selected", "disabled".
const char* state_key_prefix(int state);
// The key of a state: "normal_position", "active_image", ...
std::string state_key(int state, const char* suffix);
// The anchor moved by the whole ("right", "bottom") or half ("center",
// truncating toward zero) of the size; any other text leaves it.
int align(int anchor, int size, const std::string& alignment, const char* far_side);
math::Point2<int> align(math::Point2<int> anchor, math::Dimensions2<int> size, const std::string& h_align,
                        const std::string& v_align);
// scale x size in single precision, rounded half away from zero.
int scaled(float scale, int size);
math::Dimensions2<int> scaled(float scale, math::Dimensions2<int> size);
// In design mode, the choices of "h_align" and "v_align" (and of
// "lines_h_align" when asked) for the holder's node.
void register_alignment_choices(const popcap::PopCapPropertyHolder& holder, bool lines);
// The skin's localised text of a key (without a skin the key itself, read in
// the fallback code page).
std::wstring localised_text(const std::string& key, unsigned fallback_code_page = code_page_acp);

} // namespace spots

} // namespace orvex::popcap_game::gui
