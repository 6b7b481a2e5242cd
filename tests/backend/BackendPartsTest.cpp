/*
 * Unit tests for the building blocks under the HTTP server, called directly and without a socket:
 * option parsing, password hashing and sealing, the key file, windowed limits, client keys, form
 * decoding, and the JSON and CSV readers and writers. The limit tests run on real SQLite files
 * under the temporary directory and drive time through a local variable that the limits read by
 * way of a lambda, so nothing sleeps. Many tests build one valid value and then damage it in one
 * place at a time, so that a refusal can be put down to that one change.
 */
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "BackendOptions.h"
#include "BackendRecords.h"
#include "BackendServer.h"
#include "BackendService.h"
#include "PasswordHasher.h"
#include "PasswordVault.h"
#include "SqliteBackendStore.h"
#include "WindowLimit.h"

using namespace backend;

namespace {
// 32 lowercase hexadecimal digits, the form the option parser asks of a token. The parser tests
// and the SecretsEqual test both start from it.
const std::string kToken = "0123456789abcdef0123456789abcdef";
// 64 digits for 32 bytes. The first half writes its letters in upper case and the second half in
// lower case, so one key exercises both.
const std::string kKeyHex = "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";

// Builds a name and creates nothing. The process id keeps two runs on one machine apart, while the
// same name gives the same path again within a run, which is how the tests find their files to
// remove them.
std::filesystem::path TempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("tovra_backend_parts_" + std::to_string(getpid()) + "_" + name);
}
} // namespace

TEST(BackendOptions, ParsesTheCommandLine) {
    // The environment offers a token and a key here. No --token is given, so the token comes from
    // there, while --key-file puts the environment's key aside and leaves keyHex empty. Port 0 is
    // accepted as a value.
    ParsedOptions p = ParseBackendOptions({"--port",
                                           "0",
                                           "--db",
                                           "a.db",
                                           "--host",
                                           "0.0.0.0",
                                           "--towns",
                                           "t.csv",
                                           "--session-rate",
                                           "5",
                                           "--key-file",
                                           "k.key",
                                           "--workers",
                                           "3",
                                           "--client-connections",
                                           "7",
                                           "--db-connections",
                                           "9",
                                           "--trusted-proxy",
                                           "127.0.0.1,::1"},
                                          kToken.c_str(), kKeyHex.c_str());
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.options.port, 0);
    EXPECT_EQ(p.options.db, "a.db");
    EXPECT_EQ(p.options.host, "0.0.0.0");
    EXPECT_EQ(p.options.townsFile, "t.csv");
    EXPECT_EQ(p.options.token, kToken);
    EXPECT_EQ(p.options.sessionRate, 5);
    EXPECT_EQ(p.options.workers, 3);
    EXPECT_EQ(p.options.clientConnections, 7);
    EXPECT_EQ(p.options.dbConnections, 9);
    // One argument holds the whole list, split at the comma.
    EXPECT_EQ(p.options.trustedProxies, (std::vector<std::string>{"127.0.0.1", "::1"}));
    EXPECT_EQ(p.options.keyFile, "k.key"); // the command line wins over the environment
    EXPECT_EQ(p.options.keyHex, "");

    // The environment's 32 letters f have a token's valid form, so the result shows which source
    // wins rather than a refusal of the other.
    ParsedOptions defaults =
        ParseBackendOptions({"--db", "a.db", "--token", kToken}, "ffffffffffffffffffffffffffffffff");
    EXPECT_EQ(defaults.error, "");
    EXPECT_EQ(defaults.options.host, "127.0.0.1");
    EXPECT_EQ(defaults.options.port, 8080);
    EXPECT_EQ(defaults.options.token, kToken); // the command line wins over the environment
    EXPECT_EQ(defaults.options.sessionRate, 30);
    EXPECT_EQ(defaults.options.clientConnections, 64);
    // Zero stands for --workers left out; the refusal cases below show that an explicit --workers
    // 0 is an error.
    EXPECT_EQ(defaults.options.workers, 0);
    // With no key given anywhere, the key file's name is the database's name with .key added.
    EXPECT_EQ(defaults.options.keyFile, "a.db.key");

    ParsedOptions fromEnv = ParseBackendOptions({"--db", "a.db"}, kToken.c_str(), kKeyHex.c_str());
    EXPECT_EQ(fromEnv.error, "");
    EXPECT_EQ(fromEnv.options.keyHex, kKeyHex);
    EXPECT_EQ(fromEnv.options.keyFile, "");
    // An empty key variable counts as unset: the parser falls back to the key file instead of
    // complaining about the length.
    EXPECT_EQ(ParseBackendOptions({"--db", "a.db"}, kToken.c_str(), "").options.keyFile, "a.db.key");
    // A database server's URI is not a file that a key could lie beside, so no key file is
    // derived. The key has to be given, here through the environment; the same URI without one is
    // refused in the next test.
    ParsedOptions postgres =
        ParseBackendOptions({"--db", "postgresql://tovra@db/tovra"}, kToken.c_str(), kKeyHex.c_str());
    EXPECT_EQ(postgres.error, "");
    EXPECT_EQ(postgres.options.keyFile, "");
    EXPECT_TRUE(IsPostgresUri("postgres://db/tovra"));
    // The name begins like the scheme but lacks "://", so it is taken for an ordinary file.
    EXPECT_FALSE(IsPostgresUri("postgresql.db"));

    // Help is recognised without the database and the token that other command lines must have.
    EXPECT_TRUE(ParseBackendOptions({"--help"}, nullptr).options.help);
}

