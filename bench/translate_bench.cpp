// The translator over a catalogue the size of a finished game's: item labels, sentences, templates with
// numbers and names, and long texts that only the fragment rule translates. Each kind of text is measured
// from the cache and without it (the cache emptied before every call).
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/core/localization.h"
#include "game/root/singletons.h"

namespace {

using engine::Variant;

// One row in three languages, used for single words as well as whole sentence frames. The ro text
// is the part that ends up in the catalogue key; en and de become the values stored under it.
struct Words {
    const char* ro;
    const char* en;
    const char* de;
};

// The 40 nouns come first in the item list as plain names, so NOUNS.size() is also the index of
// the first noun-with-material item. Other loops lean on that offset.
const std::vector<Words> NOUNS = {
    {"Sabie", "sword", "Schwert"},
    {"Topor", "axe", "Axt"},
    {"Arc", "bow", "Bogen"},
    {"Scut", "shield", "Schild"},
    {"Coif", "helmet", "Helm"},
    {"Ciocan", "hammer", "Hammer"},
    {"Toiag", "staff", "Stab"},
    {"Suliță", "spear", "Speer"},
    {"Pumnal", "dagger", "Dolch"},
    {"Buzdugan", "mace", "Streitkolben"},
    {"Armură", "armour", "Rüstung"},
    {"Cizme", "boots", "Stiefel"},
    {"Mănuși", "gloves", "Handschuhe"},
    {"Inel", "ring", "Ring"},
    {"Amuletă", "amulet", "Amulett"},
    {"Poțiune", "potion", "Trank"},
    {"Cufăr", "chest", "Truhe"},
    {"Zid", "wall", "Mauer"},
    {"Poartă", "gate", "Tor"},
    {"Turn", "tower", "Turm"},
    {"Pod", "bridge", "Brücke"},
    {"Fântână", "well", "Brunnen"},
    {"Lanternă", "lantern", "Laterne"},
    {"Hartă", "map", "Karte"},
    {"Cheie", "key", "Schlüssel"},
    {"Frânghie", "rope", "Seil"},
    {"Cort", "tent", "Zelt"},
    {"Barcă", "boat", "Boot"},
    {"Plasă", "net", "Netz"},
    {"Sac", "sack", "Sack"},
    {"Coș", "basket", "Korb"},
    {"Cuptor", "furnace", "Ofen"},
    {"Nicovală", "anvil", "Amboss"},
    {"Bancă de lucru", "workbench", "Werkbank"},
    {"Pat", "bed", "Bett"},
    {"Masă", "table", "Tisch"},
    {"Scaun", "chair", "Stuhl"},
    {"Ușă", "door", "Tür"},
    {"Fereastră", "window", "Fenster"},
    {"Scară", "ladder", "Leiter"},
};

// The columns are shaped for the way make_items joins them: ro follows "de", en stands before the
// noun as an adjective, and de follows "aus". The first row with the first noun gives "Sabie de
// lemn", "Wooden sword" and "Schwert aus Holz".
const std::vector<Words> MATERIALS = {
    {"lemn", "Wooden", "Holz"},       {"piatră", "Stone", "Stein"},       {"bronz", "Bronze", "Bronze"},
    {"fier", "Iron", "Eisen"},        {"oțel", "Steel", "Stahl"},         {"aur", "Golden", "Gold"},
    {"argint", "Silver", "Silber"},   {"cupru", "Copper", "Kupfer"},      {"os", "Bone", "Knochen"},
    {"silex", "Flint", "Feuerstein"}, {"cristal", "Crystal", "Kristall"}, {"obsidian", "Obsidian", "Obsidian"},
    {"gheață", "Ice", "Eis"},         {"lavă", "Lava", "Lava"},           {"plasmă", "Plasma", "Plasma"},
    {"stejar", "Oak", "Eiche"},       {"pin", "Pine", "Kiefer"},          {"granit", "Granite", "Granit"},
    {"marmură", "Marble", "Marmor"},  {"piele", "Leather", "Leder"},      {"pânză", "Cloth", "Stoff"},
    {"sticlă", "Glass", "Glas"},      {"titan", "Titanium", "Titan"},     {"mithril", "Mithril", "Mithril"},
    {"dragon", "Dragon", "Drachen"},
};

// The suffixes carry their own leading space because they are appended as they are. The empty one
// has to stay first, so that the untiered items directly follow the plain nouns.
const std::vector<const char*> TIERS = {"", " II", " III"};

// Sentence rows around an item name ("{}").
const std::vector<Words> SENTENCES = {
    {"Ai nevoie de {} pentru a continua.", "You need {} to continue.", "Du brauchst {}, um weiterzumachen."},
    {"{} a fost pus în cufăr.", "{} was put in the chest.", "{} wurde in die Truhe gelegt."},
    {"Nu poți folosi {} în această epocă.", "You cannot use {} in this era.", "{} geht in dieser Epoche nicht."},
    {"Meșterul din sat poate repara {}.", "The village smith can repair {}.", "Der Dorfschmied repariert {}."},
    {"Găsește {} în ruinele de la nord.", "Find {} in the northern ruins.", "Finde {} in den Ruinen im Norden."},
    {"Paznicul podului cere {} ca plată.", "The bridge keeper asks for {} as payment.",
     "Der Brückenwächter verlangt {} als Lohn."},
};

// Template rows around an item name, one per item.
const std::vector<Words> ITEM_TEMPLATES = {
    {"{} reparat: %d / %d", "{} repaired: %d / %d", "{} repariert: %d / %d"},
    {"Ai creat %d × {}", "You crafted %d × {}", "Du hast %d × {} hergestellt"},
    {"{} necesită nivelul %d", "{} requires level %d", "{} erfordert Stufe %d"},
    {"Vinde {} pentru %d monede?", "Sell {} for %d coins?", "{} für %d Münzen verkaufen?"},
};

// These rows keep their printf placeholders in the key. Some of the texts in make_texts spell out
// the same wording and spacing by hand, so a change to a row here has to be repeated there, or the
// pool check reports a text that no longer reaches its rule.
const std::vector<Words> GENERAL_TEMPLATES = {
    {"Ai primit %s", "You got %s", "Du hast %s erhalten"},
    {"Lipsesc materialele pentru %s", "Missing materials for %s", "Materialien fehlen für %s"},
    {"Armează: %s", "Equipped: %s", "Ausgerüstet: %s"},
    {"NIVEL %d   •   %d / %d HP", "LEVEL %d   •   %d / %d HP", "STUFE %d   •   %d / %d LP"},
    {"+%d viață", "+%d health", "+%d Leben"},
    {"Reducere %d%%", "Discount %d%%", "Rabatt %d%%"},
    {"%s a intrat în arenă.", "%s entered the arena.", "%s hat die Arena betreten."},
    {"Misiune: %s (%d/%d)", "Mission: %s (%d/%d)", "Auftrag: %s (%d/%d)"},
    {"Ai %d monede și %d cristale", "You have %d coins and %d crystals", "Du hast %d Münzen und %d Kristalle"},
    {"Epoca %d • Etapa %d", "Era %d • Stage %d", "Epoche %d • Etappe %d"},
    {"Timp rămas: %d:%02d", "Time left: %d:%02d", "Restzeit: %d:%02d"},
    {"%s: %d / %d", "%s: %d / %d", "%s: %d / %d"}, // no letters outside the placeholders: indexed as nothing
};

// Replaces the first "{}" only. A frame without one makes find return npos, and replace then
// throws std::out_of_range, so every frame passed in needs the marker.
std::string fill(const char* frame, const std::string& item) {
    std::string out = frame;
    out.replace(out.find("{}"), 2, item);
    return out;
}

struct Item {
    std::string ro;
    std::string en;
    std::string de;
};

// Builds 40 plain nouns and then 3 × 40 × 25 combinations, 3040 items in all. Indexes 0 to 39 are
// the nouns, 40 to 1039 the untiered combinations, and the " II" and " III" blocks of 1000 follow.
std::vector<Item> make_items() {
    std::vector<Item> items;
    for (const Words& noun : NOUNS) {
        std::string english = noun.en;
        // The English noun is stored in lower case for use after a material, so it is capitalised
        // only where it stands alone. The cast to unsigned char is needed because toupper is
        // undefined for negative char values.
        english[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(english[0])));
        items.push_back({noun.ro, english, noun.de});
    }
    // The tier has to be the outermost loop: the template rows and the template texts both pick
    // from the 1000 items after the nouns and expect them to have no suffix.
    for (const char* tier : TIERS) {
        for (const Words& noun : NOUNS) {
            for (const Words& material : MATERIALS) {
                items.push_back({std::string(noun.ro) + " de " + material.ro + tier,
                                 std::string(material.en) + " " + noun.en + tier,
                                 std::string(noun.de) + " aus " + material.de + tier});
            }
        }
    }
    return items;
}

