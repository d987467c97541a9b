/*
 * Writes an HTML troop tree page: a template is read and split at a marker line into head and
 * tail, and a script block for each troop in an upgrade chain goes between them.
 * buildTroopTreeFile first turns every troop's two upgrade fields into a node table of parents and
 * targets, leaving out and recording any field upgradeTarget rejects. It then walks depth-first
 * from each troop that upgrades but has no parent, appending one block per node through pShowJS
 * and tracking which node variables were defined so that a child hangs under a node that exists in
 * the script. The page goes to the output path, and a message box appears only after the write
 * succeeded.
 */
#include "core/troops/troop_tree.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>
#include <utility>

#include "core/foundation/files.h"
#include "core/module/workspace.h"

namespace ostrel {

namespace {

constexpr std::string_view kModule = "Functions";
// Every kept template line and both page parts end with this, whatever line ending the template
// used.
constexpr std::string_view kCrLf = "\r\n";
constexpr std::int32_t kMaxTarget = 32767; // node numbers are 16-bit

// Troop 12 gets the script variable "node12".
std::string nodeVariable(std::int32_t q) {
    return "node" + std::to_string(q);
}

// The node call: parent.addNode("nodeQ", "label", "", "", "", true, false, -1, "open.gif",
// "close.gif", "dian.gif");
std::string nodeCall(std::string_view parentVariable, const std::string& variable, const std::string& label) {
    std::string s;
    s.reserve(parentVariable.size() + variable.size() + label.size() + 96);
    s += parentVariable;
    s += ".addNode(\"";
    s += variable;
    s += "\", ";
    // The label goes through ScriptStringLiteral, so a quote or backslash in a troop name stays
    // inside the string literal.
    s += ScriptStringLiteral(label);
    s += ", \"\", \"\", \"\", true, false, -1, \"open.gif\", \"close.gif\", \"dian.gif\");";
    return s;
}

// Each report carries the standard description of the error number followed by the detail text.
void reportExport(foundation::Reporter& reporter, int number, const std::string& detail) {
    foundation::logErr(reporter, kModule, "buildTroopTreeFile", number,
                       std::string(foundation::ErrorDescription(number)) + ": " + detail);
}

// The upgrade target of one upgrade field: 0 when there is none (0 or below), and when the
// field is not a number or names no troop; that target is then left out of the tree, reported
// and noted in skipped, and the page is drawn for the rest.
std::int32_t upgradeTarget(std::int32_t lastTroop, std::int32_t troop, int field, const std::string& text,
                           foundation::Reporter& reporter, std::vector<TroopTreeSkippedTarget>& skipped) {
    const auto leaveOut = [&](int number) {
        reportExport(reporter, number,
                     "troop " + std::to_string(troop) + " upgrade" + std::to_string(field) + " \"" +
                         foundation::QuoteForReport(text, 80) + "\" left out of the tree");
        skipped.push_back({troop, field, text});
        return 0;
    };
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // from_chars takes no leading blank or '+', so such fields, empty text, and text with
    // characters after the digits such as "12a" are all left out as a type mismatch.
    if (text.empty() || end != last || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return leaveOut(foundation::err::TypeMismatch);
    if (ec == std::errc::result_out_of_range) {
        // Only a huge positive number overflows; a huge negative one is "no upgrade".
        if (text[0] == '-') return 0;
        return leaveOut(foundation::err::Overflow);
    }
    // With lastTroop 10: "0" and "-5" give 0 silently, "40000" is left out as an overflow, "12" as
    // out of range, and "7" gives 7.
    if (value <= 0) return 0;
    if (value > kMaxTarget) return leaveOut(foundation::err::Overflow);
    if (value > lastTroop) return leaveOut(foundation::err::SubscriptOutOfRange);
    return static_cast<std::int32_t>(value);
}

} // namespace

TroopTreeTemplate SplitTroopTreeTemplate(std::string_view text) {
    TroopTreeTemplate parts;
    bool inTail = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A line ends at CR, at LF, or at the pair CR LF, which is consumed as one ending.
        std::size_t end = text.find_first_of("\r\n", pos);
        std::size_t next = end;
        if (end == std::string_view::npos) {
            end = next = text.size();
        } else {
            next = end + 1;
            if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
        }
        const std::string_view line = text.substr(pos, end - pos);
        // Only the first line equal to the marker is dropped, and any later one is kept in the
        // tail; "a\nM\r\nb" with marker "M" gives head "a\r\n" and tail "b\r\n".
        if (!inTail && line == kTroopTreeMarker) {
            inTail = true;
        } else {
            std::string& part = inTail ? parts.tail : parts.head;
            part += line;
            // Each kept line gets CR LF, so a last line without an ending gains one.
            part += kCrLf;
        }
        pos = next;
    }
    return parts;
}

std::string ScriptStringLiteral(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(text.size() + 2);
    s += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"': s += "\\\""; break;
        case '\\': s += "\\\\"; break;
        case '\n': s += "\\n"; break;
        case '\r': s += "\\r"; break;
        case '\t': s += "\\t"; break;
        // These four become a \x escape of their byte, so '<' is written as \x3C and the literal
        // holds none of them raw.
        case '<':
        case '>':
        case '&':
        case '\'':
            s += "\\x";
            s += kHex[c >> 4];
            s += kHex[c & 15];
            break;
        default:
            // Other control bytes and DEL are hex-escaped as well, and bytes from 0x80 up pass
            // through unchanged except for the two sequences below.
            if (c < 0x20 || c == 0x7F) {
                s += "\\x";
                s += kHex[c >> 4];
                s += kHex[c & 15];
            } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                       (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                        static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                // U+2028 and U+2029 end a line in older script engines.
                s += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                // Skips the two continuation bytes already covered by the escape.
                i += 2;
            } else {
                s += static_cast<char>(c);
            }
        }
    }
    s += '"';
    return s;
}

