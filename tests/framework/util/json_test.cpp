/*
 * Pins down how the framework's JSON reader and writer turn text into Value trees and back.
 * Reading is strict about structure, where a fault anywhere makes the whole result None, but
 * lenient inside strings and numbers, which fall back to shortened text or zero. Writing gives
 * compact ASCII text, and the last test sends a nested map through both directions.
 */
#include "framework/util/json.h"

#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using framework::Json;
using framework::Value;
using framework::ValueList;
using framework::ValueMap;

TEST(FrameworkJson, ReadsTheValueKinds) {
    Value v = Json::Deserialize(R"({"a":[1, 2.5, "x", true, null]})");
    const ValueMap* map = v.As<ValueMap>();
    ASSERT_NE(map, nullptr);
    const ValueList* a = map->Find("a")->As<ValueList>();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->size(), 5u);
    // The kind of number follows its spelling: 1 is held as int64_t, while 2.5 has a point and is
    // held as double.
    EXPECT_EQ(*(*a)[0].As<int64_t>(), 1);
    EXPECT_EQ(*(*a)[1].As<double>(), 2.5);
    EXPECT_EQ(*(*a)[2].As<std::string>(), "x");
    EXPECT_EQ(*(*a)[3].As<bool>(), true);
    EXPECT_TRUE((*a)[4].IsNone());
}

TEST(FrameworkJson, ObjectsKeepOrderAndLaterDuplicatesWin) {
    Value v = Json::Deserialize(R"( { "z" : 1 , "a" : 2 , "z" : 3 } )");
    const ValueMap& map = *v.As<ValueMap>();
    std::vector<std::string> keys;
    for (const auto& [k, value] : map) keys.push_back(k);
    // The repeated z replaces the value in place, so the key keeps its first position while the
    // value becomes 3.
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(*map.Find("z")->As<int64_t>(), 3);
}

TEST(FrameworkJson, MalformedTextGivesNone) {
    for (const char* bad : {R"({"a" 1})", R"({"a":1)", "[1,2", "{1:2}", "nope", "", "[1, foo]"})
        EXPECT_TRUE(Json::Deserialize(bad).IsNone()) << bad;
}

TEST(FrameworkJson, APunctuationMarkWhereAValueBelongsEndsTheReadingWithNone) {
    // Each of these once looped forever, pushing a value that had consumed nothing.
    for (const char* text : {"[1,:]", "[}]", "{\"a\":[1}", "[1,2", "{\"a\":}", "[[[:]]]", "{\"a\":[:]}"})
        EXPECT_TRUE(Json::Deserialize(text).IsNone()) << text;
    // Sound text around them still reads.
    EXPECT_EQ(Json::Deserialize("[1,null,[]]").As<ValueList>()->size(), 3u);
}

TEST(FrameworkJson, NestingBeyondTheLimitGivesNoneAndSaysWhy) {
    struct Case {
        size_t depth;
        bool read;
    } cases[] = {{Json::kMaxDepth, true}, {Json::kMaxDepth + 1, false}, {200000, false}};
    for (const Case& c : cases) {
        std::string arrays = std::string(c.depth, '[') + std::string(c.depth, ']');
        std::string objects;
        // Builds nested objects around a single 1; a depth of 2 gives {"k":{"k":1}}.
        for (size_t i = 0; i < c.depth; ++i) objects += "{\"k\":";
        objects += "1" + std::string(c.depth, '}');
        for (const std::string& text : {arrays, objects}) {
            // A fresh capture for each text keeps the message logged for the arrays from
            // satisfying the check on the objects.
            platform::LogCapture log;
            EXPECT_EQ(!Json::Deserialize(text).IsNone(), c.read) << c.depth;
            EXPECT_EQ(log.Contains(Json::kTooDeep), !c.read) << c.depth;
        }
    }
}

TEST(FrameworkJson, StringEscapesAndNumbers) {
    struct Case {
        const char* json;
        std::string text;
    } cases[] = {
        {R"("a\"b\\c\/d")", "a\"b\\c/d"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\u00e9\u20AC")", "\xC3\xA9\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"}, // a surrogate pair is one character
        {R"("a\qb")", "ab"},                       // unknown escapes are dropped
        {R"("open)", "open"},                      // ends with the input
    };
    for (const auto& c : cases) {
        Value v = Json::Deserialize(c.json);
        ASSERT_TRUE(v.Is<std::string>()) << c.json;
        EXPECT_EQ(*v.As<std::string>(), c.text) << c.json;
    }
    EXPECT_EQ(*Json::Deserialize("-42").As<int64_t>(), -42);
    EXPECT_EQ(*Json::Deserialize("9223372036854775807").As<int64_t>(), INT64_MAX);
    EXPECT_EQ(*Json::Deserialize("1e5").As<int64_t>(), 0); // no "." : read as an integer, which fails
    EXPECT_EQ(*Json::Deserialize("-0.25").As<double>(), -0.25);
    // The point sends this text to the double reader, which does not accept it as a number and
    // gives 0.0 instead of None.
    EXPECT_EQ(*Json::Deserialize("1.2.3").As<double>(), 0.0);
}

TEST(FrameworkJson, WritesCompactAsciiText) {
    EXPECT_EQ(Json::Serialize(std::string("\t\xC3\xA9")), R"("\t\u00e9")");
    EXPECT_EQ(Json::Serialize(std::string("q\"b\\ \x01 \xF0\x9F\x98\x80")), R"("q\"b\\ \u0001 \ud83d\ude00")");
    // 0.1f is written with float precision; widened to double first, it would come out as
    // 0.10000000149011612.
    ValueMap map{{"n", Value()}, {"b", false}, {"i", int64_t{-7}},
                 {"f", 0.1f},    {"d", 0.1},   {"l", ValueList{1, "x", ValueMap{{"k", true}}}}};
    EXPECT_EQ(Json::Serialize(map), R"({"n":null,"b":false,"i":-7,"f":0.1,"d":0.1,"l":[1,"x",{"k":true}]})");
    EXPECT_EQ(Json::Serialize(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(Json::Serialize(1.0f / 3.0f), "0.33333334");
    // JSON has no spelling for infinity, so null keeps the text valid.
    EXPECT_EQ(Json::Serialize(std::numeric_limits<double>::infinity()), "null");
}

TEST(FrameworkJson, WrittenTextReadsBack) {
    // The 1 is given as int64_t because that is the type the reader produces for whole numbers,
    // and the comparison below is on Values, not on text.
    ValueMap map{{"name", "Zoë \"Z\""},
                 {"scores", ValueList{int64_t{1}, 2.5, true, Value()}},
                 {"nested", ValueMap{{"a", "b"}}}};
    EXPECT_EQ(Json::Deserialize(Json::Serialize(map)), Value(map));
}

} // namespace
