#pragma once
// The TXT token stream: a module TXT file is read whole into memory and scanned byte by
// byte. Separators are exactly space, CR and LF; every other byte (tabs, bytes >= 0x80)
// belongs to a token and passes through unchanged.
//
// One reading is open at a time per stream. gFilePos (1-based position of the next byte)
// and gFileLen (size of the file) stay public because the patch commands look at them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/report.h"

namespace foundation {

class TokenStream {
public:
    // eofMessage is the description of the end-of-file report of GetWord (message 37 of
    // the message catalogue); it can be changed when the language changes.
    explicit TokenStream(Reporter& reporter, std::string eofMessage = "Input past end of file");

    // Opens a reading: reads the whole file, sets gFileLen to its size and gFilePos to 1.
    // A missing or unreadable file, or one of 2^31 - 1 bytes or more (gFilePos could not stand
    // after its last byte), gives false and no open reading; the failure is reported with the
    // given module/procedure (53 "File not found", 75 "Path/File access error"). A file that
    // starts with a UTF-8 byte-order mark is not opened either: the mark would hide the header
    // word, and the table be misread in another edition; the report names the mark.
    bool open(const std::filesystem::path& path, std::string_view module = "Functions",
              std::string_view procedure = "open");
    // Opens a reading over bytes already in memory.
    void openBytes(std::string bytes);
    // Ends the reading; gFilePos rests at 1.
    void close();
    bool isOpen() const { return open_; }

    // Next token; at the end of the file reports (module "GetWord", procedure "", number
    // "0", eofMessage) and returns what it gathered.
    std::string GetWord();
    // GetWord without the copy: a view into the stream's bytes, valid until the stream is
    // opened again or written to.
    std::string_view NextWord();
    // Whether a token follows the position (which stays).
    bool MoreWords() const;
    // How many blanks follow the blank that ended the word just read (a text written with
    // trailing blanks); the position stays.
    std::size_t BlanksAfterLastSeparator() const;
    // Next non-empty line (CR and LF both end lines; empty lines skipped). No report at end.
    std::string GetLine();
    // Next line, empty lines included; a CR (with the LF right after it) ends the line, a
    // lone LF belongs to the line. No report.
    std::string GetRealLine();

    // Positioned writers into the stream's byte buffer at gFilePos (the buffer grows as
    // needed). PutWord drops one leading blank of its text.
    void PutWord(std::string_view text);
    void PutSpc();
    void PutReturn();

    bool atEnd() const { return gFilePos > gFileLen; }
    const std::string& bytes() const { return data_; }
    void setEofMessage(std::string msg) { eofMessage_ = std::move(msg); }

    std::int32_t gFilePos = 1;
    std::int32_t gFileLen = 0;

private:
    Reporter& reporter_;
    std::string eofMessage_;
    std::string data_;
    bool open_ = false;

    std::size_t readableEnd() const;
};

// After a table file failed to read: when its bytes start with a UTF-8 byte-order mark, one
// more report (module "Functions", the reader's procedure) says what that is and what to do.
// A text editor that saves as "UTF-8 with BOM" puts it in front of the header word, which then
// no longer selects the file's edition, so the read fails somewhere further on.
void ExplainFailedTableRead(Reporter& reporter, const TokenStream& tokens, std::string_view procedure,
                            std::string_view sourceName);

// Integer-token rule: the token's leading decimal number (optional sign, digits, optional
// point and fraction, optional E or D exponent with sign; tabs inside skipped; stops at the
// first character that does not fit; no number gives 0), rounded to nearest, ties to even.
// nullopt when the value does not fit: the caller reports an overflow (6 "Overflow").
std::optional<std::int32_t> IntegerToken(std::string_view token);
std::optional<std::int16_t> IntegerToken16(std::string_view token);
// The leading decimal number of the token as a double (the first half of both rules).
double LeadingNumber(std::string_view token);

// Number-text rule: shortest form with at most 15 significant digits, no trailing zeros or
// point, "0." for magnitudes below 1, leading minus, point as separator. 1.0 -> "1".
std::string NumberText(double value);
// The number-text token: NumberText(LeadingNumber(token)).
std::string NumberTextToken(std::string_view token);

// Signed 32-bit stand-in for a large decimal flag text: the integer-token value of its last
// nine characters minus 147483648. Agrees with the full value modulo 512.
// A value out of range gives 0 (with 6 "Overflow" reported by the second form).
std::int32_t MinusIT(std::string_view text);
std::int32_t MinusIT(std::string_view text, Reporter& reporter);

}  // namespace foundation
