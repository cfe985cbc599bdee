#include "framework/ui/uiParam.h"

#include "framework/TypeCastError.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using qvo::UI::uiParam;

// Collects what the bag logs while it lives.
struct LogCapture {
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    std::size_t id;
    LogCapture()
    {
        id = engine::Log::subscribe([this](engine::LogLevel level, const std::string& text, const std::string&) {
            lines.emplace_back(level, text);
        });
    }
    ~LogCapture() { engine::Log::unsubscribe(id); }
};

// Catches: a second put overwriting the first value, or a duplicate that is
// not logged (or logged with another text or level).
TEST(uiParam, TheFirstValuePutUnderAKeyWinsAndADuplicateIsLogged)
{
    LogCapture log;
    uiParam bag;
    uiParam& chained = bag.PutIntValue("level", 1).PutIntValue("level", 2);
    EXPECT_EQ(&chained, &bag);
    EXPECT_EQ(bag.GetIntValue("level"), 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, engine::LogLevel::Error);
    EXPECT_EQ(log.lines[0].second, "重复的key值");
}

// Catches: wrong defaults (NUL instead of '0' for char), a missing key that
// is not logged, or a log text without the key between its two parts.
TEST(uiParam, MissingKeysGiveTheDefaultsAndNameTheKey)
{
    LogCapture log;
    const uiParam bag;
    EXPECT_EQ(bag.GetIntValue("coins"), 0);
    EXPECT_EQ(bag.GetFloatValue("coins"), 0.0f);
    EXPECT_EQ(bag.GetStringValue("coins"), "");
    EXPECT_FALSE(bag.GetBoolValue("coins"));
    EXPECT_EQ(bag.GetCharValue("coins"), u'0');
    EXPECT_EQ(bag.GetObjectValue("coins"), nullptr);
    EXPECT_EQ(bag.GetIntValue("coins", 7), 7);
    EXPECT_EQ(bag.getValue<std::string>("coins", "x"), "x");
    ASSERT_EQ(log.lines.size(), 8u);
    for (const auto& [level, text] : log.lines) {
        EXPECT_EQ(level, engine::LogLevel::Info);
        EXPECT_EQ(text, "没有key值为：coins的相关内容");
    }
}

// Catches: values losing their type or content on the way through the bag,
// including a char that is not a single UTF-16 unit and a stored object.
TEST(uiParam, EveryTypeReadsBackAsStored)
{
    auto other = std::make_shared<uiParam>();
    uiParam bag;
    bag.PutIntValue("i", -5)
        .PutFloatValue("f", 0.25f)
        .PutStringValue("s", "披萨")
        .PutBoolValue("b", true)
        .PutCharValue("c", u'界')
        .PutObjectValue("o", other)
        .setValue("typed", other);
    EXPECT_EQ(bag.GetIntValue("i"), -5);
    EXPECT_EQ(bag.GetFloatValue("f"), 0.25f);
    EXPECT_EQ(bag.GetStringValue("s"), "披萨");
    EXPECT_TRUE(bag.GetBoolValue("b"));
    EXPECT_EQ(bag.GetCharValue("c"), u'界');
    EXPECT_EQ(bag.GetObjectValue("o"), other);
    EXPECT_EQ(bag.getValue<std::shared_ptr<uiParam>>("typed"), other);
    // An object reference reads as a plain object whatever its type.
    EXPECT_EQ(bag.GetObjectValue("typed"), other);
}

// Catches: an absent reference replaced by the caller's default, or read
// as a missing key (with a log line).
TEST(uiParam, AnAbsentReferenceReadsBackAsAbsentWithoutALog)
{
    LogCapture log;
    uiParam bag;
    bag.PutObjectValue("o", nullptr).setValue("p", std::shared_ptr<uiParam>());
    auto fallback = std::make_shared<int>(3);
    EXPECT_EQ(bag.GetObjectValue("o", fallback), nullptr);
    EXPECT_EQ(bag.getValue<std::shared_ptr<uiParam>>("p", std::make_shared<uiParam>()), nullptr);
    EXPECT_TRUE(log.lines.empty());
}

// Catches: a read as the wrong type that converts, returns the default or
// logs instead of failing as a type error.
TEST(uiParam, ReadingAsAnotherTypeIsATypeError)
{
    auto number = std::make_shared<int>(4);
    uiParam bag;
    bag.PutIntValue("i", 1).PutFloatValue("f", 1.0f).PutCharValue("c", u'a').setValue("n", number);
    LogCapture log;
    EXPECT_THROW(bag.GetFloatValue("i"), qvo::TypeCastError);
    EXPECT_THROW(bag.GetIntValue("f"), qvo::TypeCastError);
    EXPECT_THROW(bag.GetStringValue("c"), qvo::TypeCastError);
    EXPECT_THROW(bag.GetObjectValue("i"), qvo::TypeCastError);
    EXPECT_THROW(bag.getValue<std::shared_ptr<uiParam>>("n"), qvo::TypeCastError);
    EXPECT_THROW(bag.GetIntValue("n"), qvo::TypeCastError);
    EXPECT_TRUE(log.lines.empty());
}

// Catches: Claer leaving entries behind, or keys that compare without case.
TEST(uiParam, ClaerForgetsEveryKeyAndKeysAreCaseSensitive)
{
    uiParam bag;
    bag.PutIntValue("Key", 1);
    EXPECT_EQ(bag.GetIntValue("key", -1), -1);
    bag.Claer();
    EXPECT_EQ(bag.GetIntValue("Key", -1), -1);
    bag.PutIntValue("Key", 2);
    EXPECT_EQ(bag.GetIntValue("Key"), 2);
}

// Catches PutObjectValue dropping the object's type (stored as a plain
// object), so that a read as the type it was put with fails.
TEST(uiParam, AnObjectPutKeepsItsType)
{
    auto inner = std::make_shared<uiParam>();
    uiParam bag;
    bag.PutObjectValue("param", inner).PutObjectValue("plain", uiParam::Object(inner));
    EXPECT_EQ(bag.getValue<std::shared_ptr<uiParam>>("param"), inner);
    EXPECT_EQ(bag.GetObjectValue("param"), inner);
    EXPECT_EQ(bag.GetObjectValue("plain"), inner);
}

// Catches type errors that print the compiler's mangled names
// ("N3qvo2UI7uiParamE") instead of the types as written.
TEST(uiParam, ATypeErrorNamesBothTypesReadably)
{
    uiParam bag;
    bag.setValue("n", std::make_shared<int>(4))
        .PutObjectValue("plain", uiParam::Object(std::make_shared<int>(5)))
        .PutIntValue("i", 1);
    const struct {
        std::function<void()> read;
        const char* message;
    } cases[] = {
        {[&] { bag.getValue<std::shared_ptr<uiParam>>("n"); },
         "parameter \"n\" holds an object of type int, read as an object of type qvo::UI::uiParam"},
        {[&] { bag.getValue<std::shared_ptr<int>>("plain"); },
         "parameter \"plain\" holds an object stored without its type, read as an object of type int"},
        {[&] { bag.GetFloatValue("i"); }, "parameter \"i\" holds a value of type int, read as float"},
        {[&] { bag.GetObjectValue("i"); }, "parameter \"i\" holds a value of type int, read as object"},
    };
    for (const auto& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << "no type error for: " << c.message;
        } catch (const qvo::TypeCastError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

} // namespace
