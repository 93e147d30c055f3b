// Finding an icon on the desktop. The desktop's icons are the items of a list view
// ("SysListView32" inside "SHELLDLL_DefView") in Explorer's process; their texts and
// positions are read through buffers committed in that process.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "item_record.h"

namespace glimtip {

// The desktop's list view: of all top-level windows holding one, the last enumerated.
HWND FindDesktopListView();
// The upper-left corner of the first item labelled exactly `label` (case-sensitive).
std::optional<POINT> FindDesktopIcon(std::wstring_view label);

// A 32-bit process on 64-bit Windows (x64 or Itanium).
bool IsWow64On64BitWindows();
// The item-record layout the list view's process expects.
ItemLayout ItemLayoutOf(HANDLE listOwner);
// The item's text (at most 99 characters); "" when its process cannot be read.
std::wstring ReadItemText(HWND list, int index);
std::optional<POINT> ReadItemPosition(HWND list, int index);

}  // namespace glimtip
