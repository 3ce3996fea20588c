/*
 * Reads settings text into named sections of key-value pairs. Parse skips a leading UTF-8 mark,
 * splits the content on LF, drops CR and zero bytes, and hands each line to ParseSettingsLine; a
 * header finds or adds a section and later key lines store into it, a repeated key overwriting the
 * earlier value. Names pass through NormaliseName, so lookups ignore surrounding space and ASCII
 * case, and NamedEntries keeps insertion order in a vector with a hash map from name to position.
 */
#include "Settings.h"

#include <cstring>
#include <string_view>

#include "AsciiText.h"
#include "FileSystem.h"

namespace quillon {
namespace {

// Narrows the view without copying; an all-space text gives an empty view.
std::string_view TrimView(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsAsciiSpace(text[begin])) ++begin;
    while (end > begin && IsAsciiSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The first "=" that is not the second byte of a "\=" pair (pairs found from
// the left without overlap), or npos.
std::size_t FindUnescapedEquals(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '=') {
            // Skipping the '=' of a pair keeps it from being taken as the separator, so "a\=b=c"
            // splits at index 4, the second '='.
            ++i;
        } else if (text[i] == '=') {
            return i;
        }
    }
    return std::string_view::npos;
}

// Every "\=" pair, found from the left without overlap, becomes "=".
std::string UnescapeEquals(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the backslash of a pair is dropped; a backslash before anything else stays.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '=') ++i;
        result += text[i];
    }
    return result;
}

}  // namespace

std::string NormaliseName(const std::string& name) {
    std::string result(TrimView(name));
    for (char& c : result) c = LowerAscii(c);
    return result;
}

template <typename Value>
Value& NamedEntries<Value>::FindOrAdd(const std::string& name) {
    std::string key = NormaliseName(name);
    // try_emplace stores the next vector index only for a new key; for a repeated key it returns
    // the existing position with added false, so no second entry is appended.
    const auto [found, added] = positions_.try_emplace(key, entries_.size());
    if (added) entries_.emplace_back(std::move(key), Value());
    // The reference points into entries_, so it stays valid only until a later append may
    // reallocate the vector.
    return entries_[found->second].second;
}

template <typename Value>
const Value* NamedEntries<Value>::Find(const std::string& name) const {
    const auto found = positions_.find(NormaliseName(name));
    return found == positions_.end() ? nullptr : &entries_[found->second].second;
}

template <typename Value>
void NamedEntries<Value>::Clear() {
    entries_.clear();
    positions_.clear();
}

// The member templates are defined in this file, so these two instantiations are the only ones
// other files can link to.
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
    // Cleared before any check, so a failed load leaves no earlier content behind.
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

    // The section that key lines go to; null before the first header. Only a
    // header appends a section, so the pointer stays valid until the next one.
    SettingsSection* current = nullptr;
    std::string line;
    const char* end = data + size;
    for (const char* start = data;;) {
        const char* feed = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(end - start)));
        const char* lineEnd = feed ? feed : end;
        line.clear();
        for (const char* p = start; p < lineEnd; ++p) {
            // CR and zero bytes are dropped anywhere in the line, not only at its end.
            if (*p != '\r' && *p != '\0') line += *p;
        }

        SettingsLine parsed = ParseSettingsLine(line);
        if (parsed.kind == SettingsLineKind::Section) {
            current = &FindOrAddSection(parsed.first);
        } else if (parsed.kind == SettingsLineKind::KeyValue && current) {
            current->FindOrAddValue(parsed.first) = std::move(parsed.second);
        }

        if (!feed) break;  // the last line, possibly empty, has been handled
        start = feed + 1;
    }
}

SettingsLine ParseSettingsLine(const std::string& rawLine) {
    SettingsLine result;
    std::string_view line = TrimView(rawLine);
    if (line.empty()) return result;  // Empty
    if (line[0] == ';') {
        result.kind = SettingsLineKind::Comment;
        return result;
    }
    if (line[0] == '[') {
        // The later checks see only the text before ';', so "[a;b]" keeps no ']' and, with no '='
        // either, ends up Unrecognised.
        line = line.substr(0, line.find(';'));
        // rfind takes the last ']', so "[a]b]" names the section "a]b"; anything after that ']' is
        // ignored.
        std::size_t close = line.rfind(']');
        if (close != std::string_view::npos) {
            result.kind = SettingsLineKind::Section;
            result.first = std::string(TrimView(line.substr(1, close - 1)));
            return result;
        }
    }
    std::size_t equals = FindUnescapedEquals(line);
    if (equals == std::string_view::npos) {
        result.kind = SettingsLineKind::Unrecognised;
        return result;
    }
    result.kind = SettingsLineKind::KeyValue;
    // Only the key gets "\=" unescaped; the value is trimmed but kept literally, including any '='
    // after the separator.
    result.first = UnescapeEquals(TrimView(line.substr(0, equals)));
    result.second = std::string(TrimView(line.substr(equals + 1)));
    return result;
}

}  // namespace quillon
