// A temporary folder for the page tests: a settings file, a plug-in folder
// with its templates, and documents, all removed again at the end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FileSystem.h"
#include "SettingsStore.h"
#include "TextLoading.h"

namespace quillon {

class PageTestFolder {
public:
    PageTestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillon-page-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
        root_ = pattern;
        std::filesystem::create_directories(root_ / "plugin" / "markdown");
        std::filesystem::create_directories(root_ / "plugin" / "asciidoctor");
        std::filesystem::create_directories(root_ / "docs");
        SetPluginFolder(Path("plugin/"));
        TheSettingsStore().file.Clear();
    }
    ~PageTestFolder() {
        TheSettingsStore().file.Clear();
        SetPluginFolder(u"");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    PageTestFolder(const PageTestFolder&) = delete;
    PageTestFolder& operator=(const PageTestFolder&) = delete;

    // The UTF-16 path of a file or folder below the root ("/" separated).
    std::u16string Path(const std::string& relative) const { return Utf8ToUtf16((root_ / relative).string()); }

    void Write(const std::string& relative, const std::string& bytes) const {
        std::ofstream out(root_ / relative, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << relative;
    }

    void Remove(const std::string& relative) const { std::filesystem::remove(root_ / relative); }

    // Writes "quillon.ini" with the given content and loads it as the settings.
    void LoadSettings(const std::string& content) const {
        Write("quillon.ini", content);
        ASSERT_TRUE(TheSettingsStore().file.Load(Path("quillon.ini")));
    }

private:
    std::filesystem::path root_;
};

}  // namespace quillon
