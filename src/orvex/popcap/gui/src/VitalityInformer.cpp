/*
 * Lets a token learn that its informer is gone through a counted heap cell they share; whichever
 * side drops the last reference deletes the cell.
 */
#include "orvex/VitalityInformer.h"

namespace orvex {

VitalityInformer::~VitalityInformer() {
    if (!cell_) return;
    cell_->alive = false;
    if (--cell_->references <= 0) delete cell_;
}

VitalityToken VitalityInformer::token() {
    if (!cell_) {
        cell_ = new Cell;
        // One reference is the informer's own, the other the new token's.
        cell_->references = 2;
    } else {
        ++cell_->references;
    }
    return VitalityToken(this, cell_);
}

VitalityToken::VitalityToken(const VitalityToken& other) {
    if (!other.alive()) return;
    informer_ = other.informer_;
    cell_ = other.cell_;
    ++cell_->references;
}

void VitalityToken::release() {
    if (cell_ && --cell_->references <= 0) delete cell_;
    cell_ = nullptr;
    informer_ = nullptr;
}

} // namespace orvex
