// The installed program in an X server of its own, driven only by keys and
// window requests as a person and a window manager would: draw the default
// figure, stop it, save it through the save dialog and compare the file
// with the figure the engine computes; save a figure as PNG and draw it
// again from its recipe with the installed renderer; close the window while
// drawing.
//
// The program is <prefix>/bin/kresmar of the test install, or the program
// named by KRESMAR_E2E_PROGRAM; the renderer is kresmar-render beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QColor>
#include <QImage>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "canvas/picture_file.h"
#include "e2e_support.h"
#include "engine/drawing_params.h"
#include "engine/numbers.h"
#include "engine/pass_tables.h"
#include "engine/random.h"
#include "engine/recipe.h"
#include "engine/render_pass.h"
#include "support/start_up_state.h"

namespace kresmar::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::duration_cast;
using std::chrono::milliseconds;

// The window with its start-up settings.
constexpr int kCanvasWidth = 640;
constexpr int kCanvasHeight = 480;

// Generous bounds for a loaded machine; each is a deadline, not a delay.
constexpr auto kWindowTimeout = 20s;
constexpr auto kToolTimeout = 10s;
constexpr auto kIdleTimeout = 10s;
constexpr auto kBusyTimeout = 20s;
constexpr auto kSaveTimeout = 20s;
// A program counts as idle over a stretch of this length in which it used
// under a tenth of one processor; the render loop uses all of one.
constexpr auto kIdleWindow = 300ms;
constexpr double kIdleShare = 0.1;

std::string ProgramPath() {
  if (const char* chosen = std::getenv("KRESMAR_E2E_PROGRAM"); chosen != nullptr && *chosen) {
    return chosen;
  }
  return KRESMAR_E2E_DEFAULT_PROGRAM;
}

// The renderer installed beside the program.
std::string RenderProgramPath() {
  return (fs::path(ProgramPath()).parent_path() / "kresmar-render").string();
}

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// How the saved picture relates to the figure the engine draws pass by pass.
struct FigureMatch {
  long long passes = 0;            // first pass count giving exactly the picture; 0: none
  long long drawnPixels = 0;       // pixels of the picture that are not background
  long long fewestMismatches = 0;  // closest the figure came to the picture
  long long passesAtFewest = 0;
};

// Runs the engine from the start-up state (canvas 640 x 480, centre 320 and
// 240, zoom 100 on both axes, X and Y formula 7, colour scheme 3,
// deviations 0) and plots into an image of its own, looking for the pass
// count at which that image equals `picture` pixel for pixel. The count of
// differing pixels is kept up to date per plotted point.
FigureMatch MatchEngineFigure(const QImage& picture, long long passLimit) {
  const int width = kCanvasWidth;
  const int height = kCanvasHeight;
  std::vector<std::int32_t> saved(static_cast<size_t>(width) * height);
  FigureMatch match;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const QRgb pixel = picture.pixel(x, y);
      const std::int32_t colour = qRed(pixel) + 256 * qGreen(pixel) + 65536 * qBlue(pixel);
      saved[static_cast<size_t>(y) * width + x] = colour;
      if (colour != 0) ++match.drawnPixels;
    }
  }
  std::vector<std::int32_t> expected(saved.size(), 0);  // black background
  long long mismatches = match.drawnPixels;
  match.fewestMismatches = mismatches;

  DrawingParams params;
  PassInputs inputs;
  test::StartUpState(params, inputs);
  RenderState state;
  Random random(1);  // with no scatter and scheme 3 the numbers do not matter
  PassTables tables;

  for (long long pass = 1; pass <= passLimit; ++pass) {
    const PlottedPoint point = RenderPass(tables, params, state, inputs, random);
    if (!(point.x >= 0 && point.x < width && point.y >= 0 && point.y < height)) continue;
    const size_t at =
        static_cast<size_t>(std::floor(point.y)) * width + static_cast<size_t>(std::floor(point.x));
    mismatches -= expected[at] != saved[at];
    expected[at] = point.colour & 0xFFFFFF;  // the canvas keeps the low 24 bits
    mismatches += expected[at] != saved[at];
    if (mismatches < match.fewestMismatches) {
      match.fewestMismatches = mismatches;
      match.passesAtFewest = pass;
    }
    if (mismatches == 0) {
      match.passes = pass;
      break;
    }
  }
  return match;
}

// Pixels whose colours differ between two pictures of the same size.
long long DifferingPixels(const QImage& a, const QImage& b) {
  long long differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      differing += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    }
  }
  return differing;
}

// The recipe inside a PNG the window saved.
Recipe SavedRecipe(const fs::path& picture) {
  const kresmar::RecipeReadResult chunk =
      ReadPictureRecipe(QString::fromStdString(picture.string()));
  EXPECT_TRUE(chunk.has_value()) << chunk.error().reason.toStdString();
  const RecipeParseResult parsed = ReadRecipe(chunk.value_or(QByteArray()).toStdString());
  EXPECT_TRUE(parsed.has_value()) << parsed.error();
  return parsed.value_or(Recipe{});
}

class InstalledProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = ProgramPath();
    ASSERT_EQ(access(program_.c_str(), X_OK), 0)
        << program_ << " is not an executable program (run the install test first, or set "
        << "KRESMAR_E2E_PROGRAM)";

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/kresmar-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "mkdtemp " << pattern;
    dir_ = pattern;
    fs::create_directories(dir_ / "home");
    fs::create_directories(dir_ / "out");
    fs::create_directories(dir_ / "runtime");
    fs::permissions(dir_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);

    std::string error;
    ASSERT_TRUE(x_.Start("1280x1024x24", (dir_ / "xvfb.log").string(), 20s, &error))
        << error << "\n"
        << ReadText(dir_ / "xvfb.log");
    toolEnvironment_ = CurrentEnvironmentWith({"DISPLAY=" + x_.Display(), "XAUTHORITY"});
  }

  void TearDown() override {
    app_.Stop(SIGKILL);
    x_.Stop();
    if (HasFailure() && !dir_.empty()) {
      std::cerr << "--- program output (" << program_ << ")\n"
                << ReadText(dir_ / "kresmar.log") << "--- Xvfb output\n"
                << ReadText(dir_ / "xvfb.log") << "---\n";
    }
    if (!dir_.empty()) {
      std::error_code ignored;
      fs::remove_all(dir_, ignored);
    }
  }

  // Starts the program with a fresh home and Qt's own dialogs, and waits
  // for its main window.
  // `launcher` comes before the program on its command line (a tool that
  // sets a limit and runs it).
  void StartProgram(const std::vector<std::string>& arguments = {},
                    const std::vector<std::string>& launcher = {}) {
    ChildOptions options;
    options.argv = launcher;
    options.argv.push_back(program_);
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.environment = {
        "PATH=" +
            std::string(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin"),
        "DISPLAY=" + x_.Display(),
        "QT_QPA_PLATFORM=xcb",
        "HOME=" + (dir_ / "home").string(),
        "XDG_RUNTIME_DIR=" + (dir_ / "runtime").string(),
        "LC_ALL=C.UTF-8",
    };
    // A sanitizer build keeps its settings, and does not count leaks of
    // the system's libraries as the program's.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LD_LIBRARY_PATH"}) {
      if (const char* value = std::getenv(name))
        options.environment.push_back(std::string(name) + "=" + value);
    }
    std::string leakOptions = "suppressions=" KRESMAR_E2E_LSAN_SUPPRESSIONS;
    if (const char* value = std::getenv("LSAN_OPTIONS"); value != nullptr && *value) {
      leakOptions = std::string(value) + ":" + leakOptions;
    }
    options.environment.push_back("LSAN_OPTIONS=" + leakOptions);
    options.logPath = (dir_ / "kresmar.log").string();
    std::string error;
    ASSERT_TRUE(app_.Start(options, &error)) << error;
    ASSERT_NO_FATAL_FAILURE(FindWindow("^Kresmar$", &window_));
  }

  // The first visible window whose name matches `pattern`, waiting for it.
  void FindWindow(const std::string& pattern, std::string* id) {
    const auto deadline = Clock::now() + kWindowTimeout;
    ToolResult found;
    for (;;) {
      found = RunTool({"xdotool", "search", "--sync", "--onlyvisible", "--name", pattern},
                      toolEnvironment_, kWindowTimeout);
      // A window that goes while the search walks the windows (a dialog
      // closing) ends the search with BadWindow: it is searched again.
      if (found.Succeeded() || found.err.find("BadWindow") == std::string::npos ||
          Clock::now() >= deadline) {
        break;
      }
    }
    ASSERT_TRUE(found.Succeeded())
        << "no visible window named " << pattern << " within "
        << duration_cast<milliseconds>(kWindowTimeout).count() << " ms: " << found.Describe()
        << (app_.Running() ? "; the program still runs" : "; the program has ended")
        << (app_.ExitStatus() ? " (" + DescribeStatus(*app_.ExitStatus()) + ")" : std::string());
    std::istringstream lines(found.out);
    ASSERT_TRUE(std::getline(lines, *id) && !id->empty()) << found.Describe();
  }

  void Xdotool(const std::vector<std::string>& arguments, Clock::duration timeout = kToolTimeout) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ToolResult result = RunTool(argv, toolEnvironment_, timeout);
    std::string command;
    for (const std::string& arg : argv) command += arg + " ";
    ASSERT_TRUE(result.Succeeded()) << command << ": " << result.Describe();
  }

  // There is no window manager: the keyboard focus is given directly.
  void Focus(const std::string& window) {
    ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", window}));
  }

  void Key(const std::string& keys) { ASSERT_NO_FATAL_FAILURE(Xdotool({"key", keys})); }

  void ExpectRunning(const char* when) {
    ASSERT_TRUE(app_.Running()) << "the program ended " << when << ": "
                                << (app_.ExitStatus() ? DescribeStatus(*app_.ExitStatus()) : "?");
  }

  // Waits for a stretch in which the program uses (almost) no processor:
  // no render loop is running.
  void WaitUntilIdle(const char* when) {
    const auto deadline = Clock::now() + kIdleTimeout;
    double share = 1;
    while (Clock::now() < deadline) {
      ASSERT_NO_FATAL_FAILURE(ExpectRunning(when));
      const auto measured = CpuShare(app_.Pid(), kIdleWindow);
      ASSERT_TRUE(measured.has_value()) << "cannot read the program's processor time";
      share = *measured;
      if (share < kIdleShare) return;
    }
    FAIL() << "the program still works " << when << ": it used " << share * 100
           << " % of a processor in the last " << duration_cast<milliseconds>(kIdleWindow).count()
           << " ms";
  }

  // Waits until the program has used `cpu` of processor time from now on:
  // only a running render loop does that.
  void WaitUntilBusyFor(Clock::duration cpu, const char* when) {
    const auto start = CpuTime(app_.Pid());
    ASSERT_TRUE(start.has_value()) << "cannot read the program's processor time";
    const auto startWall = Clock::now();
    const auto deadline = startWall + kBusyTimeout;
    while (true) {
      ASSERT_NO_FATAL_FAILURE(ExpectRunning(when));
      const auto now = CpuTime(app_.Pid());
      ASSERT_TRUE(now.has_value()) << "cannot read the program's processor time";
      if (*now - *start >= cpu) return;
      ASSERT_LT(Clock::now(), deadline)
          << "the program is not drawing " << when << ": it used " << (*now - *start).count()
          << " ms of processor time in "
          << duration_cast<milliseconds>(Clock::now() - startWall).count() << " ms";
      std::this_thread::sleep_for(20ms);
    }
  }

  // Waits until `path` exists and its size has stayed the same for a few
  // looks. The program writes a temporary file and renames it, so the name
  // appears only for the complete file.
  void WaitForCompleteFile(const fs::path& path) {
    const auto deadline = Clock::now() + kSaveTimeout;
    std::uintmax_t lastSize = 0;
    int steady = 0;
    while (steady < 3) {
      ASSERT_LT(Clock::now(), deadline) << path << " was not written";
      std::error_code error;
      const std::uintmax_t size = fs::file_size(path, error);
      if (!error && size > 0 && size == lastSize) {
        ++steady;
      } else {
        steady = 0;
        lastSize = error ? 0 : size;
      }
      std::this_thread::sleep_for(50ms);
    }
  }

  // Enter (START), a while of drawing, measured in processor time the
  // program uses, Esc (STOP), and the program idle again.
  void DrawFor(Clock::duration cpu) {
    ASSERT_NO_FATAL_FAILURE(Key("Return"));
    ASSERT_NO_FATAL_FAILURE(WaitUntilBusyFor(cpu, "after Enter (START)"));
    ASSERT_NO_FATAL_FAILURE(Key("Escape"));
    ASSERT_NO_FATAL_FAILURE(WaitUntilIdle("after Esc (STOP)"));
  }

  // A copy of a saved picture beside the test's build, for looking at.
  static void KeepAsArtifact(const fs::path& picture, const std::string& name) {
    std::error_code ignored;
    fs::copy_file(picture, fs::path(KRESMAR_E2E_ARTIFACT_DIR) / name,
                  fs::copy_options::overwrite_existing, ignored);
  }

  // Ctrl+P, the file type chosen from the keyboard (BMP is the first and
  // preselected filter, PNG the one after it), the file name typed into the
  // save dialog, Enter; waits for the complete file and the closed dialog.
  enum class SaveAs { Bmp, Png };
  void SaveThroughDialog(const fs::path& target, SaveAs format) {
    ASSERT_NO_FATAL_FAILURE(AskToSave(target, format));
    ASSERT_NO_FATAL_FAILURE(WaitForCompleteFile(target));
    ASSERT_NO_FATAL_FAILURE(WaitUntilSaveDialogClosed());
    ASSERT_NO_FATAL_FAILURE(WaitUntilIdle("after saving"));
  }

  // Ctrl+P, the file type and the name given in the dialog, Enter.
  void AskToSave(const fs::path& target, SaveAs format) {
    ASSERT_NO_FATAL_FAILURE(Key("ctrl+p"));
    std::string dialog;
    ASSERT_NO_FATAL_FAILURE(FindWindow("^Uložit obrázek", &dialog));
    ASSERT_NO_FATAL_FAILURE(Focus(dialog));
    // The file name field has the focus, its proposed text selected.
    if (format == SaveAs::Png) {
      // Tab leads from the file name to the file type box, Down picks the
      // next filter, Shift+Tab leads back to the file name with its text
      // selected. The type comes first: while a name is typed, the name
      // box's completion list may open a moment later, and would take a Tab
      // or a Down sent after the name.
      ASSERT_NO_FATAL_FAILURE(Key("Tab"));
      ASSERT_NO_FATAL_FAILURE(Key("Down"));
      ASSERT_NO_FATAL_FAILURE(Key("shift+Tab"));
    }
    // Typing replaces the selected text.
    ASSERT_NO_FATAL_FAILURE(Xdotool({"type", "--delay", "5", target.string()}, 30s));
    ASSERT_NO_FATAL_FAILURE(Key("Return"));
  }

  void WaitUntilSaveDialogClosed() {
    const ToolResult dialogs =
        RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Uložit obrázek"},
                toolEnvironment_, kToolTimeout);
    ASSERT_TRUE(dialogs.started && !dialogs.timedOut) << dialogs.Describe();
    EXPECT_EQ(Trimmed(dialogs.out), "") << "the save dialog is still open";
  }

  // A picture of the window for looking at; not part of the test.
  void Screenshot(const std::string& window, const fs::path& path,
                  const char* what = "while drawing") {
    const ToolResult shot =
        RunTool({"import", "-window", window, path.string()}, toolEnvironment_, 20s);
    if (shot.Succeeded()) {
      std::cout << "e2e: screenshot of the window " << what << ": " << path.string() << "\n";
    } else {
      std::cout << "e2e: no screenshot (" << shot.Describe() << ")\n";
    }
  }

  // Drags `file` from a file manager's window onto the main window, through
  // the X server's own drag protocol, with the pointer as a person moves
  // it; the drag source's word on the drop: "drop accepted" or "drop
  // refused". The source runs on as a file manager does: the window asks it
  // for the file's name as the drop arrives, which may be after the source
  // has its answer.
  void DropOnWindow(const fs::path& file, Child& source, std::string* outcome) {
    ChildOptions options;
    options.argv = {KRESMAR_E2E_DRAG_SOURCE, file.string()};
    options.environment =
        CurrentEnvironmentWith({"DISPLAY=" + x_.Display(), "QT_QPA_PLATFORM=xcb"});
    const fs::path log = dir_ / ("drag-source-" + file.filename().string() + ".log");
    options.logPath = log.string();
    std::string error;
    ASSERT_TRUE(source.Start(options, &error)) << error;
    std::string sourceWindow;
    ASSERT_NO_FATAL_FAILURE(FindWindow("^DragSource$", &sourceWindow));
    const ToolResult where = RunTool({"xdotool", "getwindowgeometry", "--shell", window_},
                                     toolEnvironment_, kToolTimeout);
    ASSERT_TRUE(where.Succeeded()) << where.Describe();
    int x = -1;
    int y = -1;
    std::istringstream lines(where.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("X=", 0) == 0) x = std::stoi(line.substr(2));
      if (line.rfind("Y=", 0) == 0) y = std::stoi(line.substr(2));
    }
    ASSERT_GE(x, 0) << where.out;
    ASSERT_GE(y, 0) << where.out;
    // The source sits at the screen's top left, the main window in the
    // middle; the pointer goes from one to the canvas in steps.
    ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", "60", "60", "mousedown", "1"}));
    for (int step = 1; step <= 6; ++step) {
      const int toX = 60 + (x + 150 - 60) * step / 6;
      const int toY = 60 + (y + 150 - 60) * step / 6;
      ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", std::to_string(toX), std::to_string(toY)}));
      std::this_thread::sleep_for(100ms);
    }
    ASSERT_NO_FATAL_FAILURE(Xdotool({"mouseup", "1"}));
    const auto deadline = Clock::now() + kWindowTimeout;
    while (ReadText(log).find("drop ") == std::string::npos) {
      ASSERT_LT(Clock::now(), deadline) << "the drag did not end: " << ReadText(log);
      std::this_thread::sleep_for(50ms);
    }
    const std::string said = ReadText(log);
    const std::size_t at = said.find("drop ");
    *outcome = said.substr(at, said.find('\n', at) - at);
  }

  // Window B, holding window A's picture `first` with its recipe `a`, draws
  // on for a while and saves; the renderer draws A's recipe with all of B's
  // passes, which must give B's picture pixel for pixel. `from` names where
  // B's picture came from in the log; `artifact`, when given, keeps B's save.
  void DrawOnAndCompareWithTheRenderer(const fs::path& first, const Recipe& a,
                                       const std::string& renderer, const char* from,
                                       const char* artifact = nullptr) {
    ASSERT_NO_FATAL_FAILURE(Focus(window_));
    ASSERT_NO_FATAL_FAILURE(DrawFor(700ms));
    const fs::path second = dir_ / "out" / "second.png";
    ASSERT_NO_FATAL_FAILURE(SaveThroughDialog(second, SaveAs::Png));
    if (artifact != nullptr) KeepAsArtifact(second, artifact);
    const Recipe b = SavedRecipe(second);
    EXPECT_FALSE(b.changed);
    EXPECT_EQ(b.seed, a.seed);
    ASSERT_GT(b.passes, a.passes) << "window B drew on";

    const fs::path redrawn = dir_ / "out" / "redrawn.png";
    const ToolResult render = RunTool({renderer, "--recipe", first.string(), "--passes",
                                       std::to_string(b.passes), redrawn.string()},
                                      CurrentEnvironmentWith({"DISPLAY", "QT_QPA_PLATFORM"}), 60s);
    ASSERT_TRUE(render.Succeeded()) << render.Describe();
    const QImage expected(QString::fromStdString(redrawn.string()), "PNG");
    const QImage drawnOn(QString::fromStdString(second.string()), "PNG");
    ASSERT_EQ(expected.size(), drawnOn.size());
    const QImage before(QString::fromStdString(first.string()), "PNG");
    EXPECT_GT(DifferingPixels(before, drawnOn), 0) << "window B added nothing to the picture";
    EXPECT_EQ(DifferingPixels(expected, drawnOn), 0)
        << "A's recipe with " << b.passes << " passes is not B's picture";
    std::cout << "e2e: window A drew " << a.passes << " passes, window B " << b.passes - a.passes
              << " more from " << from << "; the renderer drew the same " << b.passes << "\n";
  }

  std::string program_;
  fs::path dir_;
  XServer x_;
  Environment toolEnvironment_;
  Child app_;
  std::string window_;
};

