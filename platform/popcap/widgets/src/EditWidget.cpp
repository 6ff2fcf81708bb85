/*
 * Runs the editing, caret movement and painting of a one-line text field. Keyboard, clipboard and
 * mouse handlers all work on one string, a caret index and a selection anchor; the text between
 * anchor and caret is the selection, and an anchor of -1 means there is none. Edits by the player
 * build the would-be string first and replace the current one only if the listener, when there is
 * one, accepts it. Painting also moves the first shown character to keep the caret in view, and
 * mouse hits are measured from that same character.
 */
#include "sexy/EditWidget.h"

#include <win/user.h>

#include <algorithm>

#include "sexy/Font.h"
#include "sexy/Graphics.h"
#include "sexy/WidgetManager.h"

namespace Sexy {

EditWidget::EditWidget(int id, EditListener* listener) : mId(id), mListener(listener) {
    mWantsFocus = true;
    mColors[COLOR_BKG] = Color(255, 255, 255);
    mColors[COLOR_OUTLINE] = Color(0, 0, 0);
    mColors[COLOR_TEXT] = Color(0, 0, 0);
    mColors[COLOR_HILITE] = Color(0, 0, 0);
    mColors[COLOR_HILITE_TEXT] = Color(255, 255, 255);
}

EditWidget::~EditWidget() = default;

// Sets the text directly: neither the length limits nor the listener are consulted, unlike
// InsertText. An anchor beyond the new end is dropped, since it would point past the text.
void EditWidget::SetText(const std::wstring& text, bool leaveCursor) {
    mString = text;
    int size = int(mString.size());
    if (leaveCursor) {
        mCursorPos = std::clamp(mCursorPos, 0, size);
        if (mHilitePos > size) mHilitePos = -1;
    } else {
        mCursorPos = size;
        mHilitePos = -1;
    }
    mLeftPos = 0;
    MarkDirty();
}

void EditWidget::SetFont(std::shared_ptr<Font> font) {
    mFont = std::move(font);
    MarkDirty();
}

void EditWidget::SetColor(int index, const Color& color) {
    if (index >= 0 && index < NUM_COLORS) mColors[index] = color;
    MarkDirty();
}

// The masked string has the length of the real one, so indexes into mString also hold for what is
// shown.
std::wstring EditWidget::DisplayText() const {
    return mPasswordChar ? std::wstring(mString.size(), mPasswordChar) : mString;
}

int EditWidget::TextWidth(const std::wstring& text) const {
    // Without a font each character counts as one unit.
    if (!mFont) return int(text.size());
    std::wstring shown = mPasswordChar ? std::wstring(text.size(), mPasswordChar) : text;
    return mFont->StringWidth(shown);
}

// A negative limit means no limit, and the pixel limit applies only once a font is set.
bool EditWidget::Fits(const std::wstring& text) const {
    if (mMaxChars >= 0 && int(text.size()) > mMaxChars) return false;
    if (mMaxPixels >= 0 && mFont && TextWidth(text) > mMaxPixels) return false;
    return true;
}

std::wstring EditWidget::GetSelection() const {
    if (!HasSelection()) return {};
    int a = std::min(mCursorPos, mHilitePos), b = std::max(mCursorPos, mHilitePos);
    return mString.substr(size_t(a), size_t(b - a));
}

void EditWidget::DeleteSelection() {
    if (!HasSelection()) {
        // An anchor equal to the caret selects nothing; clearing it keeps a later caret move from
        // turning it into a selection.
        mHilitePos = -1;
        return;
    }
    int a = std::min(mCursorPos, mHilitePos), b = std::max(mCursorPos, mHilitePos);
    std::wstring next = mString;
    next.erase(size_t(a), size_t(b - a));
    // A refusal leaves text, caret and selection as they were.
    if (mListener && !mListener->AllowText(mId, next)) return;
    mString = next;
    mCursorPos = a;
    mHilitePos = -1;
    MarkDirty();
}

// Control characters and those the listener refuses are dropped one by one; the rest is then
// shortened from its end until it fits. With mMaxChars 5, text "abc" and the caret at 3, inserting
// "xyz" fails at six characters, then gives "abcxy" with the caret at 5.
bool EditWidget::InsertText(const std::wstring& text) {
    std::wstring accepted;
    for (wchar_t c : text)
        if (c >= 32 && (!mListener || mListener->AllowChar(mId, c))) accepted += c;
    if (accepted.empty()) return false;
    int a = mCursorPos, b = mCursorPos;
    if (HasSelection()) {
        a = std::min(mCursorPos, mHilitePos);
        b = std::max(mCursorPos, mHilitePos);
    }
    // The selection is removed from a copy, so its room counts towards the limits while a failed
    // insert still leaves it in place.
    std::wstring base = mString;
    base.erase(size_t(a), size_t(b - a));
    // Insert as much as fits, as a player typing would.
    while (!accepted.empty()) {
        std::wstring next = base;
        next.insert(size_t(a), accepted);
        if (Fits(next)) {
            // The listener is asked only about the longest version that fits; if it refuses, no
            // shorter one is tried.
            if (mListener && !mListener->AllowText(mId, next)) return false;
            mString = next;
            mCursorPos = a + int(accepted.size());
            mHilitePos = -1;
            MarkDirty();
            return true;
        }
        accepted.pop_back();
    }
    return false;
}

void EditWidget::Copy() {
    if (HasSelection() && !mPasswordChar) win::set_clipboard_text(GetSelection());
}

void EditWidget::Cut() {
    Copy();
    // A password field is left whole, because Copy puts nothing on the clipboard for it.
    if (!mPasswordChar) DeleteSelection();
}

void EditWidget::Paste() {
    std::wstring text = win::get_clipboard_text();
    // One line only.
    size_t nl = text.find_first_of(L"\r\n");
    if (nl != std::wstring::npos) text.resize(nl);
    InsertText(text);
}

void EditWidget::SelectAll() {
    mHilitePos = 0;
    mCursorPos = int(mString.size());
    MarkDirty();
}

// Compares x with the middle of each character from the first visible one on, so the left half
// gives the position before it and the right half the one after. For a character spanning 10 to 20
// the middle is 15, and x up to 16 returns its index.
int EditWidget::PositionAt(int x) const {
    int size = int(mString.size());
    for (int i = mLeftPos; i < size; ++i) {
        int left = TextWidth(mString.substr(size_t(mLeftPos), size_t(i - mLeftPos)));
        int right = TextWidth(mString.substr(size_t(mLeftPos), size_t(i + 1 - mLeftPos)));
        if (x - 2 < (left + right) / 2) return i;
    }
    return size;
}

void EditWidget::Update() {
    Widget::Update();
    if (mHasFocus) {
        // Falls back to 10 ms per update when there is no manager or frame time, which flips the
        // caret every 50 updates.
        mBlinkAcc += mWidgetManager && mWidgetManager->mFrameTimeMs > 0 ? mWidgetManager->mFrameTimeMs : 10;
        if (mBlinkAcc >= 500) {
            mBlinkAcc = 0;
            mShowCursor = !mShowCursor;
            MarkDirty();
        }
    }
}

void EditWidget::KeyDown(KeyCode key) {
    if (mListener && !mListener->AllowKey(mId, key)) return;
    bool shift = mWidgetManager && mWidgetManager->IsKeyDown(KEYCODE_SHIFT);
    int size = int(mString.size());
    // With Shift the anchor is set once, at the caret's old place, and then stays while the caret
    // moves: from 3, two steps left select 1 to 3. Without Shift the selection is dropped. The
    // caret is shown at once and its blink restarted, so it stays visible while moving.
    auto moveTo = [&](int pos) {
        if (shift) {
            if (mHilitePos < 0) mHilitePos = mCursorPos;
        } else {
            mHilitePos = -1;
        }
        mCursorPos = std::clamp(pos, 0, size);
        mShowCursor = true;
        mBlinkAcc = 0;
        MarkDirty();
    };
    switch (key) {
    case KEYCODE_LEFT: moveTo(mCursorPos - 1); break;
    case KEYCODE_RIGHT: moveTo(mCursorPos + 1); break;
    case KEYCODE_HOME: moveTo(0); break;
    case KEYCODE_END: moveTo(size); break;
    case KEYCODE_DELETE:
        if (HasSelection()) {
            DeleteSelection();
        } else if (mCursorPos < size) {
            std::wstring next = mString;
            next.erase(size_t(mCursorPos), 1);
            if (!mListener || mListener->AllowText(mId, next)) {
                mString = next;
                MarkDirty();
            }
        }
        break;
    default: break;
    }
}

// Enter, Backspace and the Ctrl shortcuts arrive here as control characters, so the AllowKey check
// in KeyDown doesn't stop them.
void EditWidget::KeyChar(wchar_t ch) {
    switch (ch) {
    case 13:
        if (mListener) mListener->EditWidgetText(mId, mString);
        return;
    case 8:
        if (HasSelection()) {
            DeleteSelection();
        } else if (mCursorPos > 0) {
            std::wstring next = mString;
            next.erase(size_t(mCursorPos - 1), 1);
            if (!mListener || mListener->AllowText(mId, next)) {
                mString = next;
                --mCursorPos;
                MarkDirty();
            }
        }
        return;
    case 1: SelectAll(); return;      // Ctrl+A
    case 3: Copy(); return;           // Ctrl+C
    case 22: Paste(); return;         // Ctrl+V
    case 24: Cut(); return;           // Ctrl+X
    default: break;
    }
    if (ch < 32 || ch == 127) return;
    InsertText(std::wstring(1, ch));
}

void EditWidget::MouseDown(int x, int /*y*/, int button, int clickCount) {
    if (button != 0) return;
    if (clickCount >= 2) {
        SelectAll();
        return;
    }
    int pos = PositionAt(x);
    bool shift = mWidgetManager && mWidgetManager->IsKeyDown(KEYCODE_SHIFT);
    if (shift) {
        if (mHilitePos < 0) mHilitePos = mCursorPos;
    } else {
        // Anchor and caret start at the same place, which selects nothing until a drag moves the
        // caret away.
        mHilitePos = pos;
    }
    mCursorPos = pos;
    mShowCursor = true;
    mBlinkAcc = 0;
    MarkDirty();
}

void EditWidget::MouseDrag(int x, int /*y*/) {
    if (mHilitePos < 0) mHilitePos = mCursorPos;
    mCursorPos = PositionAt(x);
    MarkDirty();
}

void EditWidget::GotFocus() {
    Widget::GotFocus();
    mShowCursor = true;
    mBlinkAcc = 0;
    MarkDirty();
}

void EditWidget::LostFocus() {
    Widget::LostFocus();
    mShowCursor = false;
    mHilitePos = -1;
    MarkDirty();
}

void EditWidget::Draw(Graphics* g) {
    g->SetColor(mColors[COLOR_BKG]);
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(mColors[COLOR_OUTLINE]);
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    if (!mFont) return;
    // Keep the caret in view.
    if (mCursorPos < mLeftPos) mLeftPos = mCursorPos;
    // Drops characters on the left until the text up to the caret fits the width less 4 pixels at
    // each side.
    while (mLeftPos < mCursorPos &&
           TextWidth(mString.substr(size_t(mLeftPos), size_t(mCursorPos - mLeftPos))) > mWidth - 8)
        ++mLeftPos;
    std::wstring shown = DisplayText().substr(size_t(std::min<int>(mLeftPos, int(mString.size()))));
    int baseline = (mHeight - mFont->GetHeight()) / 2 + mFont->GetAscent();
    g->SetFont(mFont.get());
    g->SetColor(mColors[COLOR_TEXT]);
    g->DrawString(shown, 4, baseline);
    if (HasSelection()) {
        // The part of the selection scrolled off to the left is cut away: with mLeftPos 3 and a
        // selection from 1 to 6, a is 0 and b is 3. The caret is at or right of mLeftPos by now,
        // so b can't be negative.
        int a = std::max(std::min(mCursorPos, mHilitePos), mLeftPos) - mLeftPos;
        int b = std::max(mCursorPos, mHilitePos) - mLeftPos;
        int x0 = 4 + TextWidth(shown.substr(0, size_t(a)));
        int x1 = 4 + TextWidth(shown.substr(0, size_t(b)));
        g->SetColor(mColors[COLOR_HILITE]);
        g->FillRect(x0, baseline - mFont->GetAscent(), x1 - x0, mFont->GetHeight());
        g->SetColor(mColors[COLOR_HILITE_TEXT]);
        // The selected part is drawn again over the highlight bar, which has covered the first
        // drawing.
        g->DrawString(shown.substr(size_t(a), size_t(b - a)), x0, baseline);
    }
    if (mHasFocus && mShowCursor) {
        int cx = 4 + TextWidth(shown.substr(0, size_t(mCursorPos - mLeftPos)));
        g->SetColor(mColors[COLOR_TEXT]);
        g->FillRect(cx, baseline - mFont->GetAscent(), 1, mFont->GetHeight());
    }
}

} // namespace Sexy
