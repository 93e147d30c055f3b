// The product's own addresses (help page, home page, translations page, social pages, support
// mail): settings with defaults, read from the "Links" section of "config.ini".
#pragma once

#include <string>

#include "base/ini_file.h"

namespace qlm::ui {

struct ProductLinks {
  std::string helpPage;
  std::string makerSite;
  std::string languagePage;
  std::string socialLike;
  std::string socialFollow;
  std::string supportMail;
};

ProductLinks ReadProductLinks(const IniFile& config);

}  // namespace qlm::ui
