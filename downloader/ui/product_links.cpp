/*
 * Fills the set of product addresses from the "Links" section, giving a built-in default with each
 * key; the values come back in the order of the struct's fields, which the braces rely on.
 */
#include "ui/product_links.h"

namespace qlm::ui {

ProductLinks ReadProductLinks(const IniFile& c) {
  const auto read = [&c](const char* key, const char* fallback) {
    return c.ReadString("Links", key, fallback);
  };
  return {read("HelpPage", "https://quillmar.example/help/"),
          read("MakerSite", "https://quillmar.example/"),
          read("LanguagePage", "https://quillmar.example/translate/"),
          read("SocialLike", "https://quillmar.example/like/"),
          read("SocialFollow", "https://quillmar.example/follow/"),
          read("SupportMail", "support@quillmar.example")};
}

}  // namespace qlm::ui
