// Access keys in captions: "&" marks the letter that Alt reaches ("&Download", "Add &URL");
// "&&" stands for a plain "&". The letter is shown underlined while Alt is held.
#pragma once

#include <string>
#include <string_view>

namespace qlm::fw {

struct AccessKeyCaption {
  std::string shown;  // the caption as drawn, without the marks
  int keyAt = -1;     // byte offset in `shown` of the access key's character; -1: none
  char key = 0;       // the lower-case ASCII letter or digit, or 0
};

AccessKeyCaption ParseAccessKey(std::string_view caption);
// A caption that shows `text` as it stands (text from outside: its "&" are doubled).
std::string LiteralCaption(std::string_view text);
// What readers announce for it: "Alt+D"; empty for 0.
std::string AccessKeyShortcut(char key);

}  // namespace qlm::fw