// The catalogue as two files: the source rows with their English entries, and the German entries merged
// language by language, as the packaged catalogues are split.
struct Catalogue {
    Variant english = Variant::object();
    Variant german = Variant::object();
    // Filled by its initialiser before the constructor body runs, so the body can already loop
    // over it.
    std::vector<Item> items = make_items();
    std::vector<std::string> sentences;
    // Counts calls to add, not distinct keys; a repeated Romanian text would overwrite its row and
    // still be counted. The constructor makes 3040 + 1520 + 600 + 12 = 5172 calls.
    size_t keys = 0;

    void add(const std::string& ro, const std::string& en, const std::string& de) {
        english[ro] = Variant{{"en", en}};
        german[ro] = Variant{{"de", de}};
        ++keys;
    }

    Catalogue() {
        for (const Item& item : items) {
            add(item.ro, item.en, item.de);
        }
        // Sentences around every second item, templates around three in five of the plain ones.
        for (size_t i = 0; i < items.size(); i += 2) {
            // Halving i first lets the even indexes walk through all six frames; i % 6 alone would
            // only ever give 0, 2 and 4. Item 6, for example, takes frame 3.
            const Words& frame = SENTENCES[(i / 2) % SENTENCES.size()];
            sentences.push_back(fill(frame.ro, items[i].ro));
            add(sentences.back(), fill(frame.en, items[i].en), fill(frame.de, items[i].de));
        }
        // Covers indexes 40 to 1039, the untiered noun-with-material items.
        for (size_t i = NOUNS.size(); i < NOUNS.size() * (1 + MATERIALS.size()); ++i) {
            // Keeps remainders 0, 1 and 2, which makes 600 rows out of 1000. make_texts repeats
            // this choice and the frame index below it, so the two must change together. Item 40
            // takes frame 0 and gives the key "Sabie de lemn reparat: %d / %d".
            if (i % 5 < 3) {
                const Words& frame = ITEM_TEMPLATES[i % ITEM_TEMPLATES.size()];
                add(fill(frame.ro, items[i].ro), fill(frame.en, items[i].en), fill(frame.de, items[i].de));
            }
        }
        for (const Words& frame : GENERAL_TEMPLATES) {
            add(frame.ro, frame.en, frame.de);
        }
    }
};

