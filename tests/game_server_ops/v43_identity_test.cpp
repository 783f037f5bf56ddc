// The device credential and account owner files: what token() answers for each state of the data folder, the
// files it makes and their permissions, the owner id and the public id derived from them.
#include "game/server_ops/v43_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/config_file.h"
#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Pins how the device credential and the account owner are kept as files in the user folder. The
// functions under test take no path, so each test sets up a folder, calls them and compares the
// files left behind. A credential is read from its file, then from the backup, and is made new
// only where no identity data exists. The owner is stored beside it and answers only for the
// current credential; other values fall back to their hash.
const std::string A(64, 'a');
// Differs from A and ends in a digit, so digits are covered as well as letters.
const std::string B = std::string(63, 'b') + "0";
// The two halves differ, so a public id cut from the wrong half would show.
const std::string OWNER = std::string(32, 'c') + std::string(32, 'd');
const std::string TOKEN = QNV43Identity::TOKEN;
const std::string OWNER_FILE = QNV43Identity::OWNER_FILE;

std::string upper(std::string text) {
    for (char& c : text) {
        // toupper is undefined for negative values, which a plain char can hold.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string owner_text(const std::string& owner) {
    engine::ConfigFile config;
    config.set_value("identity", "owner", owner);
    return config.to_text();
}

class Identity : public ::testing::Test {
protected:
    testing_env::UserDir dir;

    void put(const std::string& name, const std::string& text) const {
        ASSERT_TRUE(engine::write_atomic(dir.file(name), text));
    }
    // Every file of the folder and its content.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            std::string text;
            // The result is not checked, so an entry that cannot be read, such as a folder, is
            // listed with empty text.
            engine::read_file(entry.path(), text);
            out[entry.path().filename().string()] = text;
        }
        return out;
    }
    unsigned mode(const std::string& name) const {
        struct stat info {};
        EXPECT_EQ(::stat(dir.file(name).c_str(), &info), 0) << name;
        // Keeps the nine permission bits and drops the file type that st_mode also carries.
        return info.st_mode & 0777;
    }
};

TEST(IdentityCredential, IsExactly64LowerCaseHexDigits) {
    struct Row {
        std::string value;
        bool valid;
    };
    // The bad rows each break one rule: case, length (63 and 65), or a character outside 0-9 and
    // a-f. The null byte is added as a string of length one, since a literal would end at it.
    const std::vector<Row> rows = {
        {A, true},
        {B, true},
        {std::string(64, '0'), true},
        {upper(A), false},
        {A.substr(1), false},
        {A + "a", false},
        {std::string(63, 'a') + "g", false},
        {"", false},
        {std::string(63, 'a') + " ", false},
        {std::string(63, 'a') + std::string(1, '\0'), false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(QNV43Identity::valid_credential(r.value), r.valid) << r.value;
    }
}

TEST_F(Identity, AnEmptyFolderGetsANewCredentialWithItsBackupForTheUserOnly) {
    const std::string credential = QNV43Identity::token();
    ASSERT_TRUE(QNV43Identity::valid_credential(credential)) << credential;
    // Comparing the whole folder also catches any extra file.
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{TOKEN, credential}, {TOKEN + ".bak", credential}}))
        << "no staging copy is left";
    EXPECT_EQ(mode(TOKEN), 0600u);
    EXPECT_EQ(mode(TOKEN + ".bak"), 0600u);
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(QNV43Identity::token(), credential) << "later calls answer the same credential";
    }
    // The newest UserDir becomes the folder in use, so the same call now starts from an empty one.
    testing_env::UserDir other;
    EXPECT_NE(QNV43Identity::token(), credential) << "another folder is another installation";
}

TEST_F(Identity, AStaleStagingCopyReadableByOthersDoesNotLeakItsPermissions) {
    // A rename keeps the permissions of the file renamed. Writing into this 0644 copy and moving
    // it into place would make the credential readable by others.
    put(TOKEN + ".tmp", "left over");
    ::chmod(dir.file(TOKEN + ".tmp").c_str(), 0644);
    const std::string credential = QNV43Identity::token();
    ASSERT_TRUE(QNV43Identity::valid_credential(credential));
    EXPECT_EQ(mode(TOKEN), 0600u);
    EXPECT_EQ(mode(TOKEN + ".bak"), 0600u);
}

// Each starting folder: what token() answers ("new" for a freshly made credential) and whether the folder is
// then exactly as it was.
TEST_F(Identity, ExistingIdentityDataIsUsedOrLeftAloneNeverReplaced) {
    struct Row {
        std::string name;
        std::map<std::string, std::string> folder;
        std::string answer;
    };
    // An empty answer means that no credential is given out. A damaged file with a good backup
    // answers the backup but is not repaired. An owner file alone, even a damaged one, also
    // prevents a new credential, because it shows that an account was already in use here. A
    // staging copy alone counts as nothing.
    const std::vector<Row> rows = {
        {"upper-case file, no backup", {{TOKEN, upper(A)}}, ""},
        {"upper-case file and backup", {{TOKEN, upper(A)}, {TOKEN + ".bak", upper(B)}}, ""},
        {"upper-case file, good backup", {{TOKEN, upper(A)}, {TOKEN + ".bak", B}}, B},
        {"good file, damaged backup", {{TOKEN, A}, {TOKEN + ".bak", "x"}}, A},
        {"file with a line ending", {{TOKEN, "  " + A + "\n"}}, A},
        {"only a backup", {{TOKEN + ".bak", B}}, B},
        {"empty file", {{TOKEN, ""}}, ""},
        {"file of a short value", {{TOKEN, A.substr(2)}}, ""},
        {"only an owner file", {{OWNER_FILE, owner_text(OWNER)}}, ""},
        {"only a damaged owner file", {{OWNER_FILE, "garbage"}}, ""},
        {"only a staging copy", {{TOKEN + ".tmp", A}}, "new"},
    };
    for (const Row& r : rows) {
        // A folder of its own for each row, so that no files carry over.
        testing_env::UserDir folder;
        for (const auto& [name, text] : r.folder) {
            ASSERT_TRUE(engine::write_atomic(folder.file(name), text));
        }
        const std::string got = QNV43Identity::token();
        std::map<std::string, std::string> after;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            engine::read_file(entry.path(), after[entry.path().filename().string()]);
        }
        if (r.answer == "new") {
            EXPECT_TRUE(QNV43Identity::valid_credential(got)) << r.name;
            EXPECT_NE(got, A) << r.name << ": a staging copy is no credential";
            EXPECT_EQ(after[TOKEN], got) << r.name;
            EXPECT_EQ(after[TOKEN + ".bak"], got) << r.name;
        } else {
            EXPECT_EQ(got, r.answer) << r.name;
            // Names and contents must both match, so repairs, added backups and leftovers all fail
            // here.
            EXPECT_EQ(after, r.folder) << r.name << ": nothing is written";
        }
    }
}

