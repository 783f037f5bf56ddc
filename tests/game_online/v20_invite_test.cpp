// Invitations: what a typed or pasted address parses to, the invitation text, the LAN address list and the
// copy and save of an address.
#include "game/online/v20_invite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "engine/platform/desktop.h"
#include "game/core/localization.h"
#include "tests/support/game_tree.h"

using QNV20Invite::InviteEndpoint;

namespace {

// The expected texts are spelled out here rather than taken from the parser, so a changed wording
// fails the table. They are also the keys looked up in the catalogue by InviteTexts.
constexpr const char* EMPTY = "Introdu IP-ul, DNS-ul sau invitația serverului.";
constexpr const char* INCOMPATIBLE = "Incompatible invitation. Update both clients to the same network protocol.";
constexpr const char* WEB_LINK = "Folosește invitația vmn:// sau adresa serverului, nu un link web.";
constexpr const char* IPV6_OPEN = "Adresă IPv6 incompletă.";
constexpr const char* BAD_PORT = "Port invalid.";
constexpr const char* PORT_RANGE = "Portul trebuie să fie între 1 și 65535.";
constexpr const char* BAD_ADDRESS = "Adresă invalidă.";
constexpr const char* BAD_IP = "Adresă IP invalidă.";
constexpr const char* BAD_NAME = "Nume de server invalid.";

// The code carries the base64 of the whole text, which may be a plain address or a full
// invitation. The parser is expected to decode it and read the result as if it had been typed.
std::string short_code(const std::string& address) {
    return "VMN-" + engine::base64_encode(address);
}

// In a successful row version 0 means the text named none, as with a plain address or an
// invitation without a query, and port 7777 is what a text without a port gets.
struct Case {
    std::string name;
    std::string text;
    std::string host;
    int port;
    int version;
    std::string error;
};

// Every row a success (error "") or a failure, which then carries no host, port or version.
std::vector<Case> cases() {
    const std::string label63 = std::string(63, 'a');
    // Three labels of 63, three dots and 61 more make 189 + 3 + 61 = 253, the longest host
    // accepted. The 254 row puts a "c" in front, which also makes the first label 64 long; it
    // expects BAD_ADDRESS and not BAD_NAME, so the total length has to be checked before the
    // labels.
    const std::string long_host = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b'); // 253
    return {
        {"bracketed v6 invitation", "vmn://[2001:db8::7]:9000?v=20", "2001:db8::7", 9000, 20, ""},
        {"old query form, default port", "vmn://play.example.org?v=2000", "play.example.org", 7777, 20, ""},
        {"invitation without a query", "vmn://10.0.0.5:8000", "10.0.0.5", 8000, 0, ""},
        {"empty query piece is dropped", "vmn://10.0.0.5:8000?", "10.0.0.5", 8000, 0, ""},
        {"older protocol", "vmn://10.0.0.5:8000?v=19", "", 0, 0, INCOMPATIBLE},
        {"extra parameter", "vmn://10.0.0.5:8000?v=20&x=1", "", 0, 0, INCOMPATIBLE},
        {"a second question mark", "vmn://10.0.0.5?v=20?v=20", "", 0, 0, INCOMPATIBLE},
        {"only a query keeps it as the address", "vmn://?v=20", "", 0, 0, BAD_NAME},
        {"scheme alone", "vmn://", "", 0, 0, BAD_ADDRESS},
        {"empty brackets", "[]:7777", "", 0, 0, IPV6_OPEN},
        {"no closing bracket", "[::1", "", 0, 0, IPV6_OPEN},
        {"digits after the bracket without a colon", "[::1]9000", "", 0, 0, BAD_PORT},
        {"bracketed without a port", "[::1]", "::1", 7777, 0, ""},
        {"bracketed, colon and no digits", "[::1]:", "", 0, 0, BAD_PORT},
        {"bare v6 taken whole", "2001:db8::1", "2001:db8::1", 7777, 0, ""},
        {"bare v6 loopback", "::1", "::1", 7777, 0, ""},
        {"v4 with port", "192.168.1.20:7000", "192.168.1.20", 7000, 0, ""},
        {"name with port", "game-host.example.com:80", "game-host.example.com", 80, 0, ""},
        {"surrounding spaces", "  \t10.1.2.3:7001 \n", "10.1.2.3", 7001, 0, ""},
        {"port 0", "10.0.0.1:0", "", 0, 0, PORT_RANGE},
        {"port 65536", "10.0.0.1:65536", "", 0, 0, PORT_RANGE},
        {"port 65535", "10.0.0.1:65535", "10.0.0.1", 65535, 0, ""},
        {"port 1", "10.0.0.1:1", "10.0.0.1", 1, 0, ""},
        {"negative port", "10.0.0.1:-5", "", 0, 0, PORT_RANGE},
        {"huge port", "10.0.0.1:99999999999999999999999", "", 0, 0, PORT_RANGE},
        {"port not a number", "10.0.0.1:abc", "", 0, 0, BAD_PORT},
        {"empty port", "10.0.0.1:", "", 0, 0, BAD_PORT},
        {"empty host before the port", ":7777", "", 0, 0, BAD_ADDRESS},
        {"octet above 255", "10.0.0.256", "", 0, 0, BAD_IP},
        {"three numbers", "10.0.1", "", 0, 0, BAD_IP},
        {"underscore in a label", "my_host.example.com", "", 0, 0, BAD_NAME},
        {"label of 64", std::string(64, 'a') + ".com", "", 0, 0, BAD_NAME},
        {"label of 63", label63 + ".com", label63 + ".com", 7777, 0, ""},
        {"leading hyphen", "-host.com", "", 0, 0, BAD_NAME},
        {"trailing hyphen", "host-.com", "", 0, 0, BAD_NAME},
        {"empty label", "host..com", "", 0, 0, BAD_NAME},
        {"host of 253", long_host, long_host, 7777, 0, ""},
        {"host of 254", "c" + long_host, "", 0, 0, BAD_ADDRESS},
        {"non-ASCII name", "șervér.ro", "", 0, 0, BAD_NAME},
        {"web link", "https://example.com/play", "", 0, 0, WEB_LINK},
        {"other scheme", "enet://10.0.0.1:7777", "", 0, 0, WEB_LINK},
        {"empty", "", "", 0, 0, EMPTY},
        {"only spaces", "   \t ", "", 0, 0, EMPTY},
        {"512 characters", std::string(512, 'a'), "", 0, 0, BAD_ADDRESS},
        {"513 characters", std::string(513, 'a'), "", 0, 0, EMPTY},
        {"512 two-byte characters",
         [] {
             // This makes 1024 bytes but 512 characters. Expecting BAD_ADDRESS, as for 512 ASCII
             // letters, and not EMPTY, as for 513, ties the limit to characters rather than bytes.
             std::string s;
             for (int i = 0; i < 512; ++i) {
                 s += "ă";
             }
             return s;
         }(),
         "", 0, 0, BAD_ADDRESS},
        {"short code of an address", short_code("10.0.0.9:7100"), "10.0.0.9", 7100, 0, ""},
        {"short code of an invitation", short_code(" vmn://[::1]:7200?v=20 "), "::1", 7200, 20, ""},
        {"short code of a web link", short_code("http://x.org"), "", 0, 0, WEB_LINK},
        {"short code unpadded",
         "VMN-" +
             [] {
                 // The 13 bytes encode to 20 characters ending in "==". Stripping these leaves 18,
                 // and the parser has to accept a code that lost its padding.
                 std::string code = engine::base64_encode("host.lan:7300");
                 code.erase(std::remove(code.begin(), code.end(), '='), code.end());
                 return code;
             }(),
         "host.lan", 7300, 0, ""},
        {"short code decoding to nothing", "VMN-", "", 0, 0, BAD_ADDRESS},
        {"short code of spaces", short_code("   "), "", 0, 0, BAD_ADDRESS},
        {"short code not base64", "VMN-@@@@", "", 0, 0, BAD_ADDRESS},
        {"short code of invalid UTF-8", short_code("host\xC3"), "", 0, 0, BAD_ADDRESS},
        {"short code of a NUL byte", short_code(std::string("10.0.0.1\0", 9)), "", 0, 0, BAD_NAME},
        {"lower-case prefix is no short code", "vmn-" + engine::base64_encode("10.0.0.1"), "", 0, 0, BAD_NAME},
    };
}

// GoogleTest finds this function through the namespace of Case, so the two must stay together.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class ParseTable : public ::testing::TestWithParam<Case> {};

TEST_P(ParseTable, GivesTheEndpointOrTheFirstFailingStep) {
    const Case& c = GetParam();
    const InviteEndpoint got = QNV20Invite::parse(c.text);
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.host, c.host);
    EXPECT_EQ(got.port, c.port);
    EXPECT_EQ(got.version, c.version);
}

