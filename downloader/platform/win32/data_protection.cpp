/*
 * Encrypts and decrypts byte strings with the Windows data protection API under the current user's
 * key. Inputs are passed without copying, while outputs arrive in system memory that LocalBlob
 * frees after Bytes has copied it, so the returned string stands on its own. A failed call gives
 * nullopt.
 */
#include "platform/data_protection.h"

#include <windows.h>
#include <wincrypt.h>

namespace qlm::platform {
namespace {

// Output blobs of the protection calls belong to LocalFree.
class LocalBlob {
 public:
  DATA_BLOB blob{};
  LocalBlob() = default;
  ~LocalBlob() {
    if (blob.pbData) LocalFree(blob.pbData);
  }
  LocalBlob(const LocalBlob&) = delete;
  LocalBlob& operator=(const LocalBlob&) = delete;
  std::string Bytes() const {
    return std::string(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
  }
};

// Borrows the bytes, which must outlive the call; the cast is needed because DATA_BLOB has no
// const form.
DATA_BLOB InputBlob(std::string_view bytes) {
  return {static_cast<DWORD>(bytes.size()),
          reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

}  // namespace

std::optional<std::string> ProtectForUser(std::string_view secret) {
  DATA_BLOB in = InputBlob(secret);
  LocalBlob out;
  if (!CryptProtectData(&in, L"Quillmar", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                        &out.blob))
    return std::nullopt;
  return out.Bytes();
}

std::optional<std::string> UnprotectForUser(std::string_view blob) {
  if (blob.empty()) return std::nullopt;
  DATA_BLOB in = InputBlob(blob);
  LocalBlob out;
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out.blob))
    return std::nullopt;
  return out.Bytes();
}

}  // namespace qlm::platform
