/*
 * Checks a dictionary that keeps its insertion order and is written as two parallel lists, keys
 * and values. Reading pairs the lists up by position, so they need equal lengths and distinct
 * keys, and broken text throws. Entries keep their address as the dictionary grows, and a copy
 * shares nothing with its source.
 */
#include "userdata/SerializableDictionary.h"
#include "userdata/Lesson.h"

#include "engine/core/Json.h"

#include <gtest/gtest.h>

using StringDict = SerializableDictionary<std::string, std::string>;

TEST(SerializableDictionary, KeepsInsertionOrderAndReplacedValuesKeepTheirPlace) {
    StringDict d;
    d.Set("b", "1");
    d.Set("a", "2");
    d.Set("c", "3");
    // Replacing keeps the place, so a stays ahead of c. Removing b and setting it again puts it
    // last, which gives a, c, b.
    d.Set("a", "4");
    d.Remove("b");
    d.Set("b", "5");
    EXPECT_EQ(engine::Json::ToJson(d), R"({"keys":["a","c","b"],"values":["4","3","5"]})");
    EXPECT_EQ(d.Count(), 3u);
    EXPECT_EQ(d.At("a"), "4");
    EXPECT_THROW(d.At("zz"), std::out_of_range);
}

TEST(SerializableDictionary, ReadsBackItsTextAndReportsBrokenLists) {
    auto d = engine::Json::FromJson<StringDict>(R"({"keys":["x","y"],"values":["1","2"]})");
    EXPECT_EQ(d.At("y"), "2");
    EXPECT_EQ(engine::Json::ToJson(d), R"({"keys":["x","y"],"values":["1","2"]})");

    try {
        engine::Json::FromJson<StringDict>(R"({"keys":["x","y","z"],"values":["1"]})");
        FAIL() << "no error";
    } catch (const SerializationException& e) {
        EXPECT_STREQ(e.what(),
                     "there are 3 keys and 1 values after deserialization. Make sure that both key and "
                     "value types are serializable.");
    }
    try {
        engine::Json::FromJson<StringDict>(R"({"keys":["x","x"],"values":["1","2"]})");
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "An item with the same key has already been added. Key: x");
    }
    // Add refuses a key that is present, where Set would replace its value.
    EXPECT_THROW(d.Add("x", "again"), std::invalid_argument);
}

TEST(SerializableDictionary, ValuesStayPutAsTheDictionaryGrowsAndCopiesAreIndependent) {
    SerializableDictionary<int, Lesson> lessons;
    // The reference is held while 198 more entries are added, so storage that moved its values
    // would break the address check below.
    Lesson& first = lessons.Set(1, Lesson(1));
    for (int i = 2; i < 200; ++i)
        lessons.Set(i, Lesson(i));
    EXPECT_EQ(&first, lessons.Find(1));

    auto copy = lessons;
    copy.At(1).lesson_id = 77;
    copy.Remove(2);
    EXPECT_EQ(lessons.At(1).lesson_id, 1);
    EXPECT_TRUE(lessons.ContainsKey(2));
    EXPECT_NE(copy.Find(1), lessons.Find(1));

    std::string text = engine::Json::ToJson(copy);
    // The first 16 characters reach as far as key 5 and show that key 2 is gone.
    EXPECT_EQ(text.substr(0, 16), R"({"keys":[1,3,4,5)");
    auto back = engine::Json::FromJson<SerializableDictionary<int, Lesson>>(text);
    // 199 lessons were stored and one was removed from the copy.
    EXPECT_EQ(back.Count(), 198u);
    EXPECT_EQ(back.At(1).lesson_id, 77);
}
