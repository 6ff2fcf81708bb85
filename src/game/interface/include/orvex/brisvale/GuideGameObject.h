// The guide: a button in the interface that opens a full-screen picture
// book of the game's scenes; entered scenes zoom up with their description
// on a press, the others show the locked picture.
#pragma once

#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/ResourceLoaders.h>
#include <orvex/popcap/ScrollBarControl.h>
#include <orvex/popcap_game/gui/Arrangers.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Sexy {
class Image;
}

namespace orvex::popcap {
class Animation3dButtonProp;
}

namespace orvex::popcap_game::gui {
class ButtonWithSpots;
// Only the name is needed here, because the guide holds it by shared pointer and returns
// references; code that uses title() or description() must include the full class itself.
class SpotsPanelTextSpot;
} // namespace orvex::popcap_game::gui

namespace orvex::popcap_game::gui {

// An arranger item that is a control: it jumps to its place.
class SameInterfaceArrangerItem : public ArrangerItem {
public:
    // Shares ownership, so the control lives at least as long as this item. It must not be null,
    // since all three methods dereference it unchecked.
    explicit SameInterfaceArrangerItem(std::shared_ptr<popcap::Control> control) : control_(std::move(control)) {}
    void place(math::Point2<int> position) override { control_->move(position); }
    math::Point2<int> position() override { return control_->position(); }
    math::Dimensions2<int> dimensions() override { return control_->dimensions(); }

private:
    std::shared_ptr<popcap::Control> control_;
};

} // namespace orvex::popcap_game::gui

namespace orvex::brisvale {

// The guide as its game object sees it: closed once it has faded out.
class BaseGuideControl : public popcap::Control {
public:
    ~BaseGuideControl() override;
    bool is_closed() const { return closed_; }
    // One way only: nothing here clears the flag, so a closed guide stays closed. The control
    // merely marks itself, and its game object lets go of it from its own update, not in the
    // middle of one of the control's calls.
    void set_closed() { closed_ = true; }

private:
    bool closed_ = false;
};

class BVGuideControl : public BaseGuideControl {
public:
    // Links the scroll bar and the grid; locked while a picture is away.
    class GuideScrollCallback : public popcap::ScrollBarControl::ScrollCallback {
    public:
        // Neither control is owned, so both must outlive the callback.
        GuideScrollCallback(popcap::Control* content, popcap::Control* panel) : content_(content), panel_(panel) {}
        // The content's own position serves as the scroll offset, with no sign change and no
        // second copy that could drift from it.
        math::Point2<int> offset() override { return content_->position(); }
        math::Dimensions2<int> content_size() override { return content_->dimensions(); }
        math::Dimensions2<int> view_size() override { return panel_->dimensions(); }
        void set_offset(math::Point2<int> offset) override {
            // A request made while locked is dropped, not kept for later: the content stays where
            // it is until the next call after the unlock.
            if (lock_count == 0) content_->move(offset);
        }
        // Tests the content and not the panel, so a point on a part of the panel that the content
        // does not cover is outside.
        bool inside(math::Point2<int> point) override { return content_->inside(point); }
        // A count rather than a flag, so that overlapping locks add up: two locks and one release
        // leave 1, still locked. Each lock needs exactly one release, since -1 would block
        // scrolling just as 1 does.
        int lock_count = 0;

    private:
        popcap::Control* content_;
        popcap::Control* panel_;
    };

    // One scene picture of the grid; zooms up to the opened place and back.
    class SmallSceneItem : public popcap::Control {
    public:
        using Callback = std::function<void(SmallSceneItem*)>;
        // Unscoped, so the values convert without a cast to the int that state_ holds and state()
        // returns.
        enum State { in_grid = 0, opening = 1, opened = 2, closing = 3 };

        // The content, the zoom layer and the scroll callback are kept as plain pointers and must
        // outlive the item. The times and the opened place are copied, so later changes to the
        // guide's values do not reach an item already built.
        SmallSceneItem(std::string name, const std::string& picture, bool locked, const popcap::ImageLoaderPtr& images,
                       popcap::Control* content, popcap::Control* zoom_layer, float open_time, float close_time,
                       math::Point2<int> opened_pos, math::Dimensions2<int> opened_dim, Callback on_open,
                       Callback on_close, GuideScrollCallback* scroll_callback);
        ~SmallSceneItem() override;

        popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
        popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
        void on_update(float seconds) override { animate(seconds); }
        void on_draw(Sexy::Graphics* g) override;

        void open(bool instantly);
        void animate(float seconds);

        const std::string& name() const { return name_; }
        bool is_locked() const { return locked_; }
        int state() const { return state_; }
        float progress() const { return progress_; }
        const std::shared_ptr<Sexy::Image>& picture() const { return picture_; }

    private:
        std::string name_;
        bool locked_;
        popcap::Control* content_;
        popcap::Control* zoom_layer_;
        float open_time_;
        float close_time_;
        Callback on_open_;
        Callback on_close_;
        GuideScrollCallback* scroll_callback_;
        int state_ = in_grid;
        float progress_ = 0.0f;
        std::shared_ptr<Sexy::Image> picture_;
        // The grid end of the zoom, with opened_pos_ and opened_dim_ as the other end.
        math::Point2<int> start_pos_{0, 0};
        math::Point2<int> opened_pos_;
        math::Dimensions2<int> start_dim_{50, 50};
        math::Dimensions2<int> opened_dim_;
    };
    using ItemPtr = std::shared_ptr<SmallSceneItem>;

