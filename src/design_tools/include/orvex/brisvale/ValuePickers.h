// Values the designer picks in the game window for the property window:
// scene objects clicked in the current scene, a point clicked relative to an
// origin, and the skin's texts by key.
#pragma once

#include <m/geometry.h>
#include <orvex/popcap/Control.h>
#include <orvex/properties/PropertyView.h>

#include <boost/shared_ptr.hpp>
#include <boost/smart_ptr/owner_less.hpp>
#include <boost/weak_ptr.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class BrisvaleScene;
class MaterialSceneObject;

// A control over the whole game window on which a value is picked.
class PickerControl : public popcap::Control {
public:
    // Every event is the picker's.
    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    virtual bool cancelled() const = 0;
    virtual bool finished() const = 0;
    virtual std::string result() const = 0;
};

// Starts and ends a picker control: its widget in the framework's widget
// manager with the keyboard focus, the arrow cursor and no custom cursors
// meanwhile; answers the property window's polls.
class PickerSession {
public:
    ~PickerSession() { end(); }
    void begin(const std::shared_ptr<PickerControl>& picker);
    // Removes the widget, drops the picker and restores the custom-cursor
    // setting; nothing without a picker.
    void end();
    const std::shared_ptr<PickerControl>& picker() const { return picker_; }
    bool is_selected() const { return picker_ && picker_->finished(); }
    std::string selected_value() const { return picker_ ? picker_->result() : std::string(); }
    // Focuses the main window; true without a picker or when it was cancelled.
    bool focus_game_window() const;

private:
    std::shared_ptr<PickerControl> picker_;
    bool saved_custom_cursors_ = true;
};

// Scene objects chosen by clicking them in the current scene; several in
// multiple mode. The value is their names joined with "; ".
class SelectMaterialObjectPropertyValueSelecter : public properties::CustomPropertyValueSelecter {
public:
    class ObjectSelecterControl;

    explicit SelectMaterialObjectPropertyValueSelecter(bool multiple) : multiple_(multiple) {}
    ~SelectMaterialObjectPropertyValueSelecter() override;
    static std::shared_ptr<SelectMaterialObjectPropertyValueSelecter> create(bool multiple);

    // Opens only with a current scene; hides the visual editor first.
    void begin_select(const std::string& value) override;
    void end_select() override;
    bool is_selected() override;
    std::string selected_value() override;
    bool focus_game_window() override;

    bool multiple() const { return multiple_; }
    std::shared_ptr<ObjectSelecterControl> picker() const;

private:
    bool multiple_;
    PickerSession session_;
};

class SelectMaterialObjectPropertyValueSelecter::ObjectSelecterControl : public PickerControl {
public:
    using ObjectRef = boost::weak_ptr<MaterialSceneObject>;

    // The scene's objects, topmost first; the value's names found in the
    // scene are chosen.
    ObjectSelecterControl(const std::string& value, const BrisvaleScene& scene, bool multiple);
    // Gives a hovered object its own look back.
    ~ObjectSelecterControl() override;

    // Every event is processed: the cursor hovers, a select press chooses,
    // Escape cancels, Enter finishes in multiple mode.
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    void on_draw(Sexy::Graphics* g) override;

    const std::string& opened_with() const { return name_; }
    bool cancelled() const override { return cancelled_; }
    bool finished() const override { return finished_; }
    boost::shared_ptr<MaterialSceneObject> hovered() const { return hovered_.lock(); }
    const std::vector<ObjectRef>& candidates() const { return candidates_; }
    // The chosen names joined with "; ".
    std::string result() const override;

private:
    void hover(const boost::shared_ptr<MaterialSceneObject>& object);
    void unhover();

    std::string name_;
    bool cancelled_ = false;
    bool finished_ = false;
    bool multiple_;
    std::vector<ObjectRef> candidates_;
    std::set<ObjectRef, boost::owner_less<ObjectRef>> chosen_;
    ObjectRef hovered_;
};

} // namespace orvex::brisvale

namespace orvex::popcap {

// A point picked with the mouse, reported relative to an origin; while the
// pick runs, a property set's "position" follows the cursor.
class PositionOnWindowPropertyValueSelecter : public properties::CustomPropertyValueSelecter {
public:
    using OriginFunction = std::function<math::Point2<int>()>;
    class ObjectSelecterControl;

    // set_path may be empty (no live preview); holder_flag goes to the
    // preview holder.
    static std::shared_ptr<PositionOnWindowPropertyValueSelecter> create(OriginFunction origin,
                                                                         const std::string& set_path,
                                                                         bool holder_flag);
    static std::shared_ptr<PositionOnWindowPropertyValueSelecter> create(math::Point2<int> origin,
                                                                         const std::string& set_path,
                                                                         bool holder_flag);
    PositionOnWindowPropertyValueSelecter(OriginFunction origin, math::Point2<int> fixed_origin,
                                          std::string set_path, bool holder_flag);
    ~PositionOnWindowPropertyValueSelecter() override;

    void begin_select(const std::string& value) override;
    void end_select() override;
    bool is_selected() override;
    std::string selected_value() override;
    bool focus_game_window() override;

    std::shared_ptr<ObjectSelecterControl> picker() const;
    // The origin function, or the fixed origin.
    math::Point2<int> origin() const;

private:
    // Never empty: a fixed origin is kept as a function giving it.
    OriginFunction origin_;
    std::string set_path_;
    bool holder_flag_;
    brisvale::PickerSession session_;
};

class PositionOnWindowPropertyValueSelecter::ObjectSelecterControl : public brisvale::PickerControl {
public:
    ObjectSelecterControl(const std::string& value, OriginFunction origin, const std::string& set_path,
                          bool holder_flag);
    // Without a finished pick the previewed "position" gets its value back.
    ~ObjectSelecterControl() override;

    // Every event is processed: the cursor moves the point, a select press
    // finishes, Escape cancels.
    EventProcessResult process_event(const events::Event& event) override;
    void on_draw(Sexy::Graphics* g) override;

    math::Point2<int> point() const { return point_; }
    math::Point2<int> start() const { return start_; }
    std::string result() const override { return result_; }
    bool cancelled() const override { return cancelled_; }
    bool finished() const override { return finished_; }
    PopCapPropertyHolder* preview() const { return preview_.get(); }

private:
    // The point minus the origin, as "x; y".
    std::string relative_text() const;

    math::Point2<int> point_{};
    OriginFunction origin_;
    math::Point2<int> start_{};
    std::string result_;
    bool cancelled_ = false;
    bool finished_ = false;
    std::unique_ptr<PopCapPropertyHolder> preview_;
    // The previewed "position" before the pick, when there was one.
    std::optional<std::string> previewed_before_;
};

// The skin's texts by key, in narrow characters; a stored text is also told
// to the change function.
class SkinTextPropertyValueSelecter : public properties::TextPropertyValueSelecter {
public:
    using ChangeFunction = std::function<void(const std::wstring&)>;
    explicit SkinTextPropertyValueSelecter(ChangeFunction change) : change_(std::move(change)) {}
    static std::shared_ptr<SkinTextPropertyValueSelecter> create(ChangeFunction change);

    const std::string& text(const std::string& key) override;
    // Line breaks (CR LF) become backslash "n"; unless keep_store is set the
    // text is stored in the skin and the skin's texts are written.
    void set_text(const std::string& key, const std::string& text, bool keep_store) override;

private:
    ChangeFunction change_;
    std::string buffer_;
};

} // namespace orvex::popcap