TEST(BackendOptions, RefusesBadCommandLines) {
    // A null env means the variable is unset. errorPart is a piece of the expected message, so the
    // wording around it may change without breaking the test.
    struct Case {
        std::vector<std::string> args;
        const char* env;
        std::string errorPart;
    };
    // Among the borders covered: port 65536 is one more than 16 bits can hold, "80x" starts with a
    // good number but has a tail, and in the proxy list the first entry is valid while the message
    // has to name the second.
    const std::vector<Case> cases = {
        {{"--db", "a.db"}, nullptr, "no app token"},
        {{"--db", "a.db"}, "", "no app token"},
        {{"--db", "a.db", "--token", "0123456789ABCDEF0123456789ABCDEF"}, nullptr, "32 lowercase"},
        {{"--db", "a.db", "--token", "0123"}, nullptr, "32 lowercase"},
        {{"--token", kToken}, nullptr, "--db FILE is required"},
        {{"--db", "a.db", "--port", "65536"}, kToken.c_str(), "--port"},
        {{"--db", "a.db", "--port", "80x"}, kToken.c_str(), "--port"},
        {{"--db"}, kToken.c_str(), "needs a value"},
        {{"--db", "a.db", "--verbose"}, kToken.c_str(), "unknown argument"},
        {{"--db", "a.db", "--session-rate", "0"}, kToken.c_str(), "--session-rate"},
        {{"--db", "a.db", "--session-rate", "-3"}, kToken.c_str(), "--session-rate"},
        {{"--db", "a.db", "--workers", "0"}, kToken.c_str(), "--workers needs a whole number"},
        {{"--db", "a.db", "--client-connections", "x"}, kToken.c_str(), "--client-connections needs"},
        {{"--db", "a.db", "--trusted-proxy", "10.0.0.1,proxy"}, kToken.c_str(), "IP addresses, not proxy"},
        {{"--db", "postgresql://tovra@db/tovra"}, kToken.c_str(), "give the password key with --key-file"},
        {{"--db", "a.db", "--key-file"}, kToken.c_str(), "needs a value"},
    };
    for (const Case& c : cases) {
        ParsedOptions p = ParseBackendOptions(c.args, c.env);
        // errorPart is never empty, so a command line that was wrongly accepted, with an empty
        // error, fails here as well.
        EXPECT_NE(p.error.find(c.errorPart), std::string::npos) << p.error;
        // A rejected token is a secret and is never echoed.
        EXPECT_EQ(p.error.find("0123456789ABCDEF"), std::string::npos);
    }
    // The first two keys are 63 and 65 digits long. The other three have the right 64 characters
    // but begin with "zz", a minus sign or a space; number parsers such as strtol accept the last
    // two, so each character has to be checked as a digit.
    for (const std::string& badKey : {kKeyHex.substr(1), kKeyHex + "0", "zz" + kKeyHex.substr(2),
                                      "-1" + kKeyHex.substr(2), std::string(" ") + kKeyHex.substr(1)}) {
        ParsedOptions p = ParseBackendOptions({"--db", "a.db"}, kToken.c_str(), badKey.c_str());
        // The message is compared as a whole, which also shows that it does not repeat the
        // rejected key.
        EXPECT_EQ(p.error, "TOVRA_BACKEND_KEY must be 64 hexadecimal characters") << badKey;
    }
}