// Enter, a while of drawing, Esc, Ctrl+P, a new file name typed into the
// save dialog, Enter: the file holds exactly a prefix of the default figure.
TEST_F(InstalledProgram, SavedPictureIsTheEngineFigureAfterStartStopAndSave) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitUntilIdle("before START"));
  ASSERT_NO_FATAL_FAILURE(Focus(window_));

  ASSERT_NO_FATAL_FAILURE(DrawFor(1500ms));

  const fs::path target = dir_ / "out" / "figure.bmp";
  ASSERT_NO_FATAL_FAILURE(SaveThroughDialog(target, SaveAs::Bmp));

  KeepAsArtifact(target, "e2e-saved.bmp");
  const QImage picture(QString::fromStdString(target.string()), "BMP");
  ASSERT_FALSE(picture.isNull()) << target << " is not a BMP picture";
  ASSERT_EQ(picture.width(), kCanvasWidth);
  ASSERT_EQ(picture.height(), kCanvasHeight);

  constexpr long long kPassLimit = 50'000'000;
  const FigureMatch match = MatchEngineFigure(picture, kPassLimit);
  ASSERT_GT(match.drawnPixels, 0) << "the saved picture is all black";
  ASSERT_GT(match.passes, 0) << "no count of passes up to " << kPassLimit
                             << " gives the saved picture; closest: " << match.fewestMismatches
                             << " of " << kCanvasWidth * kCanvasHeight << " pixels differ after "
                             << match.passesAtFewest << " passes (the picture has "
                             << match.drawnPixels << " drawn pixels)";
  // A real figure, not a handful of points. The default figure closes after
  // 36000 passes and is then drawn over again, so the count found is the
  // smallest one that leaves the same picture, not the number of passes run.
  EXPECT_GE(match.passes, 1000);
  std::cout << "e2e: the saved picture is the figure after " << match.passes << " passes ("
            << match.drawnPixels << " drawn pixels)\n";
}

