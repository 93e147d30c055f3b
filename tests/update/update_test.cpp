// The update feed, version order, the start rule and the signature check (the system's
// cryptography: CNG under Wine, libcrypto natively) against feeds signed at build time.
#include <gtest/gtest.h>

#include "base/files.h"
#include "support/test_paths.h"
#include "update/der_signature.h"
#include "update/update_check.h"
#include "update/update_feed.h"
#include "update/update_rule.h"
#include "update/version_number.h"

namespace qlm::update {
namespace {

// A fixture that can't be read marks the test as failed here, by name, but the caller still gets
// an empty string and runs on, so later failures in the same test may only follow from this one.
std::string Fixture(const std::string& name) {
  const auto bytes = ReadFileBytes(test::BuildPath("tests/update/fixtures/" + name));
  EXPECT_TRUE(bytes) << name;
  return bytes.value_or("");
}

std::vector<PublicKey> TestKeys() {
  return BuiltInUpdateKeys();
}

TEST(VersionNumberTest, OrdersPartsAsNumbersAndPadsWithZeros) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // sign of a <=> b
  } cases[] = {{"1.10", "1.9", 1},         {"1.4", "1.4.0", 0},     {"1.4.0.0", "1.4", 0},
               {"2", "1.99.99", 1},        {"1.0.1", "1.0.0.9", 1}, {"0.9.0", "1.0.0", -1},
               {"1.2.3.4", "1.2.3.5", -1}, {"10.0", "9.65535", 1}};
  for (const auto& c : cases) {
    const auto a = ParseVersion(c.a), b = ParseVersion(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    const auto order = *a <=> *b;
    // The result of <=> is an ordering type, not an int, so it is reduced to -1, 0 or 1 to compare
    // with the table and to print.
    EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order) << c.a << " vs " << c.b;
  }
  // Each part must be plain digits from 0 to 65535: 9.65535 is read in the table above, while
  // 65536 and 1.0.70000 are refused here. Nothing is trimmed, so a space at either end refuses the
  // whole text.
  for (const char* junk : {"", ".", "1.", ".1", "1..2", "1.2.3.4.5", "v1.2", "1.2-beta", " 1.2",
                           "1.2 ", "-1", "1.+2", "123456", "1,2", "1.0.70000", "65536"})
    EXPECT_FALSE(ParseVersion(junk)) << '"' << junk << '"';
  // Text form has at least three parts, so a two-part version gains a zero; file names built from
  // a version rely on this one spelling.
  EXPECT_EQ(ParseVersion("1.10")->ToString(), "1.10.0");
  EXPECT_EQ(ParseVersion("1.2.3.4")->ToString(), "1.2.3.4");
}

const std::string kHash(64, 'a');
// A complete valid feed that the tests below damage in one place at a time. Its hashes are one in
// lower and one in upper case hex, since both must be read. The dates lie 30 days apart. `extra`
// comes last, so a key repeated there is a duplicate.
std::string Feed(const std::string& extra = {}) {
  return "Version=1.2.0\r\nInstallerURL=https://q.test/s.exe\r\nInstallerSize=1000\r\n"
         "InstallerSHA256=" +
         kHash +
         "\r\nPortableURL=http://q.test/p.zip\r\nPortableSize=2000\r\n"
         "PortableSHA256=" +
         std::string(64, 'B') +
         "\r\nSigned=2027-01-05T10:00:00Z\r\nExpires=2027-02-04T10:00:00Z\r\n" + extra;
}
// Feed() with the dates given instead.
std::string DatedFeed(const std::string& signedAt, const std::string& expires) {
  std::string f = Feed();
  // Signed and Expires are the last two lines of Feed(), so cutting from the first to the end
  // removes both. An empty argument then leaves its line out altogether, which is not the same as
  // a key with no value.
  f.erase(f.find("Signed="));
  return f + (signedAt.empty() ? "" : "Signed=" + signedAt + "\n") +
         (expires.empty() ? "" : "Expires=" + expires + "\n");
}

