#include <gtest/gtest.h>

#include "base/color.h"
#include "base/date_time.h"
#include "base/format.h"
#include "base/hash.h"
#include "base/log.h"
#include "base/math.h"
#include "base/pattern.h"
#include "base/record.h"
#include "base/strings.h"

namespace qv {
namespace {

QV_ENUM(Metal, Iron, Gold = 5, Mithril);

struct Ingot {
    Metal metal = Metal::Gold;
    float weight = 0.1f;
    QV_RECORD(metal, weight)
};

struct Vault {
    std::string class_;
    int count = 7;
    std::optional<int64_t> opened;
    std::vector<Ingot> ingots;
    std::map<std::string, bool> doors;
    QV_RECORD(class_, count, opened, ingots, doors)
};

TEST(Json, TellsKindsApartAndKeepsKeyOrder) {
    const std::string text = R"({"z":2.0,"a":2,"n":null,"big":18446744073709551616,"s":"\u0001\"æ"})";
    const Json json = Json::Parse(text).value();
    EXPECT_EQ(json["z"].GetKind(), Json::Kind::Fraction);
    EXPECT_TRUE(json["a"].IsInteger());
    EXPECT_TRUE(json["n"].IsNull());
    EXPECT_TRUE(json["other"].IsAbsent());
    EXPECT_EQ(json["big"].GetKind(), Json::Kind::HugeInteger);
    EXPECT_EQ(json.Dump(), text);
    EXPECT_EQ(Json::Object({{"text", "yes"}, {"gone", std::optional<int>()}}).Dump(), R"({"text":"yes"})");
}

TEST(Json, ReadsNestedContainersAndARepeatedKeyInItsFirstPlace) {
    const std::string nested =
        R"([{"k":[1,[2,{"m":"tab\there"}],[]],"e":{}},-9223372036854775808,"q\\\"",{"x":{"y":[{}]}}])";
    EXPECT_EQ(Json::Parse(nested).value().Dump(), nested);
    EXPECT_EQ(Json::Parse(R"({"a":[1,{"b":2}],"d":"x","a":"last"})").value().Dump(), R"({"a":"last","d":"x"})");
}

TEST(Json, RefusesMalformedAndBottomlessText) {
    for (const std::string& text : {std::string(), std::string("{\"a\":"), std::string("1 2"), Repeat("[", 100'000)}) {
        EXPECT_FALSE(Json::Parse(text));
    }
}

TEST(Record, WritesInDeclarationOrderAndKeepsDefaults) {
    const Vault vault = FromJsonText<Vault>(R"({"ingots":[{"metal":"Mithril"},null],"count":null,"new":1})").value();
    EXPECT_EQ(ToJsonText(vault),
              R"({"class":"","count":7,"opened":null,"ingots":[{"metal":6,"weight":0.1}],"doors":{}})");
    // Keys in any order, with strangers among them, each reach their own field.
    const Vault shuffled =
        FromJsonText<Vault>(R"({"doors":{"n":true},"x":0,"class":"c","opened":5,"count":2})").value();
    EXPECT_EQ(ToJsonText(shuffled), R"({"class":"c","count":2,"opened":5,"ingots":[],"doors":{"n":true}})");
}

// A record that shares some of Vault's keys: one of the same type, one that narrows, one that it lacks, and one
// that Vault lacks.
struct VaultCopy {
    std::vector<Ingot> ingots;
    int opened = -1;
    int count = 0;
    std::string keeper = "none";
    QV_RECORD(ingots, opened, count, keeper)
};

TEST(Record, CopiesSharedFieldsAsWritingAndReadingWould) {
    const Vault vaults[] = {
        {"c", 3, 12, {{Metal::Iron, 2.5f}, {}}, {{"n", true}}},
        {"", 0, std::nullopt, {}, {}},
    };
    for (const Vault& vault : vaults) {
        VaultCopy copy;
        CopySharedFields(vault, copy);
        EXPECT_EQ(ToJsonText(copy), ToJsonText(FromJson<VaultCopy>(ToJson(vault)).value()));
    }
    // A value that does not fit is the field's fault, as reading it would say.
    VaultCopy copy;
    try {
        CopySharedFields(Vault{.opened = int64_t{1} << 40}, copy);
        ADD_FAILURE() << "copied a number that does not fit";
    } catch (const JsonError& fault) {
        EXPECT_STREQ(fault.what(), "opened: number out of range");
    }
}

TEST(Record, NamesTheFieldThatCannotBeRead) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"count":3000000000})", "count: number out of range"},
        {R"({"count":1.5})", "count: expected a whole number"},
        {R"({"ingots":[{},{"weight":"x"}]})", "ingots.1.weight: expected a number"},
        {R"({"ingots":[{"wieght":1}]})", "ingots.0.wieght: unknown field"},
        {"[]", "expected an object"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        EXPECT_FALSE(FromJson<Vault>(*Json::Parse(text), &error, Strictness::Strict));
        EXPECT_EQ(error, expected);
    }
}