// Under a limit on the size of the files it writes, a save fails with the
// error box and no file, and the program keeps its drawing: once the limit
// is lifted, the same drawing saves.
TEST_F(InstalledProgram, AFileSizeLimitGivesAnErrorBoxAndTheDrawingIsKept) {
  ASSERT_NO_FATAL_FAILURE(StartProgram({}, {"prlimit", "--fsize=30000:unlimited"}));
  ASSERT_NO_FATAL_FAILURE(WaitUntilIdle("before START"));
  ASSERT_NO_FATAL_FAILURE(Focus(window_));
  ASSERT_NO_FATAL_FAILURE(DrawFor(1500ms));
  const fs::path target = dir_ / "out" / "figure.png";
  ASSERT_NO_FATAL_FAILURE(AskToSave(target, SaveAs::Png));
  std::string box;
  ASSERT_NO_FATAL_FAILURE(FindWindow("^Chyba$", &box));
  ASSERT_TRUE(app_.Running()) << DescribeStatus(app_.ExitStatus().value_or(0));
  std::error_code error;
  EXPECT_TRUE(fs::is_empty(dir_ / "out", error)) << "a file was left in the folder";
  ASSERT_NO_FATAL_FAILURE(Focus(box));
  ASSERT_NO_FATAL_FAILURE(Key("Return"));
  ASSERT_NO_FATAL_FAILURE(WaitUntilSaveDialogClosed());
  const ToolResult lifted =
      RunTool({"prlimit", "--pid", std::to_string(app_.Pid()), "--fsize=unlimited"},
              toolEnvironment_, kToolTimeout);
  ASSERT_TRUE(lifted.Succeeded()) << lifted.Describe();
  ASSERT_NO_FATAL_FAILURE(Focus(window_));
  ASSERT_NO_FATAL_FAILURE(SaveThroughDialog(target, SaveAs::Png));
  const QImage picture(QString::fromStdString(target.string()), "PNG");
  ASSERT_FALSE(picture.isNull());
  const FigureMatch match =
      MatchEngineFigure(picture.convertToFormat(QImage::Format_RGB32), 50'000'000);
  EXPECT_GE(match.passes, 1000) << "the saved picture is not the drawing";
}