TEST(UpdateFeedTest, ReadsEveryKey) {
  // A byte order mark and a comment line may come first, an unknown key is passed over, and key
  // names ignore case: note and NOTE are the same key. Note is also the key that may repeat, each
  // one adding a line.
  const FeedParse p = ParseUpdateFeed(
      "\xEF\xBB\xBF# comment\n" + Feed("note=Line one\nNOTE=Line\ttwo \x01\nFuture=kept aside\n"));
  ASSERT_TRUE(p.feed) << p.problem;
  EXPECT_EQ(p.feed->version, *ParseVersion("1.2"));
  EXPECT_EQ(p.feed->installer.url, "https://q.test/s.exe");
  EXPECT_EQ(p.feed->installer.size, 1000);
  EXPECT_EQ(p.feed->installer.sha256[0], 0xAA);
  EXPECT_EQ(p.feed->portable.url, "http://q.test/p.zip");
  EXPECT_EQ(p.feed->portable.size, 2000);
  EXPECT_EQ(p.feed->portable.sha256[31], 0xBB);
  EXPECT_EQ(p.feed->note, "Line one\nLinetwo ");  // plain text: control characters gone
}

TEST(UpdateFeedTest, RefusesWhatItCannotTrustToMean) {
  // Removes the key's whole line, its newline included, so that the feed fails for the missing key
  // and not for a leftover blank or broken line. The key must be present: otherwise erase throws.
  const auto without = [](std::string key) {
    std::string f = Feed();
    const auto at = f.find(key + "=");
    return f.erase(at, f.find('\n', at) + 1 - at);
  };
  // The counts given to replace() are the exact lengths of the text replaced (20 for the installer
  // address, 9 for "Size=1000"), so the rest of the feed stays valid. The bad version goes in
  // front of a feed without its own Version line, so it is refused for its value and not as a
  // duplicate.
  const std::string cases[] = {
      without("Version"),
      without("InstallerURL"),
      without("PortableSHA256"),
      without("PortableSize"),
      "Version=1.2 beta\n" + without("Version"),
      Feed("Version=1.3.0\n"),  // a key given twice
      Feed("just words\n"),
      Feed().replace(Feed().find("https://q.test/s.exe"), 20, "file:///C:/Windows/s.exe"),
      Feed().replace(Feed().find("http://q.test/p.zip"), 19, "\\\\host\\share\\p.zip"),
      Feed().replace(Feed().find("Size=1000"), 9, "Size=-5"),
      Feed().replace(Feed().find("Size=1000"), 9, "Size=1e3"),
      Feed().replace(Feed().find("Size=1000"), 9, "Size=99999999999"),
      Feed().replace(Feed().find(kHash), 64, std::string(63, 'a') + "g"),
      Feed().replace(Feed().find(kHash), 64, std::string(62, 'a')),
      "",
      Feed("Note=" + std::string(kMaxFeedBytes, 'x') + "\n"),
  };
  for (const std::string& text : cases) {
    const FeedParse p = ParseUpdateFeed(text);
    EXPECT_FALSE(p.feed) << text.substr(0, 300);
    // A refusal must also carry a reason.
    EXPECT_FALSE(p.problem.empty());
  }
}

