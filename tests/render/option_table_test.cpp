#include "render/option_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kresmar {
namespace {

// What a new row can get wrong: a name taken twice (the parser would only
// ever find the first), a row without a reader, a value the shells offer
// that the option itself refuses.
TEST(RenderOptionTable, NamesAreUniqueAndEveryOfferedValueIsTaken) {
  std::set<std::string_view> names;
  for (const OptionRow& row : RenderOptionTable()) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_TRUE(row.name.starts_with("--"));
    EXPECT_TRUE(names.insert(row.name).second) << "twice";
    if (!row.shortName.empty()) {
      EXPECT_TRUE(names.insert(row.shortName).second);
    }
    ASSERT_TRUE(row.read);
    EXPECT_EQ(FindOption(row.name), &row);
    EXPECT_FALSE(row.help.empty() && row.about.empty()) << "nothing for the completions";
    for (const OptionChoice& choice : row.choices) {
      // A value that goes on (SETTING=) is offered as the start of one.
      const std::string value = choice.value.ends_with('=') ? choice.value + "0:1" : choice.value;
      RenderOptions options;
      const Result<void> read = row.read(value, options);
      EXPECT_TRUE(read.has_value()) << value << ": " << read.error_or("");
    }
    for (const OptionConflict& conflict : row.conflicts) {
      EXPECT_NE(FindOption(conflict.other), nullptr) << conflict.other;
    }
  }
  EXPECT_EQ(FindOption("-h"), FindOption("--help"));
  EXPECT_EQ(FindOption("--nothing"), nullptr);
}

}  // namespace
}  // namespace kresmar
