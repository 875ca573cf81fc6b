// The command line: what is read from it, and the program itself answering
// --help and --version without a display and starting despite unknown
// arguments.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "ui/main/command_line.h"
#include "ui/main/main_window.h"

namespace kresmar {
namespace {

struct ParseCase {
  QStringList arguments;  // after the program's name
  bool help;
  bool version;
  QString picture;
  QStringList ignored;
};

TEST(CommandLineTest, ReadsHelpVersionAndCollectsEverythingElseAsGiven) {
  const QList<ParseCase> cases = {
      {{}, false, false, {}, {}},
      {{"--help"}, true, false, {}, {}},
      {{"-h"}, true, false, {}, {}},
      {{"-help"}, true, false, {}, {}},
      {{"--version"}, false, true, {}, {}},
      {{"-v"}, false, true, {}, {}},
      {{"-version"}, false, true, {}, {}},
      {{"--version", "--help"}, true, true, {}, {}},
      // The first argument that is no option is the picture to open; unknown
      // options keep their dashes and values, further arguments their text,
      // in the order given.
      {{"--foo=1", "picture.png", "-x"}, false, false, "picture.png", {"--foo=1", "-x"}},
      {{"a.png", "b.png"}, false, false, "a.png", {"b.png"}},
      {{"--help", "extra"}, true, false, "extra", {}},
      // One-letter options are not bundled: "-hv" is one unknown option.
      {{"-hv"}, false, false, {}, {"-hv"}},
      // After "--" nothing is an option any more.
      {{"--", "--help", "-v"}, false, false, "--help", {"-v"}},
      {{"--helpx", "-", ""}, false, false, {}, {"--helpx", "-", ""}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    const CommandLine parsed =
        ParseCommandLine(QStringList{QStringLiteral("kresmar")} + c.arguments);
    EXPECT_EQ(parsed.help, c.help);
    EXPECT_EQ(parsed.version, c.version);
    EXPECT_EQ(parsed.picture, c.picture);
    EXPECT_EQ(parsed.ignored, c.ignored);
  }
  // Where the picture is among the arguments, for its name as the system
  // gave it.
  EXPECT_EQ(ParseCommandLine({"kresmar", "-x", "--", "a.png", "b.png"}).pictureIndex, 3);
  EXPECT_EQ(ParseCommandLine({"kresmar", "-x"}).pictureIndex, -1);

  // An empty list (no program name at all) is read as no arguments.
  const CommandLine none = ParseCommandLine({});
  EXPECT_FALSE(none.help || none.version);
  EXPECT_TRUE(none.ignored.isEmpty());
}

TEST(CommandLineTest, IgnoredArgumentsLineIsOneLineThatShowsEveryArgument) {
  EXPECT_EQ(IgnoredArgumentsLine({}), QString());
  EXPECT_EQ(IgnoredArgumentsLine({"--foo"}),
            QStringLiteral("kresmar: ignoruji neznámý argument: --foo\n"));
  EXPECT_EQ(IgnoredArgumentsLine({"--foo", "obrázek.bmp"}),
            QStringLiteral("kresmar: ignoruji neznámé argumenty: --foo obrázek.bmp\n"));
  // Blanks, quotes, line breaks and empty arguments are quoted so that the
  // report stays one line and each argument can be told apart.
  EXPECT_EQ(IgnoredArgumentsLine({"a b", "", "x\ny", "say \"hi\"", "c:\\dir", "\x1b"}),
            QStringLiteral("kresmar: ignoruji neznámé argumenty: \"a b\" \"\" \"x\\ny\" "
                           "\"say \\\"hi\\\"\" \"c:\\\\dir\" \"\\x1b\"\n"));
}

// The keys the help names after "Klávesy", one a line, the key first.
QStringList HelpKeys() {
  const QString help = HelpText();
  QStringList keys;
  const QStringList lines =
      help.mid(help.indexOf(QStringLiteral("Klávesy"))).split(QLatin1Char('\n'));
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (!lines[i].startsWith(QLatin1String("  "))) continue;
    keys.append(lines[i].trimmed().section(QLatin1Char(' '), 0, 0));
  }
  return keys;
}

TEST(CommandLineTest, HelpNamesTheOptionsAndExactlyTheKeysOfTheWindow) {
  const QString help = HelpText();
  EXPECT_TRUE(help.contains(QLatin1String("-h, --help")));
  EXPECT_TRUE(help.contains(QLatin1String("-v, --version")));

  // What the window itself answers to: the shortcuts of its enabled menu
  // commands, Alt with the mnemonic of each menu, and Enter and Esc for
  // START and STOP (handled by the window, not by an action).
  MainWindow window;
  QStringList windowKeys{QStringLiteral("Enter"), QStringLiteral("Esc")};
  for (const QAction* action : window.findChildren<QAction*>()) {
    if (action->menu() != nullptr) {
      const QString title = action->text();
      const qsizetype amp = title.indexOf(QLatin1Char('&'));
      if (amp >= 0 && amp + 1 < title.size()) {
        windowKeys.append(QStringLiteral("Alt+") + title.at(amp + 1).toUpper());
      }
    } else if (action->isEnabled() && !action->shortcut().isEmpty()) {
      windowKeys.append(action->shortcut().toString(QKeySequence::PortableText));
    }
  }
  windowKeys.removeDuplicates();
  QStringList helpKeys = HelpKeys();
  windowKeys.sort();
  helpKeys.sort();
  EXPECT_EQ(helpKeys.join(QLatin1Char(' ')).toStdString(),
            windowKeys.join(QLatin1Char(' ')).toStdString());
}

// The program as built, with no display of any kind in its environment.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
      env.remove(QLatin1String(name));
    }
    ASSERT_TRUE(runtime_.isValid());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    process_.setProcessEnvironment(env);
  }
  void TearDown() override {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

  // Runs the program to its end; returns false when it does not end in 10 s.
  bool Run(const QStringList& arguments) {
    process_.start(QStringLiteral(KRESMAR_PROGRAM), arguments);
    return process_.waitForStarted(10000) && process_.waitForFinished(10000);
  }

  QTemporaryDir runtime_;
  QProcess process_;
};