INSTANTIATE_TEST_SUITE_P(Invitations, ParseTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest wants test names that are unique and made of letters,
                             // digits and underscores, so "port 0" becomes "port_0". Two rows
                             // whose names differ only in punctuation would collide.
                             std::string name;
                             for (const char c : info.param.name) {
                                 // std::isalnum is undefined for a negative char, hence the cast.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(InviteTexts, EveryMessageHasACatalogueRow) {
    engine::SceneTree tree;
    testing_env::UserDir dir;
    auto* loc = tree.add_autoload(std::make_unique<Localization>());
    loc->load_catalogue();
    // The messages come from the parse table itself, so a row added there with a new error needs a
    // catalogue row as well.
    for (const Case& c : cases()) {
        if (!c.error.empty()) {
            EXPECT_TRUE(loc->catalog.contains(c.error)) << c.error;
        }
    }
    EXPECT_TRUE(loc->catalog.contains(QNV20Invite::COPIED));
}

TEST(InviteEncode, BracketsOnlyHostsWithAColonAndRoundTrips) {
    struct Row {
        std::string host;
        int port;
        std::string text;
    };
    // The rows write v=20 out and the loop compares the parsed version with VERSION, so a change
    // of VERSION has to be made here too.
    const std::vector<Row> rows = {
        {"2001:db8::7", 9000, "vmn://[2001:db8::7]:9000?v=20"},
        {"::1", 7777, "vmn://[::1]:7777?v=20"},
        {"192.168.1.20", 7000, "vmn://192.168.1.20:7000?v=20"},
        {"play.example.org", 7777, "vmn://play.example.org:7777?v=20"},
        {"h", 65535, "vmn://h:65535?v=20"},
    };
    // Each row goes through encode, parse and encode again, then through its short code. The
    // brackets belong to the text and not to the host: "::1" is written as "[::1]:7777" and comes
    // back as "::1".
    for (const Row& r : rows) {
        EXPECT_EQ(QNV20Invite::encode(r.host, r.port), r.text);
        const InviteEndpoint back = QNV20Invite::parse(r.text);
        EXPECT_EQ(back.error, "") << r.text;
        EXPECT_EQ(back.host, r.host);
        EXPECT_EQ(back.port, r.port);
        EXPECT_EQ(back.version, QNV20Invite::VERSION);
        EXPECT_EQ(QNV20Invite::encode(back.host, back.port), r.text) << "encoding the parse gives the same text";
        const InviteEndpoint coded = QNV20Invite::parse(short_code(r.text));
        EXPECT_EQ(coded.host, r.host) << "the short code of the invitation names the same endpoint";
        EXPECT_EQ(coded.port, r.port);
    }
    EXPECT_EQ(QNV20Invite::encode("lan-host"), "vmn://lan-host:7777?v=20") << "the default port";
}

TEST(InviteLanAddresses, KeepOnlyUsableIPv4AddressesSorted) {
    const std::vector<std::string> device = {"127.0.0.1",  "169.254.1.2",    "0.0.0.0",        "::1",
                                             "fe80::1",    "10.0.0.5",       "192.168.1.9",    "10.0.0.5",
                                             "172.16.0.1", "::ffff:1.2.3.4", "not-an-address", "1.2.3",
                                             "127.5.5.5",  "169.254.200.1"};
    EXPECT_EQ(QNV20Invite::lan_addresses(device), (std::vector<std::string>{"10.0.0.5", "172.16.0.1", "192.168.1.9"}));
}

TEST(InviteLanAddresses, TheDevicesOwnListObeysTheFilter) {
    const std::vector<std::string> found = QNV20Invite::local_addresses();
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
    for (const std::string& a : found) {
        EXPECT_EQ(a.find(':'), a.npos) << a;
        // A search from position 0 backwards can match only at the start, so a result of 0 means
        // that the address begins with the prefix.
        EXPECT_NE(a.rfind("127.", 0), 0u) << a;
        EXPECT_NE(a.rfind("169.254.", 0), 0u) << a;
        EXPECT_NE(a, "0.0.0.0");
        // A listed address must also be one that the parser accepts when a player types it in.
        const InviteEndpoint parsed = QNV20Invite::parse(a);
        EXPECT_EQ(parsed.error, "") << a;
    }
}

// A game tree whose clipboard and notices the test sees.
class InviteCopyTest : public testing_env::GameTreeTest {
protected:
    std::vector<std::string> notices;
    std::vector<std::string> clipboard;
    // The answer the replaced clipboard gives. When false, nothing is recorded and the caller is
    // told that the copy failed.
    bool clipboard_works = true;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        engine::desktop_hooks().set_clipboard = [this](std::string_view text) {
            if (clipboard_works) {
                clipboard.emplace_back(text);
            }
            return clipboard_works;
        };
    }
    // The hook holds a pointer to this fixture and lives outside it, so it is cleared here; left
    // in place, a later copy would call into a destroyed object.
    void TearDown() override { engine::desktop_hooks() = {}; }
};