TEST(DateTime, ParsesIsoFormsToUtc) {
    const std::pair<const char*, const char*> cases[] = {
        {"2026-12-26T12:00:00.1234567Z", "2026-12-26T12:00:00.1234567Z"},
        {"2024-02-29", "2024-02-29T00:00:00.0000000Z"},
        {"2027-01-01T00:30:00.5+01:00", "2026-12-31T23:30:00.5000000Z"},
    };
    for (const auto& [text, iso] : cases) EXPECT_EQ(DateTime::Parse(text).value().ToIso(), iso);
    for (const char* text : {"", "2026-02-29", "2026-12-26T24:00:00Z", "soon"}) EXPECT_FALSE(DateTime::Parse(text));
}

TEST(DateTime, KnowsTheCalendarAndStopsAtItsEnds) {
    const DateTime saturday(2026, 12, 26, 12);
    EXPECT_EQ(saturday.StartOfWeek().Format("dddd d MMM 'day' yyyy"), "Monday 21 Dec day 2026");
    EXPECT_EQ(DateTime::FromUnixSeconds(0).Ticks(), 621'355'968'000'000'000);
    EXPECT_EQ(saturday.AddDays(1e30), DateTime::Max());
    EXPECT_EQ(DateTime::FromUnixSeconds(INT64_MIN), DateTime::Min());
}

TEST(Numbers, RoundAndFormat) {
    EXPECT_EQ(RoundToInt(2.5f), 2);
    EXPECT_EQ(RoundToInt(3.5f), 4);
    EXPECT_EQ(RoundToInt(1e20), INT32_MAX);
    EXPECT_EQ(Grouped(-123456), "-123,456");
    EXPECT_EQ(Grouped(1234567), "1,234,567");
    EXPECT_EQ(Fixed(1.15f, 1), "1.2");
    EXPECT_EQ(Fixed(-0.01, 1), "0.0");
    EXPECT_EQ(Decimal(100.0, 2), "100");
    EXPECT_EQ(Percent(0.125f), "12%");
    EXPECT_EQ(Percent(0.7f), "70%");
    EXPECT_EQ(Percent(-0.05f), "-5%");
    EXPECT_EQ(Color::Parse("#FFD24D80")->ToHex(), "FFD24D");
}

// Where the top bar, a popup and the menu show one amount short, they show it alike, and never above what it is.
TEST(Numbers, ShortAmountsAreCutDownNeverRoundedUp) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"},
        {9'999, "9,999"},
        {-9'999, "-9,999"},
        {10'000, "10K"},
        {23'956, "23K"},
        {23'766, "23K"},
        {99'960, "99K"},
        {999'999, "999K"},
        {-12'345, "-12K"},
        {1'000'000, "1M"},
        {1'009'999, "1M"},
        {1'010'000, "1.01M"},
        {1'299'999, "1.29M"},
        {2'450'000, "2.45M"},
        {20'000'000, "20M"},
        {INT64_MIN, "-9223372036854.77M"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(ShortAmount(value), text) << value;
}

TEST(Strings, FollowUnicode) {
    EXPECT_EQ(Trim("\u00A0 søg\n"), "søg");
    EXPECT_EQ(ToUpper("blåbær"), "BLÅBÆR");
    EXPECT_EQ(Utf16Length("a😀"), 3);
    EXPECT_EQ(Utf16Prefix("a😀b", 2), "a");
    EXPECT_EQ(ParseInt(" +12 "), 12);
    EXPECT_FALSE(ParseInt("12x"));
    EXPECT_EQ(Sha256Hex("abc").substr(0, 16), "ba7816bf8f01cfea");
    EXPECT_EQ(Pattern("(a)").Replace(Repeat("a", 50), "<$1>"), Repeat("<a>", 50));
}

// Saved files hold these sums, so a change to the function would turn every saved value into a damaged one.
// No byte that a stranger sent reaches a terminal as a control: C0 and C1 (U+009B is CSI, as ESC [ is) become escapes
// of their bytes, whether written in UTF-8 or as a lone byte, and every other character stands as it was.
TEST(OneLogLine, EscapesEveryControlAndKeepsTheRest) {
    const struct {
        std::string_view message;
        std::string_view line;
    } cases[] = {
        {"GET /x\x1b[31m", "GET /x\\x1b[31m"},
        {"a\nb\tc\rd\x7f", "a\\nb\\tc\\rd\\x7f"},
        {"GET /x\x9b"
         "31m",
         "GET /x\\x9b31m"},
        {"ex\xc2\x9b"
         "31m.org",
         "ex\\xc2\\x9b31m.org"},
        {"\xc2\x80\xc2\x9f\xc2\xa0", "\\xc2\\x80\\xc2\\x9f\xc2\xa0"},
        {"caf\xc3\xa9 \xe2\x80\xba \xe2\x80\x9c", "caf\xc3\xa9 \xe2\x80\xba \xe2\x80\x9c"},
        {"\xc2", "\xc2"},
        {"\xe9t\xe9", "\xe9t\xe9"},
    };
    for (const auto& test : cases) EXPECT_EQ(OneLogLine(test.message), test.line) << test.message;
}

TEST(Checksum64, KeepsItsValuesAndFindsAnyChangedByte) {
    const std::string long_(1000, 'q');
    EXPECT_EQ(std::tuple(Checksum64({""}), Checksum64({"abc"}), Checksum64({"key", "value"}), Checksum64({long_})),
              std::tuple(17241709254077376921u, 4952883123889572249u, 8887622701710762253u, 6035537793746299919u));
    // Past the last stripe of 32 bytes, words of 8 and 4 and single bytes are read too.
    for (const size_t size : {1, 7, 12, 31, 32, 45, 1000}) {
        const std::string sound = long_.substr(0, size);
        for (size_t at = 0; at < size; ++at) {
            std::string changed = sound;
            changed[at] ^= 1;
            EXPECT_NE(Checksum64({changed}), Checksum64({sound})) << size << " " << at;
        }
    }
}

// Stored digests and the service's signatures depend on these values.
TEST(Sha256, GivesTheStandardDigestsWholeOrInParts) {
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex(twoBlocks), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Sha256({"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmno", "", "mnopnopq"}), Sha256(twoBlocks));
}

TEST(FillSecureRandom, FillsEveryByteOfALongSpan) {
    std::vector<uint8_t> bytes(4096, 0);
    FillSecureRandom(bytes);
    // A run of 64 zeros from a random source would take longer than the universe has lasted.
    for (std::size_t at = 0; at + 64 <= bytes.size(); at += 64) {
        EXPECT_TRUE(std::any_of(bytes.begin() + at, bytes.begin() + at + 64, [](uint8_t b) { return b != 0; })) << at;
    }
}

}  // namespace
}  // namespace qv
