// The start-up check of the explorer's bodies and rig files: the committed ones pass, and each way a rig or a
// body can break what the figures rely on is refused with a message that names the file.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "engine/core/assets.h"
#include "game/player/avatar.h"
#include "game/player/avatar_files.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Runs QNAvatar::check_models against temporary asset roots that hold copies of the committed
// models. The parameterised test spoils one file per case, in memory and then on disk, and looks
// for that file's path and the expected phrase in the returned message; an empty message means the
// check passed. The cache test swaps one body file between two contents under a controlled time of
// writing, and compares what QNAvatar::body and the check then report. Both reach their copies
// through QUARNEL_ASSET_DIR, so the committed files are only read.
std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are on file before a
// caller reads them back or sets the time of writing. Binary mode keeps the size of a body file
// exact.
void write_all(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Replaces the first occurrence of from by to; the test fails when from is absent.
void replace_once(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    // A failed ASSERT leaves only this helper, not the test, so the caller has to wrap the change
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

struct ModelCase {
    // Also becomes the test's name, so it must stay unique once its punctuation and spaces are
    // underscores.
    const char* name;
    const char* file; // under assets/models
    // Changes the file's text (a rig's JSON, a body's bytes).
    std::function<void(std::string&)> change;
    // What the message says after the file's name.
    const char* says;
};

// Each change aims to break one rule and keep the others, so that the expected message is the one
// reported. Edits inside a body file swap text of equal length, such as Hair for Hxir, because a
// binary glTF stores the lengths of its chunks.
const ModelCase CASES[] = {
    {.name = "a rig that is not JSON",
     .file = "explorer_male_rig.json",
     .change = [](std::string& t) { t = "{names: ["; },
     .says = "is not an object of the arrays names, positions and parents"},
    {.name = "arrays of different lengths",
     .file = "explorer_female_rig.json",
     .change = [](std::string& t) { replace_once(t, "\"parents\": [-1, ", "\"parents\": ["); },
     .says = "names, positions and parents differ in length"},
    {.name = "a parent after its child",
     .file = "explorer_male_rig.json",
     .change = [](std::string& t) { replace_once(t, "[-1, 0, 1, 0,", "[-1, 0, 1, 5,"); },
     .says = "joint 3 has a parent that does not come before it"},
    {.name = "a forearm hung on the torso",
     .file = "explorer_male_rig.json",
     .change =
         [](std::string& t) {
             // Entry 10 changes from 9 to 1. Joint 1 still comes before joint 10, so the order
             // rule holds and only the limb's own chain is broken.
             replace_once(t, "[-1, 0, 1, 0, 3, 4, 0, 6, 7, 1, 9,", "[-1, 0, 1, 0, 3, 4, 0, 6, 7, 1, 1,");
         },
     .says = "joint 10 does not hang on joint 9"},
    {.name = "a shin hung on the hips",
     .file = "explorer_female_rig.json",
     .change = [](std::string& t) { replace_once(t, "[-1, 0, 1, 0, 3, 4, 0, 6,", "[-1, 0, 1, 0, 3, 4, 0, 0,"); },
     .says = "joint 7 does not hang on joint 6"},
    {.name = "hips below the ride height",
     .file = "explorer_male_rig.json",
     .change = [](std::string& t) { replace_once(t, "[0.0, 0.97, 0.0]", "[0.0, 0.5, 0.0]"); },
     .says = "rests its hips away from the ride height"},
    {.name = "a torso ahead of the hips",
     .file = "explorer_female_rig.json",
     .change = [](std::string& t) { replace_once(t, "[0.0, 1.07, 0.0]", "[0.0, 1.07, -0.05]"); },
     .says = "rests its torso off the line above the hips"},
    {.name = "more joints than a skeleton holds",
     .file = "explorer_female_rig.json",
     .change =
         [](std::string& t) {
             // Builds 257 joints, one above the limit, with three arrays of equal length and every
             // later joint hung on joint 0.
             std::string names = "\"names\": [";
             std::string positions = "], \"positions\": [";
             std::string parents = "], \"parents\": [-1";
             for (int i = 0; i < 257; ++i) {
                 names += (i > 0 ? ", \"J" : "\"J") + std::to_string(i) + "\"";
                 positions += std::string(i > 0 ? ", " : "") + "[0, 0.97, 0]";
                 // The root's -1 is already in the opening text, so i = 0 adds nothing here.
                 parents += i > 0 ? ", 0" : "";
             }
             t = "{" + names + positions + parents + "]}";
         },
     .says = "has more than 256 joints"},
    {.name = "a joint the body has no bone for",
     .file = "explorer_male_rig.json",
     .change = [](std::string& t) { replace_once(t, "\"Head\"", "\"Skull\""); },
     .says = "has no bone for the joint Skull of"},
    {.name = "a shin and a foot numbered apart from their bones",
     .file = "explorer_male_rig.json",
     .change =
         [](std::string& t) {
             // The placeholder makes this a true swap. Renaming LeftShin straight to LeftFoot
             // would leave two equal names, and the next replacement could hit the wrong one. Both
             // names still have a bone, so only the numbering is off.
             replace_once(t, "\"LeftShin\"", "\"@\"");
             replace_once(t, "\"LeftFoot\"", "\"LeftShin\"");
             replace_once(t, "\"@\"", "\"LeftFoot\"");
         },
     .says = "numbers the bone LeftFoot apart from its joint in"},
    {.name = "a body without its hair surface",
     .file = "explorer_female.glb",
     .change = [](std::string& t) { replace_once(t, "\"Hair\"", "\"Hxir\""); },
     .says = "has no surface Hair"},
    {.name = "a truncated body",
     .file = "explorer_male.glb",
     .change = [](std::string& t) { t.resize(t.size() / 2); },
     .says = ""},
    {.name = "a truncated camel body",
     .file = "camel_body_v37.glb",
     .change = [](std::string& t) { t.resize(t.size() / 2); },
     .says = "truncated"},
    {.name = "a camel body that is no glTF",
     .file = "camel_body_v37.glb",
     .change = [](std::string& t) { replace_once(t, "glTF", "gLTF"); },
     .says = "not a binary glTF file"},
    {.name = "a camel body without a mesh",
     .file = "camel_body_v37.glb",
     .change = [](std::string& t) { replace_once(t, "\"mesh\":0", "\"mesx\":0"); },
     .says = "no mesh"},
};

class AvatarModels : public ::testing::TestWithParam<ModelCase> {
protected:
    // An asset root holding a copy of the committed models only.
    void SetUp() override {
        fs::create_directories(models());
        for (const auto& entry : fs::directory_iterator(engine::asset_path("assets/models"))) {
            fs::copy_file(entry.path(), models() / entry.path().filename());
        }
        // Set after the copying, because the loop above still has to find the committed models
        // through asset_path.
        asset_dir.emplace("QUARNEL_ASSET_DIR", root.path().string());
    }
    fs::path models() const { return root.path() / "assets" / "models"; }

    // Declared before asset_dir, so it is destroyed after it and the variable never outlives the
    // directory it names.
    testing_env::TempDir root;
    std::optional<testing_env::ScopedEnv> asset_dir;
};

} // namespace

TEST(AvatarModelsCommitted, PassTheCheck) {
    EXPECT_EQ(QNAvatar::check_models(), "");
}

TEST_P(AvatarModels, AreRefusedNamingTheFile) {
    const ModelCase& c = GetParam();
    const fs::path file = models() / c.file;
    std::string text = read_all(file);
    // Stops here if the text to replace was absent; otherwise an unchanged file would be checked.
    ASSERT_NO_FATAL_FAILURE(c.change(text));
    write_all(file, text);
    const std::string error = QNAvatar::check_models();
    EXPECT_NE(error.find(std::string("assets/models/") + c.file), std::string::npos) << error;
    // An empty phrase is found in any string, so the truncated explorer body is held only to
    // naming its file.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, AvatarModels, ::testing::ValuesIn(CASES), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        // GoogleTest accepts only letters, digits and underscores here. The cast matters because
        // isalnum is undefined for negative char values.
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
});

