// Asking the feed whether a newer version exists, fail-closed: the feed and its detached
// signature (the feed's address + ".sig", DER ECDSA P-256 over SHA-256 of the feed's exact
// bytes) are fetched with caps, the signature is checked against the program's built-in keys
// before a byte of the feed is parsed, and a version that is not newer than the running one
// is never offered, signed or not. Blocking: runs on a worker thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_client.h"
#include "update/update_feed.h"
#include "update/version_number.h"

namespace qlm::update {

using PublicKey = std::array<std::uint8_t, 64>;  // a P-256 point's X‖Y

// Keys stored back to back as DER SubjectPublicKeyInfo of P-256 (91 bytes each); reading
// stops at the first piece that is not one.
std::vector<PublicKey> ParsePublicKeys(std::string_view bytes);
// The reason a box gives for an answer other than 200, in the program's own words: the
// server's reason phrase (any text it likes) is never shown.
std::string ServerAnswered(int status);
// The keys compiled into the program (resource UPDATE_KEYS).
std::vector<PublicKey> BuiltInUpdateKeys();

std::string SignatureAddress(std::string_view feedUrl);

enum class CheckOutcome : std::uint8_t {
  UpToDate,     // the signed feed offers nothing newer
  Available,    // the signed feed offers a newer version: `feed`
  NotVerified,  // a signature missing, malformed or made with another key
  OutOfDate,    // a signed feed past its expiry: served again long after it was signed
  Failed,       // no feed: bad address, unreachable, an error status, too large, unreadable
};

struct UpdateCheckResult {
  CheckOutcome outcome = CheckOutcome::Failed;
  UpdateFeed feed;     // set for UpToDate and Available
  std::string reason;  // for Failed (the client's text, or what was wrong with the feed)
};

struct UpdateCheckSetup {
  std::string feedUrl;
  net::ProxySettings proxy;
  std::string userAgent{net::kDefaultUserAgent};
  VersionNumber running;
  std::vector<PublicKey> keys;
  const std::atomic<int>* stop = nullptr;  // non-zero: no further request
  // The whole check (feed and signature) ends by then, and a feed slower than a trickle fails
  // early: a server that drips its answer cannot hold the check for hours.
  int deadlineSeconds = 60;
  // What the feed's dates are measured against (UTC seconds since 1970); 0: the system clock.
  std::int64_t nowSeconds = 0;
};

// The signature check alone: true when one of `keys` made `derSignature` over `feed`.
bool FeedSignedBy(std::string_view feed, std::string_view derSignature,
                  const std::vector<PublicKey>& keys);

UpdateCheckResult CheckForUpdate(net::HttpClient& client, const UpdateCheckSetup& setup);

}  // namespace qlm::update
