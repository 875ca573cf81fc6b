/*
 * Turns render command lines into parsed options and checks the result field by field, or checks
 * the one-line Czech message that refuses them. Accepted settings are followed further:
 * ApplyOverrides puts them into a Recipe, and StartFromRecipe turns that recipe into the numbers a
 * drawing starts with. This shows that a text typed as an option ends up as the value its box in
 * the window would read. The last tests need no command line: they check the progress line's text
 * and the number of passes after which both counters stand at 0 together, partly against a count
 * made pass by pass.
 */
#include "render/render_options.h"

#include <gtest/gtest.h>

#include <numeric>

#include <random>

#include <cfloat>
#include <string>
#include <vector>

#include "engine/formulas.h"
#include "engine/render_pass.h"

namespace kresmar {
namespace {

// Takes the arguments by value so that a test can write them as a braced list. The result is
// returned by value too, so a reference into it needs a named result, while a chain such as
// Parse(...)->options holds only until the end of its full expression.
Result<ParsedCommandLine> Parse(std::vector<std::string> args) {
  return ParseRenderCommandLine(args);
}

TEST(RenderCommandLine, ReadsEveryOptionAsTheWindowsControlWould) {
  // Both spellings are mixed on purpose, a value after a space and a value after an equals sign. A
  // value may begin with a dash (-500, -12.5,1e3) or be empty (--blue) and still belongs to the
  // option before it.
  const Result<ParsedCommandLine> parsed = Parse({
      "--x-formula",
      "4",
      "--y-formula=5 - mine",
      "--colour-scheme",
      "4",
      "--red",
      "7",
      "--green",
      "200",
      "--blue",
      "",
      "--custom-colours",
      "1",
      "--zoom-x",
      "-500",
      "--zoom-y=0",
      "--centre",
      "-12.5,1e3",
      "--scatter-x",
      "10",
      "--scatter-y",
      "0.5",
      "--increment-1",
      "0.02",
      "--increment-2",
      "-7",
      "--size",
      "800x600.5",
      "--background",
      "#102030",
      "--seed",
      "18446744073709551615",
      "--passes",
      "0",
      "--threads",
      "3",
      "--compression",
      "9",
      "--recipe",
      "in.png",
      "OUT.PnG",
  });
  // On success error_or gives the empty text, so a refusal prints its message here. The assertion
  // also has to come before the first use of the parsed value, which a refused command line does
  // not have.
  ASSERT_EQ(parsed.error_or(""), "");
  ASSERT_EQ(parsed->action, RenderAction::Render);
  const RenderOptions& o = parsed->options;
  EXPECT_EQ(o.output, "OUT.PnG");
  // The extension picks the format without regard to case, while the output path above keeps the
  // letters as typed.
  EXPECT_EQ(o.format, OutputFormat::Png);
  EXPECT_EQ(o.recipePath, "in.png");
  EXPECT_EQ(o.passes, 0u);
  EXPECT_EQ(o.threads, 3u);
  EXPECT_EQ(o.compression, 9);
  const SettingOverrides& s = o.settings;
  // An entry's number stands for its list text; any other text as typed.
  EXPECT_EQ(s.boxes[0], std::string(ListTexts(Catalogue::XFormula)[3]));
  // The text begins with an entry's number but is more than that number, so it stays as typed
  // instead of becoming the list's own text.
  EXPECT_EQ(s.boxes[1], "5 - mine");
  EXPECT_EQ(s.boxes[2], std::string(ListTexts(Catalogue::ColourScheme)[3]));
  EXPECT_EQ(s.boxes[3], std::string(ListTexts(Catalogue::Channel)[6]));
  EXPECT_EQ(s.boxes[4], "200");
  EXPECT_EQ(s.boxes[5], "");
  EXPECT_EQ(s.boxes[6], "10");
  EXPECT_EQ(s.boxes[7], "0.5");
  EXPECT_EQ(s.customColours, true);
  EXPECT_EQ(s.zoomX, -500.0f);
  EXPECT_EQ(s.zoomY, 0.0f);
  ASSERT_TRUE(s.centre.has_value());
  EXPECT_EQ(s.centre->first, -12.5f);
  EXPECT_EQ(s.centre->second, 1000.0f);
  // The increments are still texts at this stage; they become numbers only when the overrides are
  // applied to a recipe.
  EXPECT_EQ(s.increment1, "0.02");
  EXPECT_EQ(s.increment2, "-7");
  ASSERT_TRUE(s.size.has_value());
  EXPECT_EQ(s.size->first, 800.0f);
  EXPECT_EQ(s.size->second, 600.5f);
  // Red is the lowest byte of the colour and blue the highest of the three, the reverse of how
  // #102030 reads. Here that makes 16 + 8192 + 3145728 = 3153936.
  EXPECT_EQ(s.background, 0x10 + 256 * 0x20 + 65536 * 0x30);
  // The largest 64-bit value, 2^64 - 1, so the seed has to be read as an unsigned integer and not
  // by way of a double, which would round it.
  EXPECT_EQ(s.seed, 18446744073709551615u);

  // A number that is not exactly an entry's is a typed text.
  EXPECT_EQ(Parse({"--x-formula", "07", "a.bmp"})->options.settings.boxes[0], "07");
  EXPECT_EQ(Parse({"--colour-scheme", "5", "a.bmp"})->options.settings.boxes[2], "5");
  // A background may also be a plain decimal number. 16777215 is 0xFFFFFF, the largest colour of
  // three bytes; one more is refused in the table of bad usage.
  EXPECT_EQ(Parse({"--background", "16777215", "a.BMP"})->options.format, OutputFormat::Bmp);
  EXPECT_EQ(Parse({"--", "-odd.png"})->options.output, "-odd.png");
}

// A formula or colour scheme text that selects no entry draws (the box's
// value stays as it was), with one warning naming the box and its rule.
TEST(RenderCommandLine, WarnsOfABoxTextThatSelectsNoEntry) {
  // The ranges differ by box: 7 selects a formula but no colour scheme, as the schemes end at 4.
  // The number must be written plainly, so 07 draws a warning, while 4 - mine still selects its
  // entry and gives none.
  const struct {
    std::vector<std::string> args;
    std::string warning;  // part of the one warning, or empty for none
  } cases[] = {
      {{"--x-formula", "hello"}, "text „hello“ pole X algoritmus nevybírá žádnou položku"},
      {{"--x-formula", "9"}, "pole X algoritmus"},
      {{"--x-formula", "07"}, "číslo od 1 do 7): hodnota osy X se nemění."},
      {{"--y-formula", ""}, "pole Y algoritmus"},
      {{"--colour-scheme", "5"}, "pole Algoritmus barev nevybírá žádnou položku"},
      {{"--colour-scheme", "7"}, "číslo od 1 do 4): barva bodů se nemění."},
      {{"--x-formula", "4"}, ""},
      {{"--x-formula", "4 - mine"}, ""},
      {{"--y-formula", "7"}, ""},
      {{"--colour-scheme", "2 - mine"}, ""},
      {{"--red", "9 - x"}, ""},  // a channel's text: a typed value or nothing
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // An output file is added to complete the command line, since one without an output is refused
    // and would not get as far as a warning.
    args.push_back("a.png");
    const Result<ParsedCommandLine> parsed = Parse(args);
    ASSERT_TRUE(parsed.has_value()) << c.args[0] << " " << c.args[1];
    const std::vector<std::string>& warnings = parsed->options.warnings;
    // An empty expectation needs a branch of its own: searching for an empty text succeeds in
    // whatever string is searched, so the check below would accept an unwanted warning.
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty()) << c.args[0] << " " << c.args[1];
    } else {
      ASSERT_EQ(warnings.size(), 1u) << c.args[0] << " " << c.args[1];
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    }
  }
}

