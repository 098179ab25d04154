/*
 * Exercises CRegistryStore, a registry-style tree of keys and typed values kept in one text file
 * below the config home, together with the free helpers that read and write string values and chat
 * settings through it. Each fixture test gets a temporary config home and a store whose path lies
 * under it; helpers called without a store reach the same file, as the fixture's store then sees
 * their writes. Cases cover value round trips, case-insensitive names, deletion, all-or-nothing
 * batches, parsing of the text form, damaged or unreadable files being moved aside on the next
 * write, and concurrent writers and readers.
 */
#include "settings/RegistryStore.h"

#include "StoredBytes.h"
#include "support/QtPrinters.h"
#include "support/TempConfigHome.h"

#include "settings/ChatSettings.h"
#include "settings/Registry.h"
#include "settings/RegistryFile.h"
#include "settings/StoredSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The application's own key under Software, where its values live; ApplicationKey must return
// exactly this path.
const std::string kAppKey = "Software\\Brevanto\\Parlevox 3.0";

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    // Parent folders are created first, since the store's folder need not exist yet in a fresh
    // config home.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Lists entries beside the store named after it with a .corrupt- suffix; folders count too,
// because a folder in the file's place is moved aside as well.
QStringList AsideFiles(const QString& path) {
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + ".corrupt-*"}, QDir::Files | QDir::Dirs);
}

class RegistryStoreTest : public ::testing::Test {
protected:
    // Declared before the store, so the temporary config home is constructed before the store is.
    testsupport::TempConfigHome home;
    CRegistryStore store;
};

TEST_F(RegistryStoreTest, TheStoreLivesUnderXdgConfigHome) {
    EXPECT_EQ(store.Path(), home.path() + "/Brevanto/Parlevox 3.0/registry.ini");
    EXPECT_EQ(ApplicationKey(), kAppKey);
}

struct ValueRow {
    const char* name;
    CRegistryValue value;
};

void PrintTo(const ValueRow& row, std::ostream* os) {
    *os << row.name;
}

class RegistryValueTest : public RegistryStoreTest,
                          public ::testing::WithParamInterface<ValueRow> {};

TEST_P(RegistryValueTest, SurvivesTheFileUnchanged) {
    const CRegistryValue& value = GetParam().value;
    // Written under one spelling of the key and queried under another, so the round trip also
    // checks case-insensitive key lookup.
    ASSERT_EQ(store.SetValue(HKEY_CURRENT_USER, "Software\\Test Key", value), RegistrySuccess);
    CRegistryValue back;
    ASSERT_EQ(store.QueryValue(HKEY_CURRENT_USER, "software\\TEST KEY", value.name, back),
              RegistrySuccess);
    EXPECT_EQ(back, value);
    // Loading the file afterwards must report no problems, showing the written form parses back;
    // on failure the problems print one per line.
    const CRegistryStore::Snapshot snapshot = store.Load();
    EXPECT_EQ(snapshot.state, CRegistryStore::Snapshot::Whole)
        << snapshot.problems.join(QChar(10)).toStdString();
}

