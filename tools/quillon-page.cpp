// quillon-page: prints the page the plug-in hands the browser for a document,
// built by the same code as in the DLL.
//
//   quillon-page --settings FILE --plugin-folder DIR [--page-folder DIR]
//                [--mappings] DOCUMENT
//
//   --settings FILE       the "quillon.ini" to use
//   --plugin-folder DIR   the folder standing in for the plug-in's own folder
//                         (holding markdown/loader.html and asciidoctor/loader.html)
//   --mappings            print the virtual host mappings the plug-in makes
//                         instead of the page, one "HOST<TAB>FOLDER" line
//                         each, in order: the AsciiDoc assets host, the
//                         Markdown assets host, the document host, and for a
//                         page too large to be handed over as text the page
//                         host (the page folder)
//   --page-folder DIR     the folder the plug-in writes a page too large to be
//                         handed over as text to (by default "QuillonPages"
//                         below the temporary folder); such a page is written
//                         there as "page.html", with the later parts of its
//                         body in "page-parts.txt" when they go to a file of
//                         their own, and nothing is printed
//   --help                print this text
//
// The document's kind comes from the settings' extension lists, tested in the
// order HTML, Markdown, AsciiDoc. For Markdown and AsciiDoc documents the page
// is written to standard output as UTF-8; HTML documents and documents of no
// listed kind print nothing. Relative paths are taken from the current folder.
//
// Exit status: 0 success, 2 usage error (also an unreadable settings file),
// 3 the page could not be built (the reason goes to standard error).

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "AsciiDocPage.h"
#include "DocumentDispatch.h"
#include "DocumentKind.h"
#include "FileSystem.h"
#include "MarkdownPage.h"
#include "SettingsStore.h"
#include "TextLoading.h"

namespace quillon {
namespace {

constexpr int kExitUsage = 2;
constexpr int kExitBuildFailed = 3;

constexpr char kUsage[] =
    "Usage: quillon-page --settings FILE --plugin-folder DIR [--page-folder DIR]\n"
    "                    [--mappings] DOCUMENT\n"
    "\n"
    "Prints the page the plug-in hands the browser for DOCUMENT, as UTF-8: the\n"
    "filled Markdown or AsciiDoc template. HTML documents and documents of no\n"
    "listed kind print nothing. The kind comes from the extension lists of the\n"
    "settings, tested in the order HTML, Markdown, AsciiDoc.\n"
    "\n"
    "  --settings FILE       the settings file (\"quillon.ini\") to use\n"
    "  --plugin-folder DIR   the plug-in folder, holding markdown/loader.html and\n"
    "                        asciidoctor/loader.html\n"
    "  --mappings            print the virtual host mappings instead, one\n"
    "                        HOST<TAB>FOLDER line each for the AsciiDoc assets,\n"
    "                        Markdown assets and document hosts, in that order,\n"
    "                        then the page host when the page is too large to be\n"
    "                        handed over as text\n"
    "  --page-folder DIR     write a page too large to be handed over as text to\n"
    "                        DIR as the plug-in does (page.html, and\n"
    "                        page-parts.txt for the later parts of a large\n"
    "                        body) instead of printing it; the page host maps\n"
    "                        to DIR (default: QuillonPages in the temporary\n"
    "                        folder, where nothing is written)\n"
    "  --help                print this text\n"
    "\n"
    "Exit status: 0 done, 2 usage error, 3 the page could not be built.\n";

struct PageRequest {
    std::string settingsPath;
    std::string pluginFolder;
    std::string documentPath;
    std::string pageFolder;
    bool mappings = false;
    bool help = false;
};

// Fills `request` from the arguments; false with a message on a usage error.
bool ReadArguments(int argc, char** argv, PageRequest& request, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            request.help = true;
        } else if (argument == "--mappings") {
            request.mappings = true;
        } else if (argument == "--settings" || argument == "--plugin-folder" || argument == "--page-folder") {
            if (i + 1 >= argc) {
                error = "option " + argument + " needs a value";
                return false;
            }
            std::string& value = argument == "--settings"        ? request.settingsPath
                                 : argument == "--plugin-folder" ? request.pluginFolder
                                                                 : request.pageFolder;
            value = argv[++i];
        } else if (argument.size() > 1 && argument[0] == '-' && argument != "--") {
            error = "unknown option " + argument;
            return false;
        } else {
            if (argument == "--") {
                if (i + 1 >= argc) break;
                ++i;
            }
            if (!request.documentPath.empty()) {
                error = "more than one document given";
                return false;
            }
            request.documentPath = argv[i];
        }
    }
    if (request.help) return true;
    if (request.settingsPath.empty() || request.pluginFolder.empty() || request.documentPath.empty()) {
        error = "--settings, --plugin-folder and a document are required";
        return false;
    }
    return true;
}

