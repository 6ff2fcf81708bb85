#pragma once
// The software cursor: a picture centred on the cursor position.

#include "sexy/BaseCursorDrawer.h"

#include <memory>

namespace Sexy {

class Image;

class CursorImageDrawer : public BaseCursorDrawer {
public:
    explicit CursorImageDrawer(std::shared_ptr<Image> image);
    ~CursorImageDrawer() override;

    // Draws the picture with its top-left corner at (x - width / 2, y - height / 2).
    void draw(Graphics* g, int x, int y) override;

    const std::shared_ptr<Image>& image() const { return mImage; }

private:
    std::shared_ptr<Image> mImage;
};

} // namespace Sexy
