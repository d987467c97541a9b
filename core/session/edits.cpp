/*
 * Keeps the undo history. Applied edits sit oldest first in one deque, and each step records how
 * many of the newest edits it owns: undo moves them out into the step on the redo list, and redo
 * moves them back. For each table, tops_ stacks the ids of applied steps that touched it, and its
 * top is the table's state. File changes keep the whole old bytes but only the differing middle of
 * the new ones.
 */
#include "core/session/edits.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace ostrel {

namespace {
std::size_t slot(TableKind t) {
    return static_cast<std::size_t>(t);
}
} // namespace

// Trims the common start first, then the common end within what the start left, so the two never
// overlap. Example: before "abcXdef", after "abcYYdef": pre is 3, suf stops at X against Y with 3,
// and afterMiddle is "YY". With no before, both are 0 and afterMiddle is the whole after.
FileChange FileChange::Of(std::string path, std::string name, std::optional<std::string> before,
                          std::string_view after) {
    FileChange f;
    f.path = std::move(path);
    f.name = std::move(name);
    const std::string_view b = before ? std::string_view(*before) : std::string_view();
    std::size_t pre = 0;
    const std::size_t most = std::min(b.size(), after.size());
    while (pre < most && b[pre] == after[pre]) ++pre;
    std::size_t suf = 0;
    while (suf < most - pre && b[b.size() - 1 - suf] == after[after.size() - 1 - suf]) ++suf;
    f.prefix = pre;
    f.suffix = suf;
    f.afterMiddle.assign(after.substr(pre, after.size() - pre - suf));
    f.before = std::move(before);
    return f;
}

// Valid only against the same before that Of saw, since prefix and suffix are counts into it.
std::string FileChange::after() const {
    const std::string_view b = before ? std::string_view(*before) : std::string_view();
    std::string out;
    out.reserve(prefix + afterMiddle.size() + suffix);
    out.append(b.substr(0, prefix));
    out.append(afterMiddle);
    out.append(b.substr(b.size() - suffix));
    return out;
}

// nextId_ is kept, so a step made after a clear never reuses an id and state 0 still means no
// step.
void EditLog::clear() {
    edits_.clear();
    steps_.clear();
    redo_.clear();
    for (auto& t : tops_) t.clear();
    groupDepth_ = 0;
    groupStarted_ = false;
    groupName_.clear();
    sealed_ = true;
}

EditStep& EditLog::newStep(std::string name) {
    EditStep step;
    step.id = nextId_++;
    step.name = std::move(name);
    steps_.push_back(std::move(step));
    return steps_.back();
}

// Pushes the id once per step and table, so popForUndo pops exactly one entry for each table the
// step touched.
void EditLog::touch(EditStep& step, TableKind t) {
    if (step.tables[slot(t)]) return;
    step.tables[slot(t)] = true;
    tops_[slot(t)].push_back(step.id);
}

void EditLog::add(Edit e, std::string name) {
    redo_.clear();
    EditStep* step = nullptr;
    if (groupDepth_ > 0) {
        if (!groupStarted_) {
            newStep(groupName_);
            groupStarted_ = true;
        }
        step = &steps_.back();
    } else if (!sealed_ && e.typed && !steps_.empty() && steps_.back().typing && !edits_.empty()) {
        const Edit& prev = edits_.back();
        // The same field typed on: one step, from the first "before" to the newest "after".
        if (prev.table == e.table && prev.index == e.index && prev.what == e.what) step = &steps_.back();
    }
    if (!step) {
        step = &newStep(std::move(name));
        step->typing = e.typed && groupDepth_ == 0;
    }
    touch(*step, e.table);
    ++step->count;
    edits_.push_back(std::move(e));
    // Outside a group, the next typed edit of this field may join this step; inside one, the log
    // stays sealed.
    sealed_ = groupDepth_ > 0;
}

void EditLog::addFiles(std::vector<FileChange> files, std::string name) {
    if (files.empty()) return;
    redo_.clear();
    EditStep* step = nullptr;
    if (groupDepth_ > 0) {
        if (!groupStarted_) {
            newStep(groupName_);
            groupStarted_ = true;
        }
        step = &steps_.back();
    } else {
        step = &newStep(std::move(name));
    }
    for (FileChange& f : files) step->files.push_back(std::move(f));
    sealed_ = true;
}

void EditLog::beginGroup(std::string name) {
    // Only the outermost begin names the group. Its step is made by the group's first edit or
    // file, so a group with neither leaves no step.
    if (groupDepth_++ > 0) return;
    groupName_ = std::move(name);
    groupStarted_ = false;
}

void EditLog::endGroup() {
    if (groupDepth_ == 0 || --groupDepth_ > 0) return;
    groupStarted_ = false;
    sealed_ = true;
}

const EditStep& EditLog::popForUndo() {
    EditStep step = std::move(steps_.back());
    steps_.pop_back();
    // Precondition: a step exists (canUndo). Its edits are the newest count entries of the deque.
    const auto first = edits_.end() - static_cast<std::ptrdiff_t>(step.count);
    step.edits.assign(std::make_move_iterator(first), std::make_move_iterator(edits_.end()));
    edits_.erase(first, edits_.end());
    for (std::size_t t = 0; t < kTableKinds; ++t)
        if (step.tables[t] && !tops_[t].empty()) tops_[t].pop_back();
    redo_.push_back(std::move(step));
    sealed_ = true;
    return redo_.back();
}

const EditStep& EditLog::popForRedo() {
    EditStep step = std::move(redo_.back());
    redo_.pop_back();
    for (Edit& e : step.edits) edits_.push_back(std::move(e));
    step.edits.clear();
    for (std::size_t t = 0; t < kTableKinds; ++t)
        if (step.tables[t]) tops_[t].push_back(step.id);
    steps_.push_back(std::move(step));
    sealed_ = true;
    return steps_.back();
}

std::uint64_t EditLog::state(TableKind t) const {
    const auto& tops = tops_[slot(t)];
    return tops.empty() ? 0 : tops.back();
}

} // namespace ostrel