// A figure of other settings than the start-up ones (a 400 x 300 canvas set
// in the picture size dialog, reached from the keyboard), drawn, stopped and
// saved as PNG: the installed renderer draws the same picture, pixel for
// pixel, from the recipe inside that file.
TEST_F(InstalledProgram, RendererDrawsThePngSavedByTheWindowAgainFromItsRecipe) {
  const std::string renderer = RenderProgramPath();
  ASSERT_EQ(access(renderer.c_str(), X_OK), 0) << renderer << " is not an executable program";
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitUntilIdle("before the settings"));
  ASSERT_NO_FATAL_FAILURE(Focus(window_));

  // Alt+O opens "Obrázek", V its "Velikost obrázku". The dialog opens with
  // the focus in its aspect group ("4 : 3" for 640 x 480); Tab leads to the
  // width box, whose new width gives the height 300.
  ASSERT_NO_FATAL_FAILURE(Key("alt+o"));
  ASSERT_NO_FATAL_FAILURE(Key("v"));
  std::string sizeDialog;
  ASSERT_NO_FATAL_FAILURE(FindWindow("^Velikost Obrázku$", &sizeDialog));
  ASSERT_NO_FATAL_FAILURE(Focus(sizeDialog));
  ASSERT_NO_FATAL_FAILURE(Key("Tab"));
  ASSERT_NO_FATAL_FAILURE(Key("ctrl+a"));
  ASSERT_NO_FATAL_FAILURE(Xdotool({"type", "--delay", "5", "400"}));
  ASSERT_NO_FATAL_FAILURE(Key("Return"));
  ASSERT_NO_FATAL_FAILURE(Focus(window_));

  ASSERT_NO_FATAL_FAILURE(DrawFor(1000ms));

  const fs::path saved = dir_ / "out" / "figure.png";
  ASSERT_NO_FATAL_FAILURE(SaveThroughDialog(saved, SaveAs::Png));
  KeepAsArtifact(saved, "e2e-saved.png");

  const QImage picture(QString::fromStdString(saved.string()), "PNG");
  ASSERT_FALSE(picture.isNull()) << saved << " is not a PNG picture";
  ASSERT_EQ(picture.width(), 400);
  ASSERT_EQ(picture.height(), 300);

  const kresmar::RecipeReadResult chunk = ReadPictureRecipe(QString::fromStdString(saved.string()));
  ASSERT_TRUE(chunk.has_value()) << chunk.error().reason.toStdString();
  const RecipeParseResult parsed = ReadRecipe(chunk->toStdString());
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  const Recipe& recipe = *parsed;
  EXPECT_EQ(recipe.pictureWidth, 400);
  EXPECT_EQ(recipe.pictureHeight, 300);
  EXPECT_FALSE(recipe.changed) << "no setting changed while the figure was drawn";
  ASSERT_GT(recipe.passes, 1000u) << "the program drew for a second";

  const fs::path redrawn = dir_ / "out" / "redrawn.png";
  const ToolResult render = RunTool({renderer, "--recipe", saved.string(), redrawn.string()},
                                    CurrentEnvironmentWith({"DISPLAY", "QT_QPA_PLATFORM"}), 60s);
  ASSERT_TRUE(render.Succeeded()) << render.Describe();
  const QImage again(QString::fromStdString(redrawn.string()), "PNG");
  ASSERT_FALSE(again.isNull()) << redrawn << " is not a PNG picture";
  ASSERT_EQ(again.size(), picture.size());

  const auto differingPixels = [&picture](const QImage& other) {
    return DifferingPixels(picture, other);
  };
  long long drawn = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) drawn += (picture.pixel(x, y) & 0xFFFFFF) != 0;
  }
  EXPECT_GT(drawn, 1000) << "the saved picture holds hardly any figure";
  const long long differing = differingPixels(again);
  EXPECT_EQ(differing, 0) << "pixels differ between the window's picture after " << recipe.passes
                          << " passes and the renderer's";

  // The figure still changes at this length, so the comparison tells the
  // pass count: half of it gives another picture.
  const fs::path half = dir_ / "out" / "half.bmp";
  const ToolResult halfRender =
      RunTool({renderer, "--recipe", saved.string(), "--passes", std::to_string(recipe.passes / 2),
               half.string()},
              CurrentEnvironmentWith({"DISPLAY", "QT_QPA_PLATFORM"}), 60s);
  ASSERT_TRUE(halfRender.Succeeded()) << halfRender.Describe();
  const QImage halfPicture(QString::fromStdString(half.string()), "BMP");
  ASSERT_EQ(halfPicture.size(), picture.size());
  EXPECT_GT(differingPixels(halfPicture), 0) << "half the passes give the same picture";
  std::cout << "e2e: the renderer drew the window's PNG again after " << recipe.passes
            << " passes (" << drawn << " drawn pixels, " << differing << " differing)\n";
}

