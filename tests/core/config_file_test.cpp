// ".cfg" settings files: the text form, round trips and malformed input.
#include "engine/core/config_file.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/files.h"

namespace engine {
namespace {

// Sections and keys keep the order in which they were first set: level is set after the connection
// section exists, yet lands under player. Strings are quoted, numbers are bare, and one blank line
// parts two sections.
TEST(ConfigFile, WritesSectionsAsKeyValueLines) {
    ConfigFile cfg;
    cfg.set_value("player", "name", "Ștefan");
    cfg.set_value("connection", "address", "127.0.0.1:7777");
    cfg.set_value("player", "level", 3);
    EXPECT_EQ(cfg.to_text(), "[player]\nname=\"Ștefan\"\nlevel=3\n\n[connection]\naddress=\"127.0.0.1:7777\"\n");
    EXPECT_EQ(cfg.sections(), (std::vector<std::string>{"player", "connection"}));
}

TEST(ConfigFile, RoundTripsValuesAndUnusualNames) {
    ConfigFile cfg;
    // Holds quotes, a line break and a tab. An entry takes one line, so the break has to be
    // escaped or the rest of the text would be read as a line of its own.
    cfg.set_value("privacy", "mesaj", "Bună ziua, \"prietene\"!\nA doua linie\tși ță");
    cfg.set_value("privacy", "share", true);
    cfg.set_value("privacy", "ratio", 0.25);
    cfg.set_value("privacy", "list", Variant::array({1, "două", Variant::object({{"k", nullptr}})}));
    // These keys would be misread if written bare: "a=b" would split at its first equals sign, the
    // padded one could lose its spaces, the empty one would give a line starting with "=", which
    // parse refuses, and the last would look like a comment.
    cfg.set_value("sessions", "host.example:7777:ab12", "secret");
    cfg.set_value("sessions", "a=b", 1);
    cfg.set_value("sessions", " padded ", 2);
    cfg.set_value("sessions", "", 3);
    cfg.set_value("sessions", "#not a comment", 4);
    // A section name may hold brackets and a line break, and may also be empty, as in the next
    // entry.
    cfg.set_value("odd [section]\n", "k", 5);
    cfg.set_value("", "top", "level");

    ConfigFile back;
    EXPECT_EQ(back.parse(cfg.to_text()), "");
    // Equal texts alone would not show a value that to_text itself loses, since both sides would
    // lack it. The checks below therefore compare single values with what was set.
    EXPECT_EQ(back.to_text(), cfg.to_text());
    EXPECT_EQ(back.get_value("privacy", "mesaj"), "Bună ziua, \"prietene\"!\nA doua linie\tși ță");
    EXPECT_EQ(back.get_value("privacy", "share"), true);
    EXPECT_EQ(back.get_value("privacy", "ratio"), 0.25);
    EXPECT_EQ(back.get_value("privacy", "list"), cfg.get_value("privacy", "list"));
    for (const char* key : {"host.example:7777:ab12", "a=b", " padded ", "", "#not a comment"}) {
        EXPECT_TRUE(back.has_section_key("sessions", key)) << key;
    }
    EXPECT_EQ(back.get_value("sessions", "a=b"), 1);
    EXPECT_EQ(back.get_value("odd [section]\n", "k"), 5);
    EXPECT_EQ(back.get_value("", "top"), "level");
}

// The fallback is used both for a missing key and for a missing section, and without one the
// answer is a null value. A stored value wins over the fallback, and setting a key again replaces
// it.
TEST(ConfigFile, MissingValuesGiveTheFallback) {
    ConfigFile cfg;
    cfg.set_value("language", "locale", "ro");
    EXPECT_EQ(cfg.get_value("language", "locale", "en"), "ro");
    EXPECT_EQ(cfg.get_value("language", "other", "en"), "en");
    EXPECT_EQ(cfg.get_value("nope", "locale", "en"), "en");
    EXPECT_TRUE(cfg.get_value("nope", "locale").is_null());
    EXPECT_FALSE(cfg.has_section_key("language", "other"));
    cfg.set_value("language", "locale", "en");
    EXPECT_EQ(cfg.get_value("language", "locale"), "en");
}

TEST(ConfigFile, SkipsMalformedLinesAndKeepsTheRest) {
    const std::string text = "; comment\r\n"
                             "[player]\r\n"
                             "name = \"Ana\"\r\n"
                             "bare=word\n"
                             "no equals sign\n"
                             "=1\n"
                             "\"unclosed=1\n"
                             "[broken\n"
                             "level=7\n"
                             "deep=" +
                             std::string(200, '[') +
                             "\n"
                             "# another comment\n"
                             "\n"
                             "[empty]\n"
                             "[player]\n"
                             "score=2.5\n";
    ConfigFile cfg;
    // Parsing replaces what the object held, even when some lines are bad, so this section must be
    // missing from the list checked below.
    cfg.set_value("stale", "k", 1);
    const std::string note = cfg.parse(text);
    EXPECT_NE(note.find("6 malformed"), std::string::npos) << note;
    EXPECT_NE(note.find("line 4"), std::string::npos) << note;
    // The second [player] header continues the first section instead of starting another, and a
    // section without keys is still listed.
    EXPECT_EQ(cfg.sections(), (std::vector<std::string>{"player", "empty"}));
    EXPECT_EQ(cfg.get_value("player", "name"), "Ana");
    EXPECT_EQ(cfg.get_value("player", "level"), 7);
    EXPECT_EQ(cfg.get_value("player", "score"), 2.5);
    EXPECT_FALSE(cfg.has_section_key("player", "bare"));
    // The length is given because the text holds a NUL byte, where a plain literal would be cut
    // short.
    EXPECT_NE(cfg.parse(std::string("\xFF\xFE[\0]=\n", 7)), "");
}

TEST(ConfigFile, SavesAndLoadsThroughTheDisk) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarnel-cfg-XXXXXX").string();
    // mkdtemp puts the real folder name into the string in place, so pattern names the new folder
    // from here on.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path path = std::filesystem::path(pattern) / "player_profile.cfg";

    // A load that fails returns a reason and leaves the values already held untouched, unlike a
    // parse, which drops them.
    ConfigFile missing;
    missing.set_value("player", "name", "kept");
    EXPECT_NE(missing.load(path), "");
    EXPECT_EQ(missing.get_value("player", "name"), "kept");

    ConfigFile cfg;
    cfg.set_value("player", "name", "Ioana Țăranu");
    EXPECT_EQ(cfg.save(path), "");
    // A fresh object is used so that the name can only have come from the disk.
    ConfigFile loaded;
    EXPECT_EQ(loaded.load(path), "");
    EXPECT_EQ(loaded.get_value("player", "name"), "Ioana Țăranu");
    std::filesystem::remove_all(pattern);
}

} // namespace
} // namespace engine
