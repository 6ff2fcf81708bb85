/*
 * Shows a question in a balloon with a column of selectable answers below it. The balloon is
 * enlarged to make room for the answers, which are drawn over it on each draw, centred under the
 * question. on_position() tracks the answer under the pointer in hovered_, and on_select_press()
 * acts on that answer, so a position has to arrive before a press can select anything. Selecting
 * runs the answer's actions through the dispatcher.
 */
#include "orvex/popcap_game/gui/DialogPageQuestionSpot.h"

#include <m/text.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/StaticTextMarkup.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/properties/ValueText.h>

#include <sexy/Font.h>
#include <sexy/Graphics.h>

#include <algorithm>
#include <cmath>

namespace orvex::popcap_game::gui {

// The index is the answer's state and its place in states_; the word names the node that holds the
// look of that state.
const char* answer_state_name(int state) {
    switch (state) {
    case 0: return "normal";
    case 1: return "active";
    default: return "unknown";
    }
}

namespace {

// The node path of the key before its first "@", or "root/dialogs/", then "answers".
std::string default_answers_base(const std::string& text_key) {
    // For the key "root/dialogs/intro/@ask" the result is "root/dialogs/intro/answers", and an
    // answer "yes" then has the text key "root/dialogs/intro/answers/@yes".
    const std::size_t at = text_key.find('@');
    return (at == std::string::npos ? std::string("root/dialogs/") : text_key.substr(0, at)) + "answers";
}

} // namespace

DialogPageQuestionSpot::DialogPageQuestionSpot(DialogResources* resources, DialogPageActionDispatcher* dispatcher,
                                               ReadPageActions action_reader, DialogControl* control,
                                               const std::string& path, const std::string& manager_id,
                                               bool design_mode)
    : DialogPageBaloonSpot(resources, control, path, manager_id, design_mode), dispatcher_(dispatcher),
      action_reader_(std::move(action_reader)) {
    provide_common_button_sound(design_mode);
    sound_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(path, manager_id);
    sound_holder_->set_base_holder(dialog_button_node, popcap::common_property_manager_id);
    using properties::make_value_updater;
    sound_holder_->property("sound", "", make_value_updater(&sound_));
    // The base key is bound before "answers", because set_answers() builds the text keys from it.
    holder_->property("answers_text_key_base", default_answers_base(text_key()),
                      make_value_updater(&answers_text_key_base_));
    holder_->int_property("lines_offset", 0, make_value_updater(&lines_offset_));
    holder_->property("answers", "", properties::make_property_value_updater<const std::string&>(
                                         [this](const std::string& list) { set_answers(list); }));
    for (std::size_t i = 0; i < states_.size(); ++i) {
        // The updaters below keep references into states_, so its elements must not move while the
        // holders live.
        AnswerStateData& state = states_[i];
        state.holder = std::make_shared<popcap::PopCapPropertyHolder>(
            path + "/answer_states/" + answer_state_name(static_cast<int>(i)), popcap::lang_property_manager_id);
        state.holder->property("font", "", properties::make_property_value_updater<const std::string&>(
                                               [this, &state](const std::string& name) {
                                                   state.font = resources_ ? resources_->font(name, true) : nullptr;
                                               }));
        state.holder->color_property("color", {255, 255, 255, 255}, make_value_updater(&state.color));
    }
}

// hovered_ points into answers_, so it is cleared first. The holders go while the members their
// updaters write to still exist.
DialogPageQuestionSpot::~DialogPageQuestionSpot() {
    hovered_ = nullptr;
    answers_.clear();
    for (AnswerStateData& state : states_) state.holder.reset();
    sound_holder_.reset();
}

// Asks the dispatcher about the answer's "active" node. Without a dispatcher, every answer counts
// as active.
bool DialogPageQuestionSpot::is_answer_active(const std::string& name) {
    return !dispatcher_ || dispatcher_->is_active(path() + "/actions/" + name + "/active");
}

// Rebuilds the answers from the list. Inactive ones are left out altogether, so they take no row,
// and the condition is checked at this moment and not on each draw.
void DialogPageQuestionSpot::set_answers(const std::string& list) {
    hovered_ = nullptr;
    answers_.clear();
    for (const std::string& name : properties::split_list(list)) {
        if (!is_answer_active(name)) continue;
        auto answer = std::make_shared<AnswerData>();
        answer->name = name;
        answer->text = spots::localised_text(answers_text_key_base_ + "/@" + name);
        answer->holder = std::make_shared<popcap::PopCapPropertyHolder>(path() + "/actions/" + name, manager_id());
        // The updater gets a raw pointer: the answer owns the holder, so a shared pointer in its
        // updater would form a cycle and neither would be freed. The holder is assigned before the
        // binding because the updater reads its name.
        AnswerData* raw = answer.get();
        answer->holder->property("actions", "", properties::make_property_value_updater<const std::string&>(
                                                    [this, raw](const std::string& text) {
                                                        raw->actions.clear();
                                                        if (action_reader_)
                                                            action_reader_(text, raw->holder->properties_name(),
                                                                           manager_id(), raw->actions);
                                                    }));
        answers_.push_back(std::move(answer));
    }
    // The size of the balloon depends on the answers, so its picture has to be made again.
    drop_picture();
}

// Computes the place of an answer; drawing and hit testing both use it, so they agree. An index
// past the end or a state without a font gives an empty rectangle. Width and height come from the
// font of the answer's current state.
math::Rect2 DialogPageQuestionSpot::answer_rect(std::size_t index) const {
    if (index >= answers_.size()) return {0, 0, 0, 0};
    const AnswerData& answer = *answers_[index];
    const AnswerStateData& look = states_.at(static_cast<std::size_t>(answer.state));
    if (!look.font) return {0, 0, 0, 0};
    const int w = look.font->StringWidth(answer.text);
    const int h = look.font->GetHeight();
    const math::Point2<int> origin = draw_position(), content = content_position();
    // With a question of 200 by 50, an answer 80 wide and 20 high, and lines_offset 5, the answer
    // at index 1 starts 60 to the right of the content and 50 + 25 = 75 below its top.
    const int left = origin.x + content.x + (question_size_.width - w) / 2;
    const int top = origin.y + content.y + question_size_.height + static_cast<int>(index) * (h + lines_offset_);
    return {left, top, left + w, top + h};
}

math::Dimensions2<int> DialogPageQuestionSpot::answers_size() const {
    int width = 0;
    for (const AnswerPtr& answer : answers_)
        if (const auto& font = states_.at(static_cast<std::size_t>(answer->state)).font)
            width = std::max(width, font->StringWidth(answer->text));
    if (answers_.empty()) return {width, 0};
    // The distance from the first top to the last bottom has no gap after the last row: three rows
    // of 20 with an offset of 5 give 70. Origin and question height cancel out in the subtraction.
    return {width, answer_rect(answers_.size() - 1).bottom - answer_rect(0).top};
}

// Enlarges the content to hold the answers. The question is measured before the resize, since
// answer_rect() needs the size of the text alone. A question of 200 by 50 with a column of 120 by
// 70 becomes 200 by 120.
void DialogPageQuestionSpot::decorate_content(popcap::StaticTextMarkup& content) {
    question_size_ = content.dimensions();
    const math::Dimensions2<int> column = answers_size();
    content.set_rect_alignment_ver(0);
    content.resize({std::max(question_size_.width, column.width), question_size_.height + column.height});
}

void DialogPageQuestionSpot::on_draw(Sexy::Graphics& g) {
    DialogPageBaloonSpot::on_draw(g);
    const float a = alpha();
    if (a <= 0) return;
    const math::Dimensions2<int> screen = popcap::application_dimensions();
    for (std::size_t i = 0; i < answers_.size(); ++i) {
        const AnswerData& answer = *answers_[i];
        const AnswerStateData& look = states_.at(static_cast<std::size_t>(answer.state));
        if (!look.font) continue;
        Sexy::Color colour = look.color;
        // The spot's alpha scales that of the state's colour: 0.5 with a colour alpha of 200 gives
        // 100.
        if (a < 1) colour.mAlpha = static_cast<int>(std::lround(a * static_cast<float>(colour.mAlpha)));
        const math::Rect2 r = answer_rect(i);
        // The text is placed by its baseline, so the ascent is added to the top of the row. The
        // clip rectangle is the whole screen.
        look.font->DrawString(&g, r.left, r.top + look.font->GetAscent(), answer.text, colour,
                              Sexy::Rect(0, 0, screen.width, screen.height));
    }
}

// Updates the hovered answer and sounds the change. It returns false in every case, so the page
// goes on to offer the position to the spots below.
bool DialogPageQuestionSpot::on_position(math::Point2<int> point) {
    AnswerData* hit = nullptr;
    // The search runs from the last answer back, so where rows overlap the later one, which is
    // drawn on top, wins.
    for (std::size_t i = answers_.size(); i-- > 0;) {
        if (answer_rect(i).inside(point)) {
            hit = answers_[i].get();
            break;
        }
    }
    // No sound and no state change while the pointer stays on the same answer or stays off all of
    // them.
    if (hit == hovered_) return false;
    if (hovered_) {
        hovered_->state = 0;
        apply_answer_state("deactivated");
    }
    hovered_ = hit;
    if (hit) {
        hit->state = 1;
        apply_answer_state("activated");
    }
    return false;
}

// The point is ignored; the answer last found by on_position() is taken. Without one the press is
// refused and passes to the spots below.
bool DialogPageQuestionSpot::on_select_press(math::Point2<int> /*point*/) {
    if (!hovered_) return false;
    apply_answer_state("selected");
    on_answer_selected(*hovered_);
    return true;
}

void DialogPageQuestionSpot::on_answer_selected(const AnswerData& answer) {
    if (!dispatcher_) return;
    // Looks the answer up by name, so if a name is listed twice the actions of the first one run.
    const auto first = std::find_if(answers_.begin(), answers_.end(),
                                    [&answer](const AnswerPtr& a) { return a->name == answer.name; });
    if (first != answers_.end()) dispatcher_->run((*first)->actions);
}

// Plays the sound for a change of state. The word replaces "%state%" in the configured name, so
// "answer_%state%" with "activated" plays "answer_activated". An empty name means silence.
void DialogPageQuestionSpot::apply_answer_state(const std::string& word) {
    if (sound_.empty()) return;
    std::string name = sound_;
    SubstitutionMap map;
    set_substitution(map, "%state%", word);
    apply_substitutions(name, map);
    if (dialog_sound_service().play_once) dialog_sound_service().play_once(name);
}

} // namespace orvex::popcap_game::gui
