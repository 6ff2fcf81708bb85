/*
 * Paints its area black, reports that no animation was started, and drops the children ahead of a
 * newly added one.
 */
#include "sexy/FlashWidget.h"

#include "sexy/Graphics.h"

namespace Sexy {

FlashWidget::FlashWidget(int id, FlashListener* listener) : mId(id), mListener(listener) {}

bool FlashWidget::StartAnimation(const std::string& /*file*/) { return false; }

void FlashWidget::Draw(Graphics* g) {
    g->SetColor(Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
}

// Adding the child that already leads the list removes nothing.
void FlashWidget::AddWidget(Widget* widget) {
    while (!mWidgets.empty() && mWidgets.front() != widget) RemoveWidget(mWidgets.front());
    Widget::AddWidget(widget);
}

} // namespace Sexy