namespace {

// A body file swapped between its sound bytes and a same-sized unreadable copy, under a fresh asset root.
struct CacheCase {
    const char* name;
    bool first_sound;
    // The second content keeps the first one's time of writing, so only the size and time tell them apart.
    bool same_stamp;
    // Whether the second call returns a body, which under an unchanged stamp follows the first
    // content and not the bytes now on disk.
    bool second_read;
};

const CacheCase CACHE_CASES[] = {
    {"a_read_body_is_kept_while_its_file_looks_unchanged", true, true, true},
    {"a_failed_read_is_kept_while_its_file_looks_unchanged", false, true, false},
    {"a_rewritten_file_is_read_again_after_a_failure", false, false, true},
    {"a_rewritten_file_is_read_again_after_a_success", true, false, false},
};

} // namespace

TEST(BodyCache, ReadsAFileAgainOnlyWhenItChanges) {
    const fs::path committed = engine::asset_path("assets/models");
    for (const CacheCase& c : CACHE_CASES) {
        SCOPED_TRACE(c.name);
        // Each case under its own root, as the cache is keyed by the file.
        testing_env::TempDir own;
        // fs::copy creates the models directory itself but not the parent above it.
        fs::create_directories(own.path() / "assets");
        fs::copy(committed, own.path() / "assets" / "models");
        testing_env::ScopedEnv dir("QUARNEL_ASSET_DIR", own.path().string());
        const fs::path file = own.path() / "assets" / "models" / "explorer_male.glb";
        const std::string sound = read_all(file);
        std::string broken = sound;
        // Four bytes replace the four of the glTF signature, so the size stays equal and only the
        // time can reveal the swap.
        broken.replace(0, 4, "xxxx");
        write_all(file, c.first_sound ? sound : broken);
        const fs::file_time_type stamp = fs::last_write_time(file);
        EXPECT_EQ(QNAvatar::body(false) != nullptr, c.first_sound);
        write_all(file, c.first_sound ? broken : sound);
        // The time is set explicitly because two quick writes may or may not get different stamps
        // by themselves.
        fs::last_write_time(file, c.same_stamp ? stamp : stamp + std::chrono::seconds(2));
        // A successful call must clear the text, even when the body comes from the cache.
        std::string error = "untouched";
        EXPECT_EQ(QNAvatar::body(false, &error) != nullptr, c.second_read);
        EXPECT_EQ(error.empty(), c.second_read) << error;
        // The start-up check reads the bodies through the same cache.
        const std::string check = QNAvatar::check_models();
        EXPECT_EQ(check.empty(), c.second_read) << check;
        if (!c.second_read) {
            // In the second case the file on disk is sound again by now, yet the kept failure is
            // still reported.
            EXPECT_NE(check.find("assets/models/explorer_male.glb"), std::string::npos) << check;
        }
    }
}
