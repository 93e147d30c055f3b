#include "base/ini_file.h"

#include <algorithm>
#include <bit>
#include <charconv>

#include "base/ascii.h"
#include "base/files.h"

namespace qlm {
namespace {}  // namespace

// The sign comes before the base prefix, so "-$10" is -16. Hex may fill all 64 bits and wraps into
// the signed range: "$FFFFFFFFFFFFFFFF" reads as -1.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // Catches a blank text, a lone sign and a lone "$". A bare "0x" is too short for the prefix test
  // and fails below as decimal, at the "x".
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be used up, so "12abc" is refused, not read as 12.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // A minus sign allows one more: 9223372036854775808 fits only when negative.
  if (base == 10 && value > static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1u : 0u))
    return std::nullopt;
  const auto v = static_cast<std::int64_t>(value);
  // Negating while still unsigned avoids signed overflow for the lowest value.
  return negative ? static_cast<std::int64_t>(0 - value) : v;
}

// Parse trims names, so one with outer blanks would come back as a different name.
bool IniFile::IsStorableSectionName(std::string_view name) {
  if (name.empty() || TrimBlanks(name).size() != name.size()) return false;
  return name.find_first_of("\r\n[]", 0) == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

bool IniFile::IsStorableKeyName(std::string_view name) {
  if (name.empty() || TrimBlanks(name).size() != name.size()) return false;
  // Parse would take such a line for a comment, or for a section header if its value ended in "]".
  if (name.front() == ';' || name.front() == '#' || name.front() == '[') return false;
  return name.find_first_of("\r\n=", 0) == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

namespace {

// A section of this many keys or more looks its keys up through an index.
constexpr std::size_t kIndexedKeys = 16;

std::size_t FoldedHash(std::string_view name) {
  return std::hash<std::string>{}(ToLowerText(name));
}

}  // namespace

void IniFile::Section::Reindex() {
  keys.reset();
  std::size_t count = 0;
  for (const Line& l : lines) count += l.key.empty() ? 0 : 1;
  if (count < kIndexedKeys) return;
  keys = std::make_unique<std::unordered_map<std::string, std::size_t>>();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].key.empty()) keys->emplace(ToLowerText(lines[i].key), i);
}

const IniFile::Line* IniFile::Section::FindKey(std::string_view key) const {
  if (keys) {
    const auto it = keys->find(ToLowerText(key));
    return it == keys->end() ? nullptr : &lines[it->second];
  }
  for (const Line& l : lines)
    if (!l.key.empty() && SameTextNoCase(l.key, key)) return &l;
  return nullptr;
}

void IniFile::Section::KeyAdded(std::size_t line) {
  if (keys)
    keys->emplace(ToLowerText(lines[line].key), line);
  else if (lines.size() >= kIndexedKeys)
    Reindex();
}

void IniFile::IndexSection(std::size_t position, std::size_t hash) {
  // At most half full: grown (every section placed again) before it would be more.
  if ((sections_.size() + 1) * 2 > slots_.size()) return ReindexSections();
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at] != 0) at = (at + 1) & mask;
  slots_[at] = static_cast<std::uint32_t>(position + 1);
}

void IniFile::ReindexSections() {
  slots_.assign(std::max<std::size_t>(16, std::bit_ceil(sections_.size() * 4 + 4)), 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    std::size_t at = FoldedHash(sections_[i].name) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = static_cast<std::uint32_t>(i + 1);
  }
}

bool IniFile::Load(std::string_view path) {
  preamble_.clear();
  sections_.clear();
  slots_.clear();
  const auto bytes = ReadFileBytes(path);
  if (!bytes) return false;
  DecodedText decoded = DecodeBytes(*bytes, TextEncoding::Ansi);
  encoding_ = decoded.encoding;
  Parse(decoded.text);
  return true;
}

void IniFile::Parse(std::string_view utf8) {
  preamble_.clear();
  sections_.clear();
  slots_.clear();
  std::size_t current = SIZE_MAX;
  // As many sections as lines that start with "[" at most: no spare room, no copy on growth.
  std::size_t headers = utf8.starts_with('[') ? 1 : 0;
  for (std::size_t at = utf8.find("\n["); at != std::string_view::npos;
       at = utf8.find("\n[", at + 2))
    ++headers;
  sections_.reserve(headers);
  // Line by line without a list of all lines: the store stays a small multiple of the text.
  for (std::size_t start = 0; start < utf8.size();) {
    const std::size_t end = std::min(utf8.find_first_of("\r\n", start), utf8.size());
    const std::string_view raw = utf8.substr(start, end - start);
    start = end + (end + 1 < utf8.size() && utf8[end] == '\r' && utf8[end + 1] == '\n' ? 2 : 1);
    const std::string_view t = TrimBlanks(raw);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      const std::string_view name = TrimBlanks(t.substr(1, t.size() - 2));
      if (const Section* found = Find(name)) {
        current = static_cast<std::size_t>(found - sections_.data());
      } else {
        current = sections_.size();
        Add(name);
      }
      continue;
    }
    const auto eq = t.find('=');
    if (current != SIZE_MAX && eq != std::string_view::npos && eq > 0 && t.front() != ';' &&
        t.front() != '#') {
      Section& s = sections_[current];
      const std::string_view key = TrimBlanks(t.substr(0, eq));
      // A key repeated in its section is never read (the first one is): it is not kept.
      if (!s.FindKey(key)) {
        s.lines.push_back({std::string(key), std::string(TrimBlanks(t.substr(eq + 1)))});
        s.KeyAdded(s.lines.size() - 1);
      }
    } else {
      // Lines kept as they are: a run of them is one entry, written back line for line (blank
      // runs apart, so new keys still go ahead of a section's trailing blank lines).
      std::vector<Line>& lines = current != SIZE_MAX ? sections_[current].lines : preamble_;
      if (!lines.empty() && lines.back().key.empty() &&
          TrimBlanks(lines.back().value).empty() == t.empty()) {
        lines.back().value += "\r\n";
        lines.back().value += raw;
      } else {
        lines.push_back({std::string(), std::string(raw)});
      }
    }
  }
}

