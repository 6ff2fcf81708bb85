#include "orvex/brisvale/BVDialogControl.h"

namespace orvex::brisvale {

BVDialogControl::~BVDialogControl() = default;

void BVDialogControl::update(float seconds) {
    DialogControl::update(seconds);
    after_update(seconds);
}

} // namespace orvex::brisvale