std::string TroopTreeLabel(const TroopRecord& troop, std::int32_t number) {
    // Troop 12 named "Knight" at level 20 gives "12=Knight(lv.20)", and the TXT name stands in
    // when the display name is empty.
    return std::to_string(number) + "=" + (troop.dispName.empty() ? troop.name : troop.dispName) + "(lv." +
           std::to_string(troop.level) + ")";
}

bool pShowJS(std::string& out, const TroopRecord& troop, std::int32_t q, std::string_view parentVariable,
             foundation::Reporter& reporter) {
    try {
        const std::string variable = nodeVariable(q);
        const std::string call = nodeCall(parentVariable, variable, TroopTreeLabel(troop, q));
        std::string block;
        // The block declares the variable with var only when the script does not have it yet, and
        // otherwise repeats the addNode call without the declaration.
        block.reserve(2 * call.size() + 2 * variable.size() + 48);
        block += "if (!";
        block += variable;
        block += ") {\r\n    var ";
        block += variable;
        block += " = ";
        block += call;
        block += "\r\n}else{\r\n    ";
        block += call;
        block += "\r\n}\r\n\r\n";
        out += block;
        return true;
    } catch (const std::exception& e) {
        foundation::logErr(reporter, kModule, "pShowJS", foundation::err::Overflow,
                           "troop " + std::to_string(q) + ": " + e.what());
    } catch (...) {
        foundation::logErr(reporter, kModule, "pShowJS", foundation::err::Overflow, "troop " + std::to_string(q));
    }
    return false;
}

std::string TroopTreeTemplatePath(std::string_view programDir) {
    std::string p(programDir);
    // A separator is added only when the directory does not already end in one of either kind, and
    // an empty directory gives a relative path.
    if (!p.empty() && p.back() != '/' && p.back() != '\\') p += kPathSeparator;
    return p + "troopsTree" + kPathSeparator + "template.htm";
}

std::string TroopTreeOutputPath(std::string_view programDir) {
    std::string p(programDir);
    if (!p.empty() && p.back() != '/' && p.back() != '\\') p += kPathSeparator;
    return p + "troopsTree" + kPathSeparator + "troopsTree.html";
}