// Entries are rebuilt from their trimmed parts, so "a = 1" is written as "a=1"; kept lines go out
// unchanged.
std::string IniFile::ToText() const {
  std::string out;
  for (const Line& l : preamble_) out += l.value + "\r\n";
  for (const Section& s : sections_) {
    out += "[" + s.name + "]\r\n";
    for (const Line& l : s.lines)
      out += l.key.empty() ? l.value + "\r\n" : l.key + "=" + l.value + "\r\n";
  }
  return out;
}

bool IniFile::Save(std::string_view path) const {
  return WriteFileAtomic(path, EncodeText(ToText(), encoding_));
}

const IniFile::Section* IniFile::Find(std::string_view section) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = FoldedHash(section) & mask; slots_[at] != 0; at = (at + 1) & mask)
    if (const Section& s = sections_[slots_[at] - 1]; SameTextNoCase(s.name, section)) return &s;
  return nullptr;
}

IniFile::Section* IniFile::Find(std::string_view section) {
  return const_cast<Section*>(static_cast<const IniFile*>(this)->Find(section));
}

IniFile::Section& IniFile::Add(std::string_view section) {
  sections_.push_back({std::string(section), {}, {}});
  IndexSection(sections_.size() - 1, FoldedHash(section));
  return sections_.back();
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
  const Section* s = Find(section);
  if (!s) return std::nullopt;
  const Line* l = s->FindKey(key);
  if (!l) return std::nullopt;
  return l->value;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  auto v = Read(section, key);
  return v ? std::move(*v) : std::string(defaultValue);
}

std::int64_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int64_t defaultValue) const {
  const auto v = Read(section, key);
  if (!v) return defaultValue;
  return ParseInteger(*v).value_or(defaultValue);
}

// Goes through the integer reader: any nonzero number is true, while a word such as "true" gives
// the default.
bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (!IsStorableSectionName(section) || !IsStorableKeyName(key)) return false;
  // Line breaks would split the entry into lines of their own on the next read.
  std::string clean(value);
  for (char& c : clean)
    if (c == '\r' || c == '\n') c = ' ';
  Section* s = Find(section);
  if (!s) s = &Add(section);
  if (Line* l = const_cast<Line*>(s->FindKey(key))) {
    l->value = std::move(clean);
    return true;
  }
  // New keys go after the last entry, ahead of trailing blank lines.
  auto pos = s->lines.end();
  while (pos != s->lines.begin() && std::prev(pos)->key.empty() &&
         TrimBlanks(std::prev(pos)->value).empty())
    --pos;
  const bool atEnd = pos == s->lines.end();
  const auto at = static_cast<std::size_t>(pos - s->lines.begin());
  s->lines.insert(pos, Line{std::string(key), std::move(clean)});
  if (atEnd)
    s->KeyAdded(at);
  else
    s->Reindex();
  return true;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, std::int64_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::SectionExists(std::string_view section) const {
  return Find(section) != nullptr;
}

// A key with an empty value exists too.
bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Read(section, key).has_value();
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  Section* s = Find(section);
  if (!s) return;
  // Comments have an empty key and are spared. The section stays even when its last key goes.
  std::erase_if(s->lines,
                [&](const Line& l) { return !l.key.empty() && SameTextNoCase(l.key, key); });
  s->Reindex();
}

void IniFile::EraseSection(std::string_view section) {
  std::erase_if(sections_, [&](const Section& s) { return SameTextNoCase(s.name, section); });
  // Sections behind the erased one have moved down, so their stored positions are stale until this
  // runs.
  ReindexSections();
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> out;
  for (const Section& s : sections_) out.push_back(s.name);
  return out;
}

// Names come in file order and in their stored spelling; an unknown section gives an empty list.
std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = Find(section))
    for (const Line& l : s->lines)
      if (!l.key.empty()) out.push_back(l.key);
  return out;
}

}  // namespace qlm
