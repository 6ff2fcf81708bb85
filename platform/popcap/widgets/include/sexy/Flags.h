#pragma once
// Widget flags and the modifiers that add and remove them.

namespace Sexy {

enum WidgetFlags : int {
    WIDGETFLAGS_UPDATE = 1,
    WIDGETFLAGS_MARK_DIRTY = 2,
    WIDGETFLAGS_DRAW = 4,
    WIDGETFLAGS_CLIP = 8,
    WIDGETFLAGS_ALLOW_MOUSE = 16,
    WIDGETFLAGS_ALLOW_FOCUS = 32,
};

struct FlagsMod {
    int mAddFlags = 0;
    int mRemoveFlags = 0;
};

inline int GetModFlags(int flags, const FlagsMod& mod) {
    return (flags | mod.mAddFlags) & ~mod.mRemoveFlags;
}

// Flags in force while a tree is walked: widgets at or above the base modal
// widget use the over-flags, those beneath it the under-flags.
struct ModalFlags {
    int mOverFlags = 0;
    int mUnderFlags = 0;
    bool mIsOver = true;

    int GetFlags() const { return mIsOver ? mOverFlags : mUnderFlags; }
};

} // namespace Sexy
