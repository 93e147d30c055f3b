/*
 * Runs one update check from request to verdict. CheckForUpdate fetches the feed, then its
 * signature, both through Fetch and against one shared deadline. The signature is verified over
 * the feed's bytes as received, and only then is the feed parsed, its dates judged and its version
 * compared with the running one. The result starts out as Failed, so an early return needs to set
 * no more than the reason.
 */
#include "update/update_check.h"

#include <algorithm>
#include <chrono>

#include "shell/public_funs.h"
#include "platform/resources.h"
#include "platform/system_crypto.h"
#include "update/der_signature.h"

namespace qlm::update {
namespace {

// One capped request; nullopt with `reason` set when it gives no 200 answer.
std::optional<std::string> Fetch(net::HttpClient& client, const UpdateCheckSetup& setup,
                                 std::string url, std::size_t cap,
                                 std::chrono::steady_clock::time_point deadline,
                                 std::string& reason) {
  // Rounded up because the client takes whole seconds: 0.4 s left becomes 1, where cutting it off
  // would give 0 and end the check early. The second request gets what the first one left over.
  const auto left =
      std::chrono::ceil<std::chrono::seconds>(deadline - std::chrono::steady_clock::now()).count();
  if (left <= 0) {
    reason = "the update server did not answer in time";
    return std::nullopt;
  }
  net::HttpRequest request;
  request.totalSeconds = static_cast<long>(left);
  request.minBytesPerSecond = 256;
  request.url = std::move(url);
  request.proxy = setup.proxy;
  request.userAgent = setup.userAgent;
  request.maxBodyBytes = static_cast<std::int64_t>(cap);
  request.connectTimeoutSeconds = 20;
  request.stallSeconds = 20;
  net::HttpResponse response = client.Perform(request);
  // A failed request is sorted out before the status is read, and its reason is the client's own
  // text.
  if (response.failed) {
    reason = response.reason;
    return std::nullopt;
  }
  if (response.status != 200) {
    reason = ServerAnswered(response.status);  // its own words never reach a box
    return std::nullopt;
  }
  return std::move(response.body);
}

}  // namespace

std::string ServerAnswered(int status) {
  return "the update server answered " + std::to_string(status);
}

// The prefix's length is given explicitly because it contains a zero byte, at which a plain
// literal would end. Each key takes 27 + 64 = 91 bytes, so 182 bytes give two keys; a shorter or
// different tail is ignored without an error.
std::vector<PublicKey> ParsePublicKeys(std::string_view bytes) {
  // DER SubjectPublicKeyInfo of a P-256 key, uncompressed point: a fixed prefix, then X‖Y.
  static constexpr std::string_view kPrefix{
      "\x30\x59\x30\x13\x06\x07\x2a\x86\x48\xce\x3d\x02\x01\x06"
      "\x08\x2a\x86\x48\xce\x3d\x03\x01\x07\x03\x42\x00\x04",
      27};
  std::vector<PublicKey> keys;
  while (bytes.size() >= kPrefix.size() + 64 && bytes.starts_with(kPrefix)) {
    PublicKey k{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kPrefix.size(), 64,
                k.begin());
    keys.push_back(k);
    bytes.remove_prefix(kPrefix.size() + 64);
  }
  return keys;
}

// Without the resource the list is empty, and FeedSignedBy then accepts no feed at all.
std::vector<PublicKey> BuiltInUpdateKeys() {
  const auto bytes = platform::ResourceBytes("UPDATE_KEYS");
  return bytes ? ParsePublicKeys(*bytes) : std::vector<PublicKey>{};
}

std::string SignatureAddress(std::string_view feedUrl) {
  return std::string(feedUrl) + ".sig";
}

bool FeedSignedBy(std::string_view feed, std::string_view derSignature,
                  const std::vector<PublicKey>& keys) {
  // The DER form is turned into the raw one that the verifier takes; a signature that does not
  // convert counts as not matching. One matching key is enough, so feeds signed with different
  // listed keys can all pass.
  const auto raw = RawSignatureFromDer(derSignature);
  if (!raw) return false;
  return std::any_of(keys.begin(), keys.end(), [&](const PublicKey& key) {
    return platform::VerifyP256Sha256(key, feed, *raw);
  });
}

UpdateCheckResult CheckForUpdate(net::HttpClient& client, const UpdateCheckSetup& setup) {
  UpdateCheckResult result;
  if (!IsWebAddress(setup.feedUrl)) {
    result.reason = "the feed address is not an http(s) address";
    return result;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(setup.deadlineSeconds);
  const auto feed = Fetch(client, setup, setup.feedUrl, kMaxFeedBytes, deadline, result.reason);
  if (!feed) return result;
  // The stop flag is looked at between the two requests; this function does not interrupt one that
  // is under way.
  if (setup.stop && setup.stop->load() != 0) {
    result.reason = "cancelled";
    return result;
  }
  const auto signature = Fetch(client, setup, SignatureAddress(setup.feedUrl), kMaxSignatureBytes,
                               deadline, result.reason);
  if (!signature || !FeedSignedBy(*feed, *signature, setup.keys)) {
    // A feed without its signature is treated as one with a bad signature.
    result.outcome = CheckOutcome::NotVerified;
    return result;
  }
  // Parsing stays below the signature check, so the parser never sees bytes that no listed key has
  // signed.
  FeedParse parsed = ParseUpdateFeed(*feed);
  if (!parsed.feed) {
    result.reason = "the feed is not readable: " + parsed.problem;
    return result;
  }
  const std::int64_t now = setup.nowSeconds != 0
                               ? setup.nowSeconds
                               : std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
  // The dates are judged before the version, so an old feed replayed with its valid signature
  // cannot report "up to date". An expired feed has an outcome of its own; one dated ahead of the
  // clock stays Failed, with a reason.
  switch (AgeOf(*parsed.feed, now)) {
    case FeedAge::Fresh:
      break;
    case FeedAge::Expired:
      result.outcome = CheckOutcome::OutOfDate;
      return result;
    case FeedAge::NotYetSigned:
      result.reason = "the update information is dated after this computer's clock";
      return result;
  }
  // The feed is handed over only once signature and dates have passed. The comparison below reads
  // result.feed because parsed.feed has been moved from; an equal version counts as up to date.
  result.feed = std::move(*parsed.feed);
  result.outcome =
      result.feed.version > setup.running ? CheckOutcome::Available : CheckOutcome::UpToDate;
  return result;
}

}  // namespace qlm::update