// A private per-user folder and data folder for the whole run.
struct BenchDirs {
    std::filesystem::path root;
    BenchDirs() {
        // The process id keeps two runs at the same time out of each other's folders.
        root = std::filesystem::temp_directory_path() / ("quarnel-translate-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "user");
        std::filesystem::create_directories(root / "assets" / "data");
        ::setenv("QUARNEL_USER_DIR", (root / "user").c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~BenchDirs() {
        // The error_code overload keeps a failed removal from throwing out of the destructor; the
        // failure is ignored and the folder stays behind.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path assets() const { return root / "assets"; }
};

enum class Rule { Direct, Template, Fragment, None };

// The rule of t that answers a text, found from the indexes as t walks them.
Rule rule_of(const Localization& loc, const std::string& text) {
    // The order of the three tests matters, since a text can satisfy more than one: a catalogue
    // row that also fits a template counts as Direct.
    if (loc.catalog.contains(text) || loc.aliases.contains(text)) {
        return Rule::Direct;
    }
    for (const Localization::Template& entry : loc.templates) {
        if (entry.re.match(text)) {
            return Rule::Template;
        }
    }
    for (const FragmentIndex::Match& match : loc.fragments.scan(text)) {
        // A glued match does not count on its own. One match that is not glued is enough for
        // Fragment, and a text with only glued matches falls through to None.
        if (!match.glued) {
            return Rule::Fragment;
        }
    }
    return Rule::None;
}

// The number of texts in each of the five pools. The HUD benchmark copies the first 24 labels, so
// it must not drop below that.
constexpr size_t POOL = 256;

struct Texts {
    std::vector<std::string> labels;
    std::vector<std::string> sentences;
    std::vector<std::string> templates;
    std::vector<std::string> fragments;
    std::vector<std::string> unknown;
};

Texts make_texts(const Catalogue& cat) {
    // The fixed seed gives the same texts on every run of a build, which keeps figures comparable.
    // All pools draw from this one generator, so an added or removed draw changes every text made
    // after it.
    std::mt19937 rng(20261231);
    auto pick = [&](const auto& list) -> const auto& {
        return list[rng() % list.size()];
    };
    // Gives a number from 0 to below - 1 as text. The argument must be positive, because it is the
    // divisor.
    auto number = [&](int below) { return std::to_string(static_cast<int>(rng() % static_cast<unsigned>(below))); };
    Texts texts;
    for (size_t i = 0; i < POOL; ++i) {
        // Mostly Romanian sources, now and then an English one that finds its row through the aliases.
        const Item& item = pick(cat.items);
        // Indexes 0, 10, up to 250 take the English name, 26 of the 256 labels.
        texts.labels.push_back(i % 10 == 0 ? item.en : item.ro);
        texts.sentences.push_back(pick(cat.sentences));
    }
    const std::vector<std::string> player_names = {"Ioana_77", "DragonSlayer", "mihai.b", "Kira"};
    for (size_t i = 0; i < POOL; ++i) {
        // The multiplication and the remainder bind before the addition, so this is 40 + (i * 7) %
        // 1000 and stays within the untiered items. For i = 1 it is 47, "Sabie de cupru". Because
        // 7 shares no factor with 1000, no index repeats within the pool.
        const size_t item = NOUNS.size() + i * 7 % (NOUNS.size() * MATERIALS.size());
        // Cases 0 to 5 get 32 texts each; remainders 6 and 7 share the default case, which gets
        // 64.
        switch (i % 8) {
        case 0:
            texts.templates.push_back("NIVEL " + number(99) + "   •   " + number(400) + " / 400 HP");
            break;
        case 1:
            texts.templates.push_back("Ai primit " + cat.items[item].ro);
            break;
        case 2:
            texts.templates.push_back("Misiune: " + cat.items[item].ro + " (" + number(5) + "/5)");
            break;
        case 3:
            texts.templates.push_back(pick(player_names) + " a intrat în arenă.");
            break;
        case 4:
            texts.templates.push_back("Ai " + number(99999) + " monede și " + number(500) + " cristale");
            break;
        case 5:
            // The seconds are two separate digits, 0 to 5 and 0 to 9, so they always have the two
            // places that %02d writes.
            texts.templates.push_back("Timp rămas: " + number(20) + ":" + number(6) + number(10));
            break;
        default: {
            // The per-item templates.
            const size_t templated = NOUNS.size() + (i * 5) % (NOUNS.size() * MATERIALS.size() / 5) * 5;
            // The index is 40 plus a multiple of 25, so its remainder by 5 is 0 and the catalogue
            // is sure to hold a template row for that item, made with this same frame. For i = 6
            // it is 40 + 30 * 5 = 190, frame 2, "Toiag de lemn necesită nivelul %d".
            const Words& frame = ITEM_TEMPLATES[templated % ITEM_TEMPLATES.size()];
            std::string text = fill(frame.ro, cat.items[templated].ro);
            // Each placeholder gets its own draw. The search can restart from the beginning
            // because the inserted digits never form a new "%d".
            for (size_t at = text.find("%d"); at != std::string::npos; at = text.find("%d")) {
                text.replace(at, 2, number(1000));
            }
            texts.templates.push_back(text);
        }
        }
    }
    // Each fragment text joins catalogue entries with wording that has no row of its own, so
    // neither a direct lookup nor a template should answer it; check confirms this for every text.
    for (size_t i = 0; i < POOL; ++i) {
        const std::string& a = pick(cat.items).ro;
        const std::string& b = pick(cat.items).ro;
        const std::string& c = pick(cat.items).ro;
        switch (i % 4) {
        case 0:
            texts.fragments.push_back(a + ", " + b + " și " + c + " — " + number(9) + " obiecte noi în rucsac");
            break;
        case 1:
            texts.fragments.push_back(pick(cat.sentences) + " " + pick(cat.sentences));
            break;
        case 2:
            texts.fragments.push_back("Inventar:\n• " + a + " ×" + number(64) + "\n• " + b + " ×" + number(64) +
                                      "\n• " + c + " ×" + number(64) + "\n" + pick(cat.sentences));
            break;
        default:
            texts.fragments.push_back("Sfat: " + pick(cat.sentences) + " Apoi folosește " + a + " lângă " +
                                      pick(NOUNS).ro + ".");
        }
        texts.unknown.push_back("v0.9." + number(40) + " build " + number(9000) + " • ping " + number(200) + " ms • " +
                                number(144) + " fps • eu-west-" + number(4));
    }
    return texts;
}

// One translator for the whole run: the singletons of the client (so that the player-name check of t sees
// a Game and a network service), with the generated catalogue in place of the packaged one, in German.
struct Translator {
    // The member order matters. The folders and environment variables exist before the tree gets
    // its singletons, and since members are destroyed in reverse, the folder is removed only after
    // the tree is gone.
    BenchDirs dirs;
    Catalogue catalogue;
    engine::SceneTree tree;
    Localization* loc = nullptr;
    Texts texts;
    std::string error;

    Translator() {
        // Both files have to be written before load_catalogue runs, and data_root has to point at
        // the private folder by then.
        engine::write_atomic(dirs.assets() / "data/localization_v44.json", engine::to_json(catalogue.english));
        engine::write_atomic(dirs.assets() / "data/localization_v57_languages.json", engine::to_json(catalogue.german));
        singletons::add_all(tree);
        loc = tree.find<Localization>();
        loc->data_root = dirs.assets();
        loc->load_catalogue();
        loc->load_profile_language("de");
        // The pools are checked against the indexes of loc, so this has to come after the
        // catalogue is loaded.
        texts = make_texts(catalogue);
        check(texts.labels, Rule::Direct, "label");
        check(texts.sentences, Rule::Direct, "sentence");
        check(texts.templates, Rule::Template, "template text");
        check(texts.fragments, Rule::Fragment, "fragment text");
        check(texts.unknown, Rule::None, "unknown text");
    }

    // Each pool has to reach t's rule that it stands for, or its figure would measure another one.
    void check(const std::vector<std::string>& pool, Rule rule, const char* kind) {
        for (const std::string& text : pool) {
            // Only the first mismatch is kept, and once there is one the remaining texts are no
            // longer looked up. The benchmarks that use the pools then skip with this message.
            if (error.empty() && rule_of(*loc, text) != rule) {
                error = std::string(kind) + " answered by another rule: " + text;
            }
        }
    }

    // Built on the first call and shared by all the benchmarks here, so the set-up is paid once
    // and outside their timed loops. The cache is shared as well, which is why each benchmark that
    // calls t empties it first.
    static Translator& get() {
        static Translator translator;
        return translator;
    }
};

// The numbers are the benchmark argument 0 to 4 and have to keep the order of KIND_NAMES, or a
// figure would carry the wrong label.
const std::vector<std::string>& pool_of(const Texts& texts, int64_t kind) {
    switch (kind) {
    case 0:
        return texts.labels;
    case 1:
        return texts.sentences;
    case 2:
        return texts.templates;
    case 3:
        return texts.fragments;
    default:
        return texts.unknown;
    }
}

const char* const KIND_NAMES[] = {"label", "sentence", "template", "fragments", "unknown"};

// Returns false after marking the run as skipped, and the caller must then return without entering
// its loop. It reads range(0) as an unchecked index into KIND_NAMES, so it suits only benchmarks
// registered with an argument from 0 to 4.
bool ready(benchmark::State& st, const Translator& tr) {
    if (!tr.error.empty()) {
        st.SkipWithError(tr.error.c_str());
        return false;
    }
    st.SetLabel(KIND_NAMES[st.range(0)]);
    return true;
}

void count_bytes(benchmark::State& st, const std::vector<std::string>& pool) {
    size_t bytes = 0;
    for (const std::string& text : pool) {
        bytes += text.size();
    }
    st.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(pool.size());
    // Uses the pool's average length, so a run that stops partway through the pool is still
    // estimated fairly. A pool of 256 texts with 5120 bytes averages 20, and 1000 iterations count
    // as 20000 bytes. Multiplying before dividing keeps the fraction that an integer average would
    // lose.
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * bytes / pool.size()));
}

void BM_TranslateCached(benchmark::State& st) {
    Translator& tr = Translator::get();
    if (!ready(st, tr)) {
        return;
    }
    const std::vector<std::string>& pool = pool_of(tr.texts, st.range(0));
    // Drops what earlier benchmarks left, then translates the whole pool once outside the timing,
    // so that the timed calls find their texts already stored.
    tr.loc->cache.clear();
    for (const std::string& text : pool) {
        tr.loc->t(text);
    }
    size_t i = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(tr.loc->t(pool[i]));
        i = (i + 1) % pool.size();
    }
    count_bytes(st, pool);
}
BENCHMARK(BM_TranslateCached)->DenseRange(0, 4)->Unit(benchmark::kNanosecond);

void BM_TranslateUncached(benchmark::State& st) {
    Translator& tr = Translator::get();
    if (!ready(st, tr)) {
        return;
    }
    const std::vector<std::string>& pool = pool_of(tr.texts, st.range(0));
    // A fresh map, so that emptying it per call does not sweep the buckets a full cache left behind.
    std::unordered_map<std::string, std::string>().swap(tr.loc->cache);
    size_t i = 0;
    for (auto _ : st) {
        // The clearing is inside the timed loop and so part of the figure, but it has only the
        // entries of the previous call to drop.
        tr.loc->cache.clear();
        benchmark::DoNotOptimize(tr.loc->t(pool[i]));
        i = (i + 1) % pool.size();
    }
    count_bytes(st, pool);
}
BENCHMARK(BM_TranslateUncached)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// A HUD frame at its worst: 24 fixed labels and two template lines whose numbers change every frame (a
// health line that comes back every 400 frames, a count-down that never does), so that the cache fills with
// spent lines and is emptied now and then.
void BM_TranslateHudFrame(benchmark::State& st) {
    Translator& tr = Translator::get();
    // Tests the error directly instead of calling ready, because this benchmark is registered
    // without an argument and has no range(0) to read.
    if (!tr.error.empty()) {
        st.SkipWithError(tr.error.c_str());
        return;
    }
    const std::vector<std::string> labels(tr.texts.labels.begin(), tr.texts.labels.begin() + 24);
    // Emptied once and not per frame, so the fixed labels are normally answered from the cache
    // after the first frame while the changing lines keep adding entries.
    tr.loc->cache.clear();
    int64_t frame = 0;
    for (auto _ : st) {
        for (const std::string& label : labels) {
            benchmark::DoNotOptimize(tr.loc->t(label));
        }
        const int hp = static_cast<int>(frame % 400);
        const int seconds = static_cast<int>(frame % 6000);
        // Adding 100 and cutting off the first digit pads to two places. At frame 125 the
        // remainder is 5, 105 becomes "05", and the line reads "Timp rămas: 2:05".
        const std::string padded = std::to_string(100 + seconds % 60).substr(1);
        benchmark::DoNotOptimize(tr.loc->t("NIVEL 42   •   " + std::to_string(hp) + " / 400 HP"));
        benchmark::DoNotOptimize(tr.loc->t("Timp rămas: " + std::to_string(seconds / 60) + ":" + padded));
        ++frame;
    }
}
BENCHMARK(BM_TranslateHudFrame)->Unit(benchmark::kMicrosecond);

// Start-up share: reading both files and building the alias, template and fragment indexes.
void BM_LoadCatalogue(benchmark::State& st) {
    Translator& tr = Translator::get();
    // A separate object, so that repeated loading leaves the shared translator's indexes and cache
    // alone. Only the folder and the key count are taken from the shared one, which has already
    // written the files.
    Localization loc;
    loc.data_root = tr.dirs.assets();
    for (auto _ : st) {
        loc.load_catalogue();
        benchmark::DoNotOptimize(loc.templates.size());
    }
    // The key count comes from the generator, while the other two are read from the indexes as the
    // last load left them.
    st.counters["keys"] = static_cast<double>(tr.catalogue.keys);
    st.counters["aliases"] = static_cast<double>(loc.aliases.size());
    st.counters["templates"] = static_cast<double>(loc.templates.size());
}
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond);

} // namespace
