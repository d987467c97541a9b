#include "core/compiled_code/scripts_file.h"

#include "core/compiled_code/catalogue.h"
#include "core/foundation/token_stream.h"

namespace pyrnik {

namespace {

constexpr std::string_view kModule = "ScriptsFile";
constexpr std::string_view kProc = "ReadScriptsFile";

class LineReader {
public:
    explicit LineReader(std::string_view bytes) : bytes_(bytes) {}
    // Next non-empty line, or false at the end.
    bool next(std::string_view& line) {
        while (pos_ < bytes_.size()) {
            std::size_t e = pos_;
            while (e < bytes_.size() && bytes_[e] != '\r' && bytes_[e] != '\n') ++e;
            line = bytes_.substr(pos_, e - pos_);
            pos_ = e;
            while (pos_ < bytes_.size() && (bytes_[pos_] == '\r' || bytes_[pos_] == '\n')) {
                const bool crlf = bytes_[pos_] == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n';
                if (!crlf) ++lineNo_;
                ++pos_;
            }
            if (!line.empty()) {
                current_ = startLine_;
                startLine_ = lineNo_ + 1;
                return true;
            }
            startLine_ = lineNo_ + 1;
        }
        return false;
    }
    std::size_t lineNumber() const { return current_; }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::size_t lineNo_ = 0;     // LFs passed
    std::size_t startLine_ = 1;  // line number of the next line to start
    std::size_t current_ = 0;
};

std::string_view FirstWord(std::string_view line) {
    std::int32_t pos = 1;
    return ScanWord(line, pos).word;
}

}  // namespace

ScriptsFile ReadScriptsFile(std::string_view bytes, foundation::Reporter& reporter) {
    ScriptsFile f;
    LineReader lines(bytes);
    std::string_view line;
    if (!lines.next(line) || line.substr(0, 19) != "scriptsfile version") {
        foundation::logErr(reporter, kModule, kProc, foundation::err::TypeMismatch,
                           "not a scripts file: the first line is not \"scriptsfile version\"");
        return f;
    }
    // The count must be a plain number: a word that merely converts to 0 would read a
    // damaged file as an empty one.
    std::optional<std::int32_t> count;
    const bool haveLine = lines.next(line);
    const std::string_view countWord = haveLine ? FirstWord(line) : std::string_view{};
    const bool digits = !countWord.empty() && countWord.find_first_not_of("0123456789") == std::string_view::npos;
    if (!digits || !(count = foundation::IntegerToken(countWord))) {
        foundation::logErr(reporter, kModule, kProc, foundation::err::TypeMismatch,
                           "the second line does not hold the number of scripts");
        return f;
    }
    f.declared = *count;
    // The count comes from the file: scripts are appended as they are found, never reserved
    // ahead, so a corrupt count cannot make the reader allocate.
    for (std::int32_t i = 0; i < *count; ++i) {
        std::string_view nameLine;
        std::string_view block;
        if (!lines.next(nameLine)) break;
        const std::size_t at = lines.lineNumber();
        if (!lines.next(block)) break;
        f.scripts.push_back(CompiledScript{std::string(FirstWord(nameLine)), block, at});
    }
    if (static_cast<std::int32_t>(f.scripts.size()) < *count) {
        foundation::logErr(reporter, kModule, kProc, foundation::err::InputPastEnd,
                           "the file ends after " + std::to_string(f.scripts.size()) + " of " +
                               std::to_string(*count) + " scripts");
        return f;
    }
    f.complete = true;
    return f;
}

}  // namespace pyrnik