TEST(PasswordHasher, SaltedHashesVerifyOnlyTheirPassword) {
    // The iteration count is written into each hash, so Verify is static and reads it from there.
    // Hashes made with one count stay valid when a hasher with another count is used later.
    PasswordHasher hasher(1000);
    std::string a = hasher.Hash("clave ñ");
    std::string b = hasher.Hash("clave ñ");
    // The same password gives two different hashes because each gets its own salt, and both must
    // verify below.
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_EQ(a.find("clave"), std::string::npos);
    EXPECT_TRUE(PasswordHasher::Verify("clave ñ", a));
    EXPECT_TRUE(PasswordHasher::Verify("clave ñ", b));
    EXPECT_FALSE(PasswordHasher::Verify("clave n", a));
    EXPECT_FALSE(PasswordHasher::Verify("", a));

    std::string hash = a.substr(a.rfind('$') + 1);
    // The prefix "pbkdf2-sha256$1000$" is 13 + 1 + 4 + 1 = 19 characters long, so the salt runs
    // from index 19 to the last dollar sign. A different iteration count above would shift this.
    std::string salt = a.substr(19, a.rfind('$') - 19);
    // Stored texts that are damaged must answer false, not throw. The list has an empty text, the
    // bare password, another algorithm, zero iterations, a count too large for 32 bits, a bad
    // salt, a hash one character too long and a hash left out.
    for (const std::string& broken :
         {std::string(""), std::string("clave ñ"), "sha1$1000$" + salt + "$" + hash,
          "pbkdf2-sha256$0$" + salt + "$" + hash, "pbkdf2-sha256$99999999999$" + salt + "$" + hash,
          "pbkdf2-sha256$1000$zz$" + hash, "pbkdf2-sha256$1000$" + salt + "$" + hash + "0",
          "pbkdf2-sha256$1000$" + salt})
        EXPECT_FALSE(PasswordHasher::Verify("clave ñ", broken)) << broken;
}

TEST(PasswordHasher, SecretsEqualComparesWholeTexts) {
    EXPECT_TRUE(SecretsEqual(kToken, kToken));
    // The shorter text is a true prefix of the token, so a comparison over the common length alone
    // would wrongly succeed.
    EXPECT_FALSE(SecretsEqual(kToken, kToken.substr(0, 31)));
    EXPECT_FALSE(SecretsEqual(kToken, ""));
    EXPECT_TRUE(SecretsEqual("", ""));
}

TEST(PasswordVault, SealedPasswordsOpenOnlyWithTheirKeyAndIdCode) {
    PasswordVault vault(PasswordVault::NewKey());
    // A two-byte letter, an empty password and a long one all have to survive the round trip.
    for (const std::string& password : {std::string("clave ñ"), std::string(""), std::string(1024, 'x')}) {
        std::string a = vault.Seal(password, "0801199012345");
        std::string b = vault.Seal(password, "0801199012345");
        EXPECT_NE(a, b); // a fresh nonce each time
        EXPECT_EQ(a.rfind("aes-256-gcm$", 0), 0u);
        // An empty text is found at position 0 of any string, so this check would fail for the
        // empty password without meaning anything.
        if (!password.empty()) {
            EXPECT_EQ(a.find(password), std::string::npos);
        }
        EXPECT_EQ(vault.Open(a, "0801199012345"), password);
        EXPECT_EQ(vault.Open(b, "0801199012345"), password);
        EXPECT_FALSE(vault.Open(a, "0801199012346")); // moved onto another user's row
        EXPECT_FALSE(PasswordVault(PasswordVault::NewKey()).Open(a, "0801199012345"));
    }

    const std::string sealed = vault.Seal("clave", "1");
    // Replaces one digit by a different one that is still hexadecimal. The text keeps its form and
    // length, so the refusal has to come from the decryption check and not from the parsing.
    auto flipped = [&](std::size_t at) {
        std::string s = sealed;
        s[at] = s[at] == '0' ? '1' : '0';
        return s;
    };
    // "aes-256-gcm$" takes 12 characters, so the nonce begins at index 12. The ciphertext follows
    // the next dollar sign and the tag follows the last one.
    const std::size_t cipherAt = sealed.find('$', 12) + 1, tagAt = sealed.rfind('$') + 1;
    // One change at a time to nonce, ciphertext and both ends of the tag, then damage to the form:
    // a byte cut off, another algorithm name, the tag missing, a field too many, and digits that
    // are not hexadecimal.
    for (const std::string& broken :
         {std::string(""), std::string("clave"), flipped(12), flipped(cipherAt), flipped(tagAt),
          flipped(sealed.size() - 1), sealed.substr(0, sealed.size() - 2), "aes-128-gcm" + sealed.substr(11),
          sealed.substr(0, tagAt - 1), sealed + "$00",
          sealed.substr(0, cipherAt) + "zz" + sealed.substr(cipherAt + 2)})
        EXPECT_FALSE(vault.Open(broken, "1")) << broken;

    // The key must be exactly 32 bytes; one less or one more is refused at construction, before
    // anything could be sealed with it.
    EXPECT_THROW(PasswordVault(std::string(31, 'k')), std::invalid_argument);
    EXPECT_THROW(PasswordVault(std::string(33, 'k')), std::invalid_argument);
    SqliteBackendStore store(TempPath("nokey.db").string());
    // passwordKey is left empty, and the service has to refuse that when it is built rather than
    // at the first registration.
    ServiceOptions noKey;
    noKey.hashIterations = 1000;
    EXPECT_THROW(BackendService(store, std::move(noKey)), std::invalid_argument);
    // SQLite may leave a write-ahead log and a shared memory file beside the database. Removing a
    // name that does not exist is no error, so all three can be tried.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(TempPath("nokey.db").string() + suffix);
}

