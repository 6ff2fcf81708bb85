// An image-link view: a rectangle of another picture, without bits of its own.
#pragma once

#include <sexy/MemoryImage.h>

#include <memory>

namespace design_tools_test {

inline std::shared_ptr<Sexy::MemoryImage> view_of(std::shared_ptr<Sexy::Image> picture, int x, int y, int w, int h) {
    auto view = std::make_shared<Sexy::MemoryImage>();
    view->SetParent(std::move(picture), x, y);
    view->mWidth = w;
    view->mHeight = h;
    return view;
}

} // namespace design_tools_test
