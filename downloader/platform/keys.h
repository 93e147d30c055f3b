// Key codes of keyboard events (the Windows virtual-key numbering, used by both backends).
#pragma once

namespace qlm::platform::keys {

// Gives names to the key numbers that OnKeyDown and OnKeyUp receive.
inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
// The Alt key in the Windows numbering.
inline constexpr int kMenu = 0x12;
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
// Page Up; kNext is Page Down.
inline constexpr int kPrior = 0x21;
inline constexpr int kNext = 0x22;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kDelete = 0x2E;
// Letter keys have the code of the capital letter, 0x41 being 'A', whether or not Shift is held;
// typed characters arrive through OnChar.
inline constexpr int kA = 0x41;
inline constexpr int kC = 0x43;
inline constexpr int kV = 0x56;
inline constexpr int kX = 0x58;
inline constexpr int kApps = 0x5D;  // the context-menu key
inline constexpr int kF4 = 0x73;
inline constexpr int kF10 = 0x79;

}  // namespace qlm::platform::keys
