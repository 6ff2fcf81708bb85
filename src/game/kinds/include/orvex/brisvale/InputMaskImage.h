// The click shape of a clickable object: one bit per pixel of a picture,
// set where the picture is not fully transparent.
#pragma once

#include <sexy/Image.h>

#include <memory>
#include <vector>

namespace Sexy {
class MemoryImage;
}

namespace orvex::brisvale {

class InputMaskImage : public Sexy::Image {
public:
    InputMaskImage() = default;
    ~InputMaskImage() override;

    // The mask offers no pixel memory: the lock gets the rectangle, no
    // pixels and a pitch of 0.
    void do_lock(Lock& lock, const Sexy::Rect& rect, int mode) override;
    void do_unlock(Lock& lock) override;
    // Black, opaque where the bit is set; transparent elsewhere and outside.
    Sexy::Color do_get_pixel(int x, int y) override;

    // Takes the source's path and size and a bit for each pixel whose alpha
    // is not 0.
    void build(Sexy::Image& source);
    bool inside(int x, int y) const;
    // The mask as a picture: opaque black where set; empty without a size.
    std::shared_ptr<Sexy::MemoryImage> to_memory_image() const;

    const std::vector<bool>& mask() const { return mask_; }

private:
    std::vector<bool> mask_;
};

} // namespace orvex::brisvale
