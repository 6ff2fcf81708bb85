#include "orvex/brisvale/BVDialogControl.h"

namespace orvex::brisvale {

BVDialogControl::~BVDialogControl() = default;

} // namespace orvex::brisvale
