// An INI file held whole in memory.
//
// Keeps what it does not understand: unknown sections and keys, comments and their order. A
// key repeated in its section is read from its first line; the repeats are not kept. A run of
// lines kept as they are is held as one text.
// Section and key names match without regard to case; a new key goes to the end of its
// section, a new section to the end of the file. Lookups go through an index of sections and
// keys (reading is linear in the file's size). The file's encoding is kept when it is written
// back; writing is atomic (temporary file + rename).
//
// A name the format cannot hold (a line break; "[" or "]" in a section name; "=" in a key
// name; a leading ";" "#" or "["; blanks at either end; empty) is refused: the write does
// nothing and returns false, so a name from outside can never add sections or keys.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace qlm {

class IniFile {
 public:
  // Encoding of a file this store creates (an existing file keeps its own).
  explicit IniFile(TextEncoding newFileEncoding = TextEncoding::Ansi)
      : encoding_(newFileEncoding) {}

  // Reads a whole file. A missing or unreadable file leaves an empty store and returns false.
  bool Load(std::string_view path);
  // Replaces the contents with parsed UTF-8 text.
  void Parse(std::string_view utf8);
  bool Save(std::string_view path) const;
  std::string ToText() const;  // UTF-8, CR LF line ends

  TextEncoding Encoding() const { return encoding_; }
  void SetEncoding(TextEncoding e) { encoding_ = e; }

  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // A value that is not a whole number (decimal, or hex with "$"/"0x") reads as the default.
  std::int64_t ReadInteger(std::string_view section, std::string_view key,
                           std::int64_t defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // False (and nothing written) when a name is refused; line breaks in values become blanks.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, std::int64_t value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);

  static bool IsStorableSectionName(std::string_view name);
  static bool IsStorableKeyName(std::string_view name);

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;

 private:
  struct Line {
    std::string key;    // empty for comments and other kept lines
    std::string value;  // the value, or the whole raw line when key is empty
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
    // Folded key name: first line. Only a long section has one (a short one is searched line
    // by line), so that a file of many small sections costs little more than its text.
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> keys;
    void Reindex();
    // The line of `key` (the first one); null when there is none.
    const Line* FindKey(std::string_view key) const;
    void KeyAdded(std::size_t line);  // the line of a new key was appended
  };

  const Section* Find(std::string_view section) const;
  Section* Find(std::string_view section);
  Section& Add(std::string_view section);
  void ReindexSections();
  void IndexSection(std::size_t position, std::size_t hash);

  std::vector<Line> preamble_;  // lines before the first section
  std::vector<Section> sections_;
  // Open addressing by the folded section name's hash: position + 1 of a section, 0 empty;
  // a power of two long, at most half full.
  std::vector<std::uint32_t> slots_;
  TextEncoding encoding_;
};

// Parses a whole number the way the settings files store them; nullopt when it is not one.
std::optional<std::int64_t> ParseInteger(std::string_view text);

}  // namespace qlm
