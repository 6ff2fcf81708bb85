#pragma once
// While it lives, purged memory images keep their pixels as a plain copy
// (the memory image hooks' packing and unpacking), so tests can purge
// pictures without the graphics back end's coder.

#include "sexy/MemoryImage.h"

#include <cstring>

namespace test_kit {

class CopyingImageCoder {
public:
    CopyingImageCoder() {
        Sexy::MemoryImageHooks hooks;
        hooks.pack_bits = [](Sexy::MemoryImage* image) {
            const std::size_t size = std::size_t(image->mWidth) * std::size_t(image->mHeight) * 4;
            image->mPackedBits = new std::uint8_t[size];
            std::memcpy(image->mPackedBits, image->mBits, size);
            image->mPackedSize = size;
            return true;
        };
        hooks.unpack_bits = [](Sexy::MemoryImage* image, std::uint32_t* dest) {
            std::memcpy(dest, image->mPackedBits, image->mPackedSize);
            return true;
        };
        Sexy::set_memory_image_hooks(std::move(hooks));
    }
    ~CopyingImageCoder() { Sexy::set_memory_image_hooks({}); }
    CopyingImageCoder(const CopyingImageCoder&) = delete;
    CopyingImageCoder& operator=(const CopyingImageCoder&) = delete;
};

} // namespace test_kit
