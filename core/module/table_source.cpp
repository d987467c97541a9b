/*
 * Line ends of a table's text. CountLineEnds tallies CR LF, lone LF and lone CR; PrevailingLineEnd
 * picks the one new lines take; FirstLineEnd gives a single part's own line end; LineEndsText
 * words the counts for people.
 */
#include "core/module/table_source.h"

#include <cstring>

namespace ostrel {

LineEndCounts CountLineEnds(std::string_view text) {
    LineEndCounts c;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        // Line ends are rare next to the other bytes: find the next LF, then look at what
        // stands before it; lone CRs are counted on the way.
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* stop = lf ? static_cast<const char*>(lf) : end;
        // Every CR before the next LF counts as a lone CR, except one standing right before that
        // LF, which is counted below as CR LF. Once no LF is left, stop is the end and every CR
        // counts. Example: "a\r\rb\n" gives cr 1, crlf 1.
        for (const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(stop - p)); cr;) {
            const char* at = static_cast<const char*>(cr);
            if (!lf || at + 1 != stop) ++c.cr;
            cr = std::memchr(at + 1, '\r', static_cast<std::size_t>(stop - at - 1));
        }
        if (!lf) break;
        // The first test keeps an LF at byte 0 from reading before the text; such an LF counts as
        // a lone LF.
        if (stop != text.data() && stop[-1] == '\r')
            ++c.crlf;
        else
            ++c.lf;
        p = stop + 1;
    }
    return c;
}

std::string_view PrevailingLineEnd(const LineEndCounts& c) {
    // LF must beat CR LF outright and at least tie CR; CR must beat both outright. Example: 2 LF,
    // 2 CR, 1 CR LF gives "\n"; 2 CR LF, 2 LF gives "\r\n".
    if (c.lf > c.crlf && c.lf >= c.cr) return "\n";
    if (c.cr > c.crlf && c.cr > c.lf) return "\r";
    return "\r\n";
}

std::string_view FirstLineEnd(std::string_view text, std::string_view fallback) {
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos) return fallback;
    if (text[at] == '\n') return "\n";
    // A CR at the text's last byte counts as a lone CR.
    return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

std::string LineEndsText(const LineEndCounts& c) {
    const int kinds = (c.crlf > 0) + (c.lf > 0) + (c.cr > 0);
    if (kinds == 0) return "none";
    if (kinds == 1) return c.crlf > 0 ? "CR LF" : c.lf > 0 ? "LF" : "CR";
    std::string s = "mixed (";
    auto add = [&](std::int64_t n, const char* name) {
        if (n == 0) return;
        if (s.back() != '(') s += ", ";
        s += std::to_string(n) + " " + name;
    };
    add(c.crlf, "CR LF");
    add(c.lf, "LF");
    add(c.cr, "CR");
    return s + ")";
}

} // namespace ostrel
