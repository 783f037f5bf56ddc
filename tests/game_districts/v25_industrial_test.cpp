// The Industrial chapter's migration of older saves: once per save, and only past the Industrial era.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/districts/v25_industrial.h"

using engine::Variant;

namespace {

bool complete(const Variant& s) {
    return engine::bool_field(engine::field(s, "flags"), "v25_industrial_complete");
}

} // namespace

TEST(V25IndustrialMigrate, MarksTheChapterOnlyForSavesPastIt) {
    const struct {
        const char* name;
        Variant save;
        bool marked;
    } cases[] = {
        {"standing in the Present", Variant{{"era", 4}}, true},
        {"standing in the Future", Variant{{"era", 2}}, true},
        {"visited the Future", Variant{{"era", 0}, {"visited", Variant::array({0, 2})}}, true},
        {"standing in the Industrial era", Variant{{"era", 5}, {"visited", Variant::array({0, 3, 1})}}, false},
        {"era as text", Variant{{"era", "4"}, {"visited", Variant::array({"2"})}}, false},
        {"no era", Variant::object(), false},
    };
    for (const auto& c : cases) {
        Variant s = c.save;
        QNV25Industrial::migrate(s);
        EXPECT_EQ(complete(s), c.marked) << c.name;
        EXPECT_EQ(engine::int_field(s, "v25_progress_schema"), 25) << c.name;
    }
}

TEST(V25IndustrialMigrate, RunsOncePerSaveAndKeepsOtherFlags) {
    Variant s{{"era", 0}, {"flags", Variant{{"ancient_complete", true}}}, {"v25_progress_schema", 25}};
    s["visited"] = Variant::array({4});
    QNV25Industrial::migrate(s);
    EXPECT_FALSE(complete(s)) << "a migrated save is left alone";

    s.erase("v25_progress_schema");
    QNV25Industrial::migrate(s);
    EXPECT_TRUE(complete(s));
    EXPECT_TRUE(engine::bool_field(engine::field(s, "flags"), "ancient_complete"));
}

TEST(V25IndustrialMigrate, AValueThatIsNoRecordIsLeftAsItIs) {
    Variant s = Variant::array({4});
    QNV25Industrial::migrate(s);
    EXPECT_EQ(s, Variant::array({4}));
}