// Help and version are looked for among all the arguments before an error is reported, so neither
// the unknown --bogus nor the bad zoom value gets in the way. Help beats version in either order.
// The exception is whatever follows a bare --, which is an output name: there --help is refused
// for its missing extension.
TEST(RenderCommandLine, HelpAndVersionWinOverEverythingElse) {
  EXPECT_EQ(Parse({"--help"})->action, RenderAction::Help);
  EXPECT_EQ(Parse({"--bogus", "-h"})->action, RenderAction::Help);
  EXPECT_EQ(Parse({"--version", "--zoom-x", "x"})->action, RenderAction::Version);
  EXPECT_EQ(Parse({"--version", "--help"})->action, RenderAction::Help);
  EXPECT_EQ(Parse({"a.png", "-v"})->action, RenderAction::Version);
  EXPECT_EQ(Parse({"-v", "-h"})->action, RenderAction::Help);
  EXPECT_EQ(Parse({"--", "--help"}).error_or(""),
            "Výstupní soubor „--help“ musí mít příponu .png, .bmp nebo .svg, nebo formát zadaný "
            "volbou --format.");
  const std::string help = RenderHelpText();
  for (const char* option :
       {"--x-formula",    "--y-formula",      "--colour-scheme", "--red",         "--green",
        "--blue",         "--custom-colours", "--zoom-x",        "--zoom-y",      "--centre",
        "--scatter-x",    "--scatter-y",      "--increment-1",   "--increment-2", "--size",
        "--background",   "--recipe",         "--passes",        "--seed",        "--threads",
        "--verify",       "--strict",         "--quiet",         "--dpi",         "--compression",
        "--print-recipe", "--format",         "--scale",         "--print",       "--join-distance",
        "--pens",         "--pen-width",      "--margin",        "--tolerance",   "--max-overlap",
        "--plot-speed",   "VÝSTUP -",         "-h, --help",      "-v, --version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

TEST(RenderCommandLine, RefusesBadUsageWithAMessageNamingIt) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;  // part of the message
  };
  // Many rows sit just past a limit: zoom 501 where -500 is taken, 1025 threads, a side of 32767.5
  // where 32767 is taken, and 2^64 passes, one more than 64 bits hold. A gamma of 1e-50 is
  // positive but smaller than the smallest float, and is refused as 0 is. In dir.png/picture the
  // dot belongs to the directory, so the file has no extension. Options that exclude one another
  // are refused in either order, as the rows with --verify first and last show.
  const std::vector<Case> cases = {
      {{}, "Chybí výstupní soubor"},
      {{"a.png", "b.png"}, "jen jeden"},
      {{"picture"}, "příponu .png, .bmp nebo .svg"},
      {{"picture.jpg"}, "příponu .png, .bmp nebo .svg"},
      {{"dir.png/picture"}, "příponu"},
      {{"--zoom", "5", "a.png"}, "Neznámá volba --zoom"},
      {{"-x", "a.png"}, "Neznámá volba -x"},
      {{"a.png", "--zoom-x"}, "Volbě --zoom-x chybí hodnota"},
      {{"--zoom-x", "501", "a.png"}, "--zoom-x: „501“"},
      {{"--zoom-y", "1.5", "a.png"}, "--zoom-y"},
      {{"--zoom-y", "", "a.png"}, "--zoom-y"},
      {{"--centre", "320", "a.png"}, "--centre"},
      {{"--size", "640", "a.png"}, "--size"},
      {{"--size", "0x480", "a.png"}, "nejméně 1"},
      {{"--size", "32768x1", "a.png"}, "příliš velký"},
      {{"--size", "1x32767.5", "a.png"}, "příliš velký"},
      {{"--style", "flame", "a.png"}, "--style: „flame“"},
      {{"--supersample", "5", "a.png"}, "--supersample"},
      {{"--supersample", "0", "a.png"}, "--supersample"},
      {{"--gamma", "0", "a.png"}, "--gamma"},
      {{"--gamma", "nan", "a.png"}, "--gamma"},
      {{"--gamma", "1e-50", "a.png"}, "--gamma"},
      {{"--brightness", "-1", "a.png"}, "--brightness"},
      {{"--brightness", "101", "a.png"}, "--brightness"},
      {{"--density", "0", "a.png"}, "--density"},
      {{"--density", "inf", "a.png"}, "--density"},
      {{"--depth", "12", "a.png"}, "--depth"},
      {{"--density", "5", "--passes", "10", "a.png"}, "--passes a --density nelze zadat spolu"},
      {{"--depth", "16", "a.bmp"}, "jen pro výstup PNG"},
      {{"--style", "plain", "--gamma", "2", "a.png"}, "--gamma platí jen s --style density"},
      {{"--style", "plain", "--supersample", "1", "a.png"}, "--supersample platí jen"},
      {{"--background", "16777216", "a.png"}, "--background"},
      {{"--background", "#12345", "a.png"}, "--background"},
      {{"--background", "-1", "a.png"}, "--background"},
      {{"--custom-colours", "yes", "a.png"}, "--custom-colours"},
      {{"--seed", "-1", "a.png"}, "--seed"},
      {{"--passes", "1e6", "a.png"}, "--passes"},
      {{"--passes", "18446744073709551616", "a.png"}, "--passes"},
      {{"--recipe", "", "a.png"}, "--recipe"},
      {{"--dpi", "0", "a.png"}, "--dpi: „0“ nelze použít, čeká se celé číslo od 1 do 100000"},
      {{"--dpi", "100001", "a.png"}, "--dpi"},
      {{"--dpi", "96.5", "a.png"}, "--dpi"},
      {{"--strict=1", "a.png"}, "Volba --strict nemá hodnotu."},
      {{"--verify", ""}, "--verify"},
      {{"--verify", "a.png", "b.png"}, "S volbou --verify se nezadává výstupní soubor"},
      {{"--verify", "a.png", "--seed", "3"}, "Volbu --seed nelze použít s --verify"},
      {{"--passes", "3", "--verify", "a.png"}, "Volbu --passes nelze použít s --verify"},
      {{"--verify", "a.png", "--recipe", "b.png"}, "Volbu --recipe nelze použít s --verify"},
      {{"--verify", "a.png", "--dpi", "72"}, "Volbu --dpi nelze použít s --verify"},
      {{"--print-recipe", "a.png", "--zoom-x", "5"},
       "Volbu --zoom-x nelze použít s --print-recipe"},
      {{"--print-recipe", "a.png", "b.png"}, "S volbou --print-recipe se nezadává výstupní"},
      {{"--print-recipe", "a.png", "--verify", "a.png"},
       "--verify a --print-recipe nelze použít spolu"},
      {{"--print-recipe", "a.png", "--format", "png"},
       "Volbu --format nelze použít s --print-recipe"},
      {{"--format", "jpg", "a.png"}, "--format: „jpg“ nelze použít, čeká se png, bmp nebo svg"},
      {{"--format", "PNG", "-"}, "--format"},
      {{"--format", "bmp", "a.png"},
       "Volba --format neodpovídá příponě výstupního souboru „a.png“"},
      {{"--format", "png", "a.BMP"}, "neodpovídá příponě"},
      {{"-", "-"}, "jen jeden"},
      {{"--threads", "0", "a.png"}, "--threads"},
      {{"--compression", "10", "a.png"},
       "--compression: „10“ nelze použít, čeká se celé číslo od 0 do 9"},
      {{"--compression", "-1", "a.png"}, "--compression"},
      {{"--compression", "fast", "a.png"}, "--compression"},
      {{"--threads", "1025", "a.png"}, "--threads"},
      {{"--threads", "-2", "a.png"}, "--threads"},
      {{"--threads", "all", "a.png"}, "--threads"},
  };
  for (const Case& c : cases) {
    // The brackets keep an empty argument, and one with a blank in it, visible in the failure
    // output.
    std::string line;
    for (const std::string& arg : c.args) line += " [" + arg + "]";
    SCOPED_TRACE(line);
    const Result<ParsedCommandLine> parsed = Parse(c.args);
    // A command line that is wrongly accepted fails here too: error_or then gives an empty text,
    // in which no expected part can be found.
    EXPECT_NE(parsed.error_or("").find(c.expected), std::string::npos) << parsed.error_or("");
    EXPECT_EQ(parsed.error_or("").find('\n'), std::string::npos) << "one line";
  }
  // Beyond the float range the centre saturates, as the window's box does.
  EXPECT_EQ(Parse({"--centre", "1e39,-1e39", "a.png"})->options.settings.centre,
            std::make_pair(FLT_MAX, -FLT_MAX));
  // The largest sizes that fit: the memory is checked when the picture is
  // drawn.
  EXPECT_EQ(Parse({"--size", "32767x2048", "a.png"}).error_or(""), "");
  EXPECT_EQ(Parse({"--size", "32767x32767", "a.png"}).error_or(""), "");
  // The counterpart of the refusals above. The density style has to be named because --gamma and
  // --supersample are refused beside the plain one, and the output has to be a PNG because 16 bits
  // are refused for a BMP.
  const Result<ParsedCommandLine> styled =
      Parse({"--style", "density", "--supersample", "4", "--gamma", "1.8", "--brightness", "3",
             "--density", "0.5", "--depth", "16", "a.png"});
  ASSERT_EQ(styled.error_or(""), "");
  EXPECT_EQ(styled->options.style.density, true);
  EXPECT_EQ(styled->options.style.supersample, 4);
  EXPECT_EQ(styled->options.style.gamma, 1.8f);
  EXPECT_EQ(styled->options.style.brightness, 3.0f);
  EXPECT_EQ(styled->options.style.perPixel, 0.5f);
  EXPECT_EQ(styled->options.style.depth, 16);
}

// The scatter, the counters' steps and the centre read as their boxes in
// the window read the same texts.
TEST(RenderCommandLine, ReadsTextBoxOptionsByTheBoxesRules) {
  // The number column holds for the scatter, the increment and the centre alike. Reading stops at
  // the first character that does not fit, so 5abc gives 5, but blanks are passed over, so 1 2
  // gives 12. &H marks hexadecimal and &O octal: &O17 is 8 + 7 = 15. A comma is no decimal point,
  // a text without a number reads as 0, and a number too large becomes the largest float.
  const struct {
    std::string text;
    float number;  // what the box reads
  } cases[] = {
      {" 5", 5},  {"&H10", 16}, {"5abc", 5},  {"1 2", 12},   {"abc", 0},         {"", 0},
      {"nan", 0}, {"0,8", 0},   {"-&H10", 0}, {"1e3", 1000}, {"1e999", FLT_MAX}, {"&O17", 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The same text goes in by both spellings, and after an equals sign even the empty one is a
    // value. For 0,8 the centre becomes \" 7 ,0,8\", which has to be split at its first comma:
    // split at the last one, the second coordinate would read 8 and not 0.
    const Result<ParsedCommandLine> parsed = Parse(
        {"--scatter-x", c.text, "--increment-1=" + c.text, "--centre", " 7 ," + c.text, "a.png"});
    ASSERT_EQ(parsed.error_or(""), "");
    const SettingOverrides& s = parsed->options.settings;
    // The boxes keep the text as typed; the engine reads it.
    EXPECT_EQ(s.boxes[6], c.text);
    EXPECT_EQ(s.increment1, c.text);
    ASSERT_TRUE(s.centre.has_value());
    EXPECT_EQ(s.centre->first, 7.0f);
    EXPECT_EQ(s.centre->second, c.number);
    // The text is followed through to the drawing. ApplyOverrides stores it in the recipe and
    // reads the increment, then StartFromRecipe reads the scatter box into deviationX. The params
    // and state are filled by the same call but not looked at here.
    Recipe recipe = DefaultRecipe();
    ApplyOverrides(s, recipe);
    DrawingParams params;
    RenderState state;
    PassInputs inputs;
    StartFromRecipe(recipe, params, state, inputs);
    EXPECT_EQ(inputs.deviationX, c.number);
    EXPECT_EQ(recipe.increment1, c.number);
  }
}

// Given twice, an option takes the last value, as GNU tools do; --animate
// adds a setting each time.
TEST(RenderCommandLine, AnOptionGivenAgainTakesTheLastValue) {
  // The repeated options change their spelling between the two uses, --zoom-x=5 and then --zoom-x
  // -6, so the last value has to win whichever way it is written. A switch such as --quiet simply
  // stays on.
  const Result<ParsedCommandLine> parsed =
      Parse({"--size",      "320x200", "--zoom-x=5",  "--style", "density",       "--quiet",
             "--size",      "640x480", "--zoom-x",    "-6",      "--style=plain", "--quiet",
             "--x-formula", "1",       "--x-formula", "mine",    "--seed",        "3",
             "--seed",      "4",       "a.png"});
  ASSERT_EQ(parsed.error_or(""), "");
  const RenderOptions& o = parsed->options;
  EXPECT_EQ(o.settings.size, std::make_pair(640.0f, 480.0f));
  EXPECT_EQ(o.settings.zoomX, -6.0f);
  EXPECT_EQ(o.style.density, false);
  EXPECT_TRUE(o.quiet);
  EXPECT_EQ(o.settings.boxes[0], "mine");
  EXPECT_EQ(o.settings.seed, 4u);
  // A later value that does not read is refused, not passed over.
  EXPECT_NE(Parse({"--size", "640x480", "--size", "0x1", "a.png"}).error_or("").find("nejméně 1"),
            std::string::npos);
  // The last --verify is the picture checked.
  EXPECT_EQ(Parse({"--verify", "a.png", "--verify", "b.png"})->options.verifyPath, "b.png");

  const Result<ParsedCommandLine> swept =
      Parse({"--animate", "start-c2=0:360", "--animate", "zoom-x=1:9", "--frames", "5", "--frames",
             "7", "f.mp4"});
  ASSERT_EQ(swept.error_or(""), "");
  // The sweeps keep the order in which they were given, with their first and last values, while
  // the repeated --frames beside them is replaced by the later one.
  EXPECT_EQ(swept->options.animation.sweeps, (std::vector<Sweep>{{AnimatedSetting::StartC2, 0, 360},
                                                                 {AnimatedSetting::ZoomX, 1, 9}}));
  EXPECT_EQ(swept->options.animation.frames, 7u);
}

TEST(RenderCommandLine, ReadsTheChecksAndTheOutputsOptions) {
  // The action does not depend on where --verify stands among the switches. Its value is the
  // picture to check, so no output file is needed, and the blank in the path is kept.
  const Result<ParsedCommandLine> verify =
      Parse({"--quiet", "--verify", "pic ture.png", "--strict"});
  ASSERT_EQ(verify.error_or(""), "");
  EXPECT_EQ(verify->action, RenderAction::Verify);
  EXPECT_EQ(verify->options.verifyPath, "pic ture.png");
  EXPECT_TRUE(verify->options.quiet);
  EXPECT_TRUE(verify->options.strict);

  const Result<ParsedCommandLine> render = Parse({"--dpi=300", "a.png"});
  ASSERT_EQ(render.error_or(""), "");
  EXPECT_EQ(render->action, RenderAction::Render);
  EXPECT_EQ(render->options.dpi, 300);
  EXPECT_FALSE(render->options.quiet);
  EXPECT_FALSE(render->options.strict);
  // An unset resolution stays distinct from a chosen one, so code that uses it has to handle the
  // missing value.
  EXPECT_EQ(Parse({"a.png"})->options.dpi, std::nullopt);

  const Result<ParsedCommandLine> print = Parse({"--print-recipe", "recept.txt"});
  ASSERT_EQ(print.error_or(""), "");
  EXPECT_EQ(print->action, RenderAction::PrintRecipe);
  EXPECT_EQ(print->options.printPath, "recept.txt");

  // Standard output takes PNG unless --format says otherwise, and --format
  // names the format of a file whose extension does not.
  const struct {
    // An explicit format supplies what the name leaves open: a bare dash, no extension, or an
    // unknown one such as .dat. Where the extension is known, the two must agree, without regard
    // to case. A dash after -- still means standard output, unlike the options, which lose their
    // meaning there.
    std::vector<std::string> args;
    std::string output;
    OutputFormat format;
  } outputs[] = {
      {{"-"}, "-", OutputFormat::Png},
      {{"--format", "bmp", "-"}, "-", OutputFormat::Bmp},
      {{"--format=png", "-"}, "-", OutputFormat::Png},
      {{"--format=bmp", "obrazek"}, "obrazek", OutputFormat::Bmp},
      {{"--format=png", "obrazek.dat"}, "obrazek.dat", OutputFormat::Png},
      {{"--format=bmp", "a.Bmp"}, "a.Bmp", OutputFormat::Bmp},
      {{"--", "-"}, "-", OutputFormat::Png},
  };
  for (const auto& c : outputs) {
    const Result<ParsedCommandLine> parsed = Parse(c.args);
    ASSERT_EQ(parsed.error_or(""), "") << c.output;
    EXPECT_EQ(parsed->options.output, c.output);
    EXPECT_EQ(parsed->options.format, c.format) << c.output;
  }
}

TEST(RenderCommandLine, OverridesGoIntoTheRecipeAsTheWindowWouldHoldThem) {
  Recipe recipe = DefaultRecipe();
  recipe.seed = 77;
  recipe.startDraws = 5;
  // Without --seed the recipe keeps its seed and the count of numbers already drawn. The automatic
  // centre is half the size with the fraction dropped: 1001 / 2 = 500.5 gives 500, and 99 / 2 =
  // 49.5 gives 49, where rounding to even would give 50.
  ApplyOverrides(Parse({"--size", "1001x99", "a.png"})->options.settings, recipe);
  // The automatic centre follows the size.
  EXPECT_EQ(recipe.centreX, 500.0f);
  EXPECT_EQ(recipe.centreY, 49.0f);
  EXPECT_FALSE(recipe.manualCentre);
  EXPECT_EQ(recipe.seed, 77u);
  EXPECT_EQ(recipe.startDraws, 5u);

  // Applied on top of the recipe changed above. A given centre makes it manual, so the 10x10 size
  // in the same call does not move it to the middle.
  ApplyOverrides(
      Parse({"--centre", "1,2", "--increment-1", "1e-3", "--seed", "9", "--size", "10x10", "a.png"})
          ->options.settings,
      recipe);
  EXPECT_TRUE(recipe.manualCentre);
  EXPECT_EQ(recipe.centreX, 1.0f);
  EXPECT_EQ(recipe.centreY, 2.0f);
  // A typed step sets three fields that belong together: the text, a multiplier of 1 and the
  // increment as a number. The second counter was not mentioned, so its increment stays at 0.8.
  EXPECT_EQ(recipe.counter1StepText, "1e-3");
  EXPECT_EQ(recipe.counter1Multiplier, 1.0f);
  EXPECT_EQ(recipe.increment1, 0.001f);
  EXPECT_EQ(recipe.increment2, 0.8f);
  EXPECT_EQ(recipe.seed, 9u);
  // The draw count says how many of the seed's numbers to skip before drawing. It goes back to 0
  // with a new seed, which would otherwise start somewhere inside its own sequence.
  EXPECT_EQ(recipe.startDraws, 0u);
  // The result is a recipe the reader takes.
  EXPECT_TRUE(ReadRecipe(WriteRecipe(recipe)).has_value());

  // A manual centre stays when only the size changes.
  ApplyOverrides(Parse({"--size", "640x480", "a.png"})->options.settings, recipe);
  EXPECT_EQ(recipe.centreX, 1.0f);
}

TEST(ProgressLine, ShowsTheShareAndTheTimeLeftFromTheStart) {
  const std::string empty(40, '.');
  // The bar fills 40 places in proportion, rounded down: a third is 13.3, so 13. The time left is
  // the elapsed time multiplied by the passes left and divided by those done: 1.5 s for 1 of 4
  // gives 4.5 s, shown as 0:05. With nothing done there is no speed to go by, hence the question
  // mark. For 1 of 1001 in an hour, 1000 hours are left, which is 41.7 days and shown as 41.
  const struct {
    std::uint64_t done, total;
    double elapsed;
    std::string line;
  } cases[] = {
      {0, 100, 5, "[" + empty + "]   0 % zbývá ?"},
      {1, 4, 1.5, "[" + std::string(10, '#') + std::string(30, '.') + "]  25 % zbývá 0:05"},
      {50, 100, 61, "[" + std::string(20, '#') + std::string(20, '.') + "]  50 % zbývá 1:01"},
      {1, 3, 3600, "[" + std::string(13, '#') + std::string(27, '.') + "]  33 % zbývá 2:00:00"},
      {100, 100, 9, "[" + std::string(40, '#') + "] 100 % zbývá 0:00"},
      // Beyond 99 hours in days; a recipe of 2^63 passes at today's speed.
      {1, 1001, 3600, "[" + empty + "]   0 % zbývá 41 dní"},
      {100'000'000, 9'223'372'036'854'775'808u, 1, "[" + empty + "]   0 % zbývá 1067519 dní"},
      {1, UINT64_MAX, 1e9, "[" + empty + "]   0 % zbývá přes bilion dní"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressLine(c.done, c.total, c.elapsed), c.line) << c.done << " of " << c.total;
  }
}

// The cycle against the counters stepped pass by pass until both are at 0.
TEST(CycleLength, AgreesWithTheCountersSteppedPassByPass) {
  // Counts the passes until a counter that starts at 0 is at 0 again. The test comes after the
  // step, so an increment of 0 gives 1 and not 0. A step of 0.001 takes 360000 passes, which the
  // cap leaves room for; a counter not back by then counts as one that does not return.
  const auto stepped = [](float increment) -> std::optional<std::uint64_t> {
    float counter = 0;
    for (std::uint64_t pass = 1; pass <= 360'001; ++pass) {
      counter = AdvanceCounter(counter, increment);
      if (counter == 0.0f) return pass;
    }
    return std::nullopt;
  };
  // Chosen for the edges: steps around half a thousandth, where a small change decides whether the
  // counter moves at all, whole turns in both directions, and the extremes of float.
  std::vector<float> increments = {0,           0.001f,    -0.001f, 0.0004f,  0.0005f,  0.0015f,
                                   0.8f,        -0.8f,     7,       359.999f, 360,      -360,
                                   720.0005f,   1e-30f,    -1e-30f, FLT_MAX,  -FLT_MAX, FLT_MIN,
                                   0.33333334f, 179.9995f, 0.0025f, 12.345f,  -0.0005f};
  const auto c2 = stepped(0.8f);  // C2's own period beside the first's
  ASSERT_TRUE(c2.has_value());
  // The fixed seed makes the 40 extra increments the same on each run with a given standard
  // library, so a failure can be repeated.
  std::mt19937 random(27);
  std::uniform_real_distribution<float> anyIncrement(-400, 400);
  for (int i = 0; i < 40; ++i) increments.push_back(anyIncrement(random));
  for (const float increment : increments) {
    const auto period = stepped(increment);
    // Both counters are at 0 on the common multiples of their periods, first on the least one. An
    // increment of 7 has period 52 and 0.8 has 450, so the cycle is 52 * 450 / 2 = 11700. If the
    // first counter does not return, there is no cycle.
    const auto expected =
        period ? std::optional<std::uint64_t>(std::lcm(*period, *c2)) : std::nullopt;
    // The largest 64-bit value serves as the limit, so a missing result can come only from the
    // counters and not from the cut-off.
    EXPECT_EQ(CycleLength(increment, 0.8f, ~std::uint64_t{0}), expected) << increment;
  }
}

// A counter that reaches or passes 360 goes to 0 and does not carry the rest over: with 7, the
// step from 357 would reach 364 but lands on 0, not on 4. That is why the periods are whole
// numbers of passes rounded up, such as 51429 for 0.007, where 360 / 0.007 is 51428.6.
TEST(CycleLength, IsWhenBothCountersAreBackAtZeroOnTheSamePass) {
  EXPECT_EQ(CycleLength(0.01f, 0.8f, kCycleLimit), 36000u);  // the defaults
  // C1 with 7: 7, 14, ..., 357, then 0 on pass 52; C2 with 0.8 every 450.
  EXPECT_EQ(CycleLength(7, 0.8f, kCycleLimit), 11700u);
  // Counters that never leave 0, or drop back to it at once.
  EXPECT_EQ(CycleLength(0, 0.0004f, kCycleLimit), 1u);
  EXPECT_EQ(CycleLength(360, FLT_MAX, kCycleLimit), 1u);
  // Backwards: 359.99, 359.98, ..., 0.01, 0.
  EXPECT_EQ(CycleLength(-0.01f, 0.8f, kCycleLimit), 36000u);
  EXPECT_EQ(CycleLength(0.001f, 0.8f, kCycleLimit), 360000u);
  // One pass short of the cycle of 360000, so there is no result, although the same counters have
  // one under the larger limit above.
  EXPECT_EQ(CycleLength(0.001f, 0.8f, 359999), std::nullopt);
  // 360000 and 51429 passes: together only after 6171480000.
  EXPECT_EQ(CycleLength(0.001f, 0.007f, kCycleLimit), std::nullopt);
  // The limit itself is still allowed. The periods 360000 and 51429 share only the factor 3, which
  // gives 120000 * 51429 = 6171480000, more than 32 bits can hold.
  EXPECT_EQ(CycleLength(0.001f, 0.007f, 6171480000), 6171480000u);
}

}  // namespace
}  // namespace kresmar