// "Čítače" from the keyboard: the window opens with the focus on its
// button, and Enter and Esc (START and STOP) leave it there. The step
// 0.037 typed for C1, its slider moved right and back (the increment
// becomes 0.037 x 10 = 0.37, but the typed step is not kept), the dialog
// closed as a window manager closes it. Opening it again, after a while of
// drawing, sets the increment back to the kept step times 10; the recipe
// of the picture saved then says that its settings changed, and the
// renderer's check warns and finds other pixels. Without the second
// opening the recipe says nothing changed and the check finds the picture
// identical.
TEST_F(InstalledProgram, TheRecipeSaysWhenTheCounterDialogChangedTheIncrementsWhileDrawing) {
  const std::string renderer = RenderProgramPath();
  ASSERT_EQ(access(renderer.c_str(), X_OK), 0) << renderer << " is not an executable program";
  const auto counters = [this](bool typeStep) {
    ASSERT_NO_FATAL_FAILURE(Key("space"));
    std::string dialog;
    ASSERT_NO_FATAL_FAILURE(FindWindow("^Nastavení čítačů$", &dialog));
    ASSERT_NO_FATAL_FAILURE(Focus(dialog));
    if (typeStep) {
      // The focus order: Slider1, Slider2, Combo1 (the step of C1).
      ASSERT_NO_FATAL_FAILURE(Key("Tab"));
      ASSERT_NO_FATAL_FAILURE(Key("Tab"));
      ASSERT_NO_FATAL_FAILURE(Key("ctrl+a"));
      ASSERT_NO_FATAL_FAILURE(Xdotool({"type", "--delay", "5", "0.037"}));
      ASSERT_NO_FATAL_FAILURE(Key("shift+Tab"));
      ASSERT_NO_FATAL_FAILURE(Key("shift+Tab"));
      ASSERT_NO_FATAL_FAILURE(Key("Right"));
      ASSERT_NO_FATAL_FAILURE(Key("Left"));
    }
    std::string error;
    ASSERT_TRUE(SendDeleteWindow(x_.Display(), std::stoul(dialog), &error)) << error;
    const auto deadline = Clock::now() + kWindowTimeout;
    while (true) {
      const ToolResult open =
          RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Nastavení čítačů$"},
                  toolEnvironment_, kToolTimeout);
      if (Trimmed(open.out).empty()) break;
      ASSERT_LT(Clock::now(), deadline) << "the counter dialog did not close";
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_NO_FATAL_FAILURE(Focus(window_));
  };

  for (const bool reopened : {true, false}) {
    SCOPED_TRACE(reopened ? "Čítače opened again before the save" : "Čítače not opened again");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(WaitUntilIdle("before the settings"));
    ASSERT_NO_FATAL_FAILURE(Focus(window_));
    ASSERT_NO_FATAL_FAILURE(counters(true));
    ASSERT_NO_FATAL_FAILURE(DrawFor(1000ms));
    if (reopened) {
      ASSERT_NO_FATAL_FAILURE(counters(false));
    }

    const fs::path saved = dir_ / "out" / (reopened ? "reopened.png" : "kept.png");
    ASSERT_NO_FATAL_FAILURE(SaveThroughDialog(saved, SaveAs::Png));
    const Recipe recipe = SavedRecipe(saved);
    ASSERT_GT(recipe.passes, 1000u) << "the program drew for a second";
    EXPECT_EQ(recipe.changed, reopened);
    EXPECT_EQ(recipe.increment1, reopened ? ToSingle(static_cast<double>(0.001f) * 10) : 0.37f);

    // The user's own check: the picture drawn again from its recipe.
    const ToolResult verify = RunTool({renderer, "--verify", saved.string()},
                                      CurrentEnvironmentWith({"DISPLAY", "QT_QPA_PLATFORM"}), 60s);
    ASSERT_TRUE(verify.started && !verify.timedOut) << verify.Describe();
    if (reopened) {
      EXPECT_TRUE(WIFEXITED(verify.waitStatus) && WEXITSTATUS(verify.waitStatus) == 1)
          << verify.Describe();
      EXPECT_NE(verify.err.find("(Changed 1)"), std::string::npos) << verify.err;
      EXPECT_NE(verify.err.find("bodů se liší od receptu"), std::string::npos) << verify.err;
    } else {
      EXPECT_TRUE(verify.Succeeded()) << verify.Describe();
      EXPECT_NE(verify.out.find("shodný"), std::string::npos) << verify.out;
    }
    std::cout << "e2e: " << (reopened ? "reopened" : "kept") << ": Changed " << recipe.changed
              << ", " << recipe.passes << " passes; --verify: " << Trimmed(verify.out)
              << Trimmed(verify.err) << "\n";

    ASSERT_NO_FATAL_FAILURE(Focus(window_));
    ASSERT_NO_FATAL_FAILURE(Key("ctrl+q"));
    const std::optional<int> status = app_.WaitFor(5s);
    ASSERT_TRUE(status.has_value()) << "the program still runs after Ctrl+Q";
  }
}

// The window closed the way a window manager closes it, while the figure
// is being drawn: the program ends at once and reports success.
TEST_F(InstalledProgram, ClosingTheWindowWhileDrawingEndsTheProgramAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitUntilIdle("before START"));
  ASSERT_NO_FATAL_FAILURE(Focus(window_));
  ASSERT_NO_FATAL_FAILURE(Key("Return"));
  ASSERT_NO_FATAL_FAILURE(WaitUntilBusyFor(500ms, "after Enter (START)"));
  Screenshot(window_, fs::path(KRESMAR_E2E_ARTIFACT_DIR) / "e2e-drawing.png");

  const auto share = CpuShare(app_.Pid(), 2 * kIdleWindow);
  ASSERT_TRUE(share.has_value()) << "cannot read the program's processor time";
  ASSERT_GE(*share, kIdleShare) << "the program stopped drawing before the window was closed";

  const auto closing = Clock::now();
  std::string error;
  ASSERT_TRUE(SendDeleteWindow(x_.Display(), std::stoul(window_), &error)) << error;
  const std::optional<int> status = app_.WaitFor(1s);
  const auto took = duration_cast<milliseconds>(Clock::now() - closing);
  ASSERT_TRUE(status.has_value()) << "the program still runs " << took.count()
                                  << " ms after its window was closed";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeStatus(*status);
  std::cout << "e2e: the program ended " << took.count() << " ms after WM_DELETE_WINDOW, "
            << DescribeStatus(*status) << "\n";
}

