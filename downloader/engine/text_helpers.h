// What the engine does to the texts it gets from the user and the video service: the video
// identifier of a watch address, response bytes to text, percent-decoding of a video-info
// answer, titles cleaned of entities, safe file names, numbers out of texts.
// None of them throws or crashes for any input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qlm {

// The longest address taken: longer texts name no video (a row, the saved list and every
// request stay bounded).
inline constexpr std::size_t kMaxAddressBytes = 2048;
// A character video identifiers are made of: an ASCII letter or digit, "-" or "_".
bool IsVideoIdChar(char c);
// The identifier after "http://" + VideoWebHost + "/watch?v=": the identifier's characters up
// to the first one that cannot be part of it (so "#t=42", "/" and "&..." are not), or "".
std::string ExtractVideoId(std::string_view url);
// The bytes up to the first zero byte, decoded from `codePage` (65001 = UTF-8; invalid
// sequences become U+FFFD; other code pages are read as the ANSI code page).
std::string DecodeText(std::string_view bytes, std::uint16_t codePage = 65001);
// Undoes percent-encoding the service's way, then drops ",\d{1,2}". The rule, pass by pass:
// take the first "%" and the (up to) two characters after it; replace every occurrence of
// those three in the text, left to right, by the character they encode ("%4 " gives \x04),
// or by nothing when they encode none; until no "%" is left. Computed without a pass over
// the whole text per token (url_decode_all.cpp), so any answer is decoded whole.
std::string UrlDecodeAll(std::string_view text);
// Bounds of the texts the service or a server hands us, so that a row shows them whole and
// the saved list always reads back: a title, an error text.
inline constexpr std::size_t kMaxTitleBytes = 512;
inline constexpr std::size_t kMaxErrorTextBytes = 512;
// Entities and line feeds out, the first " youtube;" out, blanks trimmed.
std::string CleanUpText(std::string_view text);
// Without \ / : * ? " < > | - ( ) . [ ]
std::string MakeSafeFileName(std::string_view text);
// The first run of digits once commas are gone, else the text without commas.
std::string ExtractNumber(std::string_view text);
// The Internet library's (then the system's) text of an error number, without trailing blanks
// and full stops; "" when none is known.
std::string InternetErrorText(std::int32_t code);
// True for an identifier made of what video identifiers are made of: letters, digits, "-" and
// "_" (1 to 64 of them). Anything else never reaches a request, a file or a saved list.
bool IsValidVideoId(std::string_view id);
// InternetErrorText, else the system's message for the number.
std::string NetworkErrorText(std::int32_t code);

}  // namespace qlm