// Rows cover names and data the text form must escape or encode: quotes, backslashes, comment and
// section characters, control bytes with an embedded zero, bytes that are not UTF-8, multi-byte
// UTF-8, binary data, and empty data of both types. The empty name is the key's default value.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistryValueTest,
    ::testing::Values(
        ValueRow{"Plain", {"TranslationServer", RegistryValueType::String, "localhost"}},
        ValueRow{"Default", {"", RegistryValueType::String, "the default"}},
        ValueRow{"QuotesAndBackslashes",
                 {"a \"b\" \\c", RegistryValueType::String, "C:\\x\\\"y\" ; # [z]"}},
        ValueRow{"Controls",
                 {"n\nl", RegistryValueType::String, QByteArray("t\tr\rn\n\x01\x7f\0z", 11)}},
        ValueRow{"NotUtf8", {"\xff", RegistryValueType::String, "caf\xe9 \xc3"}},
        ValueRow{"Unicode",
                 {"Grü\xc3\x9f", RegistryValueType::String, "\xe2\x82\xac \xf0\x9f\x98\x80"}},
        ValueRow{"Binary",
                 {"AppSettings", RegistryValueType::Binary, QByteArray("\0\x01\xff\n\"", 5)}},
        ValueRow{"EmptyBinary", {"Empty", RegistryValueType::Binary, QByteArray()}},
        ValueRow{"EmptyString", {"Blank", RegistryValueType::String, QByteArray()}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryStoreTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    ASSERT_EQ(store.SetValue(HKEY_CURRENT_USER, "Software\\Brevanto",
                             {"TranslationServer", RegistryValueType::String, "a"}),
              RegistrySuccess);
    // Same key and value names in other cases: the data is replaced, but listings keep the
    // spellings from the first call.
    ASSERT_EQ(store.SetValue(HKEY_CURRENT_USER, "SOFTWARE\\brevanto",
                             {"translationserver", RegistryValueType::String, "b"}),
              RegistrySuccess);
    CRegistryListing listing;
    ASSERT_EQ(store.ListKey(HKEY_CURRENT_USER, "software", listing), RegistrySuccess);
    EXPECT_EQ(listing.subKeys, std::vector<std::string>{"Brevanto"});
    ASSERT_EQ(store.ListKey(HKEY_CURRENT_USER, "software\\BREVANTO", listing), RegistrySuccess);
    ASSERT_EQ(listing.values.size(), 1u);
    EXPECT_EQ(listing.values[0].name, "TranslationServer");
    EXPECT_EQ(listing.values[0].data, "b");
    // Each root keeps its own tree; a key under HKEY_CURRENT_USER does not exist under
    // HKEY_CLASSES_ROOT.
    EXPECT_FALSE(store.KeyExists(HKEY_CLASSES_ROOT, "Software"));
}

TEST_F(RegistryStoreTest, DeletingValuesAndKeys) {
    ASSERT_TRUE(WriteStringValue(store, HKEY_CURRENT_USER, "A\\B\\C", "v", "1"));
    ASSERT_TRUE(WriteStringValue(store, HKEY_CURRENT_USER, "A", "w", "2"));
    EXPECT_EQ(store.DeleteValue(HKEY_CURRENT_USER, "A", "missing"), RegistryNotFound);
    EXPECT_EQ(store.DeleteValue(HKEY_CURRENT_USER, "A", "W"), RegistrySuccess);
    // Deleting a key removes its subkeys with it, so C goes while A remains.
    EXPECT_EQ(store.DeleteKey(HKEY_CURRENT_USER, "a\\b"), RegistrySuccess);
    EXPECT_TRUE(store.KeyExists(HKEY_CURRENT_USER, "A"));
    EXPECT_FALSE(store.KeyExists(HKEY_CURRENT_USER, "A\\B\\C"));
    EXPECT_EQ(store.DeleteKey(HKEY_CURRENT_USER, "A\\B"), RegistryNotFound);
    // An empty path names no deletable key and reports not found.
    EXPECT_EQ(store.DeleteKey(HKEY_CURRENT_USER, ""), RegistryNotFound);
    EXPECT_EQ(store.CreateKey(HKEY_CURRENT_USER, "bad\nname"), RegistryInvalidName);
}

TEST_F(RegistryStoreTest, SetValuesWritesAllOfThemOrNone) {
    // Entries apply in order and names match without case, so the third entry overwrites the first
    // and v reads back 3.
    ASSERT_EQ(store.SetValues(HKEY_CURRENT_USER, {{"A\\B", {"v", RegistryValueType::String, "1"}},
                                                  {"a", {"", RegistryValueType::String, "2"}},
                                                  {"A\\b", {"V", RegistryValueType::String, "3"}}}),
              RegistrySuccess);
    std::string text;
    EXPECT_TRUE(ReadStringValue(store, HKEY_CURRENT_USER, "A\\B", "v", text));
    EXPECT_EQ(text, "3");
    EXPECT_TRUE(ReadStringValue(store, HKEY_CURRENT_USER, "A", "", text));
    EXPECT_EQ(text, "2");

    // One invalid key name fails the whole batch: the file's bytes stay identical and w under C is
    // never written.
    const QByteArray before = ReadAll(store.Path());
    EXPECT_EQ(store.SetValues(HKEY_CURRENT_USER, {{"C", {"w", RegistryValueType::String, "4"}},
                                                  {"bad\nname", {"", {}, "5"}}}),
              RegistryInvalidName);
    EXPECT_EQ(ReadAll(store.Path()), before);
}

struct StringReadRow {
    const char* name;
    QByteArray stored;
    bool found;
    std::string text;
};

void PrintTo(const StringReadRow& row, std::ostream* os) {
    *os << row.name;
}

class StringValueTest : public RegistryStoreTest,
                        public ::testing::WithParamInterface<StringReadRow> {};

TEST_P(StringValueTest, ReadStringValue) {
    ASSERT_EQ(store.SetValue(HKEY_CURRENT_USER, kAppKey,
                             {"Value", RegistryValueType::String, GetParam().stored}),
              RegistrySuccess);
    // Seeded so each row shows what ReadStringValue leaves in the output, including the empty text
    // it gives on failure.
    std::string text = "unchanged";
    EXPECT_EQ(ReadStringValue(store, HKEY_CURRENT_USER, kAppKey, "Value", text), GetParam().found);
    EXPECT_EQ(text, GetParam().text);
}

// The limit counts characters rather than bytes: 255 characters pass, 256 fail, and 255 two-byte
// characters (510 bytes) still pass. Text ends at the first zero byte.
INSTANTIATE_TEST_SUITE_P(
    Lengths, StringValueTest,
    ::testing::Values(StringReadRow{"Exactly255", QByteArray(255, 'a'), true,
                                    std::string(255, 'a')},
                      StringReadRow{"Of256", QByteArray(256, 'a'), false, ""},
                      StringReadRow{"Of255TwoByteCharacters", QByteArray("\xc3\xa9").repeated(255),
                                    true, std::string(QByteArray("\xc3\xa9").repeated(255))},
                      StringReadRow{"UpToTheFirstZero", QByteArray("abc\0def", 7), true, "abc"},
                      StringReadRow{"Empty", QByteArray(), true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryStoreTest, MissingStringValuesReadAsEmpty) {
    std::string text = "unchanged";
    // A missing value reports false and empties the output, whether or not its key exists.
    EXPECT_FALSE(ReadStringValue(store, HKEY_CURRENT_USER, kAppKey, "TranslationServer", text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(WriteStringValue(store, HKEY_CURRENT_USER, kAppKey, "Other", "x"));
    text = "unchanged";
    // This overload takes no store and reads the same file as the fixture's store.
    EXPECT_FALSE(ReadStringValue(HKEY_CURRENT_USER, kAppKey, "TranslationServer", text));
    EXPECT_EQ(text, "");
}

TEST_F(RegistryStoreTest, WriteStringValueCreatesTheKeyInAPrivateFile) {
    // No file exists before the first write; writing creates it together with the whole key path.
    EXPECT_FALSE(QFileInfo::exists(store.Path()));
    ASSERT_TRUE(
        WriteStringValue(HKEY_CURRENT_USER, "AppEvents\\EventLabels\\Whisper", "", "Whisper"));
    EXPECT_TRUE(store.KeyExists(HKEY_CURRENT_USER, "AppEvents\\EventLabels\\Whisper"));
    std::string text;
    EXPECT_TRUE(ReadStringValue(HKEY_CURRENT_USER, "AppEvents\\EventLabels\\Whisper", "", text));
    EXPECT_EQ(text, "Whisper");
    // The created file must grant no read or write permission to group or others.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(QFileInfo(store.Path()).permissions() & others, QFileDevice::Permissions());
    // No lock file remains beside the store once the write has finished.
    EXPECT_FALSE(QFileInfo::exists(store.Path() + ".lock"));
}

TEST_F(RegistryStoreTest, FirstRunKeepsDefaultsAndStoresThe262ByteForm) {
    CChatSettings settings;
    // With no stored value, loading reports false and leaves the defaults untouched.
    EXPECT_FALSE(LoadSettings(settings, store));
    EXPECT_EQ(settings, CChatSettings());
    ASSERT_TRUE(StoreSettings(settings));
    CRegistryValue value;
    ASSERT_EQ(store.QueryValue(HKEY_CURRENT_USER, kAppKey, "AppSettings", value), RegistrySuccess);
    EXPECT_EQ(value.type, RegistryValueType::Binary);
    EXPECT_EQ(value.data.size(), 262);
    EXPECT_EQ(value.data, CChatSettings().StoredForm());
}

TEST_F(RegistryStoreTest, SettingsRoundTripAndItemNamesComeFromTheStringTable) {
    CChatSettings stored;
    // The 4744-character away text needs a three-byte length, so it takes 4747 bytes; the other
    // fields take 249 of the 262-byte default form, and the two one-letter names add 4, giving
    // 5000.
    stored.awayText = std::string(4744, 'z'); // 5000 bytes in all
    stored.notifyList.nicknames = {"x", "y"};
    stored.textStyles[StyleAction].color = 0x0000FF;
    ASSERT_EQ(stored.StoredForm().size(), 5000);
    ASSERT_TRUE(StoreSettings(stored, store));

    CChatSettings loaded;
    // Display names are set before loading, since loading keeps display names rather than reading
    // them.
    NameSettingsItems(loaded);
    ASSERT_TRUE(LoadSettings(loaded, store));
    EXPECT_EQ(loaded.awayText, stored.awayText);
    EXPECT_EQ(loaded.notifyList.nicknames, stored.notifyList.nicknames);
    EXPECT_EQ(loaded.textStyles[StyleAction].color, 0x0000FFu);
    EXPECT_EQ(loaded.textStyles[StyleAction].displayName, "Action");
    EXPECT_EQ(loaded.textStyles[StyleRoomList].displayName, "Room List Text");
    EXPECT_EQ(loaded.backgrounds[BackgroundHistory].displayName, "History BackColor");
    EXPECT_EQ(loaded.backgrounds[BackgroundMemberList].displayName, "Member List BackColor");
}

TEST_F(RegistryStoreTest, OversizedOrShortValuesAndWrongTypes) {
    CChatSettings source;
    source.awayText = "out to lunch";
    source.format.showDate = 1;
    source.format.delimiter = DelimiterArrow;
    source.notifyList.note = "never read back";
    const QByteArray form = source.StoredForm();
    const auto loadFrom = [&](RegistryValueType type, const QByteArray& bytes) {
        EXPECT_EQ(store.SetValue(HKEY_CURRENT_USER, kAppKey, {"AppSettings", type, bytes}),
                  RegistrySuccess);
        CChatSettings loaded;
        LoadSettings(loaded, store);
        return loaded;
    };

    // The away text and the nine format options are the first 49 bytes.
    const CChatSettings cut = loadFrom(RegistryValueType::Binary, form.left(49));
    // The 12-character away text takes 13 bytes and the nine format ints 36, so a 49-byte value
    // ends just after the format and the notification fields stay at defaults.
    EXPECT_EQ(cut.awayText, "out to lunch");
    EXPECT_EQ(cut.format, source.format);
    EXPECT_EQ(cut.notifyList, CNotificationList());

    // A value longer than CRegistryFile::kMaxValueSize is not read at all, so every field, even
    // the leading away text, stays at its default.
    QByteArray huge = form;
    huge.append(QByteArray(CRegistryFile::kMaxValueSize, '\0'));
    EXPECT_EQ(loadFrom(RegistryValueType::Binary, huge), CChatSettings());

    // A value stored with the string type is still read as the settings form, at least as far as
    // its away text.
    EXPECT_EQ(loadFrom(RegistryValueType::String, form).awayText, "out to lunch");
}

TEST(RegistryTreeParse, ReadsWhatItCanAndNamesEveryBadLine) {
    // Bad lines are recorded and skipped while the rest still parse: a value before any section, a
    // line that is no value, an unterminated string, malformed hex, an unknown escape, text after
    // a value and an unclosed header among them. The last header names the same key by the short
    // root and in other case, so its default value joins kept and bin; spaces around the equals
    // sign, a CRLF ending and space-separated hex bytes are accepted.
    const QByteArray text = "; comment\n"
                            "# another\n"
                            "\"early\"=\"no section yet\"\n"
                            "[HKEY_CURRENT_USER\\Good]\r\n"
                            "  \"kept\" = \"yes\"  \n"
                            "garbage line\n"
                            "\"unterminated\"=\"abc\n"
                            "\"badhex\"=hex:abc\n"
                            "\"escape\"=\"\\q\"\n"
                            "\"trailing\"=\"a\" b\n"
                            "\"bin\"=hex:00,ff 10\n"
                            "[HKEY_LOCAL_MACHINE\\Elsewhere]\n"
                            "\"lost\"=\"x\"\n"
                            "[HKCU\\Open\n"
                            "[hkcu\\good]\n"
                            "@=\"default\"\n";
    QStringList problems;
    const CRegistryTree tree = CRegistryTree::Parse(text, &problems);
    EXPECT_EQ(problems.size(), 8) << problems.join(QChar(10)).toStdString();
    EXPECT_TRUE(problems.first().startsWith("line 3:")) << problems.first().toStdString();
    const CRegistryTree::Key* good = tree.FindKey(HKEY_CURRENT_USER, "Good");
    ASSERT_NE(good, nullptr);
    ASSERT_EQ(good->values.size(), 3u);
    EXPECT_EQ(good->values.at("kept").data, "yes");
    EXPECT_EQ(good->values.at("bin").data, QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(good->values.at("").data, "default");

    QStringList again;
    // Serializing what was parsed and parsing it again must give no problems, so only well-formed
    // content is written back.
    CRegistryTree::Parse(tree.Serialize(), &again);
    EXPECT_TRUE(again.isEmpty()) << again.join(QChar(10)).toStdString();
}

TEST(RegistryTreeParse, DeepOrOversizedNamesAreRefused) {
    QStringList problems;
    // One key component past kMaxDepth, and a 256-character component name; each refused header
    // counts as one problem.
    const QByteArray deep =
        "[HKCU" + QByteArray("\\k").repeated(CRegistryTree::kMaxDepth + 1) + "]";
    const QByteArray wide = "[HKCU\\" + QByteArray(256, 'k') + "]";
    CRegistryTree::Parse(deep + "\n" + wide + "\n", &problems);
    EXPECT_EQ(problems.size(), 2);
}

TEST_F(RegistryStoreTest, ADamagedFileIsKeptAsideBeforeItIsReplaced) {
    // A readable section followed by a line of binary bytes, so the file parses only in part.
    const QByteArray damaged = "[HKEY_CURRENT_USER\\Software\\Brevanto\\Parlevox 3.0]\n"
                               "\"TranslationServer\"=\"translator.example\"\n"
                               "\x01\x02 binary junk \xff\n";
    WriteAll(store.Path(), damaged);

    std::string text;
    EXPECT_TRUE(ReadStringValue(store, HKEY_CURRENT_USER, kAppKey, "TranslationServer", text));
    EXPECT_EQ(text, "translator.example");
    EXPECT_TRUE(AsideFiles(store.Path()).isEmpty()) << "reading alone changes nothing";

    // The first write after a damaged load moves the damaged file aside with its bytes unchanged,
    // then writes a new file that still holds the value that could be read.
    ASSERT_TRUE(WriteStringValue(store, HKEY_CURRENT_USER, kAppKey, "Nickname", "me"));
    const QStringList aside = AsideFiles(store.Path());
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadAll(QFileInfo(store.Path()).dir().filePath(aside.first())), damaged);
    EXPECT_EQ(store.Load().state, CRegistryStore::Snapshot::Whole);
    EXPECT_TRUE(ReadStringValue(store, HKEY_CURRENT_USER, kAppKey, "TranslationServer", text));
    EXPECT_EQ(text, "translator.example");

    // Once the file loads whole, a further write makes no new aside copy.
    ASSERT_TRUE(WriteStringValue(store, HKEY_CURRENT_USER, kAppKey, "Nickname", "again"));
    EXPECT_EQ(AsideFiles(store.Path()).size(), 1) << "a whole file is not kept aside";
}

TEST_F(RegistryStoreTest, AnUnreadableFileGivesDefaultsAndIsMovedAside) {
    // A folder at the store's path can be neither read as the file nor replaced in place.
    ASSERT_TRUE(QDir().mkpath(store.Path())); // a folder where the file should be
    CChatSettings settings;
    EXPECT_FALSE(LoadSettings(settings, store));
    EXPECT_EQ(store.Load().state, CRegistryStore::Snapshot::Unreadable);
    // Storing moves the folder aside, after which the file can be written and loaded.
    ASSERT_TRUE(StoreSettings(settings, store));
    EXPECT_EQ(AsideFiles(store.Path()).size(), 1);
    EXPECT_TRUE(LoadSettings(settings, store));
}

TEST_F(RegistryStoreTest, ThreadsWritingAtOnceLoseNothing) {
    // Each thread writes its own key; all 3 × 6 = 18 values must exist afterwards, so concurrent
    // read-modify-write cycles do not drop one another's changes.
    constexpr int kThreads = 3, kWrites = 6;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kWrites; ++i)
                WriteStringValue(store, HKEY_CURRENT_USER, "T" + std::to_string(t),
                                 "v" + std::to_string(i), std::to_string(t * 100 + i));
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kWrites; ++i) {
            std::string text;
            ASSERT_TRUE(ReadStringValue(store, HKEY_CURRENT_USER, "T" + std::to_string(t),
                                        "v" + std::to_string(i), text));
            EXPECT_EQ(text, std::to_string(t * 100 + i));
        }
}

TEST_F(RegistryStoreTest, AReaderNeverSeesAHalfWrittenFile) {
    // Values of 200000 and 300000 bytes make each write long enough for the reader to overlap it;
    // every snapshot must load whole and hold one of the two values complete.
    const QByteArray first(200000, 'a'), second(300000, 'b');
    ASSERT_EQ(store.SetValue(HKEY_CURRENT_USER, "Big", {"v", RegistryValueType::Binary, first}),
              RegistrySuccess);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, bad{0};
    std::thread reader([&] {
        while (!done) {
            const CRegistryStore::Snapshot snapshot = store.Load();
            const CRegistryTree::Key* key = snapshot.tree.FindKey(HKEY_CURRENT_USER, "Big");
            const bool whole =
                snapshot.state == CRegistryStore::Snapshot::Whole && key &&
                key->values.count("v") &&
                (key->values.at("v").data == first || key->values.at("v").data == second);
            bad += whole ? 0 : 1;
            ++reads;
        }
    });
    // Alternating the values makes each write change the file's size as well as its contents.
    for (int i = 0; i < 10; ++i)
        store.SetValue(HKEY_CURRENT_USER, "Big",
                       {"v", RegistryValueType::Binary, i % 2 ? first : second});
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