// SIGTERM, SIGINT and SIGHUP end the program through its normal shutdown,
// with exit status 0, while it draws.
TEST_F(InstalledProgram, EachSignalEndsTheDrawingProgramWithStatusZero) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(Focus(window_));
    ASSERT_NO_FATAL_FAILURE(Key("Return"));
    ASSERT_NO_FATAL_FAILURE(WaitUntilBusyFor(300ms, "after Enter (START)"));
    ASSERT_EQ(kill(app_.Pid(), signal), 0);
    const std::optional<int> status = app_.WaitFor(5s);
    ASSERT_TRUE(status.has_value()) << "the program still runs 5 s after the signal";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeStatus(*status);
  }
}

// Signals that keep coming while the program ends, a millisecond or two
// apart, all three kinds: it still ends through its normal shutdown, with
// status 0, however late in its ending one arrives.
TEST_F(InstalledProgram, SignalsThatKeepComingStillEndTheProgramWithStatusZero) {
  const int kinds[] = {SIGTERM, SIGINT, SIGHUP};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(Focus(window_));
    ASSERT_NO_FATAL_FAILURE(Key("Return"));
    ASSERT_NO_FATAL_FAILURE(WaitUntilBusyFor(200ms, "after Enter (START)"));
    const auto deadline = Clock::now() + 5s;
    std::optional<int> status;
    for (int sent = 0; !status && Clock::now() < deadline; ++sent) {
      kill(app_.Pid(), kinds[(sent + round) % 3]);
      std::this_thread::sleep_for(std::chrono::microseconds(500 + 500 * (sent % 4)));
      status = app_.WaitFor(0s);
    }
    ASSERT_TRUE(status.has_value()) << "the program still runs 5 s after the first signal";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeStatus(*status);
  }
}

// The same with a modal dialog open from the drawing loop, each opened from
// the keyboard: the picture size dialog through the menu's letters, the
// save dialog through Ctrl+P.
TEST_F(InstalledProgram, ASignalEndsTheProgramWhileADialogIsOpen) {
  const struct {
    std::vector<std::string> keys;
    const char* title;
    int signal;
  } cases[] = {
      {{"alt+o", "v"}, "^Velikost Obrázku", SIGTERM},
      {{"ctrl+p"}, "^Uložit obrázek", SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(Focus(window_));
    ASSERT_NO_FATAL_FAILURE(Key("Return"));
    ASSERT_NO_FATAL_FAILURE(WaitUntilBusyFor(300ms, "after Enter (START)"));
    std::vector<std::string> keys = {"key"};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    ASSERT_NO_FATAL_FAILURE(Xdotool(keys));
    std::string dialog;
    ASSERT_NO_FATAL_FAILURE(FindWindow(c.title, &dialog));
    ASSERT_NO_FATAL_FAILURE(ExpectRunning("with the dialog open"));
    ASSERT_EQ(kill(app_.Pid(), c.signal), 0);
    const std::optional<int> status = app_.WaitFor(5s);
    ASSERT_TRUE(status.has_value()) << "the program still runs 5 s after the signal";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeStatus(*status);
  }
}

// Window A: settings other than the start-up ones made with keys (a counter
// step typed in the counter dialog, the manual centre, typed formula texts,
// colour scheme 4, linked zoom, scatter), a while of drawing, saved as PNG.
// Window B, started with that file, draws on for a while and is saved
// again: its picture is what the renderer draws from A's recipe with all
// the passes of both windows, pixel for pixel.
TEST_F(InstalledProgram, APictureOpenedFromTheCommandLineDrawsOnExactly) {
  const std::string renderer = RenderProgramPath();
  ASSERT_EQ(access(renderer.c_str(), X_OK), 0) << renderer << " is not an executable program";
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitUntilIdle("before the settings"));
  ASSERT_NO_FATAL_FAILURE(Focus(window_));

  // The focus starts on "Čítače": Space opens the counter dialog with the
  // focus on its first slider; two Tabs lead to the step box of C1, where
  // Down chooses the next step of the list.
  ASSERT_NO_FATAL_FAILURE(Key("space"));
  std::string counters;
  ASSERT_NO_FATAL_FAILURE(FindWindow("^Nastavení čítačů$", &counters));
  ASSERT_NO_FATAL_FAILURE(Focus(counters));
  ASSERT_NO_FATAL_FAILURE(Key("Tab"));
  ASSERT_NO_FATAL_FAILURE(Key("Tab"));
  ASSERT_NO_FATAL_FAILURE(Key("Down"));
  std::string error;
  ASSERT_TRUE(SendDeleteWindow(x_.Display(), std::stoul(counters), &error)) << error;
  ASSERT_NO_FATAL_FAILURE(Focus(window_));

  // From "Čítače": Velikost, START, ERASE, Auto redraw, the centre's
  // "Automaticky"; Down selects "Manuálně", and the centre boxes follow.
  const auto tab = [this](int times) {
    for (int i = 0; i < times; ++i) ASSERT_NO_FATAL_FAILURE(Key("Tab"));
  };
  const auto type = [this](const std::string& text) {
    ASSERT_NO_FATAL_FAILURE(Key("ctrl+a"));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"type", "--delay", "5", text}));
  };
  ASSERT_NO_FATAL_FAILURE(tab(5));
  ASSERT_NO_FATAL_FAILURE(Key("Down"));
  ASSERT_NO_FATAL_FAILURE(tab(1));
  ASSERT_NO_FATAL_FAILURE(type("230.25"));  // X
  ASSERT_NO_FATAL_FAILURE(tab(1));
  ASSERT_NO_FATAL_FAILURE(type("190"));  // Y
  ASSERT_NO_FATAL_FAILURE(tab(1));
  ASSERT_NO_FATAL_FAILURE(type("4 - moje"));  // X algoritmus
  ASSERT_NO_FATAL_FAILURE(tab(1));
  ASSERT_NO_FATAL_FAILURE(type("5 vlastni"));  // Y algoritmus
  ASSERT_NO_FATAL_FAILURE(tab(1));
  ASSERT_NO_FATAL_FAILURE(type("4 nahodne"));  // Algoritmus barev
  // Past "Vlastní barvy" and "Velikost X" to "APE", then "Velikost Y",
  // which takes "Velikost X" along: 100 + 10 large steps of 5.
  ASSERT_NO_FATAL_FAILURE(tab(3));
  ASSERT_NO_FATAL_FAILURE(Key("space"));
  ASSERT_NO_FATAL_FAILURE(tab(1));
  ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--repeat", "10", "--delay", "5", "Prior"}));
  ASSERT_NO_FATAL_FAILURE(tab(1));
  ASSERT_NO_FATAL_FAILURE(type("3"));  // Odchylka X
  ASSERT_NO_FATAL_FAILURE(tab(1));
  ASSERT_NO_FATAL_FAILURE(type("1.5"));  // Odchylka Y
  ASSERT_NO_FATAL_FAILURE(tab(1));       // back to "Čítače", away from the boxes

  ASSERT_NO_FATAL_FAILURE(DrawFor(700ms));
  const fs::path first = dir_ / "out" / "first.png";
  ASSERT_NO_FATAL_FAILURE(SaveThroughDialog(first, SaveAs::Png));
  const Recipe a = SavedRecipe(first);
  // The keys reached the controls they were meant for.
  EXPECT_EQ(a.counter1StepText, "0.01");
  EXPECT_FLOAT_EQ(a.increment1, 0.1f);  // the step times the multiplier 10
  EXPECT_TRUE(a.manualCentre);
  EXPECT_EQ(a.centreX, 230.25f);
  EXPECT_EQ(a.centreY, 190.0f);
  EXPECT_EQ(a.boxes[0], "4 - moje");
  EXPECT_EQ(a.boxes[1], "5 vlastni");
  EXPECT_EQ(a.boxes[2], "4 nahodne");
  EXPECT_EQ(a.zoomX, 150.0f);
  EXPECT_EQ(a.zoomY, 150.0f);
  EXPECT_EQ(a.boxes[6], "3");
  EXPECT_EQ(a.boxes[7], "1.5");
  EXPECT_FALSE(a.changed) << "every setting was made before the first pass";
  ASSERT_GT(a.passes, 1000u);
  app_.Stop(SIGTERM);

  ASSERT_NO_FATAL_FAILURE(StartProgram({first.string()}));
  ASSERT_NO_FATAL_FAILURE(WaitUntilIdle("after opening the picture"));
  Screenshot(window_, dir_ / "opened.png", "right after opening a picture");
  KeepAsArtifact(dir_ / "opened.png", "e2e-opened.png");
  ASSERT_NO_FATAL_FAILURE(
      DrawOnAndCompareWithTheRenderer(first, a, renderer, "A's picture", "e2e-drawn-on.png"));
}

