// The question spot: a balloon whose text is a question, with a column of
// answers below it. Hovering an answer highlights it, clicking it runs the
// answer's actions; answers whose conditions fail are not offered. The
// answers are drawn live over the balloon's cached picture.
#pragma once

#include "orvex/popcap_game/gui/DialogPageTextSpots.h"

#include <array>
#include <vector>

namespace orvex::popcap_game::gui {

class DialogPageQuestionSpot : public DialogPageBaloonSpot {
public:
    struct AnswerData {
        std::string name;
        std::wstring text;
        // 0 normal, 1 active.
        int state = 0;
        ActionRecords actions;
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    };

    struct AnswerStateData {
        // Shared with the dialog's resources, so a released font cannot dangle.
        std::shared_ptr<Sexy::Font> font;
        Sexy::Color color{255, 255, 255, 255};
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    };

    using AnswerPtr = std::shared_ptr<AnswerData>;

    DialogPageQuestionSpot(DialogResources* resources, DialogPageActionDispatcher* dispatcher,
                           ReadPageActions action_reader, DialogControl* control, const std::string& path,
                           const std::string& manager_id, bool design_mode);
    ~DialogPageQuestionSpot() override;

    void on_draw(Sexy::Graphics& g) override;
    // Always false: the cursor move is not taken from the page.
    bool on_position(math::Point2<int> point) override;
    bool on_select_press(math::Point2<int> point) override;
    void decorate_content(popcap::StaticTextMarkup& content) override;

    virtual bool is_answer_active(const std::string& name);
    virtual void on_answer_selected(const AnswerData& answer);

    void set_answers(const std::string& list);
    // Right and bottom exclusive; all zero past the end or without the state's font.
    math::Rect2 answer_rect(std::size_t index) const;
    math::Dimensions2<int> answers_size() const;
    // Plays the sound template with "%state%" replaced by the word.
    void apply_answer_state(const std::string& word);

    const std::vector<AnswerPtr>& answers() const { return answers_; }
    const AnswerData* hovered() const { return hovered_; }
    const std::string& answers_text_key_base() const { return answers_text_key_base_; }
    const std::string& sound() const { return sound_; }
    const AnswerStateData& state(int index) const { return states_.at(static_cast<std::size_t>(index)); }
    math::Dimensions2<int> question_size() const { return question_size_; }

private:
    DialogPageActionDispatcher* dispatcher_;
    ReadPageActions action_reader_;
    std::string answers_text_key_base_;
    int lines_offset_ = 0;
    std::string sound_;
    math::Dimensions2<int> question_size_{0, 0};
    std::shared_ptr<popcap::PopCapPropertyHolder> sound_holder_;
    std::array<AnswerStateData, 2> states_;
    AnswerData* hovered_ = nullptr;
    std::vector<AnswerPtr> answers_;
};

// "normal", "active", anything else "unknown".
const char* answer_state_name(int state);

} // namespace orvex::popcap_game::gui
