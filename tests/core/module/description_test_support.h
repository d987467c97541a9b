#pragma once
// A visitor for the tables' description tests: it changes the n-th value a visit reaches
// (elements of lists included) to another value of the same form, leaving counts alone, so a
// test can change every field of a record one at a time through the description itself.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/module/table_description.h"

namespace ostrel_test {

class ChangeOneValue {
  public:
    explicit ChangeOneValue(std::size_t n) : n_(n) {}

    std::size_t reached = 0;              // values reached by the visit
    const ostrel::Field* field = nullptr; // the field changed, when one was
    std::size_t index = ostrel::kNoIndex;
    bool changed = false; // false: reached but left (see below)

    void layout(ostrel::LayoutMark) {}
    void operator()(const ostrel::Field& f, std::size_t i, std::int32_t& v) {
        // An empty member slot is one token: a troop there would change the layout, not a value.
        if (hit(f, i) && !(f.noneBelowZero && v < 0)) {
            v = v == 7 ? 8 : 7;
            changed = true;
        }
    }
    void operator()(const ostrel::Field& f, std::size_t i, std::int16_t& v) {
        if (hit(f, i)) {
            v = static_cast<std::int16_t>(v == 7 ? 8 : 7);
            changed = true;
        }
    }
    void operator()(const ostrel::Field& f, std::size_t i, std::string& v) {
        if (!hit(f, i)) return;
        changed = true;
        switch (f.form) {
        case ostrel::TokenForm::NumberText:
            v = v == "7" ? "8" : "7";
            return;
        case ostrel::TokenForm::Decimal:
            v = v == "7.000000" ? "8.000000" : "7.000000";
            return;
        default:
            // Appended to an id, so a prefix the writer adds stays in front.
            if (f.kind == ostrel::FieldKind::Id)
                v += "9";
            else
                v.insert(0, "x");
        }
    }
    std::size_t count(const ostrel::Field& f, std::int32_t& n) {
        return static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, f.max));
    }
    std::size_t count(const ostrel::Field&, std::vector<std::string>& list) { return list.size(); }

  private:
    bool hit(const ostrel::Field& f, std::size_t i) {
        if (reached++ != n_) return false;
        field = &f;
        index = i;
        return true;
    }
    std::size_t n_;
};

} // namespace ostrel_test
