// The settings file "quillon.ini": its in-memory form, the exact INI grammar
// it is read with, and the lookups the rest of the plug-in reads values by.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillon {

// Trimmed (space, tab, LF, CR, FF, VT) and with ASCII A-Z folded to a-z.
std::string NormaliseName(const std::string& name);

// An insertion-ordered sequence of named entries with a hash index from the
// normalised name to the entry's position. Used with a text value (a section)
// and with a section value (a file).
template <typename Value>
class NamedEntries {
public:
    // The stored value of that normalised name, appended empty when absent.
    Value& FindOrAdd(const std::string& name);
    // The stored value of that normalised name, or nullptr.
    const Value* Find(const std::string& name) const;
    const std::vector<std::pair<std::string, Value>>& Entries() const { return entries_; }
    void Clear();

private:
    std::vector<std::pair<std::string, Value>> entries_;
    std::unordered_map<std::string, std::size_t> positions_;
};

class SettingsSection {
public:
    // A copy of the value under NormaliseName(key), or "" when absent.
    std::string GetValue(const std::string& key) const;
    std::string& FindOrAddValue(const std::string& key);
    const std::vector<std::pair<std::string, std::string>>& Entries() const { return values_.Entries(); }

private:
    NamedEntries<std::string> values_;
};

class SettingsFile {
public:
    // Empties the file, then parses the file at `path`. False when the path is
    // empty or the file cannot be opened (the SettingsFile is then empty).
    bool Load(const std::u16string& path);
    // Replaces the content with that of already-read file bytes (the rules of
    // Load after the read: a UTF-8 mark skipped, lines, grammar).
    void Parse(const std::string& content);
    // A copy of the section, or an empty section when absent.
    SettingsSection GetSection(const std::string& name) const;
    SettingsSection& FindOrAddSection(const std::string& name);
    const std::vector<std::pair<std::string, SettingsSection>>& Sections() const { return sections_.Entries(); }
    void Clear() { sections_.Clear(); }

private:
    NamedEntries<SettingsSection> sections_;
};

enum class SettingsLineKind { Empty, Comment, Section, KeyValue, Unrecognised };

struct SettingsLine {
    SettingsLineKind kind = SettingsLineKind::Empty;
    std::string first;   // the section name, or the key
    std::string second;  // the value
};

SettingsLine ParseSettingsLine(const std::string& line);

}  // namespace quillon
