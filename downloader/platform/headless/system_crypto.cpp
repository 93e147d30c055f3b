// libcrypto in place of CNG, for the native build: the same checks on the same inputs.
#include "platform/system_crypto.h"

#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <fstream>
#include <memory>
#include <vector>

namespace qlm::platform {
namespace {

// One deleter overloaded by pointer type, so Owned<T> picks the matching libcrypto free function
// at compile time and stores nothing besides the pointer.
struct Free {
  void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(ECDSA_SIG* p) const { ECDSA_SIG_free(p); }
  void operator()(BIGNUM* p) const { BN_free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Free>;

class Sha256Hash {
 public:
  // A context that can't be initialised is dropped at once, so a null ctx_ is the one sign of
  // failure that Add and Finish have to test.
  Sha256Hash() : ctx_(EVP_MD_CTX_new()) {
    if (ctx_ && EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1) ctx_.reset();
  }
  bool Add(const void* data, std::size_t size) {
    return ctx_ && EVP_DigestUpdate(ctx_.get(), data, size) == 1;
  }
  // Finalising ends the computation, so Finish is called once, after the last Add.
  std::optional<Sha256Digest> Finish() {
    Sha256Digest d{};
    unsigned n = 0;
    if (!ctx_ || EVP_DigestFinal_ex(ctx_.get(), d.data(), &n) != 1 || n != d.size())
      return std::nullopt;
    return d;
  }

 private:
  Owned<EVP_MD_CTX> ctx_;
};

// The X.509 SubjectPublicKeyInfo prefix of an uncompressed P-256 point.
constexpr unsigned char kP256InfoPrefix[] = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48,
                                             0xce, 0x3d, 0x02, 0x01, 0x06, 0x08, 0x2a, 0x86, 0x48,
                                             0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00, 0x04};

}  // namespace

std::optional<Sha256Digest> Sha256Of(std::string_view bytes) {
  Sha256Hash hash;
  if (!hash.Add(bytes.data(), bytes.size())) return std::nullopt;
  return hash.Finish();
}

std::optional<Sha256Digest> Sha256OfFile(std::string_view path) {
  std::ifstream in{std::string(path), std::ios::binary};
  if (!in) return std::nullopt;
  Sha256Hash hash;
  std::vector<char> buffer(1 << 20);
  // The read that meets the end of the file sets failbit and stops the loop, but its gcount()
  // bytes are still hashed first. A file of 2.5 MiB is taken as 1, 1 and 0.5 MiB.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // Only bad() means a read error here; failbit alone is the ordinary end of the file.
    if (in.bad()) return std::nullopt;
    if (!hash.Add(buffer.data(), static_cast<std::size_t>(in.gcount()))) return std::nullopt;
  }
  return hash.Finish();
}

bool VerifyP256Sha256(std::span<const std::uint8_t, 64> publicKey, std::string_view data,
                      std::span<const std::uint8_t, 64> signature) {
  // The key comes as bare coordinates, while d2i_PUBKEY parses a whole SubjectPublicKeyInfo: 27
  // prefix bytes and 64 key bytes make 91.
  std::vector<unsigned char> info(std::begin(kP256InfoPrefix), std::end(kP256InfoPrefix));
  info.insert(info.end(), publicKey.begin(), publicKey.end());
  // d2i_PUBKEY moves the pointer it is given past what it parsed, so it gets this copy.
  const unsigned char* p = info.data();
  const Owned<EVP_PKEY> key(d2i_PUBKEY(nullptr, &p, static_cast<long>(info.size())));
  const Owned<ECDSA_SIG> sig(ECDSA_SIG_new());
  if (!key || !sig) return false;
  BIGNUM* r = BN_bin2bn(signature.data(), 32, nullptr);
  BIGNUM* s = BN_bin2bn(signature.data() + 32, 32, nullptr);
  // On success the signature object takes over r and s, and freeing them here as well would be a
  // double free. On failure they still belong to this function; BN_free accepts null.
  if (!r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
    BN_free(r);
    BN_free(s);
    return false;
  }
  // EVP_DigestVerify expects a DER signature, not the raw r‖s. With a null der, i2d_ECDSA_SIG
  // allocates the buffer itself, and its size varies with the leading bits of r and s.
  unsigned char* der = nullptr;
  const int derSize = i2d_ECDSA_SIG(sig.get(), &der);
  if (derSize <= 0) return false;
  const std::unique_ptr<unsigned char, void (*)(void*)> derOwner(der,
                                                                 [](void* q) { OPENSSL_free(q); });
  const Owned<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
  // The result is compared with 1 because a verification error can be negative, which would count
  // as true in a plain test.
  return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), der, static_cast<std::size_t>(derSize),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

}  // namespace qlm::platform