TroopTreeResult buildTroopTreeFile(const TroopTable& table, const std::string& templatePath,
                                   const std::string& outputPath, foundation::Reporter& reporter,
                                   foundation::Dialogs& dialogs, foundation::Progress& progress,
                                   const TextLookup& texts) {
    TroopTreeResult result;
    try {
        // A missing or unreadable template ends the export before anything is written, with an
        // empty result.
        const auto templateBytes = foundation::ReadFileBytes(PathFromUtf8(templatePath));
        if (!templateBytes) {
            reportExport(reporter, foundation::err::FileNotFound, templatePath);
            return result;
        }
        const TroopTreeTemplate parts = SplitTroopTreeTemplate(*templateBytes);

        // The node table; a troop that several troops upgrade into hangs under the lowest
        // numbered of them.
        // Targets run to gTroopCount (the entry kept for a new troop) as far as records exist.
        const std::int32_t count =
            std::min<std::int32_t>(std::max(table.gTroopCount, 0), static_cast<std::int32_t>(table.gTroops.size()));
        // The scratch entry at gTroopCount can be a target when its record exists; with no records
        // this is -1, so every positive target is out of range.
        const std::int32_t lastTarget =
            std::min<std::int32_t>(count, static_cast<std::int32_t>(table.gTroops.size()) - 1);
        // One node more than count, so a target equal to count still has a node.
        std::vector<TroopTreeNode> nodes(static_cast<std::size_t>(count) + 1);
        for (std::int32_t i = 0; i <= count; ++i) nodes[static_cast<std::size_t>(i)].number = i;
        for (std::int32_t i = 0; i < count; ++i) {
            const TroopRecord& troop = table.gTroops[static_cast<std::size_t>(i)];
            TroopTreeNode& node = nodes[static_cast<std::size_t>(i)];
            const std::int32_t t1 = upgradeTarget(lastTarget, i, 1, troop.upgrade1, reporter, result.skipped);
            if (t1 > 0) {
                // Troops are scanned upward and a parent above 0 is never replaced, so a target
                // keeps the lowest-numbered upgrader above 0.
                if (nodes[static_cast<std::size_t>(t1)].parent < 1) nodes[static_cast<std::size_t>(t1)].parent = i;
                // upgradeMark only records that the troop upgrades; it ends as 2 when both fields
                // name a target.
                node.upgradeMark = 1;
                node.upgrade1 = t1;
            }
            const std::int32_t t2 = upgradeTarget(lastTarget, i, 2, troop.upgrade2, reporter, result.skipped);
            if (t2 > 0) {
                if (nodes[static_cast<std::size_t>(t2)].parent < 1) nodes[static_cast<std::size_t>(t2)].parent = i;
                node.upgradeMark = 2;
                node.upgrade2 = t2;
            }
        }

        std::string page;
        page.reserve(parts.head.size() + parts.tail.size() + static_cast<std::size_t>(count) * 300 + 8);
        page += parts.head;
        page += kCrLf;

        // Written blocks define their node variable; a failed block does not.
        std::vector<char> defined(nodes.size(), 0);
        struct Step {
            std::int32_t q;
            std::int32_t from; // the defined node the walk came from, -1 = RootNode
        };
        std::vector<Step> stack;
        for (std::int32_t root = 0; root < count; ++root) {
            const TroopTreeNode& r = nodes[static_cast<std::size_t>(root)];
            // A root is a troop with upgrades and no recorded parent; a troop without upgrades
            // appears only under a troop that upgrades into it.
            if (r.parent != 0 || r.upgradeMark == 0) continue;
            stack.push_back({root, -1});
            // Depth first, upgrade 1's tree before upgrade 2's.
            while (!stack.empty()) {
                const Step step = stack.back();
                stack.pop_back();
                TroopTreeNode& node = nodes[static_cast<std::size_t>(step.q)];
                // Visited nodes are skipped, so a troop reached along two paths or through an
                // upgrade cycle is written once.
                if (node.visited) continue;
                std::string parentVariable = "RootNode";
                // The recorded parent is used if its block exists, else the defined node the walk
                // came from, else RootNode.
                if (node.parent > 0) {
                    if (defined[static_cast<std::size_t>(node.parent)])
                        parentVariable = nodeVariable(node.parent);
                    else if (step.from >= 0)
                        parentVariable = nodeVariable(step.from);
                }
                const TroopRecord& troop = table.gTroops[static_cast<std::size_t>(step.q)];
                if (pShowJS(page, troop, step.q, parentVariable, reporter)) {
                    defined[static_cast<std::size_t>(step.q)] = 1;
                    result.troops.push_back(step.q);
                }
                node.visited = true;
                progress.pumpEvents();
                if (node.upgradeMark > 0) {
                    // When this node's block failed, its targets hang under the node the walk came
                    // from instead.
                    const std::int32_t from = defined[static_cast<std::size_t>(step.q)] ? step.q : step.from;
                    if (node.upgrade2 > 0) stack.push_back({node.upgrade2, from});
                    // upgrade1 is pushed last so it is popped first, and its subtree is written
                    // before upgrade2's.
                    if (node.upgrade1 > 0) stack.push_back({node.upgrade1, from});
                }
            }
        }

        page += parts.tail;
        page += kCrLf;

        std::string why;
        // The page goes only where it was asked for: a link there is refused, not followed.
        const std::filesystem::path out = PathFromUtf8(outputPath);
        // A failed write clears the troop list and returns before the message box, with written
        // still false.
        if (!foundation::WriteOutputFile(out, page, out.parent_path(), &why, false)) {
            reportExport(reporter, foundation::err::PathFileAccess, outputPath + ": " + why);
            result.troops.clear();
            return result;
        }
        result.written = true;
        result.page = std::move(page);
    } catch (const std::exception& e) {
        reportExport(reporter, foundation::err::PathFileAccess, e.what());
        // After an exception a fresh empty result is returned, so the skipped targets collected so
        // far are dropped too.
        return TroopTreeResult{};
    } catch (...) {
        reportExport(reporter, foundation::err::PathFileAccess, "unexpected failure");
        return TroopTreeResult{};
    }
    // The text is looked up under "Form1_Messages" and "treeDone", the literal serving as
    // fallback, and filled with outputPath.
    dialogs.messageBox(FillIn(LookupText(texts, "Form1_Messages", "treeDone", "运行完毕，请查看[%1]。"), outputPath),
                       "OK");
    return result;
}

} // namespace ostrel
