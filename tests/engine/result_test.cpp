/*
 * Checks a type that holds either a value or an error, with Unexpected marking the error side. The
 * tests build results of both kinds, read them through the accessors and fallbacks, compare them
 * and move their contents out. The last one reads the side that isn't there and expects the
 * program to stop, which is why the others settle the side before they call value() or error().
 */
#include "engine/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace kresmar {
namespace {

// A value and an error of the same type must not be taken for each other.
TEST(ResultTest, ValueAndErrorOfOneTypeStayApart) {
  struct Case {
    const char* name;
    Result<std::string> result;
    bool isValue;
    std::string text;
  };
  const Case cases[] = {
      {"a value", std::string("hotovo"), true, "hotovo"},
      {"an empty value", std::string(), true, ""},
      {"an error", Unexpected(std::string("Pole Z je chybné.")), false, "Pole Z je chybné."},
      {"an error from a literal", Unexpected("chyba"), false, "chyba"},
      {"an empty error", Unexpected(std::string()), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result.has_value(), c.isValue);
    EXPECT_EQ(static_cast<bool>(c.result), c.isValue);
    // Only the side that is present may be read, as the other accessor ends the program; the
    // conditional operator evaluates just one of them.
    EXPECT_EQ(c.isValue ? c.result.value() : c.result.error(), c.text);
    EXPECT_EQ(c.result.value_or("jiné"), c.isValue ? c.text : "jiné");
    EXPECT_EQ(c.result.error_or("jiné"), c.isValue ? "jiné" : c.text);
    // The same text is wrapped both ways: equality has to look at the side too, so an empty value
    // and an empty error differ.
    const Result<std::string> value = c.text;
    const Result<std::string> error = Unexpected(c.text);
    EXPECT_EQ(c.result == value, c.isValue);
    EXPECT_EQ(c.result == error, !c.isValue);
  }
  const Result<std::string> made;
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(*made, "");
}

TEST(ResultTest, VoidResultIsASuccessOrAnError) {
  const Result<void> done;
  EXPECT_TRUE(done.has_value());
  EXPECT_TRUE(done);
  done.value();

  const Result<void> failed = Unexpected("Soubor nelze otevřít.");
  EXPECT_FALSE(failed.has_value());
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Soubor nelze otevřít.");
  EXPECT_EQ(failed.error_or("jiný"), "Soubor nelze otevřít.");
  EXPECT_EQ(done.error_or("jiný"), "jiný");

  EXPECT_TRUE(done == Result<void>());
  EXPECT_FALSE(done == failed);
  EXPECT_TRUE(failed == Result<void>(Unexpected("Soubor nelze otevřít.")));
  EXPECT_FALSE(failed == Result<void>(Unexpected("jiný důvod")));

  // An error of another type, as the canvas keeps its reasons.
  struct Reason {
    int code;
    std::string text;
  };
  // The second template argument replaces the default error type, which takes plain text.
  Result<void, Reason> refused = Unexpected(Reason{3, "plno"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, 3);
  EXPECT_EQ(std::move(refused).error().text, "plno");
}

TEST(ResultTest, MoveOnlyValuesAndErrorsMoveThrough) {
  // A unique_ptr can't be copied, so this test compiles only if the result moves its contents at
  // each step used here.
  Result<std::unique_ptr<int>> held = std::make_unique<int>(7);
  ASSERT_TRUE(held);
  *held.value() += 1;
  EXPECT_EQ(**held, 8);
  EXPECT_NE(held->get(), nullptr);

  Result<std::unique_ptr<int>> moved = std::move(held);
  ASSERT_TRUE(moved);
  const std::unique_ptr<int> out = std::move(moved).value();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(*out, 8);
  EXPECT_EQ(*moved, nullptr);  // the value was moved out, the result is still a value

  Result<std::unique_ptr<int>> none = Unexpected("žádná hodnota");
  EXPECT_FALSE(none);
  // value_or is called on an rvalue because handing out a unique_ptr from a result that keeps its
  // own would need a copy.
  EXPECT_EQ(std::move(none).value_or(nullptr), nullptr);

  Result<int, std::unique_ptr<std::string>> refused =
      Unexpected(std::make_unique<std::string>("důvod"));
  ASSERT_FALSE(refused);
  const std::unique_ptr<std::string> reason = std::move(refused).error();
  ASSERT_NE(reason, nullptr);
  EXPECT_EQ(*reason, "důvod");
}

// In every build, a release build too.
TEST(ResultDeathTest, ReadingTheWrongSideStopsTheProgram) {
  const Result<int> value = 1;
  const Result<int> error = Unexpected("chyba");
  const Result<void> done;
  // EXPECT_DEATH runs its statement in a child process and matches the text written to stderr, so
  // the test goes on after each stop.
  EXPECT_DEATH((void)error.value(), "the value of a result that is an error");
  EXPECT_DEATH((void)*error, "the value of a result that is an error");
  EXPECT_DEATH((void)value.error(), "the error of a result that is a value");
  EXPECT_DEATH((void)done.error(), "the error of a result that is a value");
  EXPECT_DEATH(Result<void>(Unexpected("chyba")).value(), "the value of a result that is an error");
}

}  // namespace
}  // namespace kresmar