TEST_F(ProgramTest, HelpAndVersionPrintAndEndWithoutADisplay) {
  ASSERT_TRUE(Run({QStringLiteral("--help")}));
  EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process_.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(process_.readAllStandardOutput()).toStdString(),
            HelpText().toStdString());
  EXPECT_EQ(process_.readAllStandardError(), QByteArray());

  ASSERT_TRUE(Run({QStringLiteral("-v")}));
  EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process_.exitCode(), 0);
  EXPECT_EQ(process_.readAllStandardOutput(), QByteArray("kresmar " KRESMAR_EXPECTED_VERSION "\n"));
  EXPECT_EQ(process_.readAllStandardError(), QByteArray());
}

// Where no window can be shown, one line says why and the program ends with
// status 1 (not with Qt's advice to reinstall it and an abort).
TEST_F(ProgramTest, WithoutADisplayItSaysSoInOneLineAndEnds) {
  const struct {
    const char* variable;  // set in the environment, or none
    const char* value;
    QStringList arguments;
    const char* line;
  } cases[] = {
      {nullptr,
       nullptr,
       {},
       "kresmar: Okno nelze otevřít: chybí displej (není nastavena proměnná DISPLAY ani "
       "WAYLAND_DISPLAY).\n"},
      {"DISPLAY",
       ":9371",
       {QStringLiteral("picture.png")},
       "kresmar: Okno nelze otevřít: displej :9371 není k dispozici.\n"},
      {"QT_QPA_PLATFORM",
       "nonesuch",
       {},
       "kresmar: Okno nelze otevřít: platformu Qt nonesuch nelze spustit.\n"},
      {nullptr,
       nullptr,
       {QStringLiteral("-platform"), QStringLiteral("nonesuch")},
       "kresmar: Okno nelze otevřít: platformu Qt nonesuch nelze spustit.\n"},
  };
  const QProcessEnvironment bare = process_.processEnvironment();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    QProcessEnvironment env = bare;
    if (c.variable != nullptr) env.insert(QLatin1String(c.variable), QLatin1String(c.value));
    process_.setProcessEnvironment(env);
    ASSERT_TRUE(Run(c.arguments));
    EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process_.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(process_.readAllStandardError()).toStdString(), c.line);
    EXPECT_EQ(process_.readAllStandardOutput(), QByteArray());
  }
}

TEST_F(ProgramTest, UnknownArgumentsAreReportedAndTheProgramStarts) {
  // Qt's own -platform option is taken by Qt and not reported; the window
  // opens on the offscreen platform.
  process_.start(QStringLiteral(KRESMAR_PROGRAM),
                 {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                  QStringLiteral("--bogus"), QStringLiteral("-x=1")});
  ASSERT_TRUE(process_.waitForStarted(10000));
  process_.setReadChannel(QProcess::StandardError);
  // Qt may warn about its environment on the same channel; the program's own
  // report is the line that begins with its name.
  QByteArray report;
  while (report.isEmpty() && process_.waitForReadyRead(10000)) {
    while (process_.canReadLine()) {
      const QByteArray line = process_.readLine();
      if (line.startsWith("kresmar:")) {
        report = line;
        break;
      }
    }
  }
  EXPECT_EQ(QString::fromUtf8(report).toStdString(),
            "kresmar: ignoruji neznámé argumenty: --bogus -x=1\n");
  // It goes on running as it would without them.
  EXPECT_FALSE(process_.waitForFinished(1000)) << "ended with " << process_.exitCode() << ": "
                                               << process_.readAllStandardError().toStdString();
  EXPECT_EQ(process_.readAllStandardOutput(), QByteArray());
}

}  // namespace
}  // namespace kresmar
