// CNG: a small owner per handle kind, then hashing and ECDSA verification.
#include "platform/system_crypto.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/win32/handle.h"
#include "platform/win32/long_path.h"

namespace qlm::platform {
namespace {

// Negative NTSTATUS values are warnings and errors; zero and positive ones count as success.
bool Ok(NTSTATUS s) {
  return s >= 0;
}

// The closers let unique_ptr own CNG handles. It skips the closer for a null pointer, so a failed
// open or create needs no special case.
struct AlgorithmCloser {
  void operator()(void* h) const { BCryptCloseAlgorithmProvider(h, 0); }
};
struct HashCloser {
  void operator()(void* h) const { BCryptDestroyHash(h); }
};
struct KeyCloser {
  void operator()(void* h) const { BCryptDestroyKey(h); }
};
using Algorithm = std::unique_ptr<void, AlgorithmCloser>;
using Hash = std::unique_ptr<void, HashCloser>;
using Key = std::unique_ptr<void, KeyCloser>;

Algorithm OpenAlgorithm(LPCWSTR id) {
  BCRYPT_ALG_HANDLE h = nullptr;
  return Algorithm(Ok(BCryptOpenAlgorithmProvider(&h, id, nullptr, 0)) ? h : nullptr);
}

// One SHA-256 computation fed in pieces.
class Sha256Hash {
 public:
  // A failure here is not reported at once: hash_ stays null, and Add and Finish then fail.
  Sha256Hash() : algorithm_(OpenAlgorithm(BCRYPT_SHA256_ALGORITHM)) {
    BCRYPT_HASH_HANDLE h = nullptr;
    if (algorithm_ && Ok(BCryptCreateHash(algorithm_.get(), &h, nullptr, 0, nullptr, 0, 0)))
      hash_.reset(h);
  }
  bool Add(const void* data, std::size_t size) {
    auto* p = static_cast<PUCHAR>(const_cast<void*>(data));
    while (hash_ && size > 0) {
      // CNG takes a 32-bit length, so large input goes in pieces of at most 1 GiB: 2.5 GiB becomes
      // 1, 1 and 0.5.
      const ULONG n = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
      if (!Ok(BCryptHashData(hash_.get(), p, n, 0))) return false;
      p += n;
      size -= n;
    }
    // Zero bytes succeed as long as the hash object exists.
    return hash_ != nullptr;
  }
  // Call this once, after the last Add: the hash object is not created as reusable, so finishing
  // ends it.
  std::optional<Sha256Digest> Finish() {
    Sha256Digest d{};
    if (!hash_ || !Ok(BCryptFinishHash(hash_.get(), d.data(), static_cast<ULONG>(d.size()), 0)))
      return std::nullopt;
    return d;
  }

 private:
  // Declared before hash_ so that it is destroyed after it; a hash must not outlive its provider.
  Algorithm algorithm_;
  Hash hash_;
};

}  // namespace

std::optional<Sha256Digest> Sha256Of(std::string_view bytes) {
  Sha256Hash hash;
  if (!hash.Add(bytes.data(), bytes.size())) return std::nullopt;
  return hash.Finish();
}

std::optional<Sha256Digest> Sha256OfFile(std::string_view path) {
  // Sharing is for reading only, so nobody can open the file for writing while it is being hashed.
  win32::UniqueHandle file(CreateFileW(win32::WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return std::nullopt;
  Sha256Hash hash;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    DWORD got = 0;
    // A read error gives no digest at all, never one of the part read so far.
    if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
      return std::nullopt;
    // A successful read of zero bytes is the end of the file; an empty file therefore yields the
    // digest of no data.
    if (got == 0) break;
    if (!hash.Add(buffer.data(), got)) return std::nullopt;
  }
  return hash.Finish();
}

// The key is the raw X and Y coordinates, the signature the raw r and s, 32 bytes each and without
// DER wrapping. False covers a failed setup or key import as well as a signature that does not
// match.
bool VerifyP256Sha256(std::span<const std::uint8_t, 64> publicKey, std::string_view data,
                      std::span<const std::uint8_t, 64> signature) {
  auto digest = Sha256Of(data);
  const Algorithm ecdsa = OpenAlgorithm(BCRYPT_ECDSA_P256_ALGORITHM);
  if (!digest || !ecdsa) return false;
  // CNG wants an 8-byte header followed directly by X and Y, 72 bytes in all; 32 in the header is
  // the length of one coordinate.
  std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + publicKey.size());
  BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
  std::memcpy(blob.data(), &header, sizeof header);
  std::memcpy(blob.data() + sizeof header, publicKey.data(), publicKey.size());
  BCRYPT_KEY_HANDLE h = nullptr;
  if (!Ok(BCryptImportKeyPair(ecdsa.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &h, blob.data(),
                              static_cast<ULONG>(blob.size()), 0)))
    return false;
  // Declared after ecdsa, so the key is destroyed before its provider closes.
  const Key key(h);
  // The call takes a pointer to non-const bytes, hence a copy of the read-only signature.
  std::array<UCHAR, 64> sig{};
  std::copy(signature.begin(), signature.end(), sig.begin());
  // The signature is checked against the digest, not the data, and only a status of exactly zero
  // passes.
  return BCryptVerifySignature(key.get(), nullptr, digest->data(),
                               static_cast<ULONG>(digest->size()), sig.data(),
                               static_cast<ULONG>(sig.size()), 0) == 0;
}

}  // namespace qlm::platform
