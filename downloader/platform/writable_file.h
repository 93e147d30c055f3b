// A file open for writing (the data file of a download): create or keep, write, seek,
// truncate, flush. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_failure.h"

namespace qlm::platform {

class WritableFile {
 public:
  enum class Mode : std::uint8_t {
    Truncate,  // create, or empty an existing file
    Keep,      // open an existing file as it is, or create it
  };
  WritableFile();
  ~WritableFile();  // closes
  WritableFile(const WritableFile&) = delete;
  WritableFile& operator=(const WritableFile&) = delete;

  bool Open(std::string_view path, Mode mode);  // false with Error() set
  bool IsOpen() const;
  bool Write(const char* data, std::size_t size);
  bool SeekTo(std::int64_t offset);
  bool Truncate(std::int64_t size);  // also moves the position there
  std::optional<std::int64_t> Size() const;
  bool Flush();
  void Close();
  const std::string& Error() const { return error_; }
  FileFailure Failure() const { return failure_; }  // of the last failed Open or Write
  const std::string& Path() const { return path_; }

  struct Impl;

 private:
  void NoteFailure(int systemError);  // Error() and Failure() of a failed call
  std::unique_ptr<Impl> impl_;
  std::string error_;
  FileFailure failure_ = FileFailure::None;
  std::string path_;
};

}  // namespace qlm::platform
