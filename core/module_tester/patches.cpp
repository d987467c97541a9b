/*
 * Builds the standard and replacement centre-improvement menu lines and the standard party-limit
 * blocks from shared text, and patches menus.txt and scripts.txt with them. The Lines functions
 * change a LineFile in memory, calling ask before replacing code that is not the known standard.
 * The File functions read the file and run them. They write only when the outcome is Patched and
 * the LineFile reports a change, through EditorSession::writeFiles as one undo step.
 * ViewCenterImprove parses the operations of the found and replacement lines to list and pair the
 * scripts and variables they refer to.
 */
#include "core/module_tester/patches.h"

#include <charconv>
#include <initializer_list>
#include <system_error>

#include "core/compiled_code/module_names.h"
#include "core/foundation/text.h"
#include "core/module/table_io.h"
#include "core/module_tester/batch.h"

namespace ostrel {

namespace {

// Joins the parts with single spaces. The lines built with it must match file lines byte for byte,
// or the equality tests in PatchCenterImproveLines never succeed.
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) {
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

// The four leading words (id, flags, text, mesh) that referenceOps skips; in both lines built
// below, the operation count follows as the fifth word.
constexpr std::string_view kCenterImproveHead =
    "menu_center_improve 0 "
    "{s19}_As_the_party_member_with_the_highest_engineer_skill_({reg2}),_{reg3?you_reckon:{s3}_reckons}_that_"
    "building_the_{s4}_will_cost_you_{reg5}_denars_and_will_take_{reg6}_days. none";

// The operations both menu lines share, by their place in the standard line.
constexpr std::string_view kOp2 = "2133 2 1224979098644774912 72057594037927936";
constexpr std::string_view kOp3 = "2320 2 4 0";
constexpr std::string_view kOp4 = "2320 2 19 1";
constexpr std::string_view kOp6to11 =
    "2133 2 1224979098644774913 72057594037927936 2133 2 1224979098644774914 72057594037927937 "
    "2133 2 72057594037927938 1224979098644774913 2121 3 1224979098644774915 20 1224979098644774913 "
    "2107 2 1224979098644774912 1224979098644774915 2108 2 1224979098644774912 20";
constexpr std::string_view kOp14to22 =
    "2133 2 72057594037927941 1224979098644774912 2133 2 72057594037927942 1224979098644774916 4 0 "
    "31 2 1224979098644774914 360287970189639680 2133 2 72057594037927939 1 5 0 2133 2 72057594037927939 0 "
    "2322 2 3 1224979098644774914 3 0";

// Where a menu line starts that the centre-improvement patch looks at.
constexpr std::string_view kCenterImproveTarget = "menu_center_improve 0 ";

} // namespace

// Operation count 22, then the operations. Both lines are built during dynamic initialization, so
// code in other files must not read them from its own static initializers.
const std::string kCenterImproveOld =
    Join({kCenterImproveHead, "22", "1 2 936748722493063459 144115188075856091", kOp2, kOp3, kOp4,
          "1 2 936748722493063457 1369094286720630792", kOp6to11, "2123 3 1224979098644774916 1224979098644774912 100",
          "2105 2 1224979098644774916 3", kOp14to22, "3"});

// Differs from kCenterImproveOld in the arguments of operations 1 and 5, in the last argument of
// operations 12 and 13, and by one operation inserted after operation 13, hence the count 23.
const std::string kCenterImproveNew =
    Join({kCenterImproveHead, "23", "1 2 936748722493063453 144115188075856095", kOp2, kOp3, kOp4,
          "1 2 936748722493063451 1369094286720630792", kOp6to11,
          "2123 3 1224979098644774916 1224979098644774912 16000", "2105 2 1224979098644774916 1",
          "2108 2 1224979098644774912 100", kOp14to22, "3"});

// Compared with whole file lines, ignoring ASCII case; index 0 is companions, 1 is prisoners.
const std::array<std::string, 2> kPartyLimitNameLines = {"game_get_party_companion_limit -1",
                                                         "game_get_party_prisoner_limit -1"};

// Each block starts with a space and its operation count and ends with a space, so every number,
// the last included, stands between two spaces. PartyLimitBlock relies on this to replace " 10 ",
// " 5 " and " 25 " as whole words; each occurs once in its block.
const std::array<std::string, 2> kPartyLimitBlocks = {
    " 12 2133 2 1224979098644774912 360287970189639680 2133 2 1224979098644774913 10 "
    "2170 3 1224979098644774914 1369094286720630785 1224979098644774912 "
    "2172 3 1224979098644774915 1224979098644774912 3 2107 2 1224979098644774914 5 "
    "2105 2 1224979098644774913 1224979098644774914 2105 2 1224979098644774913 1224979098644774915 "
    "520 3 1224979098644774916 1224979098644774912 7 2123 3 1224979098644774917 1224979098644774916 25 "
    "2105 2 1224979098644774913 1224979098644774917 2133 2 72057594037927936 1224979098644774913 "
    "2075 1 72057594037927936 ",
    " 6 2133 2 1224979098644774912 360287970189639680 2133 2 1224979098644774913 0 "
    "2170 3 1224979098644774914 1369094286720630786 1224979098644774912 "
    "2122 3 1224979098644774913 1224979098644774914 5 2133 2 72057594037927936 1224979098644774913 "
    "2075 1 72057594037927936 "};

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view with) {
    // An empty pattern would match at every position without advancing, so the text is returned
    // unchanged.
    if (find.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(find, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(with);
        // The search resumes after the match, never inside inserted text: ReplaceAll("aaa", "aa",
        // "b") gives "ba".
        pos = hit + find.size();
    }
    out.append(text.substr(pos));
    return out;
}

PatchOutcome PatchCenterImproveLines(LineFile& file, const AskReplace& ask, int* replaced) {
    int count = 0;
    bool found = false;
    for (std::size_t i = 0; i < file.size(); ++i) {
        const std::string& line = file.line(i);
        if (line.compare(0, kCenterImproveTarget.size(), kCenterImproveTarget) != 0) continue;
        if (line == kCenterImproveNew) {
            found = true; // already patched: nothing to ask, nothing to write
            continue;
        }
        // The exact standard line is replaced without a question. A refusal returns Cancelled with
        // earlier replacements still in the LineFile and *replaced not set; PatchCenterImproveFile
        // then writes nothing.
        if (line != kCenterImproveOld && !ask()) return PatchOutcome::Cancelled;
        file.replace(i, kCenterImproveNew);
        ++count;
    }
    if (replaced) *replaced = count;
    // Any replacement gives Patched, even when other lines were already new. Unchanged needs at
    // least one already-new line and no replacement.
    return count > 0 ? PatchOutcome::Patched : found ? PatchOutcome::Unchanged : PatchOutcome::NotFound;
}

namespace {

// A box value as the block holds it: plain digits of a whole number in range.
std::optional<std::string> limitValue(const std::string& box) {
    // Re-printed with std::to_string, so the block gets plain digits whatever blanks surrounded
    // the value in the box.
    const std::optional<long> v = WholeNumberLine(box);
    if (!v || *v < kPartyLimitMin || *v > kPartyLimitMax) return std::nullopt;
    return std::to_string(*v);
}

} // namespace

std::optional<std::string> PartyLimitBlock(int button, const std::array<std::string, 4>& boxes) {
    // Any button other than 1 builds the companion block from boxes 0 to 2; box 3 is read only for
    // the prisoners.
    if (button == 1) {
        const auto v = limitValue(boxes[3]);
        if (!v) return std::nullopt;
        // Example: a box 3 of "8" turns the block's one " 5 " into " 8 " and keeps every other
        // word.
        return ReplaceAll(kPartyLimitBlocks[1], " 5 ", " " + *v + " ");
    }
    const auto base = limitValue(boxes[0]), perLevel = limitValue(boxes[1]), renown = limitValue(boxes[2]);
    if (!base || !perLevel || !renown) return std::nullopt;
    std::string r = ReplaceAll(kPartyLimitBlocks[0], " 10 ", " " + *base + " ");
    r = ReplaceAll(r, " 5 ", " " + *perLevel + " ");
    return ReplaceAll(r, " 25 ", " " + *renown + " ");
}

PatchOutcome PatchPartyLimitLines(LineFile& file, int button, const std::string& block, const AskReplace& ask,
                                  foundation::Reporter& reporter) {
    // Other buttons would index past the two-entry arrays below, so they end here without touching
    // the file.
    if (button != 0 && button != 1) return PatchOutcome::NotFound;
    const std::optional<long> count = file.size() > 1 ? WholeNumberLine(file.line(1)) : std::nullopt;
    if (!count || *count < 0) {
        logErr(reporter, kModTesterModule, "cmdPartyCompanionLimit_Click", foundation::err::TypeMismatch,
               "scripts.txt: the script count (line 2) is not a whole number (" +
                   (file.size() > 1 ? file.line(1) : std::string("missing")) + "); nothing written");
        return PatchOutcome::Refused;
    }
    const std::string& name = kPartyLimitNameLines[static_cast<std::size_t>(button)];
    const std::string& standard = kPartyLimitBlocks[static_cast<std::size_t>(button)];
    // The scripts the count announces: a name line and a block line each, from line 2 on.
    const std::size_t end = std::min<std::size_t>(file.size(), 2 * static_cast<std::size_t>(*count) + 2);
    for (std::size_t i = 2; i < end; ++i) {
        // Every line in the range is compared with the name, not only the even positions where
        // name lines stand. Only the first match is handled.
        if (!foundation::EqualsIgnoreCaseAscii(file.line(i), name)) continue;
        // A name on the last line has no block after it to patch.
        if (i + 1 >= file.size()) return PatchOutcome::NotFound;
        const std::string& current = file.line(i + 1);
        // The exact match with the new block is tested before the length and standard checks, so
        // applying the same limits again never asks.
        if (current == block) return PatchOutcome::Unchanged; // already holds these limits
        if (current.size() + 2 < standard.size()) return PatchOutcome::NotFound;
        // A block equal to the standard one apart from ASCII case is replaced without asking.
        if (!foundation::EqualsIgnoreCaseAscii(current, standard) && !ask()) return PatchOutcome::Cancelled;
        file.replace(i + 1, block);
        return PatchOutcome::Patched;
    }
    return PatchOutcome::NotFound;
}

namespace {

// One operation of a menu line with the references it makes.
struct RefOp {
    std::uint64_t code = 0;
    std::uint64_t argc = 0;
    std::vector<CodeReference> refs;
};

// Splits on spaces only, reads the operation count from the fifth word, then walks code, argument
// count and arguments for each operation. It stops quietly and returns the operations read so far
// at a code or count that is not an unsigned decimal, at an argument count above the number of
// words, or at the end of the words.
std::vector<RefOp> referenceOps(std::string_view line) {
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    auto number = [](std::string_view w) -> std::optional<std::uint64_t> {
        std::uint64_t v = 0;
        const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
        // The whole word must be digits: "-1" or "12x" is not a number.
        if (r.ec != std::errc() || r.ptr != w.data() + w.size()) return std::nullopt;
        return v;
    };
    std::vector<RefOp> out;
    // id, flags, text, mesh, then the operation count and the operations.
    std::size_t w = 4;
    const auto count = w < words.size() ? number(words[w]) : std::nullopt;
    if (!count) return out;
    ++w;
    // Each argument keeps its top eight bits as a tag and its low 56 bits as the number: (5 << 56)
    // + 7 gives tag 5, number 7.
    constexpr std::uint64_t kLow = (std::uint64_t{1} << 56) - 1;
    for (std::uint64_t op = 0; op < *count && w + 1 < words.size(); ++op) {
        const auto code = number(words[w]);
        const auto argc = number(words[w + 1]);
        if (!code || !argc || *argc > words.size()) break;
        w += 2;
        RefOp o{*code, *argc, {}};
        for (std::uint64_t a = 0; a < *argc && w < words.size(); ++a, ++w) {
            const auto v = number(words[w]);
            // A non-numeric argument is skipped but still takes its place, so later arguments keep
            // their positions.
            if (!v) continue;
            const unsigned tag = static_cast<unsigned>(*v >> 56);
            // Only the first argument of an operation whose code has 1 in its low 28 bits counts
            // as a script, and only with tag 0 or 0x0D. Any other argument counts only when its
            // tag is kTagVariable.
            if ((*code & 0xFFFFFFF) == 1 && a == 0 && (tag == 0 || tag == 0x0D)) o.refs.push_back({true, *v & kLow});
            else if (tag == pyrnik::kTagVariable) o.refs.push_back({false, *v & kLow});
        }
        // Operations without references are kept too, because ViewCenterImprove pairs operations
        // in order.
        out.push_back(std::move(o));
    }
    return out;
}

} // namespace

std::vector<CodeReference> CenterImproveReferences(std::string_view line) {
    std::vector<CodeReference> out;
    // References come out in operation order, then argument order.
    for (const RefOp& o : referenceOps(line)) out.insert(out.end(), o.refs.begin(), o.refs.end());
    return out;
}

std::string ReferenceText(const NamedReference& r) {
    std::string t = std::string(r.ref.script ? "script " : "variable ") + std::to_string(r.ref.number);
    // A number with no name in this module shows as "(-)".
    return r.name.empty() ? t + " (-)" : t + " (" + foundation::QuoteForReport(r.name, 80) + ")";
}

std::optional<CenterImproveView> ViewCenterImprove(EditorSession& session) {
    const std::string path = session.ModulesFile("menus.txt");
    auto file = LineFile::Read(PathFromUtf8(path), session.reporter, kModTesterModule, "cmdQuickCenterImprove_Click");
    if (!file) return std::nullopt;
    const std::string* found = nullptr;
    // Only the first line with the target prefix is shown, although PatchCenterImproveLines
    // patches every one.
    for (std::size_t i = 0; i < file->size() && !found; ++i)
        if (file->line(i).compare(0, kCenterImproveTarget.size(), kCenterImproveTarget) == 0) found = &file->line(i);
    if (!found) return std::nullopt;
    // Only the two name files the references need; a missing one leaves its numbers unnamed.
    pyrnik::ModuleNames names;
    // Errors from reading the name files stay in this reporter and are not passed on.
    foundation::CollectingReporter quiet;
    // Read from ModPath directly, while menus.txt comes through ModulesFile.
    for (const char* f : {"scripts.txt", "variables.txt"})
        if (const auto bytes = foundation::ReadFileBytes(PathFromUtf8(session.workspace.ModPath + f)))
            pyrnik::ReadNameFile(f, *bytes, names, quiet);
    CenterImproveView view;
    view.applied = *found == kCenterImproveNew;
    // The replacement's operations paired in order with the found line's operations of the same
    // code and argument count (a module may have operations more or fewer between them).
    const std::vector<RefOp> have = referenceOps(*found);
    const std::vector<RefOp> want = referenceOps(kCenterImproveNew);
    for (const RefOp& o : have)
        for (const CodeReference& r : o.refs) view.found.push_back({r, {}});
    std::size_t h = 0, hRef = 0;
    for (const RefOp& o : want) {
        const std::size_t rFirst = view.replacement.size();
        for (const CodeReference& r : o.refs) view.replacement.push_back({r, {}});
        if (o.refs.empty()) continue;
        std::size_t k = h, kRef = hRef;
        while (k < have.size() && !(have[k].code == o.code && have[k].argc == o.argc)) kRef += have[k++].refs.size();
        // With no partner, this operation's references stay unpaired and h stays put, so later
        // operations can still pair from the same place.
        if (k == have.size()) continue;
        // Compared position by position, up to the shorter of the two lists.
        for (std::size_t i = 0; i < o.refs.size() && i < have[k].refs.size(); ++i)
            if (o.refs[i].script != have[k].refs[i].script || o.refs[i].number != have[k].refs[i].number)
                view.differing.emplace_back(kRef + i, rFirst + i);
        h = k + 1;
        hRef = kRef + have[k].refs.size();
    }
    auto name = [&](NamedReference& r) {
        // Scripts are looked up with tag 0x0D, variables with kTagVariable; a missing name leaves
        // the empty string.
        const auto n = names.name(r.ref.script ? 0x0D : pyrnik::kTagVariable, r.ref.number);
        r.name = n ? std::string(*n) : std::string();
    };
    for (NamedReference& r : view.found) name(r);
    for (NamedReference& r : view.replacement) name(r);
    return view;
}

PatchOutcome PatchCenterImproveFile(EditorSession& session, const AskReplace& ask, int* replaced,
                                    std::string_view stepName) {
    constexpr const char* procedure = "cmdQuickCenterImprove_Click";
    // Cleared first, so every early return reports zero lines replaced.
    if (replaced) *replaced = 0;
    const std::string path = session.ModulesFile("menus.txt");
    auto file = LineFile::Read(PathFromUtf8(path), session.reporter, kModTesterModule, procedure);
    if (!file) return PatchOutcome::Refused;
    int count = 0;
    const PatchOutcome outcome = PatchCenterImproveLines(*file, ask, &count);
    if (outcome != PatchOutcome::Patched) return outcome;
    // Patched lines that leave the LineFile unchanged become Unchanged, and writeFiles is not
    // called.
    if (!file->modified()) return PatchOutcome::Unchanged;
    const std::string bytes = file->bytes();
    if (!session.writeFiles({{PathFromUtf8(path), bytes, procedure}}, stepName)) return PatchOutcome::Refused;
    // Set only after the write succeeded.
    if (replaced) *replaced = count;
    return PatchOutcome::Patched;
}

PatchOutcome PatchPartyLimitFile(EditorSession& session, int button, const std::array<std::string, 4>& boxes,
                                 const AskReplace& ask, std::string_view stepName) {
    constexpr const char* procedure = "cmdPartyCompanionLimit_Click";
    const auto block = PartyLimitBlock(button, boxes);
    if (!block) {
        std::string which;
        // The report names the first failing box among those the button uses (box 3 for prisoners,
        // boxes 0 to 2 otherwise), with its zero-based index.
        for (std::size_t i = button == 1 ? 3 : 0; i < (button == 1 ? 4u : 3u) && which.empty(); ++i)
            if (!limitValue(boxes[i]))
                which = "txtPartyCompanionLimit(" + std::to_string(i) + ") \"" + foundation::QuoteForReport(boxes[i]) +
                        "\": ";
        logErr(session.reporter, kModTesterModule, procedure, foundation::err::TypeMismatch,
               which + "the limits must be whole numbers from " + std::to_string(kPartyLimitMin) + " to " +
                   std::to_string(kPartyLimitMax) + "; nothing written");
        return PatchOutcome::Refused;
    }
    // Taken from ModPath directly, not through ModulesFile.
    const std::string path = session.workspace.ModPath + "scripts.txt";
    auto file = LineFile::Read(PathFromUtf8(path), session.reporter, kModTesterModule, procedure);
    if (!file) return PatchOutcome::Refused;
    // A button other than 0 or 1 got a companion block above and ends here as NotFound.
    const PatchOutcome outcome = PatchPartyLimitLines(*file, button, *block, ask, session.reporter);
    if (outcome != PatchOutcome::Patched) return outcome;
    if (!file->modified()) return PatchOutcome::Unchanged;
    const std::string bytes = file->bytes();
    if (!session.writeFiles({{PathFromUtf8(path), bytes, procedure}}, stepName)) return PatchOutcome::Refused;
    return PatchOutcome::Patched;
}

} // namespace ostrel