// The expected seconds can be worked out by hand: 2027-01-05 is 20823 days after 1970-01-01, and
// 20823 * 86400 + 36000 for ten o'clock gives 1799143200. Only the one fixed form with a final Z
// is read: no offset, no short fields, no second 60.
TEST(UpdateFeedTest, UtcTimesAreReadExactlyOrNotAtAll) {
  const struct {
    const char* text;
    std::int64_t seconds;  // -1: refused
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2027-01-05T10:00:00Z", 1'799'143'200},
      {"2000-02-29T23:59:59Z", 951'868'799},  // a leap day of a century's year
      {"2024-12-31T12:00:00Z", 1'735'646'400},
      {"1900-02-29T00:00:00Z", -1},  // 1900 was no leap year (and is before 1970)
      {"2027-02-29T00:00:00Z", -1},
      {"2027-04-31T00:00:00Z", -1},
      {"2027-13-01T00:00:00Z", -1},
      {"2027-01-05T24:00:00Z", -1},
      {"2027-01-05T10:00:60Z", -1},
      {"2027-01-05 10:00:00Z", -1},
      {"2027-01-05T10:00:00", -1},
      {"2027-01-05T10:00:00+01:00", -1},
      {"2027-1-5T10:00:00Z", -1},
      {"+027-01-05T10:00:00Z", -1},
      {"", -1},
  };
  for (const auto& c : cases) {
    const auto t = ParseUtcTime(c.text);
    EXPECT_EQ(t.value_or(-1), c.seconds) << c.text;
  }
}

// Two stages are tested. Reading the feed needs no clock and refuses bad date pairs: the expiry
// must come after the signing and at most 45 days later (5 January to 19 February; one second more
// is refused). AgeOf then compares an accepted feed with `now`, and the expiry second itself
// already counts as expired.
TEST(UpdateFeedTest, AFeedIsFreshOnlyBetweenItsDates) {
  const std::int64_t signedAt = *ParseUtcTime("2027-01-05T10:00:00Z");
  const std::int64_t day = 86400;
  const struct {
    const char* signedAt;
    const char* expires;
    std::int64_t now;
    std::optional<FeedAge> age;  // nullopt: the feed is refused as it is read
  } cases[] = {
      {"2027-01-05T10:00:00Z", "2027-02-04T10:00:00Z", signedAt + day, FeedAge::Fresh},
      {"2027-01-05T10:00:00Z", "2027-02-04T10:00:00Z", signedAt + 30 * day - 1, FeedAge::Fresh},
      {"2027-01-05T10:00:00Z", "2027-02-04T10:00:00Z", signedAt + 30 * day, FeedAge::Expired},
      {"2027-01-05T10:00:00Z", "2027-02-04T10:00:00Z", signedAt + 400 * day, FeedAge::Expired},
      // This computer's clock a little behind the publisher's, and far behind.
      {"2027-01-05T10:00:00Z", "2027-02-04T10:00:00Z", signedAt - day / 2, FeedAge::Fresh},
      {"2027-01-05T10:00:00Z", "2027-02-04T10:00:00Z", signedAt - 2 * day, FeedAge::NotYetSigned},
      // An expiry in the far future would make a replayed feed good for ever.
      {"2027-01-05T10:00:00Z", "2099-01-01T00:00:00Z", signedAt + day, std::nullopt},
      {"2027-01-05T10:00:00Z", "2027-02-19T10:00:01Z", signedAt + day, std::nullopt},
      {"2027-01-05T10:00:00Z", "2027-02-19T10:00:00Z", signedAt + day, FeedAge::Fresh},
      {"2027-01-05T10:00:00Z", "2027-01-05T10:00:00Z", signedAt, std::nullopt},
      {"2027-01-05T10:00:00Z", "2026-12-01T00:00:00Z", signedAt, std::nullopt},
      // Missing dates: a feed made before they were asked for.
      {"", "2027-02-04T10:00:00Z", signedAt, std::nullopt},
      {"2027-01-05T10:00:00Z", "", signedAt, std::nullopt},
      {"", "", signedAt, std::nullopt},
      {"5 January 2027", "2027-02-04T10:00:00Z", signedAt, std::nullopt},
  };
  for (const auto& c : cases) {
    const FeedParse p = ParseUpdateFeed(DatedFeed(c.signedAt, c.expires));
    // This has to be an ASSERT: it ends the test before p.feed is dereferenced below when a feed
    // that should be read was refused.
    ASSERT_EQ(p.feed.has_value(), c.age.has_value()) << c.signedAt << " / " << c.expires;
    if (c.age) {
      EXPECT_EQ(AgeOf(*p.feed, c.now), *c.age) << c.signedAt << " / " << c.expires;
    }
  }
}

TEST(UpdateFeedTest, ANoteIsBoundedAndStaysValidText) {
  // The last byte, \xC3, opens a two-byte UTF-8 character whose second byte is missing. Neither
  // that nor the length makes the feed invalid.
  const FeedParse p = ParseUpdateFeed(Feed("Note=" + std::string(3000, 'x') + "\xC3\n"));
  ASSERT_TRUE(p.feed);
  EXPECT_LE(p.feed->note.size(), kMaxNoteBytes);
}

TEST(UpdateFeedTest, ANoteKeepsTextAndLineBreaksAndNothingThatChangesHowItReads) {
  const struct {
    // Some literals are split because a hex escape takes in every hex digit that follows: in
    // "\x9B" "csi" the c would otherwise become part of the escape.
    const char* line;
    const char* note;
  } cases[] = {
      {"Faster downloads \xC3\xA9t\xC3\xA9 \xE2\x80\x94 fixes",
       "Faster downloads \xC3\xA9t\xC3\xA9 \xE2\x80\x94 fixes"},
      {"tab\there, bell\a, del\x7F", "tabhere, bell, del"},
      {"C1 \xC2\x85"
       "next \xC2\x9B"
       "csi",
       "C1 next csi"},  // NEL and CSI
      {"agent\xE2\x80\xAE"
       "exe.txt",
       "agentexe.txt"},  // right-to-left override
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD"
       "embed",
       "embed"},
      {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9"
       "isolate",
       "isolate"},
      {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C"
       "marks",
       "marks"},
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},  // Hebrew stays
  };
  for (const auto& c : cases) {
    // The second Note line shows that a line break between notes survives, although control
    // characters within a line are dropped.
    const FeedParse p = ParseUpdateFeed(Feed(std::string("Note=") + c.line + "\nNote=second\n"));
    ASSERT_TRUE(p.feed) << c.line;
    EXPECT_EQ(p.feed->note, std::string(c.note) + "\nsecond") << c.line;
  }
}

