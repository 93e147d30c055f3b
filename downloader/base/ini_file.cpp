#include "base/ini_file.h"

#include <charconv>

#include "base/files.h"

namespace qlm {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::int64_t> ParseInteger(std::string_view text) {
  text = Trim(text);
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
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (base == 10 && value > static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1u : 0u))
    return std::nullopt;
  const auto v = static_cast<std::int64_t>(value);
  return negative ? static_cast<std::int64_t>(0 - value) : v;
}

bool IniFile::Load(std::string_view path) {
  preamble_.clear();
  sections_.clear();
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
  Section* current = nullptr;
  for (std::string_view raw : SplitLines(utf8)) {
    const std::string_view t = Trim(raw);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      const std::string_view name = Trim(t.substr(1, t.size() - 2));
      current = Find(name);
      if (!current) {
        sections_.push_back({std::string(name), {}});
        current = &sections_.back();
      }
      continue;
    }
    std::vector<Line>& lines = current ? current->lines : preamble_;
    const auto eq = t.find('=');
    if (current && eq != std::string_view::npos && eq > 0 && t.front() != ';' && t.front() != '#')
      lines.push_back({std::string(Trim(t.substr(0, eq))), std::string(Trim(t.substr(eq + 1)))});
    else
      lines.push_back({std::string(), std::string(raw)});
  }
}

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
  for (const Section& s : sections_)
    if (SameTextNoCase(s.name, section)) return &s;
  return nullptr;
}

IniFile::Section* IniFile::Find(std::string_view section) {
  return const_cast<Section*>(static_cast<const IniFile*>(this)->Find(section));
}

const IniFile::Line* IniFile::FindKey(const Section& s, std::string_view key) {
  for (const Line& l : s.lines)
    if (!l.key.empty() && SameTextNoCase(l.key, key)) return &l;
  return nullptr;
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
  const Section* s = Find(section);
  if (!s) return std::nullopt;
  const Line* l = FindKey(*s, key);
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

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // Line breaks would split the entry into lines of their own on the next read.
  std::string clean(value);
  for (char& c : clean)
    if (c == '\r' || c == '\n') c = ' ';
  Section* s = Find(section);
  if (!s) {
    sections_.push_back({std::string(section), {}});
    s = &sections_.back();
  }
  if (Line* l = const_cast<Line*>(FindKey(*s, key))) {
    l->value = std::move(clean);
    return;
  }
  // New keys go after the last entry, ahead of trailing blank lines.
  auto pos = s->lines.end();
  while (pos != s->lines.begin() && std::prev(pos)->key.empty() &&
         Trim(std::prev(pos)->value).empty())
    --pos;
  s->lines.insert(pos, Line{std::string(key), std::move(clean)});
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

bool IniFile::SectionExists(std::string_view section) const {
  return Find(section) != nullptr;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Read(section, key).has_value();
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  Section* s = Find(section);
  if (!s) return;
  std::erase_if(s->lines,
                [&](const Line& l) { return !l.key.empty() && SameTextNoCase(l.key, key); });
}

void IniFile::EraseSection(std::string_view section) {
  std::erase_if(sections_, [&](const Section& s) { return SameTextNoCase(s.name, section); });
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> out;
  for (const Section& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = Find(section))
    for (const Line& l : s->lines)
      if (!l.key.empty()) out.push_back(l.key);
  return out;
}

}  // namespace qlm