TEST_F(InviteCopyTest, CopiesTheInvitationOrSaysTheError) {
    struct Row {
        std::string raw;
        bool copied;
        std::vector<std::string> clipboard;
        std::vector<std::string> notices;
    };
    // What gets copied is the parsed address encoded again, not the raw text: spaces go, and
    // "host.lan" gains the default port and the version. A failed parse leaves the clipboard
    // untouched and gives its error as the one notice.
    const std::vector<Row> rows = {
        {"  [::1]:9100 ", true, {"vmn://[::1]:9100?v=20"}, {QNV20Invite::COPIED}},
        {"host.lan", true, {"vmn://host.lan:7777?v=20"}, {QNV20Invite::COPIED}},
        {"10.0.0.1:0", false, {}, {PORT_RANGE}},
        {"https://example.com", false, {}, {WEB_LINK}},
    };
    for (const Row& r : rows) {
        // Both lists only grow, so they are emptied to let each row compare its own output
        // exactly.
        notices.clear();
        clipboard.clear();
        EXPECT_EQ(QNV20Invite::copy_address(r.raw), r.copied) << r.raw;
        EXPECT_EQ(clipboard, r.clipboard) << r.raw;
        EXPECT_EQ(notices, r.notices) << r.raw;
    }
}

TEST_F(InviteCopyTest, WithoutAClipboardTheInvitationIsShownNotClaimedCopied) {
    clipboard_works = false;
    EXPECT_FALSE(QNV20Invite::copy_address("10.0.0.7:7001"));
    // The notice is the full invitation, so the player can still pass it on by hand, and COPIED
    // must not appear.
    EXPECT_EQ(notices, std::vector<std::string>{"vmn://10.0.0.7:7001?v=20"});
}

