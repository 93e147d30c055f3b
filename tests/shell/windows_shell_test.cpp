// What only the real Windows build can show: two processes and the instance block, the
// native delete of a read-only file, WOW64-aware existence tests, the version resource, the
// manifest and the DPI awareness it gives.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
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

// Waits (up to 20 s) until a started program has claimed the instance block with its own
// application window; that window, or 0.
std::uint32_t WaitForClaim() {
  std::uint32_t claimed = 0;
  for (int i = 0; i < 200 && !claimed; ++i) {
    Sleep(100);
    OpenInstanceBlock();
    claimed = InstanceBlockAppWindow();
  }
  return claimed;
}

TEST(SingleInstance, TheProgramClaimsTheBlockAndALaterStartEnds) {
  CloseInstanceBlock();
  Child first(VelmoExe().c_str());
  ASSERT_TRUE(first.started);
  const std::uint32_t claimed = WaitForClaim();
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

TEST(DisplayScale, TheProgramSaysItDrawsForEveryScreenItself) {
  CloseInstanceBlock();
  Child program(VelmoExe().c_str());
  ASSERT_TRUE(program.started);
  const std::uint32_t claimed = WaitForClaim();
  ASSERT_NE(claimed, 0u);
  // Its windows are per-monitor aware (the manifest's PerMonitorV2): the system does not
  // stretch them. (Wine 8 reports every process so, manifest or not: there this checks the
  // query; the manifest test below is the one a build without the manifest fails.)
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  using WindowContextFn = HANDLE(WINAPI*)(HWND);
  using AwarenessFn = int(WINAPI*)(HANDLE);
  const auto windowContext = reinterpret_cast<WindowContextFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
  const auto awareness = reinterpret_cast<AwarenessFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  ASSERT_TRUE(windowContext && awareness);
  const HWND window = reinterpret_cast<HWND>(platform::U32ToHandle(claimed));
  EXPECT_EQ(awareness(windowContext(window)), 2);  // DPI_AWARENESS_PER_MONITOR_AWARE
  CloseInstanceBlock();
}

// The application manifest (resource 1 of type RT_MANIFEST) of an exe, or nothing.
std::string ManifestOf(const char* exe) {
  const std::wstring path(exe, exe + std::strlen(exe));
  HMODULE image = LoadLibraryExW(path.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!image) return {};
  std::string text;
  if (HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)))
    if (HGLOBAL loaded = LoadResource(image, found))
      text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(image, found));
  FreeLibrary(image);
  return text;
}

TEST(DisplayScale, BothProgramsCarryTheirManifest) {
  const struct {
    const char* exe;
    const char* name;
  } programs[] = {{QLM_VELMO_EXE, "Quillmar.VelmoDownloader"},
                  {QLM_GLIMTIP_EXE, "Quillmar.Glimtip"}};
  for (const auto& p : programs) {
    SCOPED_TRACE(p.exe);
    const std::string manifest = ManifestOf(p.exe);
    ASSERT_FALSE(manifest.empty());
    for (const char* part : {
             p.name, ">PerMonitorV2, PerMonitor</dpiAwareness>", ">true/pm</dpiAware>",
             ">true</longPathAware>", "Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
             "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
             "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
         })
      EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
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
