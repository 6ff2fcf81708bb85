// Liveness cells: an object derived from VitalityInformer hands out tokens
// that keep answering, after the object is gone, that it is gone.
#pragma once

#include <utility>

namespace orvex {

class VitalityToken;

class VitalityInformer {
public:
    VitalityInformer() = default;
    VitalityInformer(const VitalityInformer&) = delete;
    VitalityInformer& operator=(const VitalityInformer&) = delete;
    ~VitalityInformer();

    VitalityToken token();

private:
    friend class VitalityToken;
    struct Cell {
        int references = 0;
        bool alive = true;
    };
    Cell* cell_ = nullptr;
};

class VitalityToken {
public:
    VitalityToken() = default;
    VitalityToken(const VitalityToken& other);
    VitalityToken(VitalityToken&& other) noexcept : informer_(other.informer_), cell_(other.cell_) {
        other.informer_ = nullptr;
        other.cell_ = nullptr;
    }
    VitalityToken& operator=(VitalityToken other) noexcept {
        std::swap(informer_, other.informer_);
        std::swap(cell_, other.cell_);
        return *this;
    }
    ~VitalityToken() { release(); }

    bool alive() const { return cell_ && cell_->alive; }
    explicit operator bool() const { return alive(); }
    // The informer while it is alive, null otherwise.
    VitalityInformer* informer() const { return alive() ? informer_ : nullptr; }

private:
    friend class VitalityInformer;
    VitalityToken(VitalityInformer* informer, VitalityInformer::Cell* cell) : informer_(informer), cell_(cell) {}
    void release();

    VitalityInformer* informer_ = nullptr;
    VitalityInformer::Cell* cell_ = nullptr;
};

} // namespace orvex
