#include "core/compiled_code/module_names.h"

#include <algorithm>
#include <optional>

#include "core/compiled_code/scripts_file.h"
#include "core/compiled_code/txt_words.h"
#include "core/foundation/files.h"

namespace pyrnik {

namespace {

constexpr std::string_view kModule = "ModuleNames";

// How a file gives its ids.
enum class IdLayout {
    Prefixed,   // every word that starts with the file's prefix is the id of the next record
    Scripts,    // scripts.txt: the first word of each name line
    MapIcons,   // map_icons.txt: records without prefix, each with its triggers
    Music,      // music.txt: one track file per line; the id is made from the file name
    Variables,  // variables.txt: one global variable per line, no count
    Actions,    // actions.txt: per animation its id, two flag words and its sequences
};

enum class CountAt {
    BeforeFirstId,  // the number right before the first record
    Header,         // the first number of the file (parties.txt has two)
};

struct Layout {
    unsigned tag;
    std::string_view file;
    IdLayout layout;
    std::string_view prefix = {};        // as the compiled file writes it
    std::string_view sourcePrefix = {};  // as the module source writes it
    CountAt countAt = CountAt::BeforeFirstId;
};

// Ids are prefixed words in most files: a record's other words (names, texts with "_" for
// blanks, meshes, numbers) never start with the prefix, and the declared count checks it.
const std::vector<Layout>& Layouts() {
    static const std::vector<Layout> layouts = {
        {0x05, "troops.txt", IdLayout::Prefixed, "trp_", "trp_"},
        {0x04, "item_kinds1.txt", IdLayout::Prefixed, "itm_", "itm_"},
        {0x08, "party_templates.txt", IdLayout::Prefixed, "pt_", "pt_"},
        {0x0D, "scripts.txt", IdLayout::Scripts, {}, "script_"},
        {0x06, "factions.txt", IdLayout::Prefixed, "fac_", "fac_"},
        {0x09, "parties.txt", IdLayout::Prefixed, "p_", "p_", CountAt::Header},
        {0x0A, "scenes.txt", IdLayout::Prefixed, "scn_", "scn_"},
        {0x03, "strings.txt", IdLayout::Prefixed, "str_", "str_"},
        {0x16, "quick_strings.txt", IdLayout::Prefixed, "qstr_", "qstr_"},
        {0x02, "variables.txt", IdLayout::Variables, {}, "$"},
        {0x10, "sounds.txt", IdLayout::Prefixed, "snd_", "snd_"},
        {0x14, "meshes.txt", IdLayout::Prefixed, "mesh_", "mesh_"},
        {0x0F, "scene_props.txt", IdLayout::Prefixed, "spr_", "spr_"},
        {0x0E, "particle_systems.txt", IdLayout::Prefixed, "psys_", "psys_"},
        {0x15, "presentations.txt", IdLayout::Prefixed, "prsnt_", "prsnt_"},
        {0x07, "quests.txt", IdLayout::Prefixed, "qst_", "qst_"},
        // The compiled file writes "menu_", the module source "mnu_".
        {0x0C, "menus.txt", IdLayout::Prefixed, "menu_", "mnu_"},
        {0x0B, "mission_templates.txt", IdLayout::Prefixed, "mst_", "mst_"},
        {0x12, "map_icons.txt", IdLayout::MapIcons, {}, "icon_"},
        {0x13, "skills.txt", IdLayout::Prefixed, "skl_", "skl_"},
        // Tracks carry no id in the compiled file; the track's file name without its
        // extension is the closest readable stand-in.
        {0x17, "music.txt", IdLayout::Music, {}, "track_"},
        {kNamesAnimation, "actions.txt", IdLayout::Actions, {}, "anim_"},
    };
    return layouts;
}

const Layout* FindLayout(std::string_view file) {
    for (const Layout& l : Layouts())
        if (l.file == file) return &l;
    return nullptr;
}

void Report(foundation::Reporter& reporter, int number, const std::string& text) {
    foundation::logErr(reporter, kModule, "LoadModuleNames", number, text);
}

void ReportTooLong(foundation::Reporter& reporter, std::string_view file, std::size_t n) {
    if (n == 0) return;
    Report(reporter, foundation::err::TypeMismatch,
           std::string(file) + ": " + std::to_string(n) + " ids longer than " +
               std::to_string(ModuleNames::kMaxIdLength) + " bytes; those objects stay unnamed");
}

bool StartsWith(std::string_view w, std::string_view prefix) { return w.substr(0, prefix.size()) == prefix; }

// The declared count and the ids after it. Returns the declared count (nullopt when none).
// Where the readers put the ids of one file; counts the ids too long to be names.
struct Sink {
    ModuleNames& names;
    unsigned tag;
    std::size_t tooLong = 0;
    void add(std::string_view prefix, std::string_view rest) {
        if (!names.add(tag, prefix, rest)) ++tooLong;
    }
    std::size_t size() const { return names.count(tag); }
};

std::optional<std::int64_t> ReadPrefixed(const Layout& l, std::string_view bytes, Sink& ids) {
    TxtWords words(bytes);
    // A header line ("partiesfile version 1") holds a number that is not the count.
    if (!TxtWords::Number(words.peek())) words.restOfLine();
    std::optional<std::int64_t> declared;
    std::optional<std::int64_t> previous;  // the number word right before the current word
    bool first = true;
    for (std::string_view w = words.next(); !w.empty(); w = words.next()) {
        if (StartsWith(w, l.prefix)) {
            if (first && l.countAt == CountAt::BeforeFirstId) declared = previous;
            first = false;
            ids.add(l.sourcePrefix, w.substr(l.prefix.size()));
            continue;
        }
        previous = TxtWords::Number(w);
        if (first && l.countAt == CountAt::Header && !declared && previous) declared = previous;
    }
    if (first && !declared) {
        // No record at all: an empty table reads "0" as its count.
        TxtWords again(bytes);
        if (!TxtWords::Number(again.peek())) again.restOfLine();
        for (std::string_view w = again.next(); !w.empty(); w = again.next()) {
            if (const auto n = TxtWords::Number(w)) {
                declared = n;
                break;
            }
        }
    }
    return declared;
}

std::optional<std::int64_t> ReadMapIcons(const Layout& l, std::string_view bytes, Sink& ids) {
    TxtWords words(bytes);
    if (!TxtWords::Number(words.peek())) {
        words.restOfLine();  // the header line
    }
    const std::optional<std::int64_t> declared = words.nextNumber();
    if (!declared) return std::nullopt;
    for (std::int64_t i = 0; i < *declared; ++i) {
        const std::string_view id = words.next();
        // name, flags, mesh, scale, sound, three offsets
        for (int k = 0; k < 7; ++k) words.next();
        const std::optional<std::int64_t> triggers = words.nextNumber();
        if (id.empty() || !triggers || *triggers < 0) break;
        bool ok = true;
        for (std::int64_t t = 0; t < *triggers && ok; ++t) {
            ok = !words.next().empty() && words.block().has_value();
        }
        if (!ok) break;
        ids.add(l.sourcePrefix, id);
    }
    return declared;
}

std::optional<std::int64_t> ReadActions(const Layout& l, std::string_view bytes, Sink& ids) {
    TxtWords words(bytes);
    const std::optional<std::int64_t> declared = words.nextNumber();
    if (!declared) return std::nullopt;
    for (std::int64_t i = 0; i < *declared; ++i) {
        const std::string_view id = words.next();
        words.next();  // flags
        words.next();  // master animation flags
        const std::optional<std::int64_t> sequences = words.nextNumber();
        if (id.empty() || !sequences || *sequences < 0) break;
        // duration, resource, two frames, flags, pack, three offsets and the blend time
        bool ok = true;
        for (std::int64_t k = 0; k < *sequences * 10 && ok; ++k) ok = !words.next().empty();
        if (!ok) break;
        ids.add(l.sourcePrefix, id);
    }
    return declared;
}

std::optional<std::int64_t> ReadMusic(const Layout& l, std::string_view bytes, Sink& ids) {
    TxtWords words(bytes);
    const std::optional<std::int64_t> declared = words.nextNumber();
    if (!declared) return std::nullopt;
    for (std::int64_t i = 0; i < *declared; ++i) {
        const std::string_view file = words.next();
        const std::string_view flags = words.next();
        const std::string_view flags2 = words.next();
        if (file.empty() || !TxtWords::Number(flags) || !TxtWords::Number(flags2)) break;
        const std::size_t dot = file.rfind('.');
        ids.add(l.sourcePrefix, dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
    }
    return declared;
}

}  // namespace

bool ModuleNames::add(unsigned tag, std::string_view prefix, std::string_view rest) {
    if (tag >= kNameTables) return false;
    Ids& t = tags_[tag];
    const std::size_t length = prefix.size() + rest.size();
    const bool fits = length <= kMaxIdLength && t.text.size() + length <= 0xFFFFFFFFu;
    if (fits) {
        t.text += prefix;
        t.text += rest;
    }
    t.ends.push_back(static_cast<std::uint32_t>(t.text.size()));
    return fits;
}

void ModuleNames::reserve(unsigned tag, std::size_t bytes, std::size_t ids) {
    if (tag >= kNameTables) return;
    tags_[tag].text.reserve(std::min<std::size_t>(bytes, 0xFFFFFFFFu));
    tags_[tag].ends.reserve(ids);
}

void ModuleNames::clear(unsigned tag) {
    if (tag >= kNameTables) return;
    tags_[tag] = Ids{};
}

std::size_t ModuleNames::total() const {
    std::size_t n = 0;
    for (const Ids& t : tags_) n += t.ends.size();
    return n;
}

std::size_t ModuleNames::bytes() const {
    std::size_t n = 0;
    for (const Ids& t : tags_) n += t.text.capacity() + t.ends.capacity() * sizeof(std::uint32_t);
    return n;
}

void ModuleNames::indexIds() {
    byId_.clear();
    for (unsigned tag = 0; tag < kNameTables; ++tag) {
        for (std::size_t i = 0; i < count(tag); ++i) {
            if (const std::optional<std::string_view> id = name(tag, i))
                byId_[std::string(*id)].push_back(Ref{tag, static_cast<std::uint64_t>(i)});
        }
    }
    indexed_ = true;
}

const std::vector<ModuleNames::Ref>* ModuleNames::find(std::string_view id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &it->second;
}

bool ModuleNames::uniqueId(unsigned tag, std::uint64_t number) const {
    if (!indexed_) return true;
    const std::optional<std::string_view> id = name(tag, number);
    if (!id) return false;
    const std::vector<Ref>* refs = find(*id);
    return refs && refs->size() == 1;
}

const std::vector<NameFile>& NameFiles() {
    static const std::vector<NameFile> files = [] {
        std::vector<NameFile> v;
        for (const Layout& l : Layouts()) v.push_back(NameFile{l.tag, l.file});
        return v;
    }();
    return files;
}

bool ReadNameFile(std::string_view file, std::string_view bytes, ModuleNames& names,
                  foundation::Reporter& reporter) {
    const Layout* l = FindLayout(file);
    if (!l) {
        Report(reporter, foundation::err::TypeMismatch, std::string(file) + ": not a file that names objects");
        return false;
    }
    names.clear(l->tag);
    Sink ids{names, l->tag};
    std::optional<std::int64_t> declared;
    switch (l->layout) {
        case IdLayout::Prefixed: declared = ReadPrefixed(*l, bytes, ids); break;
        case IdLayout::MapIcons: declared = ReadMapIcons(*l, bytes, ids); break;
        case IdLayout::Music: declared = ReadMusic(*l, bytes, ids); break;
        case IdLayout::Actions: declared = ReadActions(*l, bytes, ids); break;
        case IdLayout::Scripts: {
            foundation::CollectingReporter quiet;
            const ScriptsFile f = ReadScriptsFile(bytes, quiet);
            for (const CompiledScript& s : f.scripts) ids.add(l->sourcePrefix, s.name);
            if (f.declared > 0 || f.complete) declared = f.declared;
            break;
        }
        case IdLayout::Variables: {
            // One name per line; the file has no count, so every line is a variable. Sized
            // once: the ids are at most the file plus a "$" per line.
            const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
            names.reserve(l->tag, bytes.size() + lines, lines);
            TxtWords words(bytes);
            while (!words.atEnd()) {
                const std::string_view line = words.restOfLine();
                TxtWords lineWords(line);
                ids.add(l->sourcePrefix, lineWords.next());
            }
            ReportTooLong(reporter, file, ids.tooLong);
            return true;
        }
    }
    const std::string shown(file);
    ReportTooLong(reporter, file, ids.tooLong);
    if (!declared || *declared < 0) {
        names.clear(l->tag);
        Report(reporter, foundation::err::TypeMismatch, shown + ": no record count where one belongs; its objects stay unnamed");
        return false;
    }
    const auto count = static_cast<std::uint64_t>(*declared);
    if (ids.size() < count) {
        Report(reporter, foundation::err::InputPastEnd,
               shown + ": the file ends after " + std::to_string(ids.size()) + " of " + std::to_string(count) +
                   " records; the rest stay unnamed");
        return false;
    }
    if (ids.size() > count) {
        // More ids than records: some word is not where the layout puts ids, so the numbers
        // after it could be off by one. Names that may be wrong are worse than none.
        Report(reporter, foundation::err::TypeMismatch,
               shown + ": " + std::to_string(ids.size()) + " ids for " + std::to_string(count) +
                   " records; its objects stay unnamed");
        names.clear(l->tag);
        return false;
    }
    return true;
}

ModuleNames LoadModuleNames(const std::filesystem::path& folder, foundation::Reporter& reporter) {
    ModuleNames names;
    for (const Layout& l : Layouts()) {
        const std::filesystem::path path = folder / std::filesystem::path(l.file);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            Report(reporter, foundation::err::FileNotFound,
                   std::string(l.file) + " not found; its objects stay unnamed");
            continue;
        }
        const std::optional<std::string> bytes = foundation::ReadFileBytes(path);
        if (!bytes) {
            Report(reporter, foundation::err::PathFileAccess,
                   std::string(l.file) + " cannot be read; its objects stay unnamed");
            continue;
        }
        ReadNameFile(l.file, *bytes, names, reporter);
    }
    return names;
}

}  // namespace pyrnik
