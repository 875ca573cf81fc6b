/*
 * Turns the program's arguments into flags, a picture name and a list of leftovers, and prints the
 * texts that need no window. ArgumentsOf feeds ParseCommandLine, whose CommandLine result then
 * goes to PrintRequestedText and ReportIgnoredArguments. Output passes through Print, which
 * settles the encoding, and text from the user or the environment passes through Quoted before it
 * enters a message. NoDisplayGuard swaps Qt's message handler for HoldOrEnd, and the two share
 * file-level variables, since a plain function handler carries no object.
 */
#include "ui/main/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console_output.h"
#include "engine/version.h"

namespace kresmar {

namespace {

// Used both to define the parser's option and to skip the same spellings in ParseCommandLine's own
// loop, so the two cannot drift apart.
const QStringList& HelpNames() {
  static const QStringList names{QStringLiteral("h"), QStringLiteral("help")};
  return names;
}

const QStringList& VersionNames() {
  static const QStringList names{QStringLiteral("v"), QStringLiteral("version")};
  return names;
}

// Whether `argument` is a spelling of one of `names` that the parser accepts:
// "-h", "--help", "-help" (single-dash words read as long options), also with
// "=value" after a long name (the parser then still counts the option).
bool SpellsOption(const QString& argument, const QStringList& names) {
  QString name;
  if (argument.startsWith(QLatin1String("--"))) {
    name = argument.mid(2);
  } else if (argument.startsWith(QLatin1Char('-'))) {
    name = argument.mid(1);
  } else {
    return false;
  }
  // Cuts a value off: "--help=x" gives "help". A lone "-" leaves an empty name, which matches
  // nothing.
  name = name.section(QLatin1Char('='), 0, 0);
  return names.contains(name);
}

void Print(std::FILE* stream, const QString& text) {
  // The console is prepared before the conversion because its answer picks the encoding.
  const QByteArray bytes = PrepareConsoleOutput() ? text.toUtf8() : text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
  std::fflush(stream);
}

// Makes an argument visible and unambiguous within one line. A plain word comes back unchanged, an
// empty argument becomes "", and a b becomes "a b". A backslash also forces quotes, because inside
// them it introduces an escape.
QString Quoted(const QString& argument) {
  bool plain = !argument.isEmpty();
  for (const QChar c : argument) {
    if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('"') ||
        c == QLatin1Char('\\')) {
      plain = false;
      break;
    }
  }
  if (plain) return argument;
  QString quoted = QStringLiteral("\"");
  for (const QChar c : argument) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
      quoted += QLatin1Char('\\');
      quoted += c;
    } else if (c == QLatin1Char('\n')) {
      quoted += QLatin1String("\\n");
    } else if (c == QLatin1Char('\t')) {
      quoted += QLatin1String("\\t");
    } else if (c == QLatin1Char('\r')) {
      quoted += QLatin1String("\\r");
    } else if (c.category() == QChar::Other_Control) {
      // At least two hex digits, padded with zero: the escape character (27) becomes \x1b and the
      // bell (7) becomes \x07.
      quoted += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    } else {
      quoted += c;
    }
  }
  quoted += QLatin1Char('"');
  return quoted;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  const QCommandLineOption help(HelpNames());
  const QCommandLineOption version(VersionNames());
  QCommandLineParser parser;
  // "-help" means the same as "--help"; one-letter options are not bundled.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addOption(help);
  parser.addOption(version);
  // Unknown options make parse() return false; that is not an error here.
  parser.parse(arguments.isEmpty() ? QStringList{QStringLiteral("kresmar")} : arguments);

  CommandLine result;
  result.help = parser.isSet(help);
  result.version = parser.isSet(version);

  // The parser names unknown options without their dashes and values, so the
  // arguments are listed from the command line itself, as the user wrote them.
  bool optionsEnded = false;  // after "--" everything is a plain argument
  // Starts at 1 to pass over the program's name. For kresmar -x a.png b.png the picture is a.png
  // with index 2, and -x and b.png are ignored.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (!optionsEnded && argument == QLatin1String("--")) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded &&
        (SpellsOption(argument, HelpNames()) || SpellsOption(argument, VersionNames()))) {
      continue;
    }
    // A lone "-" counts as an option here and so lands among the ignored. After "--" a dash means
    // nothing special: in kresmar -- -x the picture is -x.
    const bool option = !optionsEnded && argument.startsWith(QLatin1Char('-'));
    // An empty argument never becomes the picture, since an empty name stands for "no picture"; it
    // is reported as ignored instead.
    if (!option && !argument.isEmpty() && result.picture.isEmpty()) {
      result.picture = argument;
      result.pictureIndex = i;
      continue;
    }
    result.ignored.append(argument);
  }
  return result;
}

// Keeps one entry for each argv element, in order, even if its bytes do not convert cleanly, so an
// index into the list also fits argv.
QStringList ArgumentsOf(int argc, const char* const argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) {
    arguments.append(QString::fromLocal8Bit(argv[i]));
  }
  return arguments;
}

