// Input events offered to controls: an abstract family that knows nothing of
// the framework, the concrete cursor and keyboard events over the input
// hook's live input state, modifier keys and the filter / process results.
#pragma once

#include <m/geometry.h>

#include <cstdint>
#include <memory>

namespace orvex::popcap {

class Control;

namespace events {

class Event {
public:
    Event();
    Event(const Event& other);
    Event& operator=(const Event& other);
    virtual ~Event();

    // The control that processed the event, null until one does.
    Control* processing_control() const;
    // Written only by the dispatcher (through a constant reference).
    void set_processing_control(Control* control) const;

private:
    struct Cell {
        Control* processing = nullptr;
    };
    std::unique_ptr<Cell> cell_;
};

class CursorEvent : public Event {};
class KeyboardEvent : public Event {};

class ActivatedEvent : public Event {
public:
    explicit ActivatedEvent(int value) : value_(value) {}
    int value() const { return value_; }

private:
    int value_;
};

class CursorActivatedEvent : public ActivatedEvent {
public:
    using ActivatedEvent::ActivatedEvent;
};

class KeyboardActivatedEvent : public ActivatedEvent {
public:
    using ActivatedEvent::ActivatedEvent;
};

} // namespace events

// The cursor position (widget-manager coordinates) and 256 key-state bytes.
class Input {
public:
    Input();
    Input(const Input& other);
    Input& operator=(const Input& other);
    virtual ~Input();

    math::Point2<int> cursor_position() const;
    void set_cursor_position(math::Point2<int> position);
    void set_key_down(int key, bool down);
    // True when the key's byte is exactly 1.
    bool is_key_down(int key) const;

private:
    struct Cell {
        math::Point2<int> position;
        std::uint8_t keys[256] = {};
    };
    std::unique_ptr<Cell> cell_;
};

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool win = false;

    Modifiers() = default;
    // Every modifier.
    struct Any {};
    explicit Modifiers(Any) : shift(true), control(true), alt(true), win(true) {}
};

class BasicEvent {
public:
    explicit BasicEvent(const Input* input) : input_(input) {}
    virtual ~BasicEvent() = default;
    const Input& input() const { return *input_; }

private:
    const Input* input_;
};

class CursorEvent : public events::CursorEvent, public BasicEvent {
public:
    explicit CursorEvent(const Input* input) : BasicEvent(input) {}
    math::Point2<int> position() const { return input().cursor_position(); }
};

class KeyboardEvent : public events::KeyboardEvent, public BasicEvent {
public:
    explicit KeyboardEvent(const Input* input) : BasicEvent(input) {}
    bool is_key_down(int key) const { return input().is_key_down(key); }
    // Shift, control, alt or either win key.
    bool any_modifier_down() const;
    // True when a requested modifier is down; false when nothing is requested.
    bool modifiers_down(const Modifiers& modifiers) const;
};

#define ORVEX_CURSOR_EVENT(Name)                                     \
    class Name : public CursorEvent {                                \
    public:                                                          \
        explicit Name(const Input* input) : CursorEvent(input) {}    \
    }
ORVEX_CURSOR_EVENT(SelectPressEvent);
ORVEX_CURSOR_EVENT(SelectReleaseEvent);
ORVEX_CURSOR_EVENT(OpenEventA);
ORVEX_CURSOR_EVENT(MiddlePressEvent);
ORVEX_CURSOR_EVENT(MiddleReleaseEvent);
ORVEX_CURSOR_EVENT(ContextPressEvent);
ORVEX_CURSOR_EVENT(ContextReleaseEvent);
ORVEX_CURSOR_EVENT(ContextOpenEvent);
#undef ORVEX_CURSOR_EVENT

class WheelEvent : public CursorEvent {
public:
    WheelEvent(const Input* input, int delta) : CursorEvent(input), delta_(delta) {}
    // The framework's wheel amount times 120.
    int delta() const { return delta_; }

private:
    int delta_;
};

class PositionEvent : public CursorEvent {
public:
    PositionEvent(const Input* input, math::Point2<int> delta) : CursorEvent(input), delta_(delta) {}
    // New position minus the previous one.
    math::Point2<int> delta() const { return delta_; }

private:
    math::Point2<int> delta_;
};

class KeyEvent : public KeyboardEvent {
public:
    KeyEvent(const Input* input, int key_code, bool pressed)
        : KeyboardEvent(input), key_code_(key_code), pressed_(pressed) {}
    int key_code() const { return key_code_; }
    bool pressed() const { return pressed_; }

private:
    int key_code_;
    bool pressed_;
};

class KeyPressEvent : public KeyEvent {
public:
    KeyPressEvent(const Input* input, int key_code) : KeyEvent(input, key_code, true) {}
};

class KeyReleaseEvent : public KeyEvent {
public:
    KeyReleaseEvent(const Input* input, int key_code) : KeyEvent(input, key_code, false) {}
};

class CharEvent : public KeyboardEvent {
public:
    CharEvent(const Input* input, char character, char flag)
        : KeyboardEvent(input), character_(character), flag_(flag) {}
    char character() const { return character_; }
    char flag() const { return flag_; }

private:
    char character_;
    char flag_;
};

// True: the control wants the event offered to it.
class EventFilterResult {
public:
    EventFilterResult() = default;
    EventFilterResult(bool value) : value_(value) {}
    operator bool() const { return value_; }

private:
    bool value_ = false;
};

// True: the control processed the event.
class EventProcessResult {
public:
    EventProcessResult() = default;
    EventProcessResult(bool value) : value_(value) {}
    operator bool() const { return value_; }

private:
    bool value_ = false;
};

} // namespace orvex::popcap
