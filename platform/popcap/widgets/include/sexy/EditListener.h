#pragma once

#include <string>

#include "sexy/KeyCodes.h"

namespace Sexy {

// Reports and questions of edit widgets, by widget id.
class EditListener {
public:
    virtual ~EditListener() = default;
    // Enter was pressed.
    virtual void EditWidgetText(int /*id*/, const std::wstring& /*text*/) {}
    virtual bool AllowKey(int /*id*/, KeyCode /*key*/) { return true; }
    virtual bool AllowChar(int /*id*/, wchar_t /*ch*/) { return true; }
    // The whole text a change would leave.
    virtual bool AllowText(int /*id*/, const std::wstring& /*text*/) { return true; }
};

} // namespace Sexy
