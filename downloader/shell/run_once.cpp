#include "shell/run_once.h"

#include <cstring>

#include "platform/shell_services.h"
#include "platform/single_instance.h"

namespace qlm {
namespace {

constexpr std::size_t kBlockSize = 8;

platform::SharedBlock& Block() {
  static platform::SharedBlock block;
  return block;
}

std::uint32_t ReadField(std::size_t offset) {
  const std::uint8_t* p = Block().Data();
  if (!p) return 0;
  return static_cast<std::uint32_t>(p[offset]) | (static_cast<std::uint32_t>(p[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(p[offset + 2]) << 16) |
         (static_cast<std::uint32_t>(p[offset + 3]) << 24);
}

// Lowest byte first, as ReadField expects: 0x00012345 is stored as 45 23 01 00.
void WriteField(std::size_t offset, std::uint32_t v) {
  std::uint8_t* p = Block().Data();
  if (!p) return;
  for (int i = 0; i < 4; ++i) p[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::string InstanceBlockName() {
  constexpr std::string_view kVariable = "%QLM_INSTANCE_BLOCK%";
  const auto value = platform::ExpandEnvironmentText(kVariable);
  // Unset, the text stays as written.
  if (!value || value->empty() || *value == kVariable) return std::string(kInstanceBlockName);
  return *value;
}

void OpenInstanceBlock(std::string_view name) {
  const std::string chosen = name.empty() ? InstanceBlockName() : std::string(name);
  const auto result = Block().OpenOrCreate(chosen, kBlockSize);
  // Only the creator clears the fields; an existing block may already hold the handles of a
  // running instance.
  if (result == platform::SharedBlock::Result::Created) {
    WriteField(0, 0);
    WriteField(4, 0);
  }
}

bool ActivatePreviousInstance(platform::WindowId appWindow) {
  if (!Block().Data()) return false;
  const std::uint32_t stored = ReadField(0);
  if (stored == 0) {
    WriteField(0, platform::HandleToU32(appWindow));
    return false;
  }
  platform::SendRestoreCommand(platform::U32ToHandle(stored));
  // The second field is still 0 while the first instance has not registered its main window; then
  // only the restore command is sent.
  if (const std::uint32_t main = ReadField(4); main != 0)
    platform::RaiseWithoutMoving(platform::U32ToHandle(main));
  return true;
}

void RegisterMainWindow(platform::WindowId mainWindow) {
  WriteField(4, platform::HandleToU32(mainWindow));
}

void CloseInstanceBlock() {
  Block().Close();
}

void LeaveInstanceBlock(platform::WindowId appWindow) {
  if (ReadField(0) == platform::HandleToU32(appWindow)) {
    WriteField(4, 0);
    WriteField(0, 0);
  }
  CloseInstanceBlock();
}

std::uint32_t InstanceBlockAppWindow() {
  return ReadField(0);
}
std::uint32_t InstanceBlockMainWindow() {
  return ReadField(4);
}

}  // namespace qlm