TEST_F(InviteCopyTest, SavingStoresTheSettingAndTheWholeFile) {
    // The fallback "missing" tells an absent setting from an empty one; without it both could read
    // as "".
    EXPECT_EQ(engine::text_field(game->settings, QNV20Invite::ADDRESS_SETTING, "missing"), "")
        << "a fresh game knows the setting, empty";
    // The address is kept as typed, not turned into an invitation as copy_address does.
    QNV20Invite::save_address("play.example.org:7777");
    EXPECT_EQ(engine::text_field(game->settings, QNV20Invite::ADDRESS_SETTING), "play.example.org:7777");
    std::string file;
    ASSERT_TRUE(engine::read_file(user_dir.file(QNV20Invite::ADDRESS_FILE), file));
    EXPECT_EQ(file, "play.example.org:7777") << "no line ending added";
    // The second address is shorter, 17 characters against 21, so any remainder of the first would
    // show up in the file.
    QNV20Invite::save_address("other.example.org");
    ASSERT_TRUE(engine::read_file(user_dir.file(QNV20Invite::ADDRESS_FILE), file));
    EXPECT_EQ(file, "other.example.org");
}

TEST_F(InviteCopyTest, AFileThatCannotBeWrittenStillKeepsTheSetting) {
    // A directory under the file's name makes the write fail. The setting must be stored all the
    // same, so it cannot depend on the file's success.
    std::filesystem::create_directory(user_dir.file(QNV20Invite::ADDRESS_FILE));
    QNV20Invite::save_address("10.0.0.2");
    EXPECT_EQ(engine::text_field(game->settings, QNV20Invite::ADDRESS_SETTING), "10.0.0.2");
}

} // namespace
