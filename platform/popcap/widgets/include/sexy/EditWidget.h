#pragma once
// A one-line text field: caret, selection, clipboard, character and pixel
// limits, five colours, and a listener that may refuse keys, characters and
// texts and hears Enter.

#include <memory>
#include <string>

#include "sexy/Color.h"
#include "sexy/EditListener.h"
#include "sexy/Widget.h"

namespace Sexy {

class Font;

class EditWidget : public Widget {
public:
    enum { COLOR_BKG = 0, COLOR_OUTLINE = 1, COLOR_TEXT = 2, COLOR_HILITE = 3, COLOR_HILITE_TEXT = 4, NUM_COLORS = 5 };

    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    // leaveCursor keeps the caret (clamped); otherwise it goes to the end.
    // The view scrolls back to the start either way.
    virtual void SetText(const std::wstring& text, bool leaveCursor = false);
    const std::wstring& GetText() const { return mString; }
    virtual void SetFont(std::shared_ptr<Font> font);
    Font* GetFont() const { return mFont.get(); }
    void SetColor(int index, const Color& color);

    // Replaces the selection (or inserts at the caret) with text, as typing
    // would: every character and the result must be allowed and fit.
    bool InsertText(const std::wstring& text);
    void Paste();
    void Copy();
    void Cut();
    void SelectAll();
    bool HasSelection() const { return mHilitePos >= 0 && mHilitePos != mCursorPos; }
    std::wstring GetSelection() const;
    void DeleteSelection();
    // Caret position for an x inside the widget.
    int PositionAt(int x) const;

    void Update() override;
    void Draw(Graphics* g) override;
    void KeyDown(KeyCode key) override;
    void KeyChar(wchar_t ch) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void GotFocus() override;
    void LostFocus() override;

    int mId;
    EditListener* mListener;
    std::wstring mString;
    std::shared_ptr<Font> mFont;
    Color mColors[NUM_COLORS];
    int mMaxChars = -1;
    int mMaxPixels = -1;
    int mCursorPos = 0;
    int mHilitePos = -1;
    int mLeftPos = 0;
    int mBlinkAcc = 0;
    bool mShowCursor = false;
    // Password fields draw this character for every one of the text.
    wchar_t mPasswordChar = 0;

protected:
    int TextWidth(const std::wstring& text) const;
    std::wstring DisplayText() const;
    bool Fits(const std::wstring& text) const;
};

} // namespace Sexy
