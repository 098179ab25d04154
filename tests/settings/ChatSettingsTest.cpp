/*
 * Checks the stored byte form of CChatSettings and the string and flag encodings beneath it.
 * DefaultForm builds the expected bytes field by field with StoredBytes, and Read feeds bytes
 * through CSettingsReader into a default-constructed value, reporting whether ReadFrom saw a
 * complete form. Parameterized suites cover the three length prefixes of WriteString, the wide and
 * narrow forms ReadString accepts, untrusted nickname counts, and the format flag word in both
 * directions. Distinct and FieldsOf give every field a non-default value and its end offset, so a
 * form cut at any byte can be compared with exactly the fields that fit before the cut. The
 * fixture pins the palette's Base colour to white for each test and restores the original
 * afterwards.
 */
#include "settings/ChatSettings.h"

#include "StoredBytes.h"
#include "support/QtPrinters.h"

#include "display/QtColors.h"
#include "settings/SettingsReader.h"
#include "settings/SettingsWriter.h"

#include <QApplication>
#include <QPalette>

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// White as a stored colour value; settings constructed without a colour use it for every
// background.
constexpr std::uint32_t kWhite = 0x00FFFFFF;

// Stored form of the defaults with the given away text, nicknames and background colour.
QByteArray DefaultForm(const std::vector<std::string>& nicknames = {},
                       std::uint32_t background = kWhite) {
    // Order matches FieldsOf: away text, nine format ints, four notification flags, the note, the
    // nickname count and names, eleven styles, then four background colours. With no nicknames
    // this is 13 + 36 + 16 + 1 + 4 + 176 + 16 = 262 bytes.
    StoredBytes b;
    b.Text("Gone Fishing");
    // The default format fields in declaration order, showTime through stripCodes.
    for (std::uint32_t field : {0, 0, 1, 1, 0, 1, 0, 2, 1})
        b.Int(field);
    b.Int(0).Int(0).Int(0).Int(0).Text("").Int(std::uint32_t(nicknames.size()));
    for (const std::string& nickname : nicknames)
        b.Text(nickname);
    // Each default style stores colour 0, point size 10, not bold and not italic.
    for (int style = 0; style < 11; ++style)
        b.Int(0).Int(10).Int(0).Int(0);
    for (int item = 0; item < 4; ++item)
        b.Int(background);
    return b.Get();
}

// Reads into a default value, so fields past the end of short input keep their defaults; whole,
// when given, receives ReadFrom's result, which is true only for a complete form.
CChatSettings Read(const QByteArray& bytes, bool* whole = nullptr) {
    CChatSettings settings;
    CSettingsReader in(bytes);
    const bool complete = settings.ReadFrom(in);
    if (whole)
        *whole = complete;
    return settings;
}

class ChatSettingsTest : public ::testing::Test {
protected:
    // A known window colour, so nothing here depends on the desktop's theme.
    void SetUp() override {
        // The palette is saved before it is changed so TearDown can put the original back for the
        // tests that follow.
        saved = QApplication::palette();
        QPalette palette = saved;
        palette.setColor(QPalette::Base, Qt::white);
        QApplication::setPalette(palette);
    }
    void TearDown() override { QApplication::setPalette(saved); }

    QPalette saved;
};

TEST_F(ChatSettingsTest, DefaultsStoreTo262BytesAndReadBackEqual) {
    const CChatSettings defaults;
    // 0x54 is the word FormatFlags derives from the default format fields; FormatFlagsTest checks
    // other combinations.
    EXPECT_EQ(defaults.format.FormatFlags(), 0x54u);
    EXPECT_EQ(defaults.StoredForm().size(), 262);
    EXPECT_EQ(defaults.StoredForm(), DefaultForm());

    bool whole = false;
    EXPECT_EQ(Read(defaults.StoredForm(), &whole), defaults);
    EXPECT_TRUE(whole);
}

