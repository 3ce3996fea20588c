#include "Settings.h"

#include <cstring>

#include "FileSystem.h"

namespace quillon {
namespace {

bool IsSettingsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Replaces every "\=" pair, searched from the left without overlap, by
// `replacement` (one or two bytes).
std::string ReplaceEscapedEquals(const std::string& text, const char* replacement) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '=') {
            result += replacement;
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

}  // namespace

std::string TrimSettingsText(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSettingsSpace(text[begin])) ++begin;
    while (end > begin && IsSettingsSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string NormaliseName(const std::string& name) {
    std::string result = TrimSettingsText(name);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

template <typename Value>
Value& NamedEntries<Value>::FindOrAdd(const std::string& name) {
    std::string key = NormaliseName(name);
    auto found = index_.find(key);
    if (found != index_.end()) return entries_[found->second].second;
    entries_.emplace_back(key, Value());
    index_.emplace(std::move(key), entries_.size() - 1);
    return entries_.back().second;
}

template <typename Value>
const Value* NamedEntries<Value>::Find(const std::string& name) const {
    auto found = index_.find(NormaliseName(name));
    return found == index_.end() ? nullptr : &entries_[found->second].second;
}

template <typename Value>
void NamedEntries<Value>::Clear() {
    entries_.clear();
    index_.clear();
}

template class NamedEntries<std::string>;
template class NamedEntries<SettingsSection>;

std::string SettingsSection::GetValue(const std::string& key) const {
    const std::string* value = values_.Find(key);
    return value ? *value : std::string();
}

std::string& SettingsSection::FindOrAddValue(const std::string& key) {
    return values_.FindOrAdd(key);
}

SettingsSection SettingsFile::GetSection(const std::string& name) const {
    const SettingsSection* section = sections_.Find(name);
    return section ? *section : SettingsSection();
}

SettingsSection& SettingsFile::FindOrAddSection(const std::string& name) {
    return sections_.FindOrAdd(name);
}

bool SettingsFile::Load(const std::u16string& path) {
    Clear();
    if (path.empty()) return false;
    std::string content;
    if (!ReadWholeFile(path, content)) return false;
    Parse(content);
    return true;
}

void SettingsFile::Parse(const std::string& content) {
    Clear();
    const char* data = content.data();
    std::size_t size = content.size();
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
    }
    if (size == 0) return;

    std::string currentSection;
    bool inSection = false;
    std::string line;
    const char* end = data + size;
    for (const char* start = data;;) {
        const char* feed = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(end - start)));
        const char* lineEnd = feed ? feed : end;
        line.clear();
        for (const char* p = start; p < lineEnd; ++p) {
            if (*p != '\r' && *p != '\0') line += *p;
        }

        SettingsLine parsed = ParseSettingsLine(line);
        if (parsed.kind == SettingsLineKind::Section) {
            currentSection = parsed.first;
            inSection = true;
            FindOrAddSection(currentSection);
        } else if (parsed.kind == SettingsLineKind::KeyValue && inSection) {
            FindOrAddSection(currentSection).FindOrAddValue(parsed.first) = std::move(parsed.second);
        }

        if (!feed) break;  // the last line, possibly empty, has been handled
        start = feed + 1;
    }
}

SettingsLine ParseSettingsLine(const std::string& rawLine) {
    SettingsLine result;
    std::string line = TrimSettingsText(rawLine);
    if (line.empty()) return result;  // Empty
    if (line[0] == ';') {
        result.kind = SettingsLineKind::Comment;
        return result;
    }
    if (line[0] == '[') {
        std::size_t semicolon = line.find(';');
        if (semicolon != std::string::npos) line.erase(semicolon);
        std::size_t close = line.rfind(']');
        if (close != std::string::npos) {
            result.kind = SettingsLineKind::Section;
            result.first = TrimSettingsText(line.substr(1, close - 1));
            return result;
        }
    }
    std::size_t equals = ReplaceEscapedEquals(line, "  ").find('=');
    if (equals == std::string::npos) {
        result.kind = SettingsLineKind::Unrecognised;
        return result;
    }
    result.kind = SettingsLineKind::KeyValue;
    result.first = ReplaceEscapedEquals(TrimSettingsText(line.substr(0, equals)), "=");
    result.second = TrimSettingsText(line.substr(equals + 1));
    return result;
}

}  // namespace quillon
