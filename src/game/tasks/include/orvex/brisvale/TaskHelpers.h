// Helpers the task and inventory objects share.
#pragma once

#include <string>

namespace orvex::brisvale {

// The skin's text of the key (the key itself without a skin).
std::wstring skin_text(const std::string& key);

} // namespace orvex::brisvale
