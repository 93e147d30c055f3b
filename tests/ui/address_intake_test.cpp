// Watch addresses taken from outside the window: the extraction every source shares, an
// Internet shortcut's address, the hand-off text of a second start, and which copied
// addresses are offered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/service_hosts.h"
#include "engine/text_helpers.h"
#include "ui/address_intake.h"
#include "ui/clipboard_catch.h"

namespace qlm::ui {
namespace {

// The web host these tests use; the default one comes back afterwards.
class AddressIntake : public ::testing::Test {
 protected:
  void SetUp() override { SetServiceHosts("videos.test:8080", "data.test"); }
  void TearDown() override { SetServiceHosts(kDefaultVideoWebHost, kDefaultVideoDataHost); }
  static std::string W(const std::string& id) { return "http://videos.test:8080/watch?v=" + id; }
};

TEST_F(AddressIntake, ExtractionTable) {
  const std::string big(kMaxIntakeBytes - W("a1").size() - 1, 'x');
  struct Case {
    std::string text;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases{
      {W("a1"), {W("a1")}},
      {"look at this: " + W("a1") + " and this\n" + W("b2"), {W("a1"), W("b2")}},
      {"<a href=\"" + W("a1") + "\">x</a>", {W("a1")}},
      {"(" + W("a1") + "), " + W("b2") + ".", {W("a1"), W("b2")}},  // sentence punctuation
      {W("a1") + "&t=30\t" + W("a1") + "\r\n" + W("a1") + "&t=30", {W("a1") + "&t=30", W("a1")}},
      {"HTTP://VIDEOS.TEST:8080/WATCH?v=Up1", {"HTTP://VIDEOS.TEST:8080/WATCH?v=Up1"}},
      {"https://videos.test:8080/watch?v=a1", {}},  // the URL test takes http only
      {"http://elsewhere.test/watch?v=a1", {}},
      {"http://videos.test:8080/watch?v=", {}},  // no video named
      {W("") + "&t=30", {}},
      {W("") + "\xc3\xa9t\xc3\xa9", {}},  // nor an identifier's characters
      // Only ASCII ones: neither a long s (U+017F) nor a Kelvin sign (U+212A), which a
      // caseless rule takes for "s" and "k".
      {W("") + "\xc5\xbf" + "1", {}},
      {W("") + "\xe2\x84\xaa" + "1", {}},
      // As people copy them: a time mark, a slash; kept whole (the identifier is a1).
      {W("a1") + "#t=42", {W("a1") + "#t=42"}},
      {W("a1") + "/ " + W("b2") + "%26x", {W("a1") + "/", W("b2") + "%26x"}},
      // The host's dots are dots, not any character.
      {"http://videos test:8080/watch?v=a1", {}},
      {"http://videosXtest:8080/watch?v=a1", {}},
      // An address ends at a control or format character and at every kind of blank.
      {W("a1") + "\x01" + "rest", {W("a1")}},
      {W("a1") + "\x7f" + "rest", {W("a1")}},
      {W("a1") + "\xc2\xa0" + "rest", {W("a1")}},                // no-break space
      {W("a1") + "\xe2\x80\x8b" + "rest", {W("a1")}},            // zero-width space
      {W("a1") + "\xe3\x80\x80" + W("b2"), {W("a1"), W("b2")}},  // ideographic space
      {"http://videos.test:8080/", {}},
      {"", {}},
      {big + " " + W("a1"), {W("a1")}},  // exactly the limit
      {big + "  " + W("a1"), {}},        // one byte over
  };
  ASSERT_EQ((big + " " + W("a1")).size(), kMaxIntakeBytes);
  for (const Case& c : cases) EXPECT_EQ(ExtractWatchUrls(c.text), c.found) << c.text.substr(0, 80);
}

TEST_F(AddressIntake, AnAddressLongerThanAnyIsLeftOutAndSaidToBe) {
  const std::string longest = W(std::string(kMaxAddressBytes - W("").size(), 'a'));
  const std::string over = longest + "b";
  ASSERT_EQ(longest.size(), kMaxAddressBytes);
  bool tooLong = false;
  EXPECT_EQ(ExtractWatchUrls(longest + " " + W("b2"), &tooLong),
            (std::vector<std::string>{longest, W("b2")}));
  EXPECT_FALSE(tooLong);
  EXPECT_EQ(ExtractWatchUrls(over + " " + W("b2"), &tooLong), std::vector<std::string>{W("b2")});
  EXPECT_TRUE(tooLong);
}

TEST_F(AddressIntake, InternetShortcutAddress) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"[InternetShortcut]\r\nURL=" + W("a1") + "\r\n", W("a1")},
      {"[{000214A0-0000-0000-C000-000000000046}]\nProp3=19,2\n[InternetShortcut]\nIDList=\n"
       "url = x\nURL=" +
           W("b2"),
       W("b2")},
      {"[Other]\nURL=" + W("a1") + "\n", ""},  // not in its section
      {"URL=" + W("a1"), ""},
      {"", ""},
  };
  for (const auto& [file, url] : cases) EXPECT_EQ(InternetShortcutUrl(file), url) << file;
}