TEST(PasswordVault, KeyFromHexTakesSixtyFourHexDigits) {
    auto key = PasswordVault::KeyFromHex(kKeyHex);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->size(), 32u);
    // Byte 10 comes from digits 20 and 21, the upper case AA, and byte 31 from the last two, the
    // lower case ff. The cast is needed because a plain char may be signed, and 0xaa would then
    // compare as -86.
    EXPECT_EQ(static_cast<unsigned char>((*key)[10]), 0xaa);
    EXPECT_EQ(static_cast<unsigned char>((*key)[31]), 0xff);
    EXPECT_FALSE(PasswordVault::KeyFromHex(""));
    // The length is still 64, so it is the final g that has to be noticed.
    EXPECT_FALSE(PasswordVault::KeyFromHex(kKeyHex.substr(2) + "g0"));
}

TEST(PasswordVault, TheKeyFileIsMadeOwnerOnlyOnceAndThenReused) {
    const std::filesystem::path path = TempPath("made.key");
    // A file left by an earlier process with the same id would be loaded instead of made, and
    // created would stay false.
    std::filesystem::remove(path);
    bool created = false;
    std::string key = PasswordVault::LoadOrCreateKeyFile(path.string(), &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(key.size(), 32u);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits from the mode and leaves the permissions: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::filesystem::file_size(path), 32u);
    // created is still true from the first call, so the second must set it to false and not merely
    // leave it alone.
    EXPECT_EQ(PasswordVault::LoadOrCreateKeyFile(path.string(), &created), key);
    EXPECT_FALSE(created);
    EXPECT_NE(PasswordVault::LoadOrCreateKeyFile(TempPath("other.key").string()), key);
    std::filesystem::remove(TempPath("other.key"));

    // A key others may read, or a file of another size, stops the server rather than being used.
    chmod(path.c_str(), 0644);
    EXPECT_THROW(PasswordVault::LoadOrCreateKeyFile(path.string()), std::runtime_error);
    std::filesystem::remove(path);
    for (std::size_t size : {0u, 31u, 33u}) {
        { std::ofstream(path, std::ios::binary) << std::string(size, 'k'); }
        // A file made through a stream usually gets wider permissions and would be refused for
        // those first. Narrowing them leaves the size as the one fault.
        chmod(path.c_str(), 0600);
        // Both refusals are runtime errors, so the message is checked to tell a wrong size from
        // wrong permissions.
        try {
            PasswordVault::LoadOrCreateKeyFile(path.string());
            ADD_FAILURE() << size << " bytes accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("exactly 32 bytes"), std::string::npos) << e.what();
        }
        std::filesystem::remove(path);
    }
    // Missing directories are not created on the way; the failure to write the key is reported.
    EXPECT_THROW(PasswordVault::LoadOrCreateKeyFile((TempPath("missing") / "k.key").string()),
                 std::runtime_error);
}