    // The session is kept as a plain pointer and has to outlive the guide.
    explicit BVGuideControl(popcap_game::logic::BaseGameSession* session);
    ~BVGuideControl() override;

    // Every event; an unprocessed press closes the guide, and nothing
    // offered after it gets the event.
    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;
    // Attached to the interface: the current scene's picture opens at once
    // and the guide fades in.
    void on_parent_set() override;

    // Fades out, then closed.
    void close();
    // The result is weak because items_ owns the pictures; lock it and check for null before use.
    std::weak_ptr<SmallSceneItem> build_items();
    void relayout();
    // Has the shape of SmallSceneItem::Callback apart from the guide itself, as has
    // on_item_closed(). The pointer carries no ownership.
    void on_item_opened(SmallSceneItem* item);
    void on_item_closed(SmallSceneItem* item);

    const std::vector<ItemPtr>& items() const { return items_; }
    popcap::Control& panel() { return panel_; }
    popcap::Control& content() { return content_; }
    popcap::ScrollBarControl& scroll_bar() { return scroll_bar_; }
    GuideScrollCallback& scroll_callback() { return *scroll_callback_; }
    popcap_game::gui::SpotsPanelTextSpot& description() { return *description_; }
    popcap_game::gui::SpotsPanelTextSpot& title() { return *title_; }
    std::uint32_t columns() const { return columns_; }
    math::Dimensions2<int> closed_dim() const { return closed_dim_; }
    float open_time() const { return open_time_; }
    float close_time() const { return close_time_; }
    math::Point2<int> opened_pos() const { return opened_pos_; }
    math::Dimensions2<int> opened_dim() const { return opened_dim_; }
    bool relayout_needed() const { return relayout_needed_; }

private:
    popcap_game::logic::BaseGameSession* session_;
    std::shared_ptr<Sexy::Image> background_;
    math::Vector2<int> item_padding_{0, 0};
    // With the defaults, three columns of pictures 133 wide take 399 across before any padding,
    // and seven items fill two lines and leave one on the third.
    std::uint32_t columns_ = 3;
    bool center_last_line_ = true;
    bool relayout_needed_ = false;
    popcap_game::gui::ColumnArranger arranger_;
    math::Point2<int> opened_pos_{0, 0};
    math::Dimensions2<int> opened_dim_;
    math::Dimensions2<int> closed_dim_{133, 100};
    // Seconds. At 60 updates a second the default opening spans about 30 updates and the closing,
    // half as long, about 15.
    float open_time_ = 0.5f;
    float close_time_ = 0.25f;
    std::weak_ptr<SmallSceneItem> current_item_;
    // Declared after the values above, so it is destroyed before them and a binding to one of them
    // cannot outlast its target.
    popcap::PopCapPropertyHolder settings_;
    // The panel, content, scroll bar and zoom layer are held by value, so plain pointers to them
    // stay good for as long as the guide exists, but not beyond.
    popcap::Control panel_;
    popcap::Control content_;
    popcap::ScrollBarControl scroll_bar_;
    popcap::Control zoom_layer_;
    boost::shared_ptr<popcap_game::gui::ButtonWithSpots> back_button_;
    std::unique_ptr<popcap::PropertyControlHolder> panel_rect_;
    std::unique_ptr<popcap::PropertyControlHolder> scroll_rect_;
    std::shared_ptr<popcap_game::gui::SpotsPanelTextSpot> title_;
    std::shared_ptr<popcap_game::gui::SpotsPanelTextSpot> description_;
    std::unique_ptr<GuideScrollCallback> scroll_callback_;
    // Keep this last: members are destroyed in reverse order, so the items owned here go while the
    // content, zoom layer and scroll callback they point to still exist.
    std::vector<ItemPtr> items_;
};

class GuideGameObject : public popcap_game::logic::BaseGameObject {
public:
    GuideGameObject();
    ~GuideGameObject() override;

    // u32 version 0 and nothing else.
    void write(io::OStream& os) const override;
    // The record holds neither the button nor an open guide, so loading restores neither of them.
    void read(io::IStream& is) override;

    // Releases a guide that has closed.
    void on_update(float seconds) override;
    void on_game_attached() override;
    void on_game_detached() override;
    // Returns the base type so that a subclass can supply a different guide; is_closed() is all
    // that BaseGuideControl adds for asking whether it is done.
    virtual boost::shared_ptr<BaseGuideControl> create_guide_control();

    void create_button();
    void open_guide();

    const std::shared_ptr<popcap::Animation3dButtonProp>& button() const { return button_; }
    // Null while there is no guide. This refers to the member itself, so copy the pointer to keep
    // the guide past its release.
    const boost::shared_ptr<BaseGuideControl>& guide() const { return guide_; }

private:
    void on_action(const popcap_game::logic::BaseAction& action);

    std::shared_ptr<popcap::Animation3dButtonProp> button_;
    boost::shared_ptr<BaseGuideControl> guide_;
    // Declared last, so it is released first on destruction, while button_ and guide_ are still
    // there.
    boost::shared_ptr<popcap_game::logic::PacketActionRegistrator> registrations_;
};

} // namespace orvex::brisvale
