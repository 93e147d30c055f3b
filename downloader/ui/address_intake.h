// Watch addresses that come from outside the window: a copied text, a drop, the command line
// and a second start's hand-off. Every source goes through the same extraction, so each
// address passes the same URL test as one typed into the Add-URL box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlm::ui {

// Longer texts are not searched (a copied document, not an address).
inline constexpr std::size_t kMaxIntakeBytes = 64 * 1024;
// WM_COPYDATA kind of a second start's addresses ("QLMU").
inline constexpr std::uint32_t kAddressHandOffKind = 0x514C4D55;

// Each watch address in `text`, in order and without repeats: "http://" + the web host (as
// written) + "/watch?v=" (any case) + an identifier of at least one of its characters, to
// the next blank of any kind, control or format character, quote or angle bracket, without
// trailing sentence punctuation. None when the text is longer than kMaxIntakeBytes; an address
// longer than kMaxAddressBytes is left out (and `tooLong`, when given, set).
std::vector<std::string> ExtractWatchUrls(std::string_view text, bool* tooLong = nullptr);
// The same, appended to `into` where it does not hold them yet.
void AppendWatchUrls(std::string_view text, std::vector<std::string>& into,
                     bool* tooLong = nullptr);

// The address of an Internet shortcut (".url" file): "URL=" in [InternetShortcut]; empty
// when it has none.
std::string InternetShortcutUrl(std::string_view fileText);

// A second start's arguments for the running one, which finds the addresses in them (as the
// first start does in its own): each argument that fits in kMaxIntakeBytes whole on a line,
// control characters as line breaks; an argument too long to fit is left out, not the rest.
std::string HandOffText(const std::vector<std::string>& arguments);

}  // namespace qlm::ui