TEST(WindowLimit, AdmitsSoManyPerKeyWithinTheWindowAcrossEveryUserOfTheStore) {
    const auto path = TempPath("limits.db");
    std::filesystem::remove(path);
    SqliteBackendStore store(path.string());
    // The lambdas capture t by reference, so advancing it moves the clock of all three limits
    // together.
    auto t = WindowLimit::Clock::time_point(std::chrono::seconds(100000));
    WindowLimit limit(store, "rate", 3, std::chrono::seconds(60), [&] { return t; });
    // Another server on the same database counts the same requests.
    WindowLimit elsewhere(store, "rate", 3, std::chrono::seconds(60), [&] { return t; });
    // Same store, same key "a", other scope: its count has to stay separate.
    WindowLimit otherScope(store, "other", 3, std::chrono::seconds(60), [&] { return t; });
    EXPECT_TRUE(limit.Admit("a"));
    t += std::chrono::seconds(30);
    EXPECT_TRUE(elsewhere.Admit("a"));
    EXPECT_TRUE(limit.Admit("a"));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(elsewhere.Admit("a")); // refusals are not counted
    EXPECT_TRUE(limit.Admit("b"));
    EXPECT_TRUE(otherScope.Admit("a"));
    // The entry made at 0 seconds is exactly 60 seconds old and no longer counts, while the two
    // made at 30 seconds do. That is 2 of 3, so one request is admitted and the next refused.
    t += std::chrono::seconds(30); // the first request leaves the window: room for one
    EXPECT_TRUE(limit.Admit("a"));
    EXPECT_FALSE(limit.Admit("a"));
    EXPECT_THROW(WindowLimit(store, "rate", 0, std::chrono::seconds(60)), std::invalid_argument);
}

TEST(ClientKey, NamesIPv4HostsAndIPv6Prefixes) {
    // IPv6 addresses are cut to their first four groups, 64 bits, because one client commonly has
    // a whole such network to pick addresses from. An IPv4 address wrapped in IPv6 is unwrapped,
    // so it shares its count with the plain form.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"127.0.0.1", "127.0.0.1"},
        {"::ffff:10.1.2.3", "10.1.2.3"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"::1", "::/64"},
        {"", ""},
    };
    for (const auto& [address, key] : cases)
        EXPECT_EQ(ClientKey(address), key) << address;
    EXPECT_NE(ClientKey("2001:db8:1:3::1"), ClientKey("2001:db8:1:2::1"));
}

TEST(WindowLimit, CountsRecordedEventsWithinTheWindowUntilCleared) {
    const auto path = TempPath("failures.db");
    std::filesystem::remove(path);
    SqliteBackendStore store(path.string());
    auto t = WindowLimit::Clock::time_point(std::chrono::seconds(100000));
    // Record counts without asking and IsReached asks without counting, where Admit in the test
    // above does both in one call.
    WindowLimit limit(store, "failure", 3, std::chrono::seconds(60), [&] { return t; });
    limit.Record("a");
    t += std::chrono::seconds(30);
    limit.Record("a");
    limit.Record("a");
    EXPECT_TRUE(limit.IsReached("a"));
    EXPECT_FALSE(limit.IsReached("b"));
    t += std::chrono::seconds(30); // the first failure leaves the window
    EXPECT_FALSE(limit.IsReached("a"));
    // Two events from 30 seconds earlier are still in the window, and this one makes three again.
    limit.Record("a");
    EXPECT_TRUE(limit.IsReached("a"));
    limit.Clear("a");
    EXPECT_FALSE(limit.IsReached("a"));
    // Old events are swept from the store now and then; the ones in the window stay.
    limit.Record("a");
    t += std::chrono::minutes(5);
    limit.Record("b");
    limit.Record("b");
    limit.Record("b");
    EXPECT_FALSE(limit.IsReached("a"));
    EXPECT_TRUE(limit.IsReached("b"));
    // IsReached would say no with one old event left, as one is below three. Counting from time 0
    // shows that the event is gone from the store and not merely outside the window.
    EXPECT_EQ(store.CountEvents("failure", "a", 0), 0);
}

