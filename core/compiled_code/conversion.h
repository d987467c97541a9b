#pragma once
// Operation-block conversion: the numeric form of compiled script code (a count, then per
// operation its code, its argument count and its arguments) back into indented pseudo
// source with named operations and decoded tagged arguments.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/kind_inference.h"
#include "core/compiled_code/module_names.h"
#include "core/foundation/report.h"

namespace pyrnik {

// The digit length L from the text of the length box: its leading number rounded half to
// even into 16 bits; 0 (an empty or non-numeric box too) becomes 5 and *replaced is set so
// the box can show "5". nullopt when the number does not fit 16 bits.
std::optional<int> DigitLength(std::string_view boxText, bool* replaced = nullptr);

// The modifier of an operation code and the code to look up in the catalogue.
struct OperationCode {
    std::string_view modifier;  // "", "neg|", "this_or_next|" or "neg|this_or_next|"
    std::string lookup;         // the low 28 bits in decimal, or the code as written
};
// Codes of 10 or more characters carry modifiers in hexadecimal digit 9 of their 16-digit
// form: "8" neg, "4" this_or_next, "C" both; the operation itself is then the low 28 bits.
OperationCode SplitOperationCode(std::string_view codeWord);

// Name of tag t (1..0x17), or empty for any other value.
std::string_view TagName(unsigned tag);

// The readable form of a tagged argument's low part: the last L hexadecimal digits of H (3
// when L is below 3) as a number, followed by "=&H" and those digits when it is above 9.
// A value that does not fit 32 bits (or digits that are not hexadecimal) is reported
// (module "MainForm", procedure "getParameterValue") and gives an empty text.
std::string getParameterValue(std::string_view hexText, int L, foundation::Reporter& reporter);

// Appends the decoded form of one argument word to out.
void AppendArgument(std::string& out, std::string_view word, int L, foundation::Reporter& reporter);
std::string DecodeArgument(std::string_view word, int L, foundation::Reporter& reporter);

// The same with names: a tagged reference whose number has a name in names is written as
// the module source writes it ("trp_player" in quotes, "$name" for a global variable,
// ":l0" for a local variable, reg0 for a register); any other word as above. counts, when
// given, counts the tagged references written with and without a name.
// kind, when not 0, is the tag of the object kind that the operation takes at this argument:
// a plain number there is written with that kind's name too (and true returned).
// Appends "text" as a quoted name of the pseudo source: a quote, a backslash or a control
// character from the module would end the quoted name early or reach a terminal or editor
// raw, so those are written as escapes (\", \\, and \xNN for each byte of a C0, DEL, C1 or
// bidirectional control, and of a stray byte 0x80 to 0x9F that is no UTF-8); every other byte
// is kept.
void AppendQuotedName(std::string& out, std::string_view text);
// Whether AppendQuotedName would escape a byte of text other than a quote or a backslash.
bool HasControlBytes(std::string_view text);
// A module word written outside quotes (flags, counts, a code without a name): as it is,
// or quoted as a name when it holds a control byte, so none reaches the file raw.
void AppendWord(std::string& out, std::string_view word);

// exact writes only forms that read back to the same word: a plain number named by its kind
// unquoted, as the module source writes a constant (trp_player, beside the reference
// "trp_player"); an id that names more than one object (names.indexIds()) as the number; a
// tagged number too long for L digits in full (its decimal, "=&H", its hexadecimal).
bool AppendArgumentNamed(std::string& out, std::string_view word, int L, const ModuleNames& names,
                         foundation::Reporter& reporter, NameCounts* counts = nullptr, unsigned kind = 0,
                         bool exact = false);

// An id that reads back as itself where it stands unquoted: letters, digits and "_", not a
// number, a register or a tag form.
bool IsBareId(std::string_view id);

// Indentation of one operation line (two blanks per level) and the depth after it.
std::size_t IndentFor(std::string_view name, std::int64_t& depth);

// Lines nested deeper than this keep the indentation of this level and end with a comment
// saying how deep they are, so the output stays in proportion to the input.
inline constexpr std::int64_t kMaxIndentLevels = 40;

struct ConversionResult {
    // Lines converted so far, each ended by CR LF: what the output box shows afterwards.
    std::string output;
    bool completed = false;   // every declared operation was converted
    std::int32_t declared = 0;
    std::int32_t converted = 0;
    // Set when an operation code has no catalogue entry.
    bool unknownCode = false;
    std::string lookupCode;
    std::string status;          // "找不到[" code "]对应的code！"
    std::size_t failedAt = 0;    // offset of the failing operation's code word in the input
    std::int64_t deepLines = 0;  // lines nested deeper than kMaxIndentLevels
    std::int64_t deepest = 0;    // the deepest level met
    // The first word that breaks the block's layout, naming the operation and the word: a
    // count or an argument count that is not a whole number or is negative, an argument
    // that is not a whole number of 64 bits, a word missing at the end. "" for a sound block.
    // The conversion stops at a bad word (its line is not written: the number it would show
    // is not in the block) and goes on past a negative count as it always did; either way
    // the block did not convert as written.
    std::string malformed;
    std::size_t malformedAt = 0;  // offset of that word in the input (its end when missing)
    // For a completed conversion, the offset just past the block's last word: what follows
    // is not part of the block.
    std::size_t end = 0;
};

// A word that stands for an argument: an optional "-" and decimal digits whose value fits
// 64 bits (-2^63 to 2^64 - 1), nothing else.
bool IsArgumentWord(std::string_view word);

// Converts one operation block. Resets state.gScanPos to 1 first. Errors other than an
// unknown code (a count that does not fit 32 bits, an input that ends before the words it
// declares) are reported with module "MainForm" and procedure "Command2_Click"; the output
// then holds the lines converted before the failing operation.
ConversionResult ConvertBlock(ConverterState& state, std::string_view input, int L,
                              foundation::Reporter& reporter);

// The same conversion with the names of a module (AppendArgumentNamed); a null names gives
// exactly the output above. inferred, when given with names, also names the plain numbers
// that the block's locals and the called scripts' parameters take (kind_inference.h), and
// with its why set ends each line that has such names with a comment saying where each
// kind came from.
ConversionResult ConvertBlock(ConverterState& state, std::string_view input, int L,
                              const ModuleNames* names, foundation::Reporter& reporter,
                              NameCounts* counts = nullptr, const BlockKinds* inferred = nullptr);

// The input text after a failed lookup: the text, CR LF, CR LF (or the given line break
// twice) and the part of the text that begins with the failing operation's code word.
std::string InputAfterUnknownCode(std::string_view input, const ConversionResult& r,
                                  std::string_view lineBreak = "\r\n");

}  // namespace pyrnik
