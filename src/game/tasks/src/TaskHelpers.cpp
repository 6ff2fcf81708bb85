#include "orvex/brisvale/TaskHelpers.h"

#include <m/text.h>
#include <orvex/popcap/Skin.h>

namespace orvex::brisvale {

std::wstring skin_text(const std::string& key) {
    popcap::Skin* skin = popcap::skin();
    return skin ? skin->text(key) : widen(key, code_page_utf8);
}

} // namespace orvex::brisvale