// The interval must be exceeded, not just reached: exactly kCheckIntervalSeconds after the last
// check there is none, one second later there is. A last check in the future counts as due, or a
// clock set back would hold off checks until it caught up.
TEST(UpdateRuleTest, ChecksAtStartOnlyWhenOnAndADayHasPassed) {
  const std::int64_t now = 1'800'000'000;
  struct Case {
    bool on;
    std::int64_t last;
    bool check;
  } cases[] = {{true, 0, true},
               {true, now - kCheckIntervalSeconds - 1, true},
               {true, now - kCheckIntervalSeconds, false},
               {true, now - 60, false},
               {true, now + 3600, true},  // the clock was set back
               {false, 0, false},
               {false, now - 10 * kCheckIntervalSeconds, false}};
  for (const auto& c : cases)
    EXPECT_EQ(ShouldCheckAtStart(c.on, c.last, now), c.check) << c.on << " " << c.last;
}

TEST(UpdateRuleTest, OffersOnlyANewerVersionThatWasNotSkipped) {
  const auto v = [](const char* s) { return *ParseVersion(s); };
  EXPECT_TRUE(OfferAtStart(v("1.0.0"), v("1.0.1"), ""));
  EXPECT_TRUE(OfferAtStart(v("1.0.0"), v("1.1"), "1.0.1"));  // another version was skipped
  EXPECT_FALSE(OfferAtStart(v("1.0.0"), v("1.0.1"), "1.0.1"));
  EXPECT_FALSE(OfferAtStart(v("1.0.0"), v("1.0.1"), "1.0.1.0"));
  EXPECT_FALSE(OfferAtStart(v("1.0.0"), v("1.0"), ""));
  EXPECT_FALSE(OfferAtStart(v("1.0.0"), v("0.9"), ""));
  // Parts compare as numbers, not as text.
  EXPECT_TRUE(OfferAtStart(v("1.9"), v("1.10"), ""));
  EXPECT_FALSE(OfferAtStart(v("1.10"), v("1.9"), ""));
}

