/*
 * Centres a shared image on the cursor position by taking half its size off each coordinate;
 * without a graphics context or image it draws nothing.
 */
#include "d3d/framework/CursorImageDrawer.h"

#include "sexy/Graphics.h"

namespace Sexy {

CursorImageDrawer::CursorImageDrawer(std::shared_ptr<Image> image) : mImage(std::move(image)) {}

CursorImageDrawer::~CursorImageDrawer() = default;

void CursorImageDrawer::draw(Graphics* g, int x, int y) {
    if (!g || !mImage) return;
    g->DrawImage(mImage.get(), x - mImage->GetWidth() / 2, y - mImage->GetHeight() / 2);
}

} // namespace Sexy