QString HelpText() {
  return QStringLiteral(
      "Použití: kresmar [volby] [OBRÁZEK.png]\n"
      "Kresmar kreslí obrazce z bodů podle goniometrických vzorců.\n"
      "\n"
      "OBRÁZEK.png, obrázek PNG uložený programem Kresmar, otevře s jeho\n"
      "nastavením; START pak kreslí dál tam, kde kreslení skončilo.\n"
      "Obrázek lze také přetáhnout do okna.\n"
      "\n"
      "Volby:\n"
      "  -h, --help     vypíše tuto nápovědu a skončí\n"
      "  -v, --version  vypíše verzi programu a skončí\n"
      "\n"
      "Jiné argumenty program ohlásí na standardním chybovém výstupu\n"
      "a nevšímá si jich.\n"
      "\n"
      "Klávesy v hlavním okně:\n"
      "  Enter      START, začne kreslit\n"
      "  Esc        STOP, přestane kreslit\n"
      "  Ctrl+P     Uložit Obrázek\n"
      "  Shift+Del  Reset, výchozí nastavení\n"
      "  Ctrl+Q     Konec\n"
      "  Alt+S      nabídka Soubor\n"
      "  Alt+O      nabídka Obrázek\n"
      "V otevřené nabídce vybere příkaz jeho podtržené písmeno.\n");
}

QString VersionText() { return QStringLiteral("kresmar " KRESMAR_VERSION "\n"); }

QString IgnoredArgumentsLine(const QStringList& ignored) {
  if (ignored.isEmpty()) return {};
  QStringList shown;
  for (const QString& argument : ignored) shown.append(Quoted(argument));
  const QString what = ignored.size() == 1 ? QStringLiteral("neznámý argument")
                                           : QStringLiteral("neznámé argumenty");
  // Both texts go in through one arg() call, which replaces the markers in a single pass. With two
  // chained calls, a %2 inside the first text would be taken for a marker.
  return QStringLiteral("kresmar: ignoruji %1: %2\n").arg(what, shown.join(QLatin1Char(' ')));
}

bool PrintRequestedText(const CommandLine& commandLine) {
  if (commandLine.help) {
    Print(stdout, HelpText());
  } else if (commandLine.version) {
    Print(stdout, VersionText());
  } else {
    return false;
  }
  return true;
}

void ReportIgnoredArguments(const CommandLine& commandLine) {
  const QString line = IgnoredArgumentsLine(commandLine.ignored);
  if (!line.isEmpty()) Print(stderr, line);
}

// A named platform takes precedence: with both "xcb" and display ":0" given, the line blames xcb
// and leaves the display out.
QString NoDisplayLine(const QString& platform, const QString& display) {
  QString reason;
  if (!platform.isEmpty()) {
    reason = QStringLiteral("platformu Qt %1 nelze spustit").arg(Quoted(platform));
  } else if (!display.isEmpty()) {
    reason = QStringLiteral("displej %1 není k dispozici").arg(Quoted(display));
  } else {
    reason = QStringLiteral("chybí displej (není nastavena proměnná DISPLAY ani WAYLAND_DISPLAY)");
  }
  return QStringLiteral("kresmar: Okno nelze otevřít: %1.\n").arg(reason);
}

namespace {

// Owns copies of the category and text, because the pointers in Qt's log context need not outlive
// the handler call. The source position is not kept.
struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};

// State of the one living NoDisplayGuard; a second guard at the same time would overwrite it.
QtMessageHandler gEarlierHandler = nullptr;
std::vector<HeldMessage>* gHeld = nullptr;
QString gNoDisplayLine;

// Installed by NoDisplayGuard as Qt's message handler. A fatal message is replaced by the line
// prepared beforehand, and the held messages are lost with the process; other types are queued for
// the destructor.
void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    Print(stderr, gNoDisplayLine);
    std::fflush(stderr);
    // Must not return: Qt aborts after a fatal message's handler comes back. _Exit also skips
    // destructors and exit handlers, hence the flush before it.
    std::_Exit(1);
  }
  gHeld->push_back({type, QByteArray(context.category ? context.category : ""), text});
}

}  // namespace

NoDisplayGuard::NoDisplayGuard(int argc, const char* const argv[]) {
  QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  // Stops one short of the end so that a value always follows "-platform". The last occurrence
  // wins, and it overrides QT_QPA_PLATFORM.
  for (int i = 1; i + 1 < argc; ++i) {
    if (QByteArrayView(argv[i]) == "-platform") platform = QString::fromLocal8Bit(argv[i + 1]);
  }
  QString display = qEnvironmentVariable("DISPLAY");
  if (display.isEmpty()) display = qEnvironmentVariable("WAYLAND_DISPLAY");
  gNoDisplayLine = NoDisplayLine(platform, display);
  // The line and the list have to be ready before the handler is installed, since HoldOrEnd uses
  // both without checking.
  gHeld = new std::vector<HeldMessage>;
  gEarlierHandler = qInstallMessageHandler(HoldOrEnd);
}

NoDisplayGuard::~NoDisplayGuard() {
  // Restored before the replay, so that a message logged meanwhile does not go into the list being
  // walked.
  qInstallMessageHandler(gEarlierHandler);
  for (const HeldMessage& message : *gHeld) {
    // The context only borrows the category's characters, so the list is deleted after the loop.
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
    if (gEarlierHandler != nullptr) gEarlierHandler(message.type, context, message.text);
  }
  delete gHeld;
  gHeld = nullptr;
}

}  // namespace kresmar