// The live settings are built with the window colour of the running style; settings built
// without one have white backgrounds whatever the style.
TEST_F(ChatSettingsTest, BackgroundDefaultIsThePaletteBaseColourGivenAtConstruction) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, QColor(0x12, 0x34, 0x56));
    QApplication::setPalette(palette);
    // SystemWindowColor is read after the palette change, so the Base colour set above becomes
    // every background's default. The colour 0x12, 0x34, 0x56 is stored as 0x00563412, with red in
    // the lowest byte.
    const CChatSettings settings(SystemWindowColor());
    for (const CAmbiantData& background : settings.backgrounds)
        EXPECT_EQ(background.color, 0x00563412u);
    EXPECT_EQ(settings.StoredForm(), DefaultForm({}, 0x00563412u));
    // A default-constructed value does not consult the palette and keeps white.
    EXPECT_EQ(CChatSettings().StoredForm(), DefaultForm());
}

TEST_F(ChatSettingsTest, NicknamesAreStoredAsCountThenNamesAndReadBackInOrder) {
    CChatSettings settings;
    // Names are stored in the order given, not sorted.
    settings.notifyList.nicknames = {"zed", "alice", "Bob"};
    EXPECT_EQ(settings.StoredForm(), DefaultForm({"zed", "alice", "Bob"}));
    EXPECT_EQ(Read(settings.StoredForm()).notifyList.nicknames, settings.notifyList.nicknames);
}

TEST_F(ChatSettingsTest, ReadingAppendsNicknamesAndKeepsDisplayNames) {
    CChatSettings source;
    source.notifyList.nicknames = {"b"};
    // Display names are not part of the stored form, so this name never reaches the target.
    source.textStyles[StyleSend].displayName = "stored name is never written";
    CChatSettings target;
    target.notifyList.nicknames = {"a"};
    target.textStyles[StyleSend].displayName = "Send";
    CSettingsReader in(source.StoredForm());
    // ReadFrom appends stored nicknames to those already present instead of replacing them, giving
    // a then b.
    ASSERT_TRUE(target.ReadFrom(in));
    EXPECT_EQ(target.notifyList.nicknames, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(target.textStyles[StyleSend].displayName, "Send");
}

struct StringRow {
    std::size_t length;
    QByteArray prefix;
};

// Names the row by its length so failure output does not print a prefix and thousands of text
// bytes.
void PrintTo(const StringRow& row, std::ostream* os) {
    *os << "length " << row.length;
}

class StringFormTest : public ::testing::TestWithParam<StringRow> {};

TEST_P(StringFormTest, LengthPrefixAndRoundTrip) {
    // The text is all x, so the bytes after the prefix are the text itself and only the prefix
    // differs between rows.
    const std::string text(GetParam().length, 'x');
    CSettingsWriter out;
    out.WriteString(text);
    EXPECT_EQ(out.Bytes(), GetParam().prefix + QByteArray::fromStdString(text));
    std::string back;
    CSettingsReader in(out.Bytes());
    ASSERT_TRUE(in.ReadString(back));
    EXPECT_EQ(back, text);
    // Nothing remaining shows ReadString consumed exactly the prefix and the text.
    EXPECT_EQ(in.Remaining(), 0u);
}

// Lengths below 255 take one byte; 255 through 65533 take 0xFF and a 16-bit length; 65534 and up
// take 0xFF, 0xFFFF and a 32-bit length. The 16-bit values 0xFFFE and 0xFFFF never serve as
// lengths, since 0xFFFE marks a wide string (see StringReadTest) and 0xFFFF escapes to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Lengths, StringFormTest,
    ::testing::Values(StringRow{0, StoredBytes().Byte(0).Get()},
                      StringRow{254, StoredBytes().Byte(254).Get()},
                      StringRow{255, StoredBytes().Byte(0xFF).Short(255).Get()},
                      StringRow{300, StoredBytes().Byte(0xFF).Short(300).Get()},
                      StringRow{65533, StoredBytes().Byte(0xFF).Short(65533).Get()},
                      StringRow{65534, StoredBytes().Byte(0xFF).Short(0xFFFF).Int(65534).Get()},
                      StringRow{70000, StoredBytes().Byte(0xFF).Short(0xFFFF).Int(70000).Get()}),
    [](const auto& info) { return "Length" + std::to_string(info.param.length); });

TEST_F(ChatSettingsTest, AwayTextOf300CharactersUsesTheSixteenBitLength) {
    CChatSettings settings;
    settings.awayText = std::string(300, 'a');
    const QByteArray form = settings.StoredForm();
    // 300 does not fit the one-byte length, so the prefix is 0xFF plus a 16-bit 300, three bytes
    // ahead of the text.
    EXPECT_EQ(form.left(3 + 300), StoredBytes().Byte(0xFF).Short(300).Get() + QByteArray(300, 'a'));
    // The default away text takes 13 bytes, so the default form from offset 13 must follow
    // unchanged from offset 303.
    EXPECT_EQ(form.mid(303), DefaultForm().mid(13));
}

