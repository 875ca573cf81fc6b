// --help, the manual page and the shells' completions against the option
// table: every option in each, with its value and the values it offers.
// The manual page and the completions are the files the build wrote for
// the package.
#include "render/option_docs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "render/option_table.h"
#include "render/render_options.h"

namespace kresmar {
namespace {

// Compares generated text with the rows of RenderOptionTable(): the string from RenderHelpText(),
// and the roff page and shell scripts read from this directory. The help and manual tests search
// the text itself. The completion tests run real shells through Output() and compare the printed
// lines with what each row calls for. Paths and completion words pass through ShellQuoted(), and a
// script that is itself an argument is quoted once more as a whole. The groff, fish and zsh checks
// are skipped where Installed() finds no such program.
const std::string kDocs = KRESMAR_RENDER_DOCS_DIR;

// Binary mode keeps the bytes as they are on disk, since the manual page is compared whole. A file
// that won't open records a failure and yields an empty string, so the caller still runs on.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) {
    // Blank parts are dropped, so a bash script that offers nothing, for which printf still prints
    // one bare newline, gives an empty vector and not one empty offer.
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Standard output of a shell command; empty when the command fails.
std::string Output(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  // Here *status keeps the caller's value. Callers start it at -1, so a command that never ran
  // does not look like one that succeeded.
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // The pipe is read to its end first, so the command is not cut off while still writing. pclose
  // then waits for it and gives a wait status, not a bare exit code; 0 still means a normal exit
  // with 0.
  const int code = pclose(pipe);
  if (status != nullptr) *status = code;
  return out;
}

bool Installed(const std::string& shell) {
  // command -v is built into the shell that popen starts, and it fails when the name cannot be
  // found.
  int status = -1;
  Output("command -v " + shell + " >/dev/null 2>&1", &status);
  return status == 0;
}

// A row without choices gives an empty vector, which the completion tests read as "nothing may be
// offered".
std::vector<std::string> ChoicesOf(const OptionRow& row) {
  std::vector<std::string> values;
  for (const OptionChoice& choice : row.choices) values.push_back(choice.value);
  return values;
}

// Rebuilds the start of a row's line in the help. A short name -a, name --all and value N give
// "-a, --all N" after two spaces; a helpLabel replaces all of that.
std::string Label(const OptionRow& row) {
  if (!row.helpLabel.empty()) return "  " + row.helpLabel;
  std::string label = "  ";
  if (!row.shortName.empty()) label += std::string(row.shortName) + ", ";
  label += row.name;
  if (!row.value.empty()) label += " " + row.value;
  return label;
}

TEST(RenderHelp, ListsEveryOptionOfTheTableWithItsTextInItsGroup) {
  const std::string help = RenderHelpText();
  const std::string column(24, ' ');
  // Where the row before was found. Each search starts there and never goes back, so a row printed
  // out of the table's order is not found.
  std::size_t groupAt = 0;
  OptionGroup group = RenderOptionTable().front().group;
  for (const OptionRow& row : RenderOptionTable()) {
    SCOPED_TRACE(std::string(row.name));
    const std::string label = Label(row);
    // The rows follow each other in the table's order, each group's after
    // its title.
    std::size_t at = help.find("\n" + label + "\n", groupAt);
    // The first search wants the label alone on its line, with the text below it; this one takes
    // text on the same line. The newline or space after the label keeps --red from matching
    // --red-line.
    if (!row.help.empty() && at == std::string::npos) at = help.find("\n" + label + " ", groupAt);
    ASSERT_NE(at, std::string::npos);
    if (row.group != group) {
      group = row.group;
      for (const OptionGroupText& text : RenderOptionGroups()) {
        if (text.group == group && !text.title.empty()) {
          // rfind looks backwards from the row, so the title must stand somewhere above it, on a
          // line of its own.
          EXPECT_NE(help.rfind("\n" + text.title + "\n", at), std::string::npos);
        }
      }
    }
    groupAt = at;
    // The text starts in its column, or below a name too long for it.
    std::string lines;
    const std::vector<std::string> parts = Split(row.help, '\n');
    for (std::size_t i = 0; i < parts.size(); ++i) {
      // The first line follows the label or its padding, so only the lines after it carry the 24
      // spaces.
      lines += (i == 0 ? "" : column) + parts[i] + "\n";
    }
    const std::size_t textAt = at + 1 + label.size();
    const std::size_t end = help.find(lines, textAt);
    ASSERT_NE(end, std::string::npos);
    // The widest gap is a newline and 24 spaces, 25 characters, when the text begins below a long
    // label. A row without help searches for an empty string, which is found at textAt at once.
    EXPECT_LE(end, textAt + column.size() + 1);
  }
  // Nothing beside the table lists an option.
  std::size_t listed = 0;
  // Each true adds 1. Continuation lines begin with 24 spaces, so a dash in their text is not
  // counted.
  for (const std::string& line : Split(help, '\n')) listed += line.starts_with("  -");
  EXPECT_EQ(listed, RenderOptionTable().size());
}

TEST(RenderManPage, DescribesEveryOptionOfTheTableAndIsCleanRoff) {
  const std::string page = ReadText(kDocs + "/kresmar-render.1");
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.find("@OPTIONS@"), std::string::npos);
  EXPECT_NE(page.find(".SH EXIT STATUS"), std::string::npos);  // the prose stays
  // The page is the one the table writes from the page in the sources.
  EXPECT_EQ(page, ManPageWithOptions(ReadText(KRESMAR_MAN_PAGE_IN)));
  const std::vector<std::string> lines = Split(page, '\n');
  std::size_t headings = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    // Other .TP entries, whose next line does not open with a bold dash, are passed over.
    if (lines[i] != ".TP" || !lines[i + 1].starts_with("\\fB\\-")) continue;
    // Each long name of the heading, as in "\fB\-\-red\fR \fITEXT\fR, \fB\-\-green\fR ...".
    for (std::size_t at = lines[i + 1].find("\\fB\\-\\-"); at != std::string::npos;
         at = lines[i + 1].find("\\fB\\-\\-", at + 1)) {
      ++headings;
    }
  }
  EXPECT_EQ(headings, RenderOptionTable().size());
  for (const OptionRow& row : RenderOptionTable()) {
    std::string roff = "\\fB";
    // Roff writes a dash as \-, so --style is sought as \fB\-\-style\fR. The closing \fR keeps a
    // longer name from standing in for a shorter one.
    for (const char c : row.name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find(roff + "\\fR"), std::string::npos) << row.name;
  }
  // Skipping leaves the test here, so the checks of the text above run without groff too.
  if (!Installed("groff")) GTEST_SKIP() << "groff is not installed";
  int status = -1;
  // -z suppresses the formatted page and -ww turns on all warnings, so whatever arrives through
  // 2>&1 is a complaint.
  const std::string warnings =
      Output("groff -man -ww -z " + ShellQuoted(kDocs + "/kresmar-render.1") + " 2>&1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(warnings, "");
}

// What bash offers for the words after "kresmar-render".
std::vector<std::string> BashOffers(const std::vector<std::string>& words,
                                    const std::string& folder) {
  std::string array = "kresmar-render";
  for (const std::string& word : words) array += " " + ShellQuoted(word);
  // COMP_WORDS[0] is the program and COMP_CWORD the last index, so the words --style and "" ask
  // for completion of the empty word at index 2.
  const std::string script = "source " + ShellQuoted(kDocs + "/kresmar-render") + "; COMP_WORDS=(" +
                             array +
                             "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1));"
                             " _kresmar_render 2>/dev/null; printf '%s\\n' \"${COMPREPLY[@]}\"";
  // The shell starts inside the folder, because file names are completed relative to the current
  // directory.
  return Split(Output("cd " + ShellQuoted(folder) + " && bash -c " + ShellQuoted(script)), '\n');
}

// What fish offers for a command line, without the descriptions.
std::vector<std::string> FishOffers(const std::string& line, const std::string& folder) {
  const std::string script = "source " + ShellQuoted(kDocs + "/kresmar-render.fish") +
                             "; complete -C " + ShellQuoted(line);
  std::vector<std::string> values;
  for (const std::string& offer :
       Split(Output("cd " + ShellQuoted(folder) + " && fish -c " + ShellQuoted(script)), '\n')) {
    // An offer is a value, a tab and a description. Without a tab, find gives npos and substr
    // keeps the whole line.
    values.push_back(offer.substr(0, offer.find('\t')));
  }
  return values;
}

class RenderCompletion : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() /
        ("kresmar-completion-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Two runs can arrive at the same folder name, so whatever an interrupted one left is cleared
    // first.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // shell looks for it.
    std::ofstream(folder_ / "obrazek.png") << "x";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

// For each option, what follows it: its choices, a file's name, or nothing
// for a value only the user knows; and the options' names themselves.
TEST_F(RenderCompletion, BashOffersTheTablesOptionsAndValues) {
  // Filled in the table's order, a short name right after its long one. It is compared as a
  // vector, so the script must offer the names in that order.
  std::vector<std::string> names;
  for (const OptionRow& row : RenderOptionTable()) {
    names.emplace_back(row.name);
    if (!row.shortName.empty()) names.emplace_back(row.shortName);
    // Comes after the names are recorded, so options without a value still count in the list
    // below.
    if (row.value.empty()) continue;
    SCOPED_TRACE(std::string(row.name));
    const std::vector<std::string> expected =
        row.kind == OptionValue::File ? std::vector<std::string>{"obrazek.png"} : ChoicesOf(row);
    EXPECT_EQ(BashOffers({std::string(row.name), ""}, folder_), expected);
    // --option=value comes to the function as the option, = and the value.
    EXPECT_EQ(BashOffers({std::string(row.name), "=", ""}, folder_), expected);
  }
  EXPECT_EQ(BashOffers({"-"}, folder_), names);
  EXPECT_EQ(BashOffers({"--sty"}, folder_), (std::vector<std::string>{"--style"}));
  EXPECT_EQ(BashOffers({"--animate", "start"}, folder_),
            (std::vector<std::string>{"start-c1=", "start-c2="}));
  EXPECT_EQ(BashOffers({"--x-formula", "7"}, folder_), (std::vector<std::string>{"7"}));
  // The word after --quiet is completed as a file name, not as a value of the option.
  EXPECT_EQ(BashOffers({"--quiet", "obr"}, folder_), (std::vector<std::string>{"obrazek.png"}));
}

TEST_F(RenderCompletion, FishOffersTheTablesOptionsAndValues) {
  if (!Installed("fish")) GTEST_SKIP() << "fish is not installed";
  // Only long names are gathered, because the line completed below already begins with two dashes.
  // As sets, the order of the offers does not matter.
  std::set<std::string> names;
  for (const OptionRow& row : RenderOptionTable()) {
    names.emplace(row.name);
    if (row.value.empty()) continue;
    SCOPED_TRACE(std::string(row.name));
    const std::vector<std::string> expected =
        row.kind == OptionValue::File ? std::vector<std::string>{"obrazek.png"} : ChoicesOf(row);
    // The space at the end starts a new word; without it fish would complete the option's own
    // name.
    const std::vector<std::string> offered =
        FishOffers("kresmar-render " + std::string(row.name) + " ", folder_);
    EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()),
              std::set<std::string>(expected.begin(), expected.end()));
  }
  const std::vector<std::string> offered = FishOffers("kresmar-render --", folder_);
  EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), names);
  // In the --option=value form fish offers the whole word, option included.
  EXPECT_EQ(FishOffers("kresmar-render --animate=start", folder_),
            (std::vector<std::string>{"--animate=start-c1=", "--animate=start-c2="}));
}