TEST_F(Identity, AFailedWriteAnswersNothingAndLeavesNoCredential) {
    // The staging copy cannot be made where a folder has its name.
    fs::create_directory(dir.file(TOKEN + ".tmp"));
    EXPECT_EQ(QNV43Identity::token(), "");
    EXPECT_FALSE(fs::exists(dir.file(TOKEN)));
    // Without a credential there is nothing to derive an id from, so the public id is empty too
    // and not the hash of an empty string.
    EXPECT_EQ(QNV43Identity::public_id(), "");
    fs::remove(dir.file(TOKEN + ".tmp"));
    // The backup cannot be made: the credential is kept, this call answers nothing, the next one reads it.
    fs::create_directory(dir.file(TOKEN + ".bak.tmp"));
    // The credential file is written before its backup, so it already exists when the backup
    // fails.
    EXPECT_EQ(QNV43Identity::token(), "");
    std::string kept;
    ASSERT_TRUE(engine::read_file(dir.file(TOKEN), kept));
    EXPECT_TRUE(QNV43Identity::valid_credential(kept));
    // The blocking folder is still there: reading an existing credential does not depend on the
    // backup being written.
    EXPECT_EQ(QNV43Identity::token(), kept);
}

TEST_F(Identity, TheOwnerIsStoredOnceValidAndForTheUserOnly) {
    // Wrong in turn by being empty, upper case, one digit short and one digit long.
    for (const std::string& bad : {std::string(""), upper(OWNER), OWNER.substr(1), OWNER + "0"}) {
        QNV43Identity::remember_owner(bad);
        EXPECT_FALSE(fs::exists(dir.file(OWNER_FILE))) << bad;
    }
    QNV43Identity::remember_owner(OWNER);
    engine::ConfigFile config;
    // load answers an empty string on success and an error text otherwise.
    ASSERT_EQ(config.load(dir.file(OWNER_FILE)), "");
    EXPECT_EQ(engine::to_text(config.get_value("identity", "owner")), OWNER);
    EXPECT_EQ(mode(OWNER_FILE), 0600u);
    // B has a valid form, so it is turned down only because an owner is already stored.
    QNV43Identity::remember_owner(B);
    ASSERT_EQ(config.load(dir.file(OWNER_FILE)), "");
    EXPECT_EQ(engine::to_text(config.get_value("identity", "owner")), OWNER) << "another identity is not written over";
}

TEST_F(Identity, TheCurrentCredentialWithAStoredOwnerIsThatAccount) {
    const std::string credential = QNV43Identity::token();
    ASSERT_TRUE(QNV43Identity::valid_credential(credential));
    // With no owner stored, the account is the SHA-256 of the credential.
    EXPECT_EQ(QNV43Identity::local_owner(credential), engine::sha256_hex(credential)) << "no owner yet";
    EXPECT_EQ(QNV43Identity::public_id(), "vmn_" + engine::sha256_hex(credential).substr(0, 32));
    QNV43Identity::remember_owner(OWNER);
    EXPECT_EQ(QNV43Identity::local_owner(credential), OWNER);
    // The prefix is followed by the first 32 of the owner's 64 digits, here all c.
    EXPECT_EQ(QNV43Identity::public_id(), "vmn_" + OWNER.substr(0, 32));
    EXPECT_EQ(QNV43Identity::token(), credential) << "the owner file does not change the credential";
    // None of these is the current credential. The upper-case form shows that the comparison is
    // exact, and the others that any text is simply hashed.
    for (const std::string& other : {A, upper(credential), std::string(""), std::string("a remote player")}) {
        EXPECT_EQ(QNV43Identity::local_owner(other), engine::sha256_hex(other)) << other;
    }
}

TEST_F(Identity, ADamagedOwnerFileIsNoOwner) {
    put(TOKEN, A);
    // The file parses and holds an owner entry, but its upper-case value fails the format check
    // and counts as no owner.
    put(OWNER_FILE, owner_text(upper(OWNER)));
    EXPECT_EQ(QNV43Identity::local_owner(A), engine::sha256_hex(A));
    // Storing is refused because the file exists, whatever it holds, so the account stays the
    // credential's hash.
    QNV43Identity::remember_owner(OWNER);
    EXPECT_EQ(QNV43Identity::local_owner(A), engine::sha256_hex(A)) << "an owner file already there is kept";
}

} // namespace
