// The reusable mini-game boards: controls that know nothing of scenes,
// inventories or saving. A host creates a board, hands it its state record
// (boards that have one) and a callback, then attaches it; the board talks
// to its surroundings only through the callback.
//
// Set-up order: construct, set_saveable_data, set_callback (which runs
// init), attach. The board root wants every event and hands it to the
// callback's on_event; its playing fields (BaseMiniGameField) want cursor
// events only.
#pragma once

#include <orvex/popcap/BasicStatic.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/a3d/Animation.h>
#include <orvex/properties/ValueUpdater.h>

#include <functional>
#include <memory>
#include <string>

namespace Sexy {
class Font;
class Image;
} // namespace Sexy

namespace orvex::popcap::mini_games {

using ImagePtr = std::shared_ptr<Sexy::Image>;

// Pictures, fonts and animations of one mini-game; a missing resource is a
// null pointer, never an error.
class BaseMiniGameResources {
public:
    virtual ~BaseMiniGameResources() = default;
    // From the game's common resources.
    virtual ImagePtr common_image(const std::string& name) = 0;
    virtual std::shared_ptr<Sexy::Font> font(const std::string& name) = 0;
    // From the mini-game's own folder.
    virtual ImagePtr image(const std::string& name) = 0;
    virtual a3d::AnimationPtr animation(const std::string& name) = 0;
};

using BaseMiniGameResourcesPtr = std::shared_ptr<BaseMiniGameResources>;

// How a board reaches its host.
class BaseMiniGameCallback {
public:
    virtual ~BaseMiniGameCallback() = default;
    // Solved: the host closes the mini-game and runs its completion actions.
    virtual void set_complete(bool complete) = 0;
    // Left unsolved.
    virtual void set_leave(bool leave) = 0;
    // Every part is there; while not ready the host answers clicks itself.
    virtual void set_ready(bool ready) = 0;
    // "normal" restores the usual cursor.
    virtual void set_cursor(const std::string& name) = 0;
    virtual void play_sound(const std::string& name) = 0;
    virtual const BaseMiniGameResourcesPtr& resources() = 0;
    // The mini-game's configuration; owned by the host.
    virtual PopCapPropertyHolder* properties() = 0;
    virtual std::string name() = 0;
    virtual bool is_complete() = 0;
    virtual bool is_leave() = 0;
    virtual bool is_ready() = 0;
    virtual bool is_design_mode() = 0;
    // The host's own handling of board input.
    virtual EventProcessResult on_event(const events::Event& event) = 0;
};

using BaseMiniGameCallbackPtr = std::shared_ptr<BaseMiniGameCallback>;

class BaseMiniGameControl : public Control {
public:
    BaseMiniGameControl();
    ~BaseMiniGameControl() override;

    // Every event.
    EventFilterResult filter_event(const events::Event& event) override;
    // The callback's answer for the event.
    EventProcessResult process_event(const events::Event& event) override;
    // The board's own set-up: configuration, pictures, children, state.
    virtual void init() = 0;

    // Releases the previous callback, keeps this one, then runs init.
    void set_callback(BaseMiniGameCallbackPtr callback);
    const BaseMiniGameCallbackPtr& callback() const { return callback_; }

    // Helpers of the boards, all safe without a callback or resources.
    ImagePtr image(const std::string& name) const;
    a3d::AnimationPtr animation(const std::string& name) const;
    bool is_design_mode() const;
    // The mini-game's property set name and manager id.
    std::string set_name() const;
    std::string manager_id() const;
    // A holder of the set named by the mini-game's set name and the suffix,
    // in the mini-game's property manager.
    std::shared_ptr<PopCapPropertyHolder> sub_holder(const std::string& suffix) const;
    // Resizes the board to the application window, at its own position.
    void resize_to_application();
    // The "foreground" picture as a StaticImage child sized to it, added
    // now; null without the picture.
    std::shared_ptr<StaticImage> add_foreground();
    // The picture-board layout, again at every init: window-sized, the
    // "background" picture, a fresh field child made for the board, then the
    // foreground child above it.
    template <class Field, class Board>
    void lay_out_picture_board(Board* board, ImagePtr& background, std::shared_ptr<Field>& field,
                               std::shared_ptr<StaticImage>& foreground) {
        resize_to_application();
        background = image("background");
        if (field) field->remove_from_parent();
        field = std::make_shared<Field>(board);
        add_child(field.get());
        if (foreground) foreground->remove_from_parent();
        foreground = add_foreground();
    }

    // An updater for a property of the mini-game's own set: that set belongs
    // to the host and outlives the board, so the setter is called only while
    // the board lives.
    template <class T>
    properties::PropertyValueUpdaterPtr updater(std::function<void(T)> setter) {
        return properties::make_property_value_updater<T>(
            [token = token(), setter = std::move(setter)](T value) {
                if (token.alive()) setter(value);
            });
    }
    // An updater storing into a variable of the board (or of a child that
    // lives as long as the board).
    template <class T>
    properties::PropertyValueUpdaterPtr value_updater(T* target, std::function<void()> changed = {}) {
        return updater<const T&>([target, changed = std::move(changed)](const T& value) {
            *target = value;
            if (changed) changed();
        });
    }

private:
    BaseMiniGameCallbackPtr callback_;
};

// A playing field of a board: wants cursor events only; an event another
// control processed is left unmarked and untouched. A field marks an event
// processed only when it changed the cursor for it.
class BaseMiniGameField : public Control {
public:
    explicit BaseMiniGameField(BaseMiniGameControl* owner) : owner_(owner) {}

    EventFilterResult filter_event(const events::Event& event) override;
    EventProcessResult process_event(const events::Event& event) override;

    BaseMiniGameControl* owner() const { return owner_; }

protected:
    // An event no other control processed.
    virtual bool on_field_event(const events::Event& event) = 0;
    // The cursor protocol: shows the named cursor and remembers it; with an
    // empty name restores "normal" once when this field had set one.
    // True when a cursor was shown.
    bool show_cursor(const std::string& name);

private:
    BaseMiniGameControl* owner_;
    bool cursor_set_ = false;
};

} // namespace orvex::popcap::mini_games
