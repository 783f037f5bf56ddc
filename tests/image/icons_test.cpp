// The interface's committed glyphs (assets/ui/icons, written by tools/make-icons.py): every id the interface
// and the game data name has one, and each decodes to a light glyph on a transparent ground at any size.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "engine/core/files.h"
#include "engine/image/texture.h"

using namespace engine;

namespace {

// The glyphs the interface asks for by name: controls, HUD, menus and the attack button's weapon glyphs.
const char* const INTERFACE_IDS[] = {
    "quest", "mana",        "sword",           "attack",      "jump",         "action", "spell_shield",
    "dodge", "bag_control", "arsenal_control", "map_control", "build_hammer", "run",    "health_plus",
    "torso", "level",       "settings",        "score",       "tnt",
};

void add_row_icons(const nlohmann::json& value, std::set<std::string>& ids) {
    if (value.is_object()) {
        for (const auto& [key, inner] : value.items()) {
            if (key == "icon" && inner.is_string()) {
                ids.insert(inner.get<std::string>());
            }
            add_row_icons(inner, ids);
        }
    } else if (value.is_array()) {
        for (const auto& inner : value) {
            add_row_icons(inner, ids);
        }
    }
}

// Every id that needs a glyph: the interface's own, each weapon's look (its visual_alias, else its id) and
// every icon a row of the game data names.
std::vector<std::string> needed_ids() {
    std::set<std::string> ids(std::begin(INTERFACE_IDS), std::end(INTERFACE_IDS));
    std::string text;
    if (read_file(asset_path("data/game.json"), text)) {
        const auto data = nlohmann::json::parse(text, nullptr, false);
        if (data.is_object() && data.contains("weapons") && data["weapons"].is_object()) {
            for (const auto& [id, row] : data["weapons"].items()) {
                const auto alias = row.is_object() ? row.value("visual_alias", std::string()) : std::string();
                ids.insert(alias.empty() ? id : alias);
            }
        }
        add_row_icons(data, ids);
    }
    return {ids.begin(), ids.end()};
}

std::vector<std::string> committed_files() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(asset_path("assets/ui/icons"), ec)) {
        if (entry.path().extension() == ".svg") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::filesystem::path icon_file(const std::string& id) {
    return asset_path("assets/ui/icons/" + id + ".svg");
}

// A glyph that reads: drawn pixels are light, the corners stay clear, and it neither vanishes nor fills its
// square (a blob reads as nothing at 24 px either).
void expect_light_glyph(const Image& image, const std::string& what) {
    ASSERT_FALSE(image.empty()) << what;
    size_t covered = 0;
    size_t solid = 0;
    float light = 0.0f;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        const uint8_t a = image.pixels[i + 3];
        if (a >= 128) {
            ++covered;
            light +=
                (0.2126f * image.pixels[i] + 0.7152f * image.pixels[i + 1] + 0.0722f * image.pixels[i + 2]) / 255.0f;
        }
        solid += a == 255 ? 1 : 0;
    }
    const size_t area = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    EXPECT_GT(solid, 0u) << what << ": no fully opaque pixel";
    EXPECT_GE(covered * 100, area * 4) << what << ": covers under 4% of its square";
    EXPECT_LE(covered * 100, area * 70) << what << ": covers over 70% of its square";
    ASSERT_GT(covered, 0u) << what;
    EXPECT_GE(light / static_cast<float>(covered), 0.8f) << what << ": not a light glyph";
    for (const auto& [x, y] :
         {std::pair{0, 0}, {image.width - 1, 0}, {0, image.height - 1}, {image.width - 1, image.height - 1}}) {
        EXPECT_EQ(image.pixel(x, y).a, 0.0f) << what << ": corner (" << x << ", " << y << ") is drawn";
    }
}

std::string param_name(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

class NeededIcon : public ::testing::TestWithParam<std::string> {};
class CommittedIcon : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(NeededIcon, HasAGlyphThatReadsAtTheInterfaceSizes) {
    const auto path = icon_file(GetParam());
    ASSERT_TRUE(file_exists(path)) << path;
    for (const int side : {24, 96}) {
        std::string error;
        const Image image = Image::load(path, side, side, &error);
        ASSERT_EQ(error, "") << path;
        ASSERT_EQ(image.width, side);
        ASSERT_EQ(image.height, side);
        expect_light_glyph(image, GetParam() + " at " + std::to_string(side) + " px");
    }
}

TEST_P(CommittedIcon, DecodesOnASquareCanvas) {
    std::string error;
    const Image image = Image::load(icon_file(GetParam()), &error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 64);
    expect_light_glyph(image, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Ids, NeededIcon, ::testing::ValuesIn(needed_ids()), param_name);
INSTANTIATE_TEST_SUITE_P(Files, CommittedIcon, ::testing::ValuesIn(committed_files()), param_name);

// The tables above come from the data and the folder; an empty one would pass without checking anything.
TEST(IconTables, TheDataAndTheFolderBothGiveIds) {
    const auto needed = needed_ids();
    EXPECT_GT(needed.size(), std::size(INTERFACE_IDS)) << "no weapon looks read from data/game.json";
    EXPECT_FALSE(committed_files().empty());
}
