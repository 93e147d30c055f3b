/*
 * Loads a text file into UTF-8 lines and writes them back, leaving byte-order marks and code pages
 * to the text functions.
 */
#include "base/string_list.h"

#include "base/files.h"

namespace qlm {

bool StringList::Load(std::string_view path) {
  // Emptied before the read, so a failed load leaves no old lines; loadedEncoding_ then keeps its
  // earlier value.
  lines.clear();
  const auto bytes = ReadFileBytes(path);
  if (!bytes) return false;
  DecodedText decoded = DecodeBytes(*bytes, TextEncoding::Ansi);
  loadedEncoding_ = decoded.encoding;
  SetText(decoded.text);
  return true;
}

void StringList::SetText(std::string_view text) {
  lines.clear();
  for (std::string_view line : SplitLines(text)) lines.emplace_back(line);
}

std::string StringList::Text(std::string_view lineEnd) const {
  std::string out;
  for (const std::string& l : lines) {
    out += l;
    out += lineEnd;
  }
  return out;
}

bool StringList::Save(std::string_view path, TextEncoding encoding,
                      std::string_view lineEnd) const {
  return WriteFileAtomic(path, EncodeText(Text(lineEnd), encoding));
}

}  // namespace qlm