struct ReadRow {
    const char* name;
    QByteArray bytes;
    bool ok;
    std::string text;
};

void PrintTo(const ReadRow& row, std::ostream* os) {
    *os << row.name;
}

class StringReadTest : public ::testing::TestWithParam<ReadRow> {};

TEST_P(StringReadTest, Reads) {
    // Seeded with a marker so each failing row shows that ReadString leaves its output untouched.
    std::string text = "unchanged";
    CSettingsReader in(GetParam().bytes);
    EXPECT_EQ(in.ReadString(text), GetParam().ok);
    EXPECT_EQ(text, GetParam().ok ? GetParam().text : "unchanged");
}

// After the 0xFF, 0xFFFE mark, a length follows in the same one-byte, 16-bit or 32-bit forms and
// counts two-byte units, as WideShortLength shows with 3 units over six bytes; outputs are UTF-8.
// A second mark, two units over three bytes, a 32-bit length far past the data, a length cut
// short, and empty input all fail. Narrow bytes that already form UTF-8 pass through as they are,
// while the Windows1252 row's bytes are converted.
INSTANTIATE_TEST_SUITE_P(
    Forms, StringReadTest,
    ::testing::Values(
        ReadRow{"WideShortLength",
                StoredBytes().Byte(0xFF).Short(0xFFFE).Byte(3).Raw({"a\0\xE9\0\xAC\x20", 6}).Get(),
                true, "a\xC3\xA9\xE2\x82\xAC"},
        ReadRow{"WideSixteenBitLength",
                StoredBytes().Byte(0xFF).Short(0xFFFE).Byte(0xFF).Short(1).Raw({"Z\0", 2}).Get(),
                true, "Z"},
        ReadRow{"WideThirtyTwoBitLength",
                StoredBytes()
                    .Byte(0xFF)
                    .Short(0xFFFE)
                    .Byte(0xFF)
                    .Short(0xFFFF)
                    .Int(1)
                    .Raw({"Z\0", 2})
                    .Get(),
                true, "Z"},
        ReadRow{"WideUnpairedSurrogate",
                StoredBytes().Byte(0xFF).Short(0xFFFE).Byte(1).Raw({"\x00\xD8", 2}).Get(), true,
                "\xEF\xBF\xBD"},
        ReadRow{"WideMarkTwice",
                StoredBytes().Byte(0xFF).Short(0xFFFE).Byte(0xFF).Short(0xFFFE).Byte(0).Get(),
                false, ""},
        ReadRow{"WideOddByteCount",
                StoredBytes().Byte(0xFF).Short(0xFFFE).Byte(2).Raw({"a\0b", 3}).Get(), false, ""},
        ReadRow{"Windows1252", StoredBytes().Byte(3).Raw("\x80\xE9x").Get(), true,
                "\xE2\x82\xAC\xC3\xA9x"},
        ReadRow{"Utf8KeptAsIs", StoredBytes().Byte(2).Raw("\xC3\xA9").Get(), true, "\xC3\xA9"},
        ReadRow{"HugeLengthFewBytes",
                StoredBytes().Byte(0xFF).Short(0xFFFF).Int(0xFFFFFFF0u).Raw("abc").Get(), false,
                ""},
        ReadRow{"CutInsideLength", StoredBytes().Byte(0xFF).Byte(0x01).Get(), false, ""},
        ReadRow{"Empty", QByteArray(), false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatSettingsTest, WideAwayTextReadsIntoUtf8) {
    // A two-unit wide away text followed by the default form after its own 13-byte away text, so
    // the rest reads as defaults and the form is complete.
    const QByteArray form = StoredBytes()
                                .Byte(0xFF)
                                .Short(0xFFFE)
                                .Byte(2)
                                .Raw({"O\0\xFC\0", 4})
                                .Raw(DefaultForm().mid(13).toStdString())
                                .Get();
    bool whole = false;
    const CChatSettings settings = Read(form, &whole);
    EXPECT_TRUE(whole);
    EXPECT_EQ(settings.awayText, "O\xC3\xBC");
}

// A value with every field away from its default, and for each field where it ends in the
// stored form and how to copy it; cutting the form anywhere must keep exactly the fields that
// end before the cut.
struct Field {
    // Offset just past this field's last byte in the stored form.
    qsizetype end;
    // Copies this one field from the full value into the expected value.
    std::function<void(CChatSettings&, const CChatSettings&)> copy;
};

// Every field differs from its default, so a field wrongly kept or dropped at some cut shows in
// the comparison.
CChatSettings Distinct() {
    CChatSettings s;
    s.awayText = "back at five";
    s.format = {1, 1, 0, 0, 1, 0, 0, 8, 0};
    s.notifyList.popUpOnConnect = 1;
    s.notifyList.showInActiveWindow = 1;
    s.notifyList.notify = 1;
    s.notifyList.playSound = 1;
    s.notifyList.note = "a note";
    s.notifyList.nicknames = {"one", "two", "three"};
    for (int i = 0; i < TextStyleCount; ++i)
        s.textStyles[std::size_t(i)] = {0x010203u + std::uint32_t(i), 20 + i, 1, 1, ""};
    for (int i = 0; i < BackgroundCount; ++i)
        s.backgrounds[std::size_t(i)].color = 0x00A0B0C0u + std::uint32_t(i);
    return s;
}

std::vector<Field> FieldsOf(const CChatSettings& s) {
    std::vector<Field> fields;
    // Running offset; each add advances it by a field's stored size and records the new end.
    qsizetype at = 0;
    auto add = [&](qsizetype size, std::function<void(CChatSettings&, const CChatSettings&)> f) {
        at += size;
        fields.push_back({at, std::move(f)});
    };
    // A short away text takes a one-byte length plus its bytes.
    add(1 + qsizetype(s.awayText.size()), [](auto& t, auto& f) { t.awayText = f.awayText; });
    // Pointers to members in stored order, so one loop adds all nine four-byte format fields.
    std::int32_t CFormatData::*format[] = {
        &CFormatData::showTime,        &CFormatData::showDate,  &CFormatData::reservedFlag,
        &CFormatData::roomTextDefault, &CFormatData::sameLine,  &CFormatData::wrapRight,
        &CFormatData::wrapBelow,       &CFormatData::delimiter, &CFormatData::stripCodes};
    for (auto member : format)
        add(4, [member](auto& t, auto& f) { t.format.*member = f.format.*member; });
    std::int32_t CNotificationList::*flags[] = {
        &CNotificationList::popUpOnConnect, &CNotificationList::showInActiveWindow,
        &CNotificationList::notify, &CNotificationList::playSound};
    for (auto member : flags)
        add(4, [member](auto& t, auto& f) { t.notifyList.*member = f.notifyList.*member; });
    add(1 + qsizetype(s.notifyList.note.size()),
        [](auto& t, auto& f) { t.notifyList.note = f.notifyList.note; });
    // The nickname count takes four bytes but restores nothing by itself; each name is copied only
    // once its own bytes are read, which is why names are appended one field at a time.
    add(4, [](auto&, auto&) {});
    for (std::size_t i = 0; i < s.notifyList.nicknames.size(); ++i)
        add(1 + qsizetype(s.notifyList.nicknames[i].size()),
            [i](auto& t, auto& f) { t.notifyList.nicknames.push_back(f.notifyList.nicknames[i]); });
    for (std::size_t i = 0; i < TextStyleCount; ++i) {
        add(4, [i](auto& t, auto& f) { t.textStyles[i].color = f.textStyles[i].color; });
        add(4, [i](auto& t, auto& f) { t.textStyles[i].pointSize = f.textStyles[i].pointSize; });
        add(4, [i](auto& t, auto& f) { t.textStyles[i].bold = f.textStyles[i].bold; });
        add(4, [i](auto& t, auto& f) { t.textStyles[i].italic = f.textStyles[i].italic; });
    }
    for (std::size_t i = 0; i < BackgroundCount; ++i)
        add(4, [i](auto& t, auto& f) { t.backgrounds[i].color = f.backgrounds[i].color; });
    return fields;
}

TEST_F(ChatSettingsTest, CutAnywhereKeepsTheFieldsReadAndDefaultsForTheRest) {
    const CChatSettings full = Distinct();
    const QByteArray form = full.StoredForm();
    const std::vector<Field> fields = FieldsOf(full);
    // The field sizes must add up to the stored size, or the end offsets would not line up with
    // the form.
    ASSERT_EQ(fields.back().end, form.size());
    // The cut runs over every length from zero to the whole form; only the full length may report
    // a complete read.
    for (qsizetype cut = 0; cut <= form.size(); ++cut) {
        CChatSettings expected;
        for (const Field& field : fields)
            if (field.end <= cut)
                field.copy(expected, full);
        bool whole = false;
        const CChatSettings read = Read(form.left(cut), &whole);
        ASSERT_EQ(read, expected) << "cut after " << cut << " bytes";
        EXPECT_EQ(whole, cut == form.size());
    }
    // Bytes after the last background colour are ignored.
    EXPECT_EQ(Read(form + "trailing"), full);
}

TEST_F(ChatSettingsTest, EndingAfterTheThirdTextStyleKeepsTheRestAtDefaults) {
    const CChatSettings full = Distinct();
    const QByteArray form = full.StoredForm();
    // Backgrounds are the last 16 bytes and the eleven 16-byte styles the 176 bytes before them.
    const qsizetype stylesStart = form.size() - 16 - 176;
    const CChatSettings read = Read(form.left(stylesStart + 3 * 16));
    EXPECT_EQ(read.awayText, full.awayText);
    EXPECT_EQ(read.format, full.format);
    EXPECT_EQ(read.notifyList, full.notifyList);
    const CChatSettings defaults;
    for (std::size_t i = 0; i < TextStyleCount; ++i)
        EXPECT_EQ(read.textStyles[i], i < 3 ? full.textStyles[i] : defaults.textStyles[i]) << i;
    EXPECT_EQ(read.backgrounds, defaults.backgrounds);
}

struct CountRow {
    const char* name;
    std::int32_t count;
    QByteArray behind;
    std::vector<std::string> nicknames;
    bool whole;
};

void PrintTo(const CountRow& row, std::ostream* os) {
    *os << row.name;
}

class NicknameCountTest : public ::testing::TestWithParam<CountRow> {};

TEST_P(NicknameCountTest, UntrustedCountIsBoundedByTheData) {
    // 13 + 36 + 16 + 1 = 66 bytes: the default away text, format, four flags and empty note,
    // ending just before the nickname count.
    const QByteArray head = DefaultForm().left(13 + 36 + 16 + 1);
    const QByteArray form =
        head + StoredBytes().Int(std::uint32_t(GetParam().count)).Get() + GetParam().behind;
    // Starts true so a row expecting false shows that Read actually cleared it.
    bool whole = true;
    const CChatSettings read = Read(form, &whole);
    EXPECT_EQ(read.notifyList.nicknames, GetParam().nicknames);
    EXPECT_EQ(whole, GetParam().whole);
}

// A count of two billion sizes nothing by itself: ten zero bytes read as ten empty names and the
// read ends incomplete when data runs out. A negative count reads no names and the rest of the
// form still reads completely. A name whose length byte of 5 is followed by only two bytes is not
// added.
INSTANTIATE_TEST_SUITE_P(
    Counts, NicknameCountTest,
    ::testing::Values(
        CountRow{"TwoBillionWithTenBytes", 2000000000, QByteArray(10, '\0'),
                 std::vector<std::string>(10), false},
        CountRow{"TwoBillionWithNames",
                 2000000000,
                 StoredBytes().Text("ab").Text("c").Get(),
                 {"ab", "c"},
                 false},
        CountRow{"NegativeMeansNone", -5, DefaultForm().mid(13 + 36 + 16 + 1 + 4), {}, true},
        CountRow{"PartialNameNotAdded",
                 2,
                 StoredBytes().Text("ok").Byte(5).Raw("ab").Get(),
                 {"ok"},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

struct FlagsRow {
    const char* name;
    CFormatData data;
    std::uint32_t word;
};

void PrintTo(const FlagsRow& row, std::ostream* os) {
    *os << row.name;
}

class FormatFlagsTest : public ::testing::TestWithParam<FlagsRow> {};

TEST_P(FormatFlagsTest, Word) {
    EXPECT_EQ(GetParam().data.FormatFlags(), GetParam().word);
}

// Across sameLine, wrapRight and wrapBelow the rows show sameLine taking precedence over wrapRight
// and wrapRight over wrapBelow, with only the winner reflected in the word. AnyNonZeroCounts shows
// that negative values and values above one set their flags as 1 does.
INSTANTIATE_TEST_SUITE_P(
    Words, FormatFlagsTest,
    ::testing::Values(FlagsRow{"Defaults", CFormatData{}, 0x54},
                      FlagsRow{"SameLineBeatsWrapRight", {0, 0, 1, 1, 1, 1, 0, 2, 1}, 0x4C},
                      FlagsRow{"WrapRightBeatsWrapBelow", {0, 0, 0, 0, 0, 1, 1, 2, 1}, 0x10},
                      FlagsRow{"WrapBelowAlone", {0, 0, 0, 0, 0, 0, 1, 2, 1}, 0x20},
                      FlagsRow{"NoWrapField", {1, 1, 0, 0, 0, 0, 0, 2, 1}, 0x03},
                      FlagsRow{"AnyNonZeroCounts", {-1, 7, 2, 9, 0, 0, 5, 2, 1}, 0x67}),
    [](const auto& info) { return std::string(info.param.name); });

struct SetFlagsRow {
    const char* name;
    CFormatData before;
    std::uint32_t word;
    CFormatData after;
};

void PrintTo(const SetFlagsRow& row, std::ostream* os) {
    *os << row.name;
}

class SetFormatFlagsTest : public ::testing::TestWithParam<SetFlagsRow> {};

TEST_P(SetFormatFlagsTest, Fields) {
    CFormatData data = GetParam().before;
    data.SetFormatFlags(GetParam().word);
    EXPECT_EQ(data, GetParam().after);
}

// When the word carries a wrap choice, exactly one of sameLine, wrapRight or wrapBelow is set, in
// that order of preference; with none, all three keep their earlier values. Delimiter and
// stripCodes keep their earlier values in every row, and a word with only bits 0x80 and above set
// clears every other flag field.
INSTANTIATE_TEST_SUITE_P(
    Words, SetFormatFlagsTest,
    ::testing::Values(
        SetFlagsRow{"NoWrapBitLeavesWrapMode",
                    {0, 0, 0, 0, 0, 0, 1, 8, 0},
                    0x47,
                    {1, 1, 1, 1, 0, 0, 1, 8, 0}},
        SetFlagsRow{"SameLineWins", {0, 0, 0, 0, 0, 1, 0, 2, 1}, 0x38, {0, 0, 0, 0, 1, 0, 0, 2, 1}},
        SetFlagsRow{"WrapRightBeforeWrapBelow",
                    {1, 1, 1, 1, 1, 0, 0, 4, 1},
                    0x30,
                    {0, 0, 0, 0, 0, 1, 0, 4, 1}},
        SetFlagsRow{"WrapBelow", {0, 0, 1, 1, 0, 1, 0, 16, 0}, 0x20, {0, 0, 0, 0, 0, 0, 1, 16, 0}},
        SetFlagsRow{"HighBitsIgnored", CFormatData{}, 0xFFFFFF80u, {0, 0, 0, 0, 0, 1, 0, 2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatSettingsTest, CopyKeepsTheTargetsAwayTextAndReplacesNicknames) {
    CChatSettings source = Distinct();
    source.textStyles[StyleMode].displayName = "Mode Text";
    source.backgrounds[BackgroundInput].displayName = "Input Window BackColor";
    CChatSettings target;
    target.awayText = "mine";
    target.notifyList.nicknames = {"old"};
    target = source;
    // Assigning twice shows that assignment replaces the nickname list rather than appending,
    // leaving three names, while the target's own away text stays.
    target = source;
    EXPECT_EQ(target.awayText, "mine");
    EXPECT_EQ(target.notifyList.nicknames, source.notifyList.nicknames);
    target.awayText = source.awayText;
    EXPECT_EQ(target, source);

    // Copy construction leaves the away text out too, giving the default instead of the source's
    // text.
    const CChatSettings copied(source);
    EXPECT_EQ(copied.awayText, "Gone Fishing");
    EXPECT_EQ(copied.textStyles, source.textStyles);

    // The target holds its own list; growing the source's afterwards leaves it at three names.
    source.notifyList.nicknames.push_back("later");
    EXPECT_EQ(target.notifyList.nicknames.size(), 3u);
}

} // namespace
