/*
 * Pins down the JSON parser and writer, and holds the two ways between text and records to the
 * same results. FromJsonText and ToJsonText work straight on the text, while FromJson and ToJson
 * go through a Json value. Shore gathers many kinds of field and is sent both ways, first with
 * chosen texts and then with randomly damaged ones, comparing the record and the error message
 * alike. The last test covers record types that cannot share one layout and must have their fields
 * listed for each object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/date_time.h"
#include "base/record.h"
#include "base/strings.h"

namespace qv {
namespace {

TEST(JsonText, ReadsWhatTheGrammarAllows) {
    // Each text stands beside what Dump makes of it. The byte order mark and spaces go, -0 becomes
    // 0, and escapes become plain characters except where JSON needs them. 1e-400 is too small for
    // a double and becomes 0.0. Integers beyond 64 bits may lose digits: -9223372036854775809
    // comes out one higher, while 18446744073709551616 is unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"\xEF\xBB\xBF [1, -0 ,\t\"a\"]\r\n", R"([1,0,"a"])"},
        {R"("\ud83d\ude00 \u00e6\/\b\f\n\r\t\u0000")", "\"\xF0\x9F\x98\x80 \xC3\xA6/\\b\\f\\n\\r\\t\\u0000\""},
        {"\"\xE2\x82\xAC\xF4\x8F\xBF\xBF\"", "\"\xE2\x82\xAC\xF4\x8F\xBF\xBF\""},
        {"[1e-400,-1.5E+2,0.25,9223372036854775807]", "[0.0,-150.0,0.25,9223372036854775807]"},
        {"[-9223372036854775809,18446744073709551616]", "[-9223372036854775808,18446744073709551616]"},
    };
    for (const auto& [text, dumped] : cases) {
        std::string error;
        const std::optional<Json> json = Json::Parse(text, &error);
        ASSERT_TRUE(json) << text << ": " << error;
        EXPECT_EQ(json->Dump(), dumped) << text;
    }
    // One below INT64_MIN, so it is no ordinary integer, although its dump above looks like one.
    EXPECT_EQ(Json::Parse("-9223372036854775809")->GetKind(), Json::Kind::HugeInteger);
    // The decimal point decides the kind, even when the value is whole.
    EXPECT_EQ(Json::Parse("1.0")->GetKind(), Json::Kind::Fraction);
}

TEST(JsonText, RefusesWhatTheGrammarDoesNot) {
    // Besides broken syntax, these cover numbers too large for a double, surrogates without their
    // partner, UTF-8 that is overlong, cut short or beyond U+10FFFF, and nesting one level too
    // deep.
    const std::string cases[] = {
        "01",
        "1.",
        ".5",
        "+1",
        "-",
        "1e",
        "1e400",
        "-1e400",
        "tru",
        "nul",
        "[1,]",
        "{\"a\" 1}",
        "{\"a\":1,}",
        "{a:1}",
        "[1 2]",
        "\"\x01\"",
        "\"open",
        "\"\\x\"",
        "\"\\u12G4\"",
        "\"\\ud83d\"",
        "\"\\ude00\"",
        "\"\\ud83d\\u0041\"",
        "\"\x80\"",
        "\"\xC0\xAF\"",
        "\"\xE0\x80\xAF\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xF5\x80\x80\x80\"",
        "\"\xE2\x82\"",
        "\xEF\xBB",
        "{\"a\":1}}",
        Repeat("[", 129) + Repeat("]", 129),
    };
    for (const std::string& text : cases) {
        std::string error;
        EXPECT_FALSE(Json::Parse(text, &error)) << text;
        // Holds because none of the cases contains a line break.
        EXPECT_TRUE(error.starts_with("parse error at line 1, column ")) << error;
    }
    std::string error;
    EXPECT_FALSE(Json::Parse("{\n  \"a\": [1,\n  2 x]}", &error));
    // The third line is "  2 x]}": two spaces, the 2, a space, then x at column 5. Columns count
    // from 1 and start again on each line.
    EXPECT_EQ(error, "parse error at line 3, column 5: expected ',' or ']'");
    // 128 levels are the most allowed; the list above has 129.
    EXPECT_TRUE(Json::Parse(Repeat("[", 128) + Repeat("]", 128)));
}

TEST(JsonText, ARepeatedKeyKeepsItsFirstPlaceInObjectsLargeAndSmall) {
    for (const int count : {3, 40}) {
        std::string text = "{";
        for (int i = 0; i < count; ++i) text += fmt::format("\"k{}\":{},", i, i);
        // The loop leaves a trailing comma, so the two repeated keys can follow directly. They
        // come in reverse order, and k0 must still be first and k1 second.
        text += "\"k1\":\"last\",\"k0\":[]}";
        const Json json = Json::Parse(text).value();
        ASSERT_EQ(json.Size(), static_cast<size_t>(count));
        EXPECT_EQ(json.Members()[0].key, "k0");
        EXPECT_TRUE(json["k0"].IsArray());
        EXPECT_EQ(json.Members()[1].value.AsString(), "last");
        // Replaced values add no members, so with 3 keys the last is still k2 with the value 2.
        EXPECT_EQ(json.Members().back().value.AsInt(), count - 1);
    }
}

// High is second in the list but has the value 4, so a reader that mistook position for value
// would be caught.
QV_ENUM(Tide, Low, High = 4);

struct Shell {
    std::string name;
    QV_RECORD(name)
};

// The defaults are edge cases themselves: empty pointers and optionals, a NaN that JSON cannot
// express, the lowest int64_t, a byte that is not UTF-8, and empty names and lists. A new field
// must also go into QV_RECORD, or neither way writes it and the comparisons say nothing about it.
struct Shore {
    Json absent;
    Json extra = Json::Object({{"k", Json::Array({1, nullptr, "x"})}});
    std::optional<int> none;
    std::optional<Json> hidden = Json();
    std::shared_ptr<const Shell> shell = std::make_shared<Shell>(Shell{"cone"});
    std::shared_ptr<Shell> lost;
    std::map<std::string, Json> notes = {{"a", Json()}, {"b", 2}, {"c", Json()}};
    std::vector<bool> flags = {true, false};
    std::vector<Json> gaps = {Json(), 1.5};
    std::array<float, 3> floats = {0.1f, NAN, 3};
    double ratio = 1e300;
    uint64_t big = 12345;
    int64_t low = INT64_MIN;
    Tide tide = Tide::High;
    int8_t small = 1;
    bool sunny = true;
    std::string text = "tab\t\"quote\" \xFF bad and \xC3\xA6";
    DateTime when = DateTime(2026, 12, 29, 5);
    std::vector<Shell> shells = {{"a"}, {""}};
    std::map<std::string, std::vector<Shell>> byBeach = {{"north", {{"b"}}}, {"", {}}};
    QV_RECORD(absent, extra, none, hidden, shell, lost, notes, flags, gaps, floats, ratio, big, low, tide, small, sunny,
              text, when, shells, byBeach)
};

TEST(JsonText, WritesRecordsStraightAsTheirValuesWouldBeWritten) {
    const Shore shore;
    EXPECT_EQ(ToJsonText(shore), ToJson(shore).Dump());
    // A list of records must be written the same way too, separators included.
    EXPECT_EQ(ToJsonText(std::vector<Shore>(2)), ToJson(std::vector<Shore>(2)).Dump());
    EXPECT_EQ(ToJsonText(Json()), "null");
    EXPECT_EQ(ToJsonText(std::optional<Json>(Json())), "null");
    EXPECT_EQ(FromJsonText<Shore>(ToJsonText(shore)).value().shells[0].name, "a");
}

// What reading through a whole Json gives, which reading straight from the text must give too.
std::pair<std::string, std::string> ReadThroughJson(const std::string& text) {
    std::string error;
    const std::optional<Json> json = Json::Parse(text, &error);
    // If the text does not parse, no record is read and the parser's message stays in error.
    const std::optional<Shore> shore = json ? FromJson<Shore>(*json, &error) : std::nullopt;
    return {shore ? ToJsonText(*shore) : "", error};
}

TEST(JsonText, ReadsRecordsStraightAsThroughTheirValues) {
    // 127 levels. Inside one object they make 128, which is allowed; inside an object and an array
    // they make 129, which is refused. The key is unknown to Shore, so depth must be counted in
    // skipped values too.
    const std::string nested = Repeat("[", 127) + Repeat("]", 127);
    const std::string cases[] = {
        ToJsonText(Shore()),
        "\xEF\xBB\xBF {\"text\" : \"x\" ,\n \"te\\u0078t\":\"\\u00e6\\n\"} \r\n",
        R"({"shells":[null,{"name":"x"},null],"flags":[true,null],"gaps":[null],"lost":null})",
        R"({"unknown":{"deep":[1,{"a":2,"a":3}]},"big":3,"extra":{"a":1,"a":2},"notes":{"k":1,"k":2}})",
        R"({"text":null,"tide":null,"when":null,"tide":"low"})",
        R"({"text":"a","text":"b"})",
        R"({"shells":[{"name":"a","name":"b"}]})",
        R"({"shells":[{"name":"a"}],"shells":[]})",
        R"({"text":5})",
        R"({"shells":{}})",
        R"({"big":-1})",
        R"({"tide":"Neap"})",
        R"({"byBeach":{"s":[{"name":"c"},null]},"floats":[1,2]})",
        R"({"text":"x"} x)",
        R"({"small":127,"big":18446744073709551615,"low":-9223372036854775808,"tide":7,"sunny":false})",
        R"({"small":128})",
        R"({"small":-129})",
        R"({"small":3.0,"big":2e3,"low":-0,"tide":4.0,"sunny":0})",
        R"({"small":01})",
        R"({"small":-})",
        R"({"small":-a})",
        R"({"big":99999999999999999999,"low":-99999999999999999999})",
        R"({"tide":2147483648})",
        R"({"sunny":tru})",
        R"({"sunny":truer})",
        R"({"sunny":"true"})",
        R"({"sunny" : true , "small"	:	5 ,"tide" :"HIGH"})",
        R"({"sunny":true,"small":2,"tide":0,"low":1,"big":2})",
        R"({"small":2,"small":3})",
        R"({"small":2,"sunny":true,"small":3})",
        R"({"sma\u006cl":2,"small":3})",
        R"({"shells":[{"name":"a","unknown":1,"name":"b"}]})",
        R"({"text":"x",})",
        "{\"x\":" + nested + "}",
        "{\"x\":[" + nested + "]}",
        "{\"shells\":[{\"name\":\"\x80\"}]}",
        "null",
        "[]",
        "",
        "{",
    };
    for (const std::string& text : cases) {
        std::string error;
        const std::optional<Shore> shore = FromJsonText<Shore>(text, &error);
        // The expected result is computed, not written down, so this proves that the readers agree
        // and not that a given text is accepted.
        EXPECT_EQ(std::pair(shore ? ToJsonText(*shore) : "", error), ReadThroughJson(text)) << text;
    }
}

// A few bytes changed, added or lost, or a span copied elsewhere, as damage or a careless edit would leave them.
std::string Damaged(std::string text, std::mt19937& chance) {
    // Mostly bytes that mean something in JSON, with a few pieces of UTF-8 and a control
    // character, so that much of the damage lands near valid text.
    constexpr std::string_view kBytes = "0123456789-+.eE\"\\/,:{}[] \ttfnulr\x80\xC3\xA6\xF0\x01";
    const auto below = [&](size_t limit) {
        // Without the check, a limit of 0 would wrap to the largest size_t in limit - 1.
        return limit == 0 ? 0 : std::uniform_int_distribution<size_t>(0, limit - 1)(chance);
    };
    // One to three changes. A change removes at most 4 bytes, so 12 in all, and the texts used
    // here never run empty.
    for (size_t changes = 1 + below(3); changes > 0; --changes) {
        const size_t at = below(text.size());
        const size_t kind = below(4);
        if (kind == 0) {
            text[at] = kBytes[below(kBytes.size())];
        } else if (kind == 1) {
            text.insert(at, 1, kBytes[below(kBytes.size())]);
        } else if (kind == 2) {
            text.erase(at, 1 + below(4));
        } else {
            // substr and erase stop at the end of the text, so a span that reaches past it is just
            // shorter.
            text.insert(at, text.substr(below(text.size()), 1 + below(20)));
        }
    }
    return text;
}

// Whatever the damage, each reader gives what the other gives: the same record or the same fault.
TEST(JsonText, ReadsDamagedRecordsStraightAsThroughTheirValues) {
    const std::string texts[] = {
        ToJsonText(Shore()),
        R"({"small":-0,"big":9223372036854775807,"low":-9223372036854775808,"tide":"high","sunny":true,)"
        R"("shells":[{"name":"a\u00e6"}]})",
    };
    // The fixed seed repeats the same trials on each run, though another standard library may draw
    // other numbers from it.
    std::mt19937 chance(26);
    for (int trial = 0; trial < 5000; ++trial) {
        const std::string text = Damaged(texts[trial % 2], chance);
        std::string error;
        const std::optional<Shore> shore = FromJsonText<Shore>(text, &error);
        // Stops at the first difference and prints the damaged text, which can then be added to
        // the fixed cases above.
        ASSERT_EQ(std::pair(shore ? ToJsonText(*shore) : "", error), ReadThroughJson(text)) << text;
    }
}

// Lists the fields of an object that it points to, so that its fields lie outside it and it has no layout of its own.
struct Pointing {
    // Listing the fields dereferences this pointer, so it has to be set before a record is read or
    // written.
    std::shared_ptr<Shell> shell = std::make_shared<Shell>();
    int count = 0;
    template <class Visitor>
    void VisitFields(Visitor&& visit) {
        // The names stand in one string, in the order of the values that follow; swapping either
        // would send values to the wrong field.
        visit("name, count", shell->name, count);
    }
};

// Not a plain struct: making one for its listing would be seen.
struct Counted {
    // Counts default constructions only; copies and moves use the implicit constructors and leave
    // the number alone.
    Counted() { ++made; }
    int count = 0;
    static inline int made = 0;
    QV_RECORD(count)
};

struct Pointers {
    std::vector<Pointing> items;
    std::vector<Counted> counted;
    QV_RECORD(items, counted)
};

TEST(JsonText, ARecordWhoseFieldsLieElsewhereOrThatIsNotPlainIsListedForEachRecord) {
    EXPECT_EQ(RecordLayout::Of<Pointing>(), nullptr);
    EXPECT_EQ(RecordLayout::Of<Counted>(), nullptr);
    EXPECT_NE(RecordLayout::Of<Shore>(), nullptr);
    const std::string text = R"({"items":[{"name":"a","count":1},{"name":"b","count":2}],"counted":[{"count":3}]})";
    // The count is shared by the whole program, so it starts again just before the read that is
    // measured.
    Counted::made = 0;
    const Pointers read = FromJsonText<Pointers>(text).value();
    ASSERT_EQ(read.items.size(), 2u);
    // The two items have separate shells. Places remembered from the first item would put "b" into
    // its shell and leave the second one empty.
    EXPECT_EQ(read.items[0].shell->name, "a");
    EXPECT_EQ(read.items[1].shell->name, "b");
    EXPECT_EQ(read.counted.at(0).count, 3);
    // One for the single element of the list, and none made merely to learn where its fields lie.
    EXPECT_EQ(Counted::made, 1);
    EXPECT_EQ(ToJsonText(read), text);
}

}  // namespace
}  // namespace qv
