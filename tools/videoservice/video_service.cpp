/*
 * Runs a small HTTP server on loopback that answers from a catalogue and can misbehave on request:
 * delays, forced statuses, redirects, throttling, cut connections and expiring addresses. One
 * thread accepts, and each connection gets its own thread, which reads one request (directly,
 * through a SOCKS 5 handshake or in HTTP proxy form), builds an Answer, logs it, sends it and
 * closes. Faults come from the video's Behaviour, and many can be overridden by a qlm_ query
 * parameter. The log, counters, leases, settings and connection list are shared under mutex_, a
 * plain mutex that the helper methods lock themselves, so they must not be called with it held.
 */
#include "video_service.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "base/ascii.h"
#include "base/base64.h"
#include "base/files.h"
#include "base/ini_file.h"
#include "jpeg_writer.h"
#include "pages.h"

namespace qlm::videoservice {
namespace {

using Query = std::map<std::string, std::string>;

// Splits at '&' before decoding, so an encoded '&' stays inside its value. The first of two equal
// keys wins, since emplace does not overwrite: "a=1&a=2&b" gives a="1" and b="".
Query ParseQuery(std::string_view q) {
  Query out;
  std::size_t start = 0;
  while (start <= q.size()) {
    std::size_t end = q.find('&', start);
    if (end == std::string_view::npos) end = q.size();
    const std::string_view item = q.substr(start, end - start);
    if (!item.empty()) {
      const auto eq = item.find('=');
      out.emplace(PercentDecode(item.substr(0, eq)),
                  eq == std::string_view::npos ? "" : PercentDecode(item.substr(eq + 1)));
    }
    // When the last item ends at q.size(), this makes start one larger than the size, which ends
    // the loop.
    start = end + 1;
  }
  return out;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 407:
      return "Proxy Authentication Required";
    case 416:
      return "Requested Range Not Satisfiable";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// Falls back to `dflt` both when the key is absent and when its text is no integer; callers pass
// the Behaviour value there, so the query overrides the catalogue.
std::int64_t Num(const Query& q, const char* key, std::int64_t dflt) {
  auto it = q.find(key);
  if (it == q.end()) return dflt;
  return ParseInteger(it->second).value_or(dflt);
}

// Reads from the socket into `buffer` until it holds `n` bytes.
bool ReadExactly(Socket& s, std::string& buffer, std::size_t n) {
  // `n` is the total the buffer must hold, not the number of bytes to add. Reads come in chunks,
  // so the buffer may end up with more than `n`.
  char chunk[4096];
  while (buffer.size() < n) {
    const std::size_t got = s.Receive(chunk, sizeof chunk);
    if (got == 0) return false;
    buffer.append(chunk, got);
  }
  return true;
}

// What the branches of Serve fill in and its last part sends. Either `body` is the whole content,
// or `stream` is set and `count` bytes are generated from offset `first`.
struct Answer {
  int status = 200;
  // Two names here are markers for the sending code and do not go out: X-No-Length and
  // X-Length-Delta.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // For streams: the body is generated, not stored.
  bool stream = false;
  std::string video;  // whose stream, for the sent-bytes count
  int sendBuffer = 0;
  std::uint32_t seed = 0;
  std::int64_t first = 0, count = 0;
  // `throttle` is in bytes per second, 0 for full speed; `dropAfter` is the number of body bytes
  // after which the connection closes, negative for no cut.
  std::int64_t throttle = 0, dropAfter = -1;
  std::uint64_t lease = 0;  // the expiring address it is served by (0: none)
  std::string reason;       // the status line's words, when not the usual ones
};

// An allowance of 0 bytes still counts as expiring, so expireAfter is off only when negative,
// while expireSeconds is off at 0.
bool Expires(const Behaviour& b) {
  return b.expireAfter >= 0 || b.expireSeconds > 0;
}

Answer Text(int status, std::string type, std::string body) {
  Answer a;
  a.status = status;
  a.headers.push_back({"Content-Type", std::move(type)});
  a.body = std::move(body);
  return a;
}

}  // namespace

VideoService::VideoService(Catalogue catalogue) : catalogue_(std::move(catalogue)) {}

VideoService::~VideoService() {
  Stop();
}

// The port is open before the thread starts, so clients can connect as soon as this returns true.
// stopping_ is reset first, or AcceptLoop would end at once after an earlier Stop.
bool VideoService::Start(std::uint16_t port) {
  if (!listener_.Open(port)) return false;
  stopping_ = false;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

// The order matters: the flag is set before the wake-up connection, so the accept thread sees it
// and ends, and only then is the listener closed. After that join no new connection can be added
// to the list. A second call finds no joinable thread and returns.
void VideoService::Stop() {
  if (!acceptThread_.joinable()) return;
  stopping_ = true;
  ConnectLoopback(listener_.Port());  // wakes the accept call
  acceptThread_.join();
  listener_.Close();
  std::list<std::unique_ptr<Connection>> all;
  {
    std::lock_guard lock(mutex_);
    // The list is moved out because the joins below must run without mutex_: connection threads
    // still lock it to log and count.
    all.swap(connections_);
  }
  // All sockets are shut down before the first join, so the threads wind down side by side instead
  // of one after another.
  for (auto& c : all) c->socket.ShutdownBoth();
  for (auto& c : all) c->thread.join();
}

// Applies to connections served from now on, since Serve copies both values when it begins. An
// empty user turns the check off.
void VideoService::RequireProxyCredentials(std::string user, std::string password) {
  std::lock_guard lock(mutex_);
  proxyUser_ = std::move(user);
  proxyPassword_ = std::move(password);
}

// Returns a copy, so the caller can use it after the lock is gone while SetFixedAnswer replaces
// the entry.
std::optional<std::pair<std::string, std::string>> VideoService::FixedAnswer(
    const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto it = fixed_.find(path);
  if (it == fixed_.end()) return std::nullopt;
  return it->second;
}

void VideoService::ServeFilesFrom(std::string folder) {
  std::lock_guard lock(mutex_);
  filesFolder_ = std::move(folder);
}

// `path` has to be given without a query, as Serve looks it up with everything from '?' cut off. A
// second call for the same path replaces the first.
void VideoService::SetFixedAnswer(std::string path, std::string contentType, std::string body) {
  std::lock_guard lock(mutex_);
  fixed_[std::move(path)] = {std::move(contentType), std::move(body)};
}

std::vector<LoggedRequest> VideoService::Log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::map<std::string, std::int64_t> VideoService::StreamBytesSent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

void VideoService::CountSent(const std::string& video, std::int64_t bytes) {
  std::lock_guard lock(mutex_);
  sent_[video] += bytes;
}

// Must be called once for each successful TakeStreamSlot; Serve does so through SlotRelease.
void VideoService::ReleaseStreamSlot(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  --streaming_[id];
}

// Test and increment share one lock, so two connections cannot both take the last slot. With
// `most` 2, the third concurrent request gets false until one of the others ends.
bool VideoService::TakeStreamSlot(const std::string& id, int most) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (streaming_[id] >= most) return false;
  ++streaming_[id];
  return true;
}

void VideoService::ClearLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
  // Makes each LogPlace handed out earlier stale; otherwise an old index could mark a newer
  // request as answered.
  ++logClearings_;
}

VideoService::LogPlace VideoService::Record(LoggedRequest r) {
  std::lock_guard lock(mutex_);
  log_.push_back(std::move(r));
  return {logClearings_, log_.size() - 1};
}

void VideoService::MarkAnswered(LogPlace place) {
  std::lock_guard lock(mutex_);
  // A log cleared meanwhile has forgotten the request.
  if (place.clearings == logClearings_ && place.index < log_.size())
    log_[place.index].answered = true;
}

void VideoService::AcceptLoop() {
  while (!stopping_) {
    Socket s = listener_.Accept();
    // Stop's own connection also ends up here, so the flag is looked at before the socket is used.
    if (stopping_) break;
    if (!s.Valid()) continue;
    auto c = std::make_unique<Connection>();
    c->socket = std::move(s);
    Connection* raw = c.get();
    // Held until raw->thread is assigned below. The new thread's Serve locks mutex_ early, so it
    // waits for that.
    std::lock_guard lock(mutex_);
    // Forget connections that are over.
    for (auto it = connections_.begin(); it != connections_.end();) {
      // Joining under mutex_ cannot deadlock: `done` is the last thing a connection thread sets,
      // after its last use of the lock.
      if ((*it)->done) {
        (*it)->thread.join();
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
    connections_.push_back(std::move(c));
    raw->thread = std::thread([this, raw] {
      Serve(*raw);
      // Shut down, not closed: Stop may call ShutdownBoth on the same socket from its own thread.
      // The descriptor is closed when the Connection is erased.
      raw->socket.ShutdownBoth();
      raw->done = true;
    });
  }
}

// Handles one connection from first byte to last. Each return ends it, as the caller then shuts
// the socket down. The steps are the optional SOCKS handshake, the request head, the choice of an
// answer, then the log entry, the delay and the sending.
void VideoService::Serve(Connection& c) {
  Socket& s = c.socket;
  std::string in;
  LoggedRequest log;
  std::string user, password;
  {
    std::lock_guard lock(mutex_);
    user = proxyUser_;
    password = proxyPassword_;
  }
  // The first byte tells the protocols apart: 5 is the SOCKS version, while an HTTP request begins
  // with the letters of its method.
  if (!ReadExactly(s, in, 1)) return;

  if (static_cast<unsigned char>(in[0]) == 0x05) {  // SOCKS 5, then HTTP to ourselves
    // The greeting is the version, a count and that many method bytes, so the count has to be
    // there before the full length is known.
    if (!ReadExactly(s, in, 2) || !ReadExactly(s, in, 2 + static_cast<unsigned char>(in[1])))
      return;
    const std::string methods = in.substr(2);
    // Method 0 is no login, method 2 user name and password. Exactly one is accepted, depending on
    // whether credentials were set; a client that does not offer it gets 0xFF and is dropped.
    const char want = user.empty() ? '\x00' : '\x02';
    if (methods.find(want) == std::string::npos) {
      s.SendAll(std::string("\x05\xFF", 2));
      return;
    }
    s.SendAll(std::string("\x05", 1) + want);
    in.clear();
    if (want == '\x02') {
      // Login layout: version, name length, name, password length, password. For "ab" and "xyz"
      // the password length is at index 4, and 3 + 2 + 3 = 8 bytes are needed.
      if (!ReadExactly(s, in, 2)) return;
      const std::size_t ulen = static_cast<unsigned char>(in[1]);
      if (!ReadExactly(s, in, 2 + ulen + 1)) return;
      const std::size_t plen = static_cast<unsigned char>(in[2 + ulen]);
      if (!ReadExactly(s, in, 3 + ulen + plen)) return;
      log.socksUser = in.substr(2, ulen);
      const bool ok = log.socksUser == user && in.substr(3 + ulen, plen) == password;
      s.SendAll(ok ? std::string("\x01\x00", 2) : std::string("\x01\x01", 2));
      if (!ok) return;
      in.clear();
    }
    // Five bytes reach the address type at index 3 and, for a host name, its length at index 4.
    if (!ReadExactly(s, in, 5)) return;
    const int atyp = in[3];
    // IPv4 takes 4 bytes, IPv6 16, a name its length byte plus the name. "localhost" gives 10, so
    // the request is 4 + 10 + 2 = 16 bytes with the port.
    const std::size_t addrLen = atyp == 1   ? 4
                                : atyp == 4 ? 16
                                            : static_cast<unsigned char>(in[4]) + 1;
    if (!ReadExactly(s, in, 4 + addrLen + 2)) return;
    // Success is reported whatever destination was asked for; no outgoing connection is made, and
    // this service answers the request itself. The explicit length keeps the zero bytes in the
    // string.
    s.SendAll(std::string("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
    log.viaSocks = true;
    in.clear();
  }

  // The request head.
  char chunk[4096];
  while (in.find("\r\n\r\n") == std::string::npos) {
    // Bounds the memory a head without its closing blank line can take.
    if (in.size() > 65536) return;
    const std::size_t got = s.Receive(chunk, sizeof chunk);
    if (got == 0) return;
    in.append(chunk, got);
  }
  const std::string head = in.substr(0, in.find("\r\n\r\n"));
  const auto lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  // First and last space, so a target containing spaces stays whole. A line with fewer than two
  // spaces ends the connection unanswered.
  const auto sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
  if (sp1 == std::string::npos || sp2 == sp1) return;
  log.method = requestLine.substr(0, sp1);
  std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    // The last line has no line break left in `head`; min turns npos into the end of the text.
    const auto e = std::min(head.find("\r\n", pos), head.size());
    const std::string line = head.substr(pos, e - pos);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      // Names are lower-cased, so lookups below use lower case; a repeated header keeps its last
      // value.
      log.headers[AsciiLowered(line.substr(0, colon))] = value;
    }
    pos = e + 2;
  }
  if (target.rfind("http://", 0) == 0) {  // absolute form: we are the HTTP proxy
    log.viaHttpProxy = true;
    const auto slash = target.find('/', 7);
    target = slash == std::string::npos ? "/" : target.substr(slash);
  }
  log.path = target;

  Answer a;
  // A stream answer counted against its video's connection limit until it is sent.
  std::string streamSlot;
  // Gives the slot back on whichever return ends Serve. It holds a reference, so it sees the id
  // assigned later; an empty id means no slot was taken.
  struct SlotRelease {
    VideoService& service;
    std::string& id;
    ~SlotRelease() {
      if (id.empty()) return;
      service.ReleaseStreamSlot(id);
    }
  } slotRelease{*this, streamSlot};
  std::int64_t delayMs = 0;
  const bool head_only = log.method == "HEAD";
  const auto qpos = target.find('?');
  const std::string path = target.substr(0, qpos);
  const Query q = ParseQuery(qpos == std::string::npos ? "" : target.substr(qpos + 1));
  const std::string authority = log.headers.count("host") ? log.headers["host"] : Authority();

  // Only HTTP proxy requests are checked here, as a SOCKS client has already logged in during the
  // handshake. This test comes first, so no content is given out before it passes.
  if ((log.viaHttpProxy || log.viaSocks) && !user.empty() && log.viaHttpProxy &&
      log.headers["proxy-authorization"] != "Basic " + Base64Encode(user + ":" + password)) {
    a = Text(407, "text/plain", "proxy credentials needed");
    a.headers.push_back({"Proxy-Authenticate", "Basic realm=\"quillmar-test\""});
  } else if (const auto fixed = FixedAnswer(path)) {
    a = Text(200, fixed->first, fixed->second);
  } else if (path.rfind("/files/", 0) == 0) {
    // The name is used undecoded, and the test below refuses slashes, '%' and a leading dot, so
    // "../x" is answered with 404 without touching the disk.
    const std::string name = path.substr(7);
    const bool plain = !name.empty() && name[0] != '.' &&
                       name.find_first_not_of(
                           "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                           "0123456789._-") == std::string::npos;
    std::string folder;
    {
      std::lock_guard lock(mutex_);
      folder = filesFolder_;
    }
    const auto bytes =
        plain && !folder.empty() ? ReadFileBytes(folder + "/" + name, 1 << 30) : std::nullopt;
    a = bytes ? Text(200, "application/octet-stream", *bytes) : Text(404, "text/plain", "none");
    // "NAME.status" beside a file ("503 any words"): the file is answered with that status
    // line instead, as a server that says what it likes there.
    const auto status = plain && !folder.empty()
                            ? ReadFileBytes(folder + "/" + name + ".status", 4096)
                            : std::nullopt;
    // A status file works even when the file itself is missing. "503 any words" gives status 503
    // and reason "any words"; a reason left empty falls back to Reason().
    if (status && ParseInteger(status->substr(0, 3)).value_or(0) >= 100) {
      a = Text(static_cast<int>(*ParseInteger(status->substr(0, 3))), "text/plain", "forced");
      a.reason = status->size() > 4 ? status->substr(4) : "";
      // A line break at the end of the status file would otherwise split the status line and start
      // a new header.
      a.reason.erase(std::remove_if(a.reason.begin(), a.reason.end(),
                                    [](char ch) { return ch == '\r' || ch == '\n'; }),
                     a.reason.end());
    } else if (bytes && Num(q, "qlm_endless", 0) != 0) {
      // A mirror that never stops answering.
      a.stream = true;
      // 1 TiB of generated data, so in practice the client or Stop ends the transfer.
      a.count = std::int64_t{1} << 40;
      a.seed = 7;
      a.headers.push_back({"X-No-Length", "1"});
    }
  } else if (q.count("qlm_location")) {  // a redirect anywhere, to test redirect rules
    a = Text(302, "text/plain", "moved");
    a.headers.push_back({"Location", q.at("qlm_location")});
  } else if (path == "/get_video_info") {
    const Video* v = catalogue_.Find(q.count("video_id") ? q.at("video_id") : "");
    // 0 means no forced status. The query is used even for an unknown video, whose default is 0.
    const int forced = static_cast<int>(Num(q, "qlm_status", v ? v->behaviour.infoStatus : 0));
    if (v) delayMs = v->behaviour.infoDelay;
    if (forced)
      a = Text(forced, "text/plain", "status=fail&reason=forced");
    else if (!v)
      a = Text(200, "text/plain", "status=fail&errorcode=100&reason=Invalid+parameters.");
    else
      a = Text(200, "application/x-www-form-urlencoded",
               VideoInfoAnswer(authority, *v, Expires(v->behaviour) ? NewLease() : 0));
  } else if (path.rfind("/feeds/api/videos/", 0) == 0) {
    const Video* v = catalogue_.Find(path.substr(18));
    const int forced = static_cast<int>(Num(q, "qlm_status", v ? v->behaviour.entryStatus : 0));
    if (forced)
      a = Text(forced, "text/plain", "forced");
    else if (!v)
      a = Text(404, "text/plain", "Video not found");
    else
      a = Text(200, "application/atom+xml; charset=UTF-8", VideoEntryXml(authority, *v));
  } else if (path == "/feeds/api/videos") {
    const auto found = catalogue_.Search(q.count("vq") ? q.at("vq") : "");
    // Out-of-range values are pulled in, not refused: a start of 0 becomes 1, a size of 200
    // becomes 50.
    const int start = static_cast<int>(std::max<std::int64_t>(1, Num(q, "start-index", 1)));
    const int size = static_cast<int>(std::clamp<std::int64_t>(Num(q, "max-results", 25), 0, 50));
    const int forced = static_cast<int>(Num(q, "qlm_status", 0));
    delayMs = searchDelay_;
    a = forced ? Text(forced, "text/plain", "forced")
               : Text(200, "application/atom+xml; charset=UTF-8",
                      SearchFeedXml(authority, found, start, size));
  } else if (path.rfind("/vi/", 0) == 0) {
    const auto slash = path.find('/', 4);
    // "/vi/ID/name.jpg" gives ID; without the second slash the length is 0 and an empty id is
    // looked up.
    const Video* v = catalogue_.Find(path.substr(4, slash == std::string::npos ? 0 : slash - 4));
    if (!v) {
      a = Text(404, "text/plain", "no picture");
    } else {
      const bool big = path.find("hqdefault") != std::string::npos;
      a = Text(200, "image/jpeg",
               GradientJpeg(big ? 480 : 120, big ? 360 : 90,
                            v->seed ^ static_cast<std::uint32_t>(path.size())));
    }
  } else if (path == "/videoplayback") {
    const Video* v = catalogue_.Find(q.count("id") ? q.at("id") : "");
    const int itag = static_cast<int>(Num(q, "itag", 0));
    const CatalogueStream* offered = nullptr;
    if (v)
      for (const CatalogueStream& st : v->streams)
        if (st.itag == itag) offered = &st;
    // A copy, with defaults for an unknown video, so the parameters below can be read before `v`
    // is checked.
    const Behaviour b = v ? v->behaviour : Behaviour{};
    const int hop = static_cast<int>(Num(q, "hop", 0));
    const int status = static_cast<int>(Num(q, "qlm_status", b.streamStatus));
    // The checks run from identity to load: existence, signature, lease, redirects, forced status,
    // free slot. The slot comes last, so a request refused earlier does not occupy one.
    if (!v || !offered) {
      a = Text(404, "text/plain", "no such stream");
    } else if (!q.count("signature") || q.at("signature") != StreamSignature(*v, itag)) {
      a = Text(403, "text/plain", "bad signature");
    } else if (Expires(b) && !LeaseValid(static_cast<std::uint64_t>(Num(q, "lease", 0)), b)) {
      // With 2 redirects, hop 0 is sent to hop=1, that to hop=2, and hop 2 goes on to the next
      // checks.
      a = Text(403, "text/plain", "expired");
    } else if (hop < Num(q, "qlm_redirects", b.redirects)) {
      a = Text(302, "text/plain", "moved");
      std::string next = target;
      const auto h = next.find("&hop=");
      // The old hop is removed before the new one is appended. When it is the last parameter, find
      // gives npos and the erase runs to the end.
      if (h != std::string::npos) next.erase(h, next.find('&', h + 1) - h);
      a.headers.push_back({"Location", next + "&hop=" + std::to_string(hop + 1)});
    } else if (status) {
      a = Text(status, "text/plain", "forced");
    } else if (const int most = static_cast<int>(Num(q, "qlm_maxconnections", b.maxConnections));
               most > 0 && log.method == "GET" && !TakeStreamSlot(v->id, most)) {
      a = Text(503, "text/plain", "too many connections");
    } else {
      // `most` is still in scope from the condition above, which has taken the slot; naming it
      // here hands it to slotRelease. HEAD requests take none.
      if (most > 0 && log.method == "GET") streamSlot = v->id;
      const bool noRange = Num(q, "qlm_norange", b.noRange ? 1 : 0) != 0;
      std::int64_t first = 0, last = offered->size - 1;
      bool partial = false;
      std::int64_t askedLast = -1;  // the last byte a bounded range asked for
      const auto range = log.headers.find("range");
      const std::uint32_t seed = StreamSeed(*v, itag, revision_);
      // Built from the data's seed and size, so a change of either gives another tag and makes an
      // If-Range with the old one fail.
      const std::string etag =
          "\"" + std::to_string(seed) + "-" + std::to_string(offered->size) + "\"";
      // A range is only for the same data: If-Range names the copy the client has (unless
      // this server is told to be careless about it).
      const auto ifRange = log.headers.find("if-range");
      const bool sameData = ifRange == log.headers.end() || ifRange->second == etag ||
                            Num(q, "qlm_ignoreifrange", b.ignoreIfRange ? 1 : 0) != 0;
      if (!noRange && sameData && range != log.headers.end() &&
          range->second.rfind("bytes=", 0) == 0) {
        const std::string r = range->second.substr(6);
        const auto dash = r.find('-');
        const std::int64_t f = ParseInteger(r.substr(0, dash)).value_or(-1);
        // -1 stands for an open end, as in "bytes=500-", which then runs to the last byte.
        const std::int64_t l =
            dash == std::string::npos ? -1 : ParseInteger(r.substr(dash + 1)).value_or(-1);
        if (f >= 0 && (f == 0 || !b.rangeOnlyFromZero)) {
          first = f;
          if (l >= 0 && l < last) last = l;
          partial = true;
          askedLast = l;
          // A careless server answers a range from another byte than asked (and says so);
          // one from byte 0 it answers right.
          if (const std::int64_t shift = Num(q, "qlm_rangeshift", b.rangeShift);
              shift != 0 && f > 0)
            first = std::clamp<std::int64_t>(first + shift, 0, last);
        }
      }
      // In a stream of 1000 bytes the last offset is 999, so "bytes=1000-" is answered with 416
      // and the real size.
      if (partial && first >= offered->size) {
        a = Text(416, "text/plain", "");
        a.headers.push_back({"Content-Range", "bytes */" + std::to_string(offered->size)});
      } else {
        a.status = partial ? 206 : 200;
        a.stream = true;
        a.video = v->id;
        if (log.method == "GET") delayMs = Num(q, "qlm_streamdelay", b.streamDelay);
        a.seed = seed;
        a.first = first;
        // Both ends are inclusive: "bytes=200-499" gives 499 - 200 + 1 = 300 bytes.
        a.count = last - first + 1;
        a.throttle = Num(q, "qlm_throttle", b.throttle);
        a.sendBuffer = b.sendBuffer;
        // One stretch of the stream served slower than the rest (a work steal is certain).
        if (const std::int64_t slowFrom = Num(q, "qlm_slowfrom", b.slowFrom);
            partial && slowFrom >= 0 && first >= slowFrom)
          a.throttle = Num(q, "qlm_slowthrottle", b.slowThrottle);
        a.dropAfter = Num(q, "qlm_drop", b.dropAfter);
        // Left at 0 for videos that do not expire, which keeps the sending loop from charging a
        // lease.
        if (Expires(b)) a.lease = static_cast<std::uint64_t>(Num(q, "lease", 0));
        const std::string ext = offered->type.find("flv") != std::string::npos ||
                                        offered->type.find("webm") != std::string::npos
                                    ? ".flv"
                                    : ".mp4";
        a.headers.push_back({"Content-Type", offered->type});
        if (!noRange) {
          a.headers.push_back({"Accept-Ranges", "bytes"});
          a.headers.push_back({"ETag", etag});
        }
        // A connection that breaks right after the asked range's last byte, on an answer that
        // goes on to the stream's end (as a server that ignores the range's end sends it).
        const bool breakAfter = askedLast >= 0 && askedLast < offered->size - 1 &&
                                Num(q, "qlm_breakafterrange", b.breakAfterRange ? 1 : 0) != 0;
        if (breakAfter) {
          // For "bytes=200-499" of 1000 bytes, the headers promise 200-999, that is 800 bytes, and
          // the connection closes after 300. This replaces any dropAfter set above.
          last = offered->size - 1;
          a.count = last - first + 1;
          a.dropAfter = askedLast - first + 1;
        }
        // A server that lies about the size states another total than it has.
        const std::int64_t statedTotal = offered->size + Num(q, "qlm_totaldelta", b.totalDelta);
        if (partial)
          a.headers.push_back({"Content-Range", "bytes " + std::to_string(first) + "-" +
                                                    std::to_string(last) + "/" +
                                                    std::to_string(statedTotal)});
        if (Num(q, "qlm_nofilename", b.noFileName ? 1 : 0) == 0)
          a.headers.push_back(
              {"Content-Disposition",
               "attachment; filename=\"" + (b.fileName.empty() ? v->id + ext : b.fileName) + "\""});
        if (b.noLength) a.headers.push_back({"X-No-Length", "1"});
        a.headers.push_back(
            {"X-Length-Delta", std::to_string(Num(q, "qlm_lengthdelta", b.lengthDelta))});
      }
    }
  } else if (path == "/watch") {
    const Video* v = catalogue_.Find(q.count("v") ? q.at("v") : "");
    a = v ? Text(200, "text/html; charset=UTF-8",
                 "<html><head><title>" + v->title + "</title></head><body><h1>" + v->title +
                     "</h1></body></html>")
          : Text(404, "text/plain", "no such video");
  } else {
    a = Text(404, "text/plain", "not found");
  }

  // The answer.
  std::int64_t length = a.stream ? a.count : static_cast<std::int64_t>(a.body.size());
  // `length` decides what is sent, `announced` only what Content-Length says. A delta of 50 on
  // 1000 bytes announces 1050 and still sends 1000.
  std::int64_t announced = length;
  bool withLength = true;
  std::string out = "HTTP/1.1 " + std::to_string(a.status) + " " +
                    (a.reason.empty() ? std::string(Reason(a.status)) : a.reason) + "\r\n";
  for (auto& [name, value] : a.headers) {
    if (name == "X-Length-Delta") {
      announced += ParseInteger(value).value_or(0);
      continue;
    }
    if (name == "X-No-Length") {
      withLength = false;  // the body ends where the connection closes
      continue;
    }
    out += name + ": " + value + "\r\n";
  }
  if (withLength) out += "Content-Length: " + std::to_string(announced) + "\r\n";
  out += "Connection: close\r\n\r\n";
  log.status = a.status;
  // Logged before anything is sent, so a request shows up even if the client leaves during the
  // delay; it is marked answered only once the head has gone out.
  const LogPlace logged = Record(log);
  // A slow server: the answer waits (qlm_delay milliseconds), after the request is logged.
  const auto delayUntil =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(Num(q, "qlm_delay", delayMs));
  // Waits in 5 ms steps, so Stop is not held up by a long delay.
  while (std::chrono::steady_clock::now() < delayUntil && !stopping_)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (!s.SendAll(out)) return;
  MarkAnswered(logged);
  // HEAD gets the same status and headers as GET, Content-Length included, but no body.
  if (head_only) return;
  if (!a.stream) {
    s.SendAllUnless(a.body, stopping_);
    return;
  }
  if (a.sendBuffer > 0) s.SetSendBuffer(a.sendBuffer);
  // Generated body, in slices; throttled and cut off as the behaviour says.
  const std::int64_t slice = a.throttle > 0 ? std::max<std::int64_t>(1, a.throttle / 20) : 65536;
  const std::int64_t limit = a.dropAfter >= 0 ? std::min(length, a.dropAfter) : length;
  std::string buffer;
  const auto started = std::chrono::steady_clock::now();
  for (std::int64_t sent = 0; sent < limit && !stopping_;) {
    std::int64_t n = std::min(slice, limit - sent);
    // An expiring address serves its allowance and no more: then the connection closes.
    if (a.lease && (n = SpendLease(a.lease, n)) == 0) return;
    buffer.resize(static_cast<std::size_t>(n));
    // The offset counts from the start of the stream, not of this answer, so it follows the
    // requested range.
    FillStream(a.seed, a.first + sent, buffer.data(), buffer.size());
    if (!s.SendAllUnless(buffer, stopping_)) return;
    sent += n;
    CountSent(a.video, n);
    if (a.throttle > 0) {
      // Due time comes from the total sent, not from the last slice, so a slow send is made up for
      // later. At 100000 bytes per second, 50000 bytes are due after 500 ms.
      const auto due = started + std::chrono::microseconds(sent * 1000000 / a.throttle);
      while (std::chrono::steady_clock::now() < due && !stopping_)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

std::uint64_t VideoService::NewLease() {
  std::lock_guard lock(mutex_);
  const std::uint64_t lease = ++lastLease_;
  // -1 marks an allowance not yet set; LeaseValid fills it in on the first stream request. The
  // time limit counts from now.
  leases_[lease] = {std::chrono::steady_clock::now(), -1};
  return lease;
}

// An unknown lease is invalid. The first valid check turns -1 into expireAfter, or into INT64_MAX
// when only time limits it; later checks keep what is left. A lease found too old is set to 0,
// which also ends transfers still running on it at their next slice.
bool VideoService::LeaseValid(std::uint64_t lease, const Behaviour& b) {
  std::lock_guard lock(mutex_);
  const auto it = leases_.find(lease);
  if (it == leases_.end()) return false;
  Lease& l = it->second;
  if (b.expireSeconds > 0 &&
      std::chrono::steady_clock::now() - l.given >= std::chrono::seconds(b.expireSeconds))
    l.allowance = 0;
  else if (l.allowance < 0)
    l.allowance = b.expireAfter >= 0 ? b.expireAfter : INT64_MAX;
  return l.allowance > 0;
}

// Grants up to `bytes` and deducts them in one locked step, so parallel connections cannot
// overspend: with 1000 left, two requests for 600 get 600 and 400. LeaseValid must have run first,
// because it replaces the initial -1. 0 means used up or unknown.
std::int64_t VideoService::SpendLease(std::uint64_t lease, std::int64_t bytes) {
  std::lock_guard lock(mutex_);
  const auto it = leases_.find(lease);
  if (it == leases_.end()) return 0;
  const std::int64_t n = std::min(bytes, it->second.allowance);
  it->second.allowance -= n;
  return n;
}

}  // namespace qlm::videoservice