TEST_F(AddressIntake, HandOffCarriesWhatTheFirstStartWouldTake) {
  // Per argument, what the first start takes from its own arguments; the hand-off carries
  // exactly that.
  const auto firstStart = [](const std::vector<std::string>& arguments) {
    std::vector<std::string> urls;
    for (const std::string& a : arguments) AppendWatchUrls(a, urls);
    return urls;
  };
  const std::string huge(kMaxIntakeBytes + 10, 'x');
  const std::vector<std::vector<std::string>> cases{
      {W("a1"), W("b2")},
      {"http://videos.test:8080/watch?v=a", "1"},  // an address split over two arguments
      {W("a1") + "\n" + W("b2")},                  // two in one argument
      {huge, W("b2")},                             // a long first argument
      {"/S", "--quiet"},
      {},
  };
  for (const auto& arguments : cases) {
    const std::string text = HandOffText(arguments);
    EXPECT_EQ(ExtractWatchUrls(text), firstStart(arguments)) << text.substr(0, 80);
    EXPECT_EQ(text.find('\r'), std::string::npos);
  }
  EXPECT_EQ(HandOffText({huge, W("b2")}), W("b2") + "\n");
  // The second start knows no host: what it hands over does not depend on one.
  SetServiceHosts(kDefaultVideoWebHost, kDefaultVideoDataHost);
  EXPECT_EQ(ExtractWatchUrls(HandOffText({W("a1"), W("b2")})), std::vector<std::string>{});
  const std::string text = HandOffText({W("a1"), W("b2")});
  SetServiceHosts("videos.test:8080", "data.test");
  EXPECT_EQ(ExtractWatchUrls(text), (std::vector<std::string>{W("a1"), W("b2")}));
}

TEST_F(AddressIntake, HandOffCarriesWholeAddressesUpToTheLimit) {
  EXPECT_EQ(HandOffText({W("a1"), W("b2")}), W("a1") + "\n" + W("b2") + "\n");
  EXPECT_EQ(ExtractWatchUrls(HandOffText({W("a1"), W("b2")})),
            (std::vector<std::string>{W("a1"), W("b2")}));
  std::vector<std::string> many;
  for (int i = 0; i < 5000; ++i) many.push_back(W("v" + std::to_string(i)));
  const std::string text = HandOffText(many);
  EXPECT_LE(text.size(), kMaxIntakeBytes);
  const std::vector<std::string> back = ExtractWatchUrls(text);
  ASSERT_GT(back.size(), 1000u);
  EXPECT_EQ(back.back(), many[back.size() - 1]);  // the last one whole
}

TEST_F(AddressIntake, EachCopiedAddressIsOfferedOnce) {
  ClipboardCatch catcher;
  const auto listed = [](std::string_view url) { return url == W("in1"); };
  struct Step {
    std::optional<std::string> text;
    bool own;
    std::vector<std::string> offered;
  };
  const std::vector<Step> steps{
      {W("a1"), false, {W("a1")}},
      {W("a1"), false, {}},  // copied twice
      {"again " + W("a1") + " and " + W("b2"), false, {W("b2")}},
      {W("c3"), true, {}},    // the program's own copy
      {W("c3"), false, {}},   // ... is not asked about later either
      {W("in1"), false, {}},  // in the download list already
      {std::nullopt, false, {}},
      {"no address here", false, {}},
      {W("d4") + " " + W("e5"), false, {W("d4"), W("e5")}},
  };
  for (const Step& s : steps)
    EXPECT_EQ(catcher.Offer(s.text, s.own, listed), s.offered) << s.text.value_or("(none)");
}

}  // namespace
}  // namespace qlm::ui