// Window A draws a figure with colour scheme 4 and scatter and saves it as
// PNG. Window B, busy with a figure of its own, first refuses a text file
// dropped on it and goes on drawing, then takes A's picture dropped on it
// the way a file manager drops it: it stops, and START draws on to exactly
// what the renderer draws from A's recipe with the passes of both windows.
TEST_F(InstalledProgram, APictureDroppedOnTheDrawingWindowDrawsOnExactly) {
  const std::string renderer = RenderProgramPath();
  ASSERT_EQ(access(renderer.c_str(), X_OK), 0) << renderer << " is not an executable program";
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(WaitUntilIdle("before the settings"));
  ASSERT_NO_FATAL_FAILURE(Focus(window_));
  // From "Čítače" past the buttons, "Auto redraw", the centre and the
  // formula boxes to "Algoritmus barev"; then past "Vlastní barvy", the
  // sliders and "APE" to "Odchylka X", and on round to "Čítače".
  for (int i = 0; i < 8; ++i) ASSERT_NO_FATAL_FAILURE(Key("Tab"));
  ASSERT_NO_FATAL_FAILURE(Key("ctrl+a"));
  ASSERT_NO_FATAL_FAILURE(Xdotool({"type", "--delay", "5", "4 nahodne"}));
  for (int i = 0; i < 5; ++i) ASSERT_NO_FATAL_FAILURE(Key("Tab"));
  ASSERT_NO_FATAL_FAILURE(Key("ctrl+a"));
  ASSERT_NO_FATAL_FAILURE(Xdotool({"type", "--delay", "5", "2"}));
  for (int i = 0; i < 2; ++i) ASSERT_NO_FATAL_FAILURE(Key("Tab"));
  ASSERT_NO_FATAL_FAILURE(DrawFor(700ms));
  const fs::path first = dir_ / "out" / "first.png";
  ASSERT_NO_FATAL_FAILURE(SaveThroughDialog(first, SaveAs::Png));
  const Recipe a = SavedRecipe(first);
  EXPECT_EQ(a.boxes[2], "4 nahodne");
  EXPECT_EQ(a.boxes[6], "2");
  ASSERT_FALSE(a.changed);
  app_.Stop(SIGTERM);

  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(Focus(window_));
  ASSERT_NO_FATAL_FAILURE(Key("Return"));
  ASSERT_NO_FATAL_FAILURE(WaitUntilBusyFor(300ms, "while B draws its own figure"));
  const fs::path notes = dir_ / "out" / "notes.txt";
  std::ofstream(notes) << "not a picture\n";
  std::string outcome;
  Child textSource;
  ASSERT_NO_FATAL_FAILURE(DropOnWindow(notes, textSource, &outcome));
  EXPECT_EQ(outcome, "drop refused");
  ASSERT_NO_FATAL_FAILURE(WaitUntilBusyFor(200ms, "after a text file was dropped"));
  textSource.Stop(SIGTERM);
  Child pictureSource;
  ASSERT_NO_FATAL_FAILURE(DropOnWindow(first, pictureSource, &outcome));
  EXPECT_EQ(outcome, "drop accepted");
  ASSERT_NO_FATAL_FAILURE(WaitUntilIdle("after the picture was dropped"));
  Screenshot(window_, dir_ / "dropped.png", "right after a picture was dropped on it");
  KeepAsArtifact(dir_ / "dropped.png", "e2e-dropped.png");
  pictureSource.Stop(SIGTERM);

  ASSERT_NO_FATAL_FAILURE(
      DrawOnAndCompareWithTheRenderer(first, a, renderer, "the dropped picture"));
}

}  // namespace
}  // namespace kresmar::e2e
