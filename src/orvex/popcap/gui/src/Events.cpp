#include "orvex/popcap/Events.h"

namespace orvex::popcap {

namespace events {

Event::Event() : cell_(std::make_unique<Cell>()) {}
Event::Event(const Event& other) : cell_(std::make_unique<Cell>(*other.cell_)) {}
Event& Event::operator=(const Event& other) {
    *cell_ = *other.cell_;
    return *this;
}
Event::~Event() = default;

Control* Event::processing_control() const { return cell_->processing; }
void Event::set_processing_control(Control* control) const { cell_->processing = control; }

} // namespace events

Input::Input() : cell_(std::make_unique<Cell>()) {}
Input::Input(const Input& other) : cell_(std::make_unique<Cell>(*other.cell_)) {}
Input& Input::operator=(const Input& other) {
    *cell_ = *other.cell_;
    return *this;
}
Input::~Input() = default;

math::Point2<int> Input::cursor_position() const { return cell_->position; }
void Input::set_cursor_position(math::Point2<int> position) { cell_->position = position; }
void Input::set_key_down(int key, bool down) {
    if (key >= 0 && key < 256) cell_->keys[key] = down ? 1 : 0;
}
bool Input::is_key_down(int key) const { return key >= 0 && key < 256 && cell_->keys[key] == 1; }

bool KeyboardEvent::any_modifier_down() const {
    return is_key_down(16) || is_key_down(17) || is_key_down(18) || is_key_down(91) || is_key_down(92);
}

bool KeyboardEvent::modifiers_down(const Modifiers& m) const {
    return (m.shift && is_key_down(16)) || (m.control && is_key_down(17)) || (m.alt && is_key_down(18)) ||
           (m.win && (is_key_down(91) || is_key_down(92)));
}

} // namespace orvex::popcap
