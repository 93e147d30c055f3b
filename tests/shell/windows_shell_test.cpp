// What only the real Windows build can show: two processes and the instance block, the
// native delete of a read-only file, WOW64-aware existence tests, the version resource.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/files.h"
#include "platform/single_instance.h"
#include "platform/timer.h"
#include "platform/top_window.h"
#include "platform/ui_loop.h"
#include "shell/public_funs.h"
#include "shell/run_once.h"
#include "support/temp_dir.h"

namespace qlm {
namespace {

struct Child {
  PROCESS_INFORMATION pi{};
  bool started = false;
  explicit Child(const wchar_t* exe) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --from-test";
    started = CreateProcessW(exe, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                             &pi) != 0;
  }
  ~Child() {
    if (!started) return;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 9);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
};

std::wstring VelmoExe() {
  const std::string path = QLM_VELMO_EXE;
  return std::wstring(path.begin(), path.end());
}

// Pumps this thread's messages (a child's SendMessage needs them) until `done` or timeout.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  platform::Timer limit;
  bool timedOut = false;
  limit.Start(static_cast<std::uint32_t>(timeoutMs), false, [&] { timedOut = true; });
  platform::RunModalLoop([&] { return done() || timedOut; });
  return done();
}

TEST(SingleInstance, SecondProcessRestoresTheFirstAndEndsWithZero) {
  platform::Application app;
  std::atomic<int> restores{0};
  platform::SetApplicationRestoreHandler([&] { ++restores; });
  // A block of this test's own, which the second process inherits: a copy of the program
  // running meanwhile does not hold it.
  const std::wstring block = L"{QLM-instance-test-" + std::to_wstring(GetCurrentProcessId()) + L"}";
  ASSERT_TRUE(SetEnvironmentVariableW(L"QLM_INSTANCE_BLOCK", block.c_str()));
  struct Unset {
    ~Unset() { SetEnvironmentVariableW(L"QLM_INSTANCE_BLOCK", nullptr); }
  } unset;
  CloseInstanceBlock();
  OpenInstanceBlock();
  ASSERT_EQ(InstanceBlockAppWindow(), 0u);
  ASSERT_FALSE(ActivatePreviousInstance(platform::ApplicationWindow()));
  platform::TopWindow main({"Quillmar", {40, 40, 240, 140}}, nullptr);
  RegisterMainWindow(main.Id());

  Child second(VelmoExe().c_str());
  ASSERT_TRUE(second.started);
  std::atomic<bool> exited{false};
  std::thread waiter([&] {
    WaitForSingleObject(second.pi.hProcess, 60000);
    exited = true;
  });
  const bool ended = PumpUntil([&] { return exited.load(); }, 60000);
  waiter.join();
  ASSERT_TRUE(ended);
  DWORD code = 99;
  GetExitCodeProcess(second.pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(restores.load(), 1);
  EXPECT_EQ(main.Bounds(), (platform::Rect{40, 40, 240, 140}));
  CloseInstanceBlock();
}

TEST(SingleInstance, TheProgramClaimsTheBlockAndALaterStartEnds) {
  CloseInstanceBlock();
  Child first(VelmoExe().c_str());
  ASSERT_TRUE(first.started);
  // Wait until the program has claimed the block with its own application window.
  std::uint32_t claimed = 0;
  for (int i = 0; i < 200 && !claimed; ++i) {
    Sleep(100);
    OpenInstanceBlock();
    claimed = InstanceBlockAppWindow();
  }
  ASSERT_NE(claimed, 0u);
  DWORD owner = 0;
  GetWindowThreadProcessId(reinterpret_cast<HWND>(platform::U32ToHandle(claimed)), &owner);
  EXPECT_EQ(owner, first.pi.dwProcessId);

  Child second(VelmoExe().c_str());
  ASSERT_TRUE(second.started);
  ASSERT_EQ(WaitForSingleObject(second.pi.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(second.pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(WaitForSingleObject(first.pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseInstanceBlock();
}

TEST(WindowsFiles, ForceDeleteRemovesAReadOnlyFile) {
  test::TempDir dir;
  const std::string path = dir.File("locked.mp4");
  ASSERT_TRUE(WriteFileAtomic(path, "data"));
  const std::wstring w(path.begin(), path.end());
  ASSERT_TRUE(SetFileAttributesW(w.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(DeleteFileW(w.c_str()));  // the plain delete refuses
  EXPECT_TRUE(ForceDeleteFile(path));
  EXPECT_FALSE(FileExists(path));
}

TEST(WindowsFiles, NotepadIsFoundWithoutItsExtension) {
  EXPECT_TRUE(FileExistsEx(ExpandEnvText("%windir%\\notepad")));
  EXPECT_TRUE(FileExistsEx(ExpandEnvText("%windir%\\system32\\notepad.exe")));
  EXPECT_FALSE(FileExistsEx(ExpandEnvText("%windir%\\surely_no_such_program")));
}

TEST(WindowsFiles, TheProgramCarriesItsVersion) {
  TFixedFileInfo info;
  ReadFixedVersionInfo(QLM_VELMO_EXE, info);
  EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(info.dwFileVersionMS, 0x00010000u);  // 1.0
  EXPECT_EQ(info.dwFileType, 1u);                // an application

  TFixedFileInfo untouched;
  untouched.dwFileFlags = 77;
  test::TempDir dir;
  WriteFileAtomic(dir.File("plain.txt"), "no resources");
  ReadFixedVersionInfo(dir.File("plain.txt"), untouched);
  EXPECT_EQ(untouched.dwFileFlags, 77u);
  EXPECT_EQ(untouched.dwSignature, 0u);
}

}  // namespace
}  // namespace qlm