// zsh's completion system cannot be driven without a terminal: the script
// must read, be taken by compinit for the program, and name every option.
TEST_F(RenderCompletion, ZshTakesTheScriptForTheProgramWithEveryOption) {
  if (!Installed("zsh")) GTEST_SKIP() << "zsh is not installed";
  int status = -1;
  // With -n zsh parses the script without running it.
  Output("zsh -n " + ShellQuoted(kDocs + "/_kresmar-render") + " 2>&1", &status);
  EXPECT_EQ(status, 0);
  // _comps maps a command to the function that completes it. The folder goes first in fpath so
  // that this script is found before an installed one.
  const std::string load =
      "fpath=(" + ShellQuoted(kDocs) + " $fpath); autoload -U compinit; compinit -u -D -d " +
      ShellQuoted((folder_ / "zcompdump").string()) + "; print -r -- $_comps[kresmar-render]";
  EXPECT_EQ(Output("cd " + ShellQuoted(folder_.string()) + " && zsh -f -c " + ShellQuoted(load)),
            "_kresmar-render\n");
  const std::string script = ReadText(kDocs + "/_kresmar-render");
  for (const OptionRow& row : RenderOptionTable()) {
    // A repeatable option with a value gives *--name=[ and a plain one --name[.
    const std::string described = std::string(row.repeats ? "*" : "") + std::string(row.name) +
                                  (row.value.empty() ? "[" : "=[");
    // Without a short name the opening quote is part of the search, so a row that does not repeat
    // fails if the script has a star before its name. With one, only the pair in braces is sought.
    const std::string named = row.shortName.empty() ? "'" + described
                                                    : "{" + std::string(row.shortName) + "," +
                                                          std::string(row.name) + "}";
    EXPECT_NE(script.find(named), std::string::npos) << row.name;
  }
}

}  // namespace
}  // namespace kresmar