TEST(DecodeForm, DecodesUrlEncodedBodies) {
    auto fields =
        DecodeForm("ps=0801+1990%2B1&user_json=%7B%22a%22%3A%22%C3%B1%22%7D&ps=second&flag&bad=%zz%4&=v");
    // A plus sign decodes to a space and %2B to a plus sign. Of two fields with the same name the
    // first is kept.
    EXPECT_EQ(fields["ps"], "0801 1990+1");
    EXPECT_EQ(fields["user_json"], "{\"a\":\"ñ\"}");
    EXPECT_EQ(fields["flag"], "");
    // Escapes that are not two hexadecimal digits stay as they were written, and the fields after
    // them are still read.
    EXPECT_EQ(fields["bad"], "%zz%4");
    EXPECT_EQ(fields[""], "v");
    EXPECT_TRUE(DecodeForm("").empty());
}

TEST(BackendRecords, ReadsContainersLeniently) {
    auto user =
        ParseUserContainer(R"({"user_json":{"id_code":"1","password":null,"unknown":[1],"town":"Tela"}})");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->idCode, "1");
    // A null reads like a field left out, and unknown fields are skipped whatever their type.
    EXPECT_EQ(user->password, "");
    EXPECT_EQ(user->town, "Tela");

    auto lesson = ParseLessonContainer(
        R"({"lessons_played":{"user_id":7,"lesson_id":3,"topic_played":[{"lesson_topic_id":4}]}})");
    ASSERT_TRUE(lesson);
    EXPECT_EQ(lesson->userId, 7);
    ASSERT_EQ(lesson->topicPlayed.size(), 1u);
    EXPECT_EQ(lesson->topicPlayed[0].lessonTopicId, 4);
    // Deep nesting in an ignored field, closed and unclosed, must not exhaust the stack.
    const std::string deep(200000, '[');
    EXPECT_TRUE(ParseUserContainer(R"({"user_json":{"x":)" + deep + std::string(200000, ']') + "}}"));
    EXPECT_FALSE(ParseUserContainer(R"({"user_json":{"x":)" + deep));
    // 4294967296 is 2 to the 32nd and would become 0 if cut to 32 bits; 1.5 would become 1. Both
    // are refused instead of being stored as another lesson's id.
    EXPECT_FALSE(ParseLessonContainer(R"({"lessons_played":{"lesson_id":4294967296}})"));
    EXPECT_FALSE(ParseLessonContainer(R"({"lessons_played":{"lesson_id":1.5}})"));
}

TEST(BackendRecords, WritesCompactJsonInRecordOrder) {
    LessonRecord lesson;
    lesson.userId = 7;
    lesson.lessonId = 3;
    TopicRecord topic;
    topic.lessonTopicId = 4;
    topic.extraInfo = "ñ";
    lesson.topicPlayed.push_back(topic);
    // Comparing the whole text fixes the order of the fields, and shows that unset ones are
    // written as "" or 0 rather than left out.
    EXPECT_EQ(
        LessonAnswer(500, "OK", lesson),
        R"({"s":500,"m":"OK","lessons_played":{"user_id":7,"lesson_id":3,"game_data":"","begin_date":"",)"
        R"("end_date":"","play_time":0,"version":"","topic_played":[{"lesson_topic_id":4,"lesson_id":0,)"
        R"("extra_info":"ñ","begin_date":"","end_date":"","play_time":0,"lesson_topic_played_id":0,)"
        R"("lesson_played_id":0,"processed_at":""}],"lesson_played_id":0,"processed_at":""}})");
    UserRecord user;
    // The byte 0xFF never occurs in UTF-8. The writer puts U+FFFD, the bytes EF BF BD, in its
    // place, so one bad name cannot spoil the whole answer. The space after the escape matters: a
    // "b" directly behind it would be read as another hexadecimal digit.
    user.firstName = "bad \xff byte";
    EXPECT_NE(LoginAnswer(100, "OK", user).find("\"first_name\":\"bad \xEF\xBF\xBD byte\""),
              std::string::npos);
}

TEST(BackendRecords, ReadsTownsCsv) {
    // The header, the blank line and the line without enough columns are skipped, both kinds of
    // line ending are accepted, and the last row counts without one.
    auto towns = ParseTownsCsv(
        "codigo,departamento,municipio\r\n0101,Atlántida,La Ceiba\r\n\r\nbroken\n0102,Atlántida,El Porvenir");
    ASSERT_EQ(towns.size(), 2u);
    EXPECT_EQ(towns[0].name, "La Ceiba");
    EXPECT_EQ(towns[1].code, "0102");
}
