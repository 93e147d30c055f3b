// A fresh folder under the system's temp folder, removed with everything in it at the end.
#pragma once

#include <string>
#include <string_view>

namespace qlm::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }  // ends without a separator
  // Path() + separator + name.
  std::string File(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace qlm::test