std::u16string AbsolutePath(const std::string& path) {
    return Utf8ToUtf16(std::filesystem::absolute(path).lexically_normal().string());
}

void PrintUtf8(const std::u16string& text) {
    const std::string bytes = Utf16ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

int RunPageTool(int argc, char** argv) {
    PageRequest request;
    std::string error;
    if (!ReadArguments(argc, argv, request, error)) {
        std::cerr << "quillon-page: " << error << "\n" << kUsage;
        return kExitUsage;
    }
    if (request.help) {
        std::cout << kUsage;
        return 0;
    }

    if (!TheSettingsStore().file.Load(AbsolutePath(request.settingsPath))) {
        std::cerr << "quillon-page: cannot read the settings file " << request.settingsPath << "\n";
        return kExitUsage;
    }
    std::u16string pluginFolder = AbsolutePath(request.pluginFolder);
    if (pluginFolder.back() != u'/') pluginFolder += u'/';
    SetPluginFolder(pluginFolder);
    const std::u16string document = AbsolutePath(request.documentPath);

    const std::u16string pageFolder =
        request.pageFolder.empty() ? Utf8ToUtf16((std::filesystem::temp_directory_path() / "QuillonPages").string())
                                   : AbsolutePath(request.pageFolder);
    if (request.mappings) {
        const DocumentPlan plan = PlanDocument(document, pageFolder, u"page.html");
        for (const HostMapping& mapping : plan.mappings) {
            PrintUtf8(mapping.host + u"\t" + mapping.folder + u"\n");
        }
        return std::fflush(stdout) == 0 ? 0 : kExitBuildFailed;
    }
    if (!request.pageFolder.empty()) {
        try {
            const DocumentPlan plan = PlanDocument(document, pageFolder, u"page.html");
            if (plan.action == DocumentAction::ShowPageFile) {
                if (!WritePageFiles(plan)) {
                    std::cerr << "quillon-page: cannot write the page to " << request.pageFolder << "\n";
                    return kExitBuildFailed;
                }
                return 0;
            }
        } catch (const std::exception& failure) {
            std::cerr << "quillon-page: the page could not be built: " << failure.what() << "\n";
            return kExitBuildFailed;
        }
    }

    try {
        switch (DecideDocumentKind(document)) {
            case DocumentKind::Markdown:
                PrintUtf8(BuildMarkdownPage(document));
                break;
            case DocumentKind::AsciiDoc:
                PrintUtf8(BuildAsciiDocPage(document));
                break;
            case DocumentKind::Html:
            case DocumentKind::None:
                break;
        }
    } catch (const std::exception& failure) {
        std::cerr << "quillon-page: the page could not be built: " << failure.what() << "\n";
        return kExitBuildFailed;
    }
    return std::fflush(stdout) == 0 ? 0 : kExitBuildFailed;
}

}  // namespace
}  // namespace quillon

int main(int argc, char** argv) {
    try {
        return quillon::RunPageTool(argc, argv);
    } catch (const std::exception& failure) {
        std::cerr << "quillon-page: " << failure.what() << "\n";
        return quillon::kExitBuildFailed;
    }
}
