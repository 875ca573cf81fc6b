// The frames of an animation as recipes, its options and its lines in a
// recipe.
#include "render/animation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/drawing_params.h"
#include "engine/recipe.h"
#include "render/render_options.h"

namespace kresmar {
namespace {

// Checks an animation from its text to its frames: a sweep such as "start-c2=0:360" is read,
// stepped frame by frame, put into a recipe, and written to and read back from lines that follow
// the recipe's own. Later tests cover the file names of frames, the command line, and the choice
// between its animation and the recipe's. Parsers here return a value or an error text, so many
// checks use `error_or("")`, which is empty on success and puts the message into the failure
// output. The tests share no state; each builds its own recipe or animation.
TEST(AnimationSweep, ReadsEverySettingAndRefusesWhatNoSweepCanBe) {
  // The ends 0.5 and 100 must be allowed for every setting in the list, since one text is tried on
  // each name. "1e2" also shows that a number may have an exponent.
  for (const auto& [setting, name] : AnimatedSettingNames()) {
    EXPECT_EQ(ReadSweep(std::string(name) + "=0.5:1e2"), (Sweep{setting, 0.5, 100})) << name;
  }
  // Refused here are missing parts, an unknown name, capitals, numbers that are not finite, a
  // third number, a decimal comma, a space after the equals sign, and ends out of range. A zoom of
  // 501 or -501 is one past its limit of 500 either way, and passes may be neither negative nor as
  // large as 1e300.
  const std::vector<std::string> refused = {
      "",
      "start-c2",
      "start-c2=0",
      "start-c2=:360",
      "start-c2=0:",
      "start-c2 0:360",
      "=0:360",
      "zoom=1:2",
      "START-C2=0:1",
      "start-c2=0:inf",
      "start-c2=nan:1",
      "start-c2=0:1:2",
      "start-c2=0,1:2",
      "zoom-x=0:501",
      "zoom-y=-501:0",
      "passes=-1:10",
      "passes=0:1e300",
      "start-c2= 0:360",
  };
  for (const std::string& text : refused) {
    EXPECT_FALSE(ReadSweep(text).has_value()) << text;
  }
}

TEST(AnimationSweep, StepsEquallyAndALoopEndsWhereTheFirstFrameBegins) {
  // The way is 360 long. Five plain frames have four steps between them, 360 / 4 = 90, while a
  // loop has five, 360 / 5 = 72. The loop's frame 4 is thus at 298, and one more step closes the
  // circle without showing the same angle twice.
  const Sweep sweep{AnimatedSetting::StartC2, 10, 370};
  Animation plain{{sweep}, 5, false, Easing::Linear};
  Animation loop{{sweep}, 5, true, Easing::Linear};
  for (std::uint32_t k = 0; k <= 4; ++k) {
    EXPECT_EQ(SweepValueAt(sweep, plain, k), 10 + 90.0 * k) << k;
    EXPECT_EQ(SweepValueAt(sweep, loop, k), 10 + 72.0 * k) << k;
  }
  // The frame after a loop's last is at the end of the way.
  EXPECT_EQ(SweepValueAt(sweep, loop, 5), 370);
  // Ends exact even where the step is not.
  const Sweep tenths{AnimatedSetting::Increment1, 0.1, 0.3};
  // The comparison is exact on purpose: adding six rounded steps of 0.2 / 6 to 0.1 need not give
  // the same double as 0.3.
  EXPECT_EQ(SweepValueAt(tenths, Animation{{tenths}, 7, false, Easing::Linear}, 6), 0.3);
  // A single frame has no step to divide the way by, and it takes the start of the sweep.
  EXPECT_EQ(SweepValueAt(tenths, Animation{{tenths}, 1, false, Easing::Linear}, 0), 0.1);

  // Sine easing: the same ends, slow at both, half way in the middle, and
  // the way back mirrors the way out.
  Animation eased{{sweep}, 9, false, Easing::Sine};
  EXPECT_EQ(SweepValueAt(sweep, eased, 0), 10);
  EXPECT_EQ(SweepValueAt(sweep, eased, 8), 370);
  // Frame 4 of 0 to 8 is the middle, 10 + 360 / 2 = 190. A small tolerance leaves room for
  // rounding in the easing, while the two ends above must be exact.
  EXPECT_NEAR(SweepValueAt(sweep, eased, 4), 190, 1e-9);
  // A linear step would be 360 / 8 = 45; the first eased step has to be less than half of that.
  EXPECT_LT(SweepValueAt(sweep, eased, 1) - 10, 45.0 / 2);
  for (std::uint32_t k = 0; k <= 8; ++k) {
    // The distance covered by frame k equals the distance still to go at frame 8 - k.
    EXPECT_NEAR(SweepValueAt(sweep, eased, k) - 10, 370 - SweepValueAt(sweep, eased, 8 - k), 1e-9);
  }
}

// Every swept value lands in the recipe as the recipe holds that setting,
// and the recipe reads back: a value the recipe would refuse (a zoom that
// is not whole, a counter at 360) never gets into a frame.
TEST(AnimationSweep, PutsEachSettingIntoARecipeThatReadsBack) {
  struct Case {
    AnimatedSetting setting;
    double value;
    std::function<void(const Recipe&)> check;
  };
  // Values chosen for their edges. Zoom goes to the nearest whole number: -499.6 gives -500, and
  // 2.5 gives 2, not 3. Start angles wrap into 0 up to but not including 360: 725 - 720 = 5 and
  // -90 + 360 = 270. 359.999999999 is below 360 as a double but becomes 360 in single precision,
  // so it must end as 0. Scatter is held as text, written without an exponent.
  const std::vector<Case> cases = {
      {AnimatedSetting::Increment1, 0.0013,
       [](const Recipe& r) {
         // An increment is held three ways, as a number, a step text and a multiplier, and a sweep
         // has to set them together.
         EXPECT_EQ(r.increment1, 0.0013f);
         EXPECT_EQ(r.counter1StepText, "0.0013");
         EXPECT_EQ(r.counter1Multiplier, 1.0f);
       }},
      {AnimatedSetting::Increment2, -2.5,
       [](const Recipe& r) {
         EXPECT_EQ(r.increment2, -2.5f);
         EXPECT_EQ(r.counter2StepText, "-2.5");
       }},
      {AnimatedSetting::ZoomX, 2.5, [](const Recipe& r) { EXPECT_EQ(r.zoomX, 2.0f); }},
      {AnimatedSetting::ZoomY, -499.6, [](const Recipe& r) { EXPECT_EQ(r.zoomY, -500.0f); }},
      {AnimatedSetting::CentreX, 12.25,
       [](const Recipe& r) {
         // Sweeping one coordinate turns the manual centre on, so the other must keep the value it
         // had, or the figure would jump.
         EXPECT_TRUE(r.manualCentre);
         EXPECT_EQ(r.centreX, 12.25f);
         EXPECT_EQ(r.centreY, 240.0f);  // the automatic centre it had
       }},
      {AnimatedSetting::CentreY, -1e6, [](const Recipe& r) { EXPECT_EQ(r.centreY, -1e6f); }},
      {AnimatedSetting::ScatterX, 0.1, [](const Recipe& r) { EXPECT_EQ(r.boxes[6], "0.1"); }},
      {AnimatedSetting::ScatterY, 1e-7,
       [](const Recipe& r) { EXPECT_EQ(r.boxes[7], "0.0000001"); }},
      {AnimatedSetting::StartC1, 725, [](const Recipe& r) { EXPECT_EQ(r.startC1, 5.0f); }},
      {AnimatedSetting::StartC1, -90, [](const Recipe& r) { EXPECT_EQ(r.startC1, 270.0f); }},
      {AnimatedSetting::StartC2, 360, [](const Recipe& r) { EXPECT_EQ(r.startC2, 0.0f); }},
      {AnimatedSetting::StartC2, 359.999999999,
       [](const Recipe& r) { EXPECT_EQ(r.startC2, 0.0f); }},
      {AnimatedSetting::Passes, 1234.5, [](const Recipe& r) { EXPECT_EQ(r.passes, 1234u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.setting)) + " " + std::to_string(c.value));
    // A fresh default recipe for each case, so that no earlier setting can hide in the comparison
    // below.
    Recipe recipe = DefaultRecipe();
    SetAnimatedSetting(recipe, c.setting, c.value);
    c.check(recipe);
    const RecipeParseResult read = ReadRecipe(WriteRecipe(recipe));
    // Stops here on a failed read, because the next line takes the value out of the result.
    ASSERT_TRUE(read) << read.error();
    // Compares the whole recipe, so a text and a number that disagree after reading show up too.
    EXPECT_EQ(*read, recipe);
  }
}

// A swept increment is the single-precision value itself, and the counter
// dialog's step times multiplier of its step text: the two agree.
TEST(AnimationSweep, ASweptIncrementIsItsStepTextTimesOne) {
  // Hard cases for a decimal text: both zeros, 1e-45 near the smallest single-precision value,
  // 3e38 close to the largest, and 1 / 3, which has no finite decimal form.
  std::vector<double> values = {0,    -0.0,  0.001, 0.0013,     -0.8, 359.999, 1e-38, 1e-45,
                                3e38, -3e38, 1e30,  123456.789, 0.1,  1.0 / 3, 7e-8};
  // The fixed seed keeps the random values the same from run to run, so a failure can be repeated.
  std::mt19937_64 random(28);
  for (int i = 0; i < 20000; ++i) {
    // Gives -45 to 34. The cast comes before the subtraction, which would otherwise wrap round in
    // unsigned arithmetic.
    const int exponent = static_cast<int>(random() % 80) - 45;
    // The top 53 bits over 2^53 make a fraction from 0 up to but not including 1; the exponent
    // then spreads the values over many magnitudes, and another draw picks the sign.
    values.push_back(
        std::ldexp(static_cast<double>(random() >> 11) / 9007199254740992.0, exponent) *
        ((random() & 1) ? 1 : -1) * 10);
  }
  for (const double value : values) {
    Recipe recipe = DefaultRecipe();
    SetAnimatedSetting(recipe, AnimatedSetting::Increment2, value);
    const float single = static_cast<float>(value);
    ASSERT_EQ(recipe.increment2, single) << value;
    ASSERT_EQ(recipe.counter2Multiplier, 1.0f);
    // The step text needs enough digits to read back as the very same single-precision number,
    // hence no tolerance.
    ASSERT_EQ(CounterIncrement(recipe.counter2StepText, 1), recipe.increment2)
        << value << " " << recipe.counter2StepText;
  }
}

TEST(AnimationSweep, FrameRecipesMoveOnlyTheSweptSettings) {
  Recipe base = DefaultRecipe();
  // Equal to the sweep's value half way, so the expected recipe below differs from the base in its
  // zoom alone.
  base.passes = 500;
  const Animation animation{
      {{AnimatedSetting::ZoomX, 100, 200}, {AnimatedSetting::Passes, 0, 1000}},
      3,
      false,
      Easing::Linear};
  // Frame 1 of 3 is half way: 100 + 100 / 2 = 150 for the zoom and 1000 / 2 = 500 for the passes.
  const Recipe middle = FrameRecipe(base, animation, 1);
  EXPECT_EQ(middle.zoomX, 150.0f);
  EXPECT_EQ(middle.passes, 500u);
  Recipe expected = base;
  expected.zoomX = 150;
  EXPECT_EQ(middle, expected);
  // The last frame differs from the base's 500, which shows that the passes are swept and not just
  // kept.
  EXPECT_EQ(FrameRecipe(base, animation, 2).passes, 1000u);

  // The frame after the last of a way down goes on past `to`: its passes
  // stop at 0 rather than turn negative.
  const Animation down{{{AnimatedSetting::Passes, 100, 0}}, 3, false, Easing::Linear};
  EXPECT_EQ(FrameRecipe(base, down, 2).passes, 0u);
  // The step is -50, so frame 3 would come to -50 passes.
  EXPECT_EQ(FrameRecipe(base, down, 3).passes, 0u);
}

TEST(AnimationRecipe, LinesReadBackExactlyAndAPlainRecipeHasNone) {
  // Ends that lose digits easily: 0.1 and 359.9 are not exact in binary, 3.4028234663852886e+38 is
  // the largest single-precision value, and 9007199254740992 is 2^53. Frame 999999 is the last of
  // the 1000000, as frames count from 0.
  const Animation animation{{{AnimatedSetting::StartC2, 0.1, 359.9},
                             {AnimatedSetting::CentreX, -1e-7, 3.4028234663852886e+38},
                             {AnimatedSetting::Passes, 0, 9007199254740992.0}},
                            1000000,
                            true,
                            Easing::Sine};
  const std::string text = WriteRecipe(DefaultRecipe()) + AnimationRecipeLines(animation, 999999);
  const AnimationReadResult read = ReadAnimationLines(text);
  ASSERT_EQ(read.error_or(""), "");
  ASSERT_TRUE(read->animation);
  EXPECT_EQ(*read->animation, animation);
  EXPECT_EQ(read->frame, 999999u);
  // The recipe itself still reads: the animation's lines are skipped.
  EXPECT_TRUE(ReadRecipe(text));

  // A recipe without animation lines is no error: the read succeeds and holds no animation.
  const AnimationReadResult plain = ReadAnimationLines(WriteRecipe(DefaultRecipe()));
  ASSERT_EQ(plain.error_or(""), "");
  EXPECT_FALSE(plain->animation);
}

TEST(AnimationRecipe, RefusesDamagedLinesNamingTheField) {
  // The lines are read from the fields the recipe reader leaves.
  const std::string good =
      WriteRecipe(DefaultRecipe()) +
      AnimationRecipeLines({{{AnimatedSetting::ZoomX, 1, 2}}, 4, false, Easing::Linear}, 2);
  // Damages one place in a copy of the good text. If `from` is not found, `replace` throws, so a
  // change in how the lines are written cannot leave a case undamaged unnoticed.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each text with the field its error must name. Frame 4 of 4 is one too far, since the last is
  // 3. The space in "AnimationFrame " keeps a message about AnimationFrames from matching.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {replaced("AnimationFrames 4\n", ""), "AnimationFrames"},
      {replaced("AnimationFrames 4", "AnimationFrames 0"), "AnimationFrames"},
      {replaced("AnimationFrames 4", "AnimationFrames 4x"), "AnimationFrames"},
      {replaced("AnimationFrame 2", "AnimationFrame 4"), "AnimationFrame "},
      {replaced("AnimationLoop 0", "AnimationLoop 2"), "AnimationLoop"},
      {replaced("\"linear\"", "\"fast\""), "AnimationEase"},
      {replaced("\"zoom-x=1:2\"", "\"zoom-x=1:2 zoom-x=3:4\""), "AnimationSweeps"},
      {replaced("\"zoom-x=1:2\"", "\"\""), "AnimationSweeps"},
      {replaced("\"zoom-x=1:2\"", "zoom-x=1:2"), "AnimationSweeps"},
      {replaced("\"zoom-x=1:2\"", "\"zoom-x=1:900\""), "AnimationSweeps"},
  };
  for (const auto& [text, field] : cases) {
    const AnimationReadResult read = ReadAnimationLines(text);
    EXPECT_FALSE(read.has_value()) << text;
    // An accepted text would give an empty message here, in which no field is found.
    EXPECT_NE(read.error_or("").find(field), std::string::npos) << read.error_or("");
  }
}

TEST(AnimationFiles, NamesFramesByTheirPatternAndKnowsTheOutputsKind) {
  // The width is a minimum: 123456 keeps its six digits under %04d. Without the 0 the padding is
  // spaces, and %% stands for one percent sign.
  const std::vector<std::tuple<std::string, std::uint32_t, std::string>> names = {
      {"frame-%04d.png", 7, "frame-0007.png"},
      {"frame-%04d.png", 123456, "frame-123456.png"},
      {"f%d.png", 0, "f0.png"},
      {"f%3d.png", 5, "f  5.png"},
      {"100%%/f%02d.png", 3, "100%/f03.png"},
      // A % of the folder's own, which no number follows.
      {"100%/f-%04d.png", 7, "100%/f-0007.png"},
  };
  for (const auto& [pattern, frame, name] : names) {
    EXPECT_TRUE(IsFramePattern(pattern)) << pattern;
    EXPECT_EQ(FrameFileName(pattern, frame), name);
  }
  // A pattern needs exactly one %d, in the file name and not in a folder, with at most a short
  // width. The %% in "f%%d.png" leaves a plain letter d, so no number is left to fill in.
  for (const std::string pattern :
       {"frame.png", "f%s.png", "f%d%d.png", "f%%d.png", "f%.png", "f%123d.png", "f%-4d.png",
        "f%ld.png", "f%", "d%d/f.png", "d%d/f%d.png"}) {
    EXPECT_FALSE(IsFramePattern(pattern)) << pattern;
  }
  // The ending decides, in capitals or not. Frames need both .png and a number pattern, and a bare
  // "mp4" has no ending.
  EXPECT_EQ(MovieFormatOf("a/b.MP4"), MovieFormat::Mp4);
  EXPECT_EQ(MovieFormatOf("b.webm"), MovieFormat::WebM);
  EXPECT_EQ(MovieFormatOf("b.Gif"), MovieFormat::Gif);
  EXPECT_EQ(MovieFormatOf("f-%04d.png"), MovieFormat::Frames);
  EXPECT_EQ(MovieFormatOf("f-%04d.bmp"), std::nullopt);
  EXPECT_EQ(MovieFormatOf("f.png"), std::nullopt);
  EXPECT_EQ(MovieFormatOf("mp4"), std::nullopt);
}

TEST(AnimationCommandLine, ReadsTheAnimationsOptions) {
  // Values come both as the next argument and after an equals sign. --animate may be repeated for
  // different settings, and the sweeps keep their order.
  const Result<ParsedCommandLine> parsed =
      ParseRenderCommandLine({"--animate", "start-c2=0:360", "--animate=zoom-x=50:150", "--frames",
                              "12", "--loop", "--ease", "sine", "--fps=24", "--quality", "100",
                              "--threads", "3", "--frame-range", "2:5", "out-%03d.png"});
  ASSERT_EQ(parsed.error_or(""), "");
  const AnimationOptions& a = parsed->options.animation;
  EXPECT_EQ(a.sweeps, (std::vector<Sweep>{{AnimatedSetting::StartC2, 0, 360},
                                          {AnimatedSetting::ZoomX, 50, 150}}));
  EXPECT_EQ(a.frames, 12u);
  EXPECT_TRUE(a.loop);
  EXPECT_EQ(a.easing, Easing::Sine);
  EXPECT_EQ(a.fps, 24);
  EXPECT_EQ(a.quality, 100);
  EXPECT_EQ(parsed->options.threads, 3u);
  EXPECT_EQ(a.frameRange, std::pair(2u, 5u));
  EXPECT_EQ(parsed->options.movie, MovieFormat::Frames);

  // The pattern of the pictures to read is the option's value; the last argument is the video, and
  // its ending picks the format.
  const Result<ParsedCommandLine> encode =
      ParseRenderCommandLine({"--encode", "f-%04d.png", "--fps", "60", "film.webm"});
  ASSERT_EQ(encode.error_or(""), "");
  EXPECT_EQ(encode->options.animation.encodePattern, "f-%04d.png");
  EXPECT_EQ(encode->options.movie, MovieFormat::WebM);
}

TEST(AnimationCommandLine, RefusesOptionsThatDoNotGoTogether) {
  // Each command line with a piece of the message it must give, so that a refusal for another
  // reason does not pass. Several values lie just outside their limits, such as 1000001 frames and
  // quality 101. A setting that is swept may not also be given a fixed value, as with passes and
  // zoom-x here.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--animate", "start-c2=0:360", "out.png"}, "jednoho obrázku"},
      {{"--frames", "5", "out.bmp"}, "--frames patří k animaci"},
      {{"--loop", "out.png"}, "--loop patří k animaci"},
      {{"--loop=1", "--animate", "zoom-x=1:2", "out.mp4"}, "--loop nemá hodnotu"},
      {{"--animate", "zoom-x=1:2", "--animate", "zoom-x=3:4", "out.mp4"}, "už mění"},
      {{"--animate", "passes=0:100", "--passes", "50", "out.mp4"}, "--passes k němu nepatří"},
      {{"--animate", "zoom-x=1:2", "--zoom-x", "5", "out.mp4"}, "--zoom-x k němu nepatří"},
      {{"--animate", "zoom-x=1:2", "--frame-range", "0:3", "out.mp4"}, "--frame-range"},
      {{"--animate", "zoom-x=1:2", "--frame-range", "3:2", "f%d.png"}, "PRVNÍ:POSLEDNÍ"},
      {{"--animate", "zoom-x=1:2", "--frames", "0", "out.mp4"}, "--frames"},
      {{"--animate", "zoom-x=1:2", "--frames", "1000001", "out.mp4"}, "--frames"},
      {{"--animate", "zoom-x=1:2", "--fps", "0", "out.mp4"}, "--fps"},
      {{"--animate", "zoom-x=1:2", "--quality", "101", "out.mp4"}, "--quality"},
      {{"--animate", "zoom-x=1:2", "--ease", "quad", "out.mp4"}, "--ease"},
      {{"--animate", "zoom-x=1:2", "--threads", "0", "out.mp4"}, "--threads"},
      {{"--encode", "f-%04d.png", "f-%04d.png"}, "--encode ukládá video"},
      {{"--encode", "f.png", "out.mp4"}, "--encode"},
      {{"--encode", "f-%04d.png", "--animate", "zoom-x=1:2", "out.mp4"}, "--animate k ní nepatří"},
      // The style options go together as for one picture.
      {{"--style", "plain", "--gamma", "3", "--animate", "zoom-x=1:2", "out.mp4"},
       "--gamma platí jen s --style density"},
      {{"--density", "2", "--passes", "100", "--animate", "zoom-x=1:2", "f%d.png"},
       "--passes a --density"},
  };
  for (const auto& [args, message] : cases) {
    const Result<ParsedCommandLine> parsed = ParseRenderCommandLine(args);
    // A command line accepted by mistake gives an empty text, the piece is not found, and the
    // check fails.
    EXPECT_NE(parsed.error_or("").find(message), std::string::npos)
        << args.front() << " ... " << args.back() << ": " << parsed.error_or("");
  }
}

TEST(AnimationCommandLine, TheCommandLinesAnimationGoesOverTheRecipes) {
  // Its 10 frames, loop and sine easing differ from the defaults expected at the end, so anything
  // carried over would show.
  const Animation recipe{{{AnimatedSetting::ZoomX, 1, 2}}, 10, true, Easing::Sine};
  EXPECT_EQ(ChooseAnimation({}, std::nullopt), std::nullopt);
  EXPECT_EQ(ChooseAnimation({}, recipe), recipe);
  AnimationOptions frames;
  frames.frames = 3;
  // Options without a sweep change the recipe's animation only where they are given: 3 frames
  // replace 10 and the sweeps stay.
  EXPECT_EQ(ChooseAnimation(frames, recipe)->frames, 3u);
  EXPECT_EQ(ChooseAnimation(frames, recipe)->sweeps, recipe.sweeps);
  AnimationOptions sweeps;
  sweeps.sweeps = {{AnimatedSetting::Passes, 0, 5}};
  // A new sweep is a new animation: nothing of the recipe's carries over.
  EXPECT_EQ(ChooseAnimation(sweeps, recipe),
            (Animation{sweeps.sweeps, kDefaultFrames, false, Easing::Linear}));
}

}  // namespace
}  // namespace kresmar
