// A list of text lines stored in a file with a chosen encoding and line end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace qlm {

class StringList {
 public:
  std::vector<std::string> lines;  // UTF-8

  // Reads by byte-order mark (ANSI when there is none). CR LF, LF and CR all end a line;
  // a final line end does not add an empty line. Returns false when it cannot be read.
  bool Load(std::string_view path);
  void SetText(std::string_view utf8);
  // Joins the lines, each ended by `lineEnd`.
  std::string Text(std::string_view lineEnd = "\r\n") const;
  // Written atomically.
  bool Save(std::string_view path, TextEncoding encoding = TextEncoding::Utf16LE,
            std::string_view lineEnd = "\r\n") const;

  TextEncoding LoadedEncoding() const { return loadedEncoding_; }

 private:
  TextEncoding loadedEncoding_ = TextEncoding::Ansi;
};

}  // namespace qlm