TEST(DerSignatureTest, ReadsOnlyWellFormedSignatures) {
  const std::string good = Fixture("newer.txt.sig");
  ASSERT_TRUE(RawSignatureFromDer(good));
  EXPECT_FALSE(RawSignatureFromDer(""));
  EXPECT_FALSE(RawSignatureFromDer(good.substr(0, good.size() - 1)));
  EXPECT_FALSE(RawSignatureFromDer(good + '\0'));
  // The integer 0x81 has its top bit set and so is negative in DER, which a signature number can't
  // be.
  std::string negative = "\x30\x06\x02\x01\x81\x02\x01\x01";
  EXPECT_FALSE(RawSignatureFromDer(negative));
  // The raw form is 64 bytes, two 32-byte big-endian numbers padded with zeros in front, so 5
  // lands at index 31 and 7 at index 63. The explicit lengths matter in the literals below that
  // hold a \x00, where the string would otherwise end early.
  const std::string small("\x30\x06\x02\x01\x05\x02\x01\x07", 8);
  const auto raw = RawSignatureFromDer(small);
  ASSERT_TRUE(raw);
  EXPECT_EQ((*raw)[31], 5);
  EXPECT_EQ((*raw)[63], 7);
  EXPECT_EQ((*raw)[0], 0);
  EXPECT_FALSE(RawSignatureFromDer(std::string("\x30\x06\x02\x01\x00\x02\x01\x07", 8)));  // r = 0
  // DER's integers are minimal: a leading zero only before a byte with its top bit set.
  EXPECT_FALSE(RawSignatureFromDer(std::string("\x30\x07\x02\x02\x00\x05\x02\x01\x07", 9)));
  EXPECT_TRUE(RawSignatureFromDer(std::string("\x30\x07\x02\x02\x00\x85\x02\x01\x07", 9)));
  // A long-form length where the short one fits is not DER either.
  EXPECT_FALSE(RawSignatureFromDer(std::string("\x30\x81\x06\x02\x01\x05\x02\x01\x07", 9)));
}

TEST(SignatureCheckTest, AcceptsTheFeedAsSignedAndNothingElse) {
  const std::vector<PublicKey> keys = TestKeys();
  ASSERT_GE(keys.size(), 2u) << "the release key and this build's test key";
  const std::string feed = Fixture("newer.txt");
  const std::string signature = Fixture("newer.txt.sig");
  EXPECT_TRUE(FeedSignedBy(feed, signature, keys));

  std::string flipped = feed;
  flipped[feed.size() / 2] ^= 0x01;
  EXPECT_FALSE(FeedSignedBy(flipped, signature, keys)) << "one bit changed in the feed";
  EXPECT_FALSE(FeedSignedBy(feed + " ", signature, keys)) << "one byte more";
  // One bit changed in each number of the signature (the DER frame kept).
  for (std::size_t at : {std::size_t{8}, signature.size() - 2}) {
    std::string bad = signature;
    bad[at] ^= 0x01;
    EXPECT_FALSE(FeedSignedBy(feed, bad, keys)) << "bit at byte " << at;
  }
  EXPECT_FALSE(FeedSignedBy(feed, Fixture("newer.txt.other-sig"), keys)) << "another key";
  EXPECT_FALSE(FeedSignedBy(feed, "", keys)) << "empty";
  EXPECT_FALSE(FeedSignedBy(feed, signature.substr(0, 20), keys)) << "truncated";
  // The same signature passes with the full list, so the check must go on to later keys when the
  // first doesn't match.
  EXPECT_FALSE(FeedSignedBy(feed, signature, {keys.front()})) << "only the release key";
  EXPECT_FALSE(FeedSignedBy(feed, signature, {})) << "no keys at all";
}

}  // namespace
}  // namespace qlm::update
