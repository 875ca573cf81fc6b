// Animations from kresmar-render run as a program: frames and videos whose
// recipes draw them again, and refusals that leave nothing behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <vector>

#if defined(__linux__)
#include <signal.h>
#endif

#include "support/file_util.h"
#include "support/render_program.h"

namespace kresmar {
namespace {

// Brings both sides to one pixel format, so that a comparison sees colours and not how a file
// stores them. An unreadable file gives a null image, so the callers check the program's status
// first.
QImage Pixels(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }

using AnimationProgram = test::RenderProgramTest;
using test::Finished;

const QStringList kFigure = {
    QStringLiteral("--size"),      QStringLiteral("64x48"),
    QStringLiteral("--zoom-x"),    QStringLiteral("20"),
    QStringLiteral("--passes"),    QStringLiteral("3000"),
    QStringLiteral("--scatter-x"), QStringLiteral("1"),
    QStringLiteral("--animate"),   QStringLiteral("start-c2=0:360"),
    QStringLiteral("--animate"),   QStringLiteral("zoom-y=20:40"),
    QStringLiteral("--frames"),    QStringLiteral("4"),
    QStringLiteral("--loop"),
};

TEST_F(AnimationProgram, FramesAndFilmsDrawAgainFromTheirRecipes) {
  const Finished frames = Run(kFigure + QStringList{QStringLiteral("f-%d.png")});
  ASSERT_EQ(frames.status, 0) << frames.err.toStdString();
  EXPECT_EQ(frames.err, QString());
  const Finished film = Run(kFigure + QStringList{QStringLiteral("--threads"), QStringLiteral("1"),
                                                  QStringLiteral("film.mp4")});
  ASSERT_EQ(film.status, 0) << film.err.toStdString();

  // One frame alone from its own PNG, the first from the film.
  ASSERT_EQ(Run({QStringLiteral("--recipe"), QStringLiteral("f-2.png"), QStringLiteral("two.png")})
                .status,
            0);
  EXPECT_EQ(Pixels(Path(QStringLiteral("two.png"))), Pixels(Path(QStringLiteral("f-2.png"))));
  ASSERT_EQ(
      Run({QStringLiteral("--recipe"), QStringLiteral("film.mp4"), QStringLiteral("first.png")})
          .status,
      0);
  EXPECT_EQ(Pixels(Path(QStringLiteral("first.png"))), Pixels(Path(QStringLiteral("f-0.png"))));

  // The film's recipe as text: the first frame's, with the animation.
  const Finished printed = Run({QStringLiteral("--print-recipe"), QStringLiteral("film.mp4")});
  EXPECT_EQ(printed.status, 0) << printed.err.toStdString();
  EXPECT_TRUE(printed.out.startsWith(QStringLiteral("Kresmar recipe 1\n")));
  EXPECT_TRUE(printed.out.contains(
      QStringLiteral("AnimationSweeps \"start-c2=0:360 zoom-y=20:40\"\nAnimationFrames 4\n"
                     "AnimationLoop 1\nAnimationEase \"linear\"\nAnimationFrame 0\n")))
      << printed.out.toStdString();

  // The whole animation again from the film's recipe, and from a frame's.
  for (const QString& recipe : {QStringLiteral("film.mp4"), QStringLiteral("f-3.png")}) {
    ASSERT_EQ(Run({QStringLiteral("--recipe"), recipe, QStringLiteral("again-%d.png")}).status, 0);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(test::ReadAll(Path(QStringLiteral("again-%1.png").arg(k))),
                test::ReadAll(Path(QStringLiteral("f-%1.png").arg(k))))
          << recipe.toStdString() << " " << k;
    }
  }
}

// The density style applies to every frame, and each frame still draws
// again alone from its recipe.
TEST_F(AnimationProgram, DensityFramesDrawAgainFromTheirRecipes) {
  const Finished frames =
      Run(kFigure + QStringList{QStringLiteral("--style"), QStringLiteral("density"),
                                QStringLiteral("d-%d.png")});
  ASSERT_EQ(frames.status, 0) << frames.err.toStdString();
  for (int k = 0; k < 4; ++k) {
    const QString frame = QStringLiteral("d-%1.png").arg(k);
    // Each round writes over one.png, so the status has to be checked before its pixels are
    // compared.
    ASSERT_EQ(Run({QStringLiteral("--recipe"), frame, QStringLiteral("one.png")}).status, 0);
    EXPECT_EQ(Pixels(Path(QStringLiteral("one.png"))), Pixels(Path(frame))) << k;
    EXPECT_EQ(Run({QStringLiteral("--verify"), frame}).status, 0) << k;
  }
  // Tones, not the plain render's colours.
  ASSERT_EQ(Run(kFigure + QStringList{QStringLiteral("p-%d.png")}).status, 0);
  // Without this the test would also pass if the style were ignored everywhere, since the frames
  // and their redraws would still agree.
  EXPECT_NE(Pixels(Path(QStringLiteral("d-0.png"))), Pixels(Path(QStringLiteral("p-0.png"))));
}

// Every refusal: one line, its status, and nothing new in the folder.
TEST_F(AnimationProgram, RefusalsAreOneLineAndLeaveNothing) {
  ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("fake.mp4")), "not a film"));
  // A scattered figure's recipe whose animation lines ask for 2^53 passes a
  // frame.
  ASSERT_EQ(Run({QStringLiteral("--size"), QStringLiteral("64x48"), QStringLiteral("--scatter-x"),
                 QStringLiteral("1"), QStringLiteral("--passes"), QStringLiteral("10"),
                 QStringLiteral("huge.png")})
                .status,
            0);
  const Finished printed = Run({QStringLiteral("--print-recipe"), QStringLiteral("huge.png")});
  ASSERT_TRUE(QFile::remove(Path(QStringLiteral("huge.png"))));
  ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("huge.txt")),
                             printed.out.toUtf8() +
                                 "AnimationSweeps \"passes=9007199254740992:9007199254740992\"\n"
                                 "AnimationFrames 2\nAnimationLoop 0\n"
                                 "AnimationEase \"linear\"\nAnimationFrame 0\n"));
  const QStringList before = test::Entries(dir_.path());
  struct Case {
    QStringList args;
    int status;
    QString message;
  };
  const QString mp4 = QStringLiteral("out.mp4");
  const std::vector<Case> cases = {
      {{QStringLiteral("--animate"), QStringLiteral("zoom-x=1:2"), QStringLiteral("out.png")},
       2,
       QStringLiteral("jednoho obrázku")},
      {{QStringLiteral("--animate"), QStringLiteral("size=1:2"), mp4}, 2, QStringLiteral("neznám")},
      {{mp4}, 2, QStringLiteral("--animate")},
      {{QStringLiteral("--frames"), QStringLiteral("3"), QStringLiteral("--frame-range"),
        QStringLiteral("2:3"), QStringLiteral("--animate"), QStringLiteral("zoom-x=1:2"),
        QStringLiteral("f%d.png")},
       2,
       QStringLiteral("od 0 do 2")},
      // The frame's number belongs in the file's name, not in its folder.
      {{QStringLiteral("--animate"), QStringLiteral("zoom-x=1:2"), QStringLiteral("d%d/f.png")},
       2,
       QStringLiteral("„d%d/f.png“ je název jednoho obrázku")},
      // What a video cannot take, refused before the frames are drawn.
      {{QStringLiteral("--passes"), QStringLiteral("10"), QStringLiteral("--fps"),
        QStringLiteral("120"), QStringLiteral("--animate"), QStringLiteral("zoom-x=1:2"),
        QStringLiteral("out.gif")},
       1,
       QStringLiteral("nejvýše 100 snímků za sekundu")},
      {{QStringLiteral("--size"), QStringLiteral("16386x2"), QStringLiteral("--passes"),
        QStringLiteral("10"), QStringLiteral("--animate"), QStringLiteral("zoom-x=1:2"), mp4},
       1,
       QStringLiteral("nejvýše 16384 bodů")},
      {{QStringLiteral("--size"), QStringLiteral("2x16385"), QStringLiteral("--passes"),
        QStringLiteral("10"), QStringLiteral("--animate"), QStringLiteral("zoom-x=1:2"),
        QStringLiteral("out.webm")},
       1,
       QStringLiteral("nejvýše 16384 bodů")},
      {{QStringLiteral("--recipe"), QStringLiteral("fake.mp4"), QStringLiteral("x.png")},
       1,
       QStringLiteral("fake.mp4")},
      {{QStringLiteral("--encode"), QStringLiteral("none-%04d.png"), mp4},
       1,
       QStringLiteral("none-%04d.png")},
      {{QStringLiteral("--animate"), QStringLiteral("zoom-x=1:2"), QStringLiteral("no/f-%d.png")},
       1,
       QStringLiteral("neexistuje")},
      // Every frame's pass count is checked as a picture's is.
      {{QStringLiteral("--recipe"), QStringLiteral("huge.txt"), QStringLiteral("f-%d.png")},
       2,
       QStringLiteral("--work-limit")},
      // The style options go together as for a single picture.
      {{QStringLiteral("--style"), QStringLiteral("plain"), QStringLiteral("--gamma"),
        QStringLiteral("3"), QStringLiteral("--animate"), QStringLiteral("zoom-x=1:2"),
        QStringLiteral("f-%d.png")},
       2,
       QStringLiteral("--style density")},
      {{QStringLiteral("--density"), QStringLiteral("2"), QStringLiteral("--passes"),
        QStringLiteral("100"), QStringLiteral("--animate"), QStringLiteral("zoom-x=1:2"),
        QStringLiteral("f-%d.png")},
       2,
       QStringLiteral("--density")},
  };
  for (const Case& c : cases) {
    const Finished run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("kresmar-render: ")) &&
                run.err.endsWith(QLatin1Char('\n')) && run.err.count(QLatin1Char('\n')) == 1)
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    EXPECT_EQ(test::Entries(dir_.path()), before) << c.args.join(' ').toStdString();
  }
}

// An MP4 in 4:2:0 of an odd side is made even with a warning; at full
// colour it keeps its size; a value --chroma does not know is refused.
TEST_F(AnimationProgram, AnOddMp4IsPaddedWithAWarning) {
  const QStringList odd = {QStringLiteral("--size"),    QStringLiteral("65x48"),
                           QStringLiteral("--passes"),  QStringLiteral("300"),
                           QStringLiteral("--animate"), QStringLiteral("zoom-x=10:20"),
                           QStringLiteral("--frames"),  QStringLiteral("2")};
  const Finished padded = Run(QStringList(odd) << QStringLiteral("odd.mp4"));
  EXPECT_EQ(padded.status, 0);
  EXPECT_EQ(padded.err.toStdString(),
            "kresmar-render: varování: Video MP4 má v 4:2:0 sudé strany: obrázek 65 × 48 bodů se "
            "doplní na 66 × 48 opakováním krajního sloupce a řádku (--chroma 444 ho nechá, jak "
            "je).\n");
  const Finished full =
      Run(QStringList(odd) << QStringLiteral("--chroma=444") << QStringLiteral("full.mp4"));
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(full.err.toStdString(), "");
  const Finished wrong =
      Run(QStringList(odd) << QStringLiteral("--chroma=422") << QStringLiteral("wrong.mp4"));
  EXPECT_EQ(wrong.status, 2);
  EXPECT_TRUE(wrong.err.contains(QStringLiteral("čeká se 420, 444 nebo lossless")))
      << wrong.err.toStdString();
  EXPECT_EQ(test::Entries(dir_.path()).join(' ').toStdString(), "full.mp4 odd.mp4");
}

// A folder whose name has a % of its own takes the frames, and they are
// put together from there.
TEST_F(AnimationProgram, FramesGoIntoAFolderNamedWithAPercentSign) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("100%")));
  const Finished frames = Run(QStringList(kFigure) << QStringLiteral("100%/f-%02d.png"));
  ASSERT_EQ(frames.status, 0) << frames.err.toStdString();
  EXPECT_EQ(test::Entries(Path(QStringLiteral("100%"))).join(' ').toStdString(),
            "f-00.png f-01.png f-02.png f-03.png");
  const Finished film =
      Run({QStringLiteral("--encode"), QStringLiteral("100%/f-%02d.png"), QStringLiteral("f.gif")});
  EXPECT_EQ(film.status, 0) << film.err.toStdString();
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("f.gif"))));
}

// A frame cut short is one line of the program's own when the frames are
// put together, none of libpng's.
TEST_F(AnimationProgram, ADamagedFrameIsOneLine) {
  ASSERT_EQ(Run(QStringList(kFigure) << QStringLiteral("f-%d.png")).status, 0);
  const QString cut = Path(QStringLiteral("f-2.png"));
  const QByteArray whole = test::ReadAll(cut);
  ASSERT_TRUE(test::WriteAll(cut, whole.left(whole.size() / 2)));
  const Finished run =
      Run({QStringLiteral("--encode"), QStringLiteral("f-%d.png"), QStringLiteral("f.mp4")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.startsWith(QStringLiteral("kresmar-render: ")) &&
              run.err.contains(QStringLiteral("f-2.png")) && run.err.count(QLatin1Char('\n')) == 1)
      << run.err.toStdString();
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("f.mp4"))));
}

// Frames of a print's size, beyond the 128 MB that Qt's reader allows by
// itself, are put together into a video; a rate that the video cannot show
// is refused before any frame is read.
TEST_F(AnimationProgram, FramesOfPrintSizeAreEncoded) {
  const Finished frames =
      Run({QStringLiteral("--size"), QStringLiteral("5800x5800"), QStringLiteral("--passes"),
           QStringLiteral("3000"), QStringLiteral("--animate"), QStringLiteral("zoom-x=10:20"),
           QStringLiteral("--frames"), QStringLiteral("2"), QStringLiteral("big-%d.png")});
  ASSERT_EQ(frames.status, 0) << frames.err.toStdString();
  const Finished encoded =
      Run({QStringLiteral("--encode"), QStringLiteral("big-%d.png"), QStringLiteral("big.mp4")});
  EXPECT_EQ(encoded.status, 0);
  EXPECT_EQ(encoded.err.toStdString(), "");
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("big.mp4"))));
  const Finished fast =
      Run({QStringLiteral("--encode"), QStringLiteral("big-%d.png"), QStringLiteral("--fps"),
           QStringLiteral("120"), QStringLiteral("big.gif")});
  EXPECT_EQ(fast.status, 1);
  EXPECT_TRUE(fast.err.contains(QStringLiteral("nejvýše 100 snímků za sekundu")) &&
              fast.err.count(QLatin1Char('\n')) == 1)
      << fast.err.toStdString();
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("big.gif"))));
}

// A recipe text whose animation lines a render refuses is printed, for the
// user to mend, and reported as the render reports it.
TEST_F(AnimationProgram, PrintRecipeReportsAnimationLinesARenderRefuses) {
  ASSERT_EQ(Run({QStringLiteral("--size"), QStringLiteral("64x48"), QStringLiteral("--passes"),
                 QStringLiteral("10"), QStringLiteral("one.png")})
                .status,
            0);
  const QByteArray text =
      Run({QStringLiteral("--print-recipe"), QStringLiteral("one.png")}).out.toUtf8() +
      "AnimationSweeps \"zoom-x=1:2\"\nAnimationFrames 0\nAnimationLoop 0\n"
      "AnimationEase \"linear\"\nAnimationFrame 0\n";
  ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("bad.txt")), text));
  const Finished rendered =
      Run({QStringLiteral("--recipe"), QStringLiteral("bad.txt"), QStringLiteral("f-%d.png")});
  EXPECT_EQ(rendered.status, 1);
  EXPECT_TRUE(rendered.err.contains(QStringLiteral("AnimationFrames")));
  const Finished printed = Run({QStringLiteral("--print-recipe"), QStringLiteral("bad.txt")});
  EXPECT_EQ(printed.status, 1);
  EXPECT_EQ(printed.out.toUtf8(), text);
  EXPECT_EQ(printed.err, rendered.err);
}

#if defined(__linux__)
// An interrupted video leaves neither the video nor its temporary file, and
// the program ends with 128 + the signal's number.
TEST_F(AnimationProgram, AnInterruptedVideoLeavesNoFile) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    QProcess process;
    process.setWorkingDirectory(dir_.path());
    process.start(
        QStringLiteral(KRESMAR_RENDER_PROGRAM),
        {QStringLiteral("--size"), QStringLiteral("64x48"), QStringLiteral("--passes"),
         QStringLiteral("2000000"), QStringLiteral("--scatter-x"), QStringLiteral("1"),
         QStringLiteral("--animate"), QStringLiteral("start-c2=0:360"), QStringLiteral("--frames"),
         QStringLiteral("100000"), QStringLiteral("film.mp4")});
    ASSERT_TRUE(process.waitForStarted());
    // The video is under way once its temporary file is there.
    bool started = false;
    for (int i = 0; i < 600 && !started; ++i) {
      started = !test::Entries(dir_.path()).isEmpty();
      if (!started) QThread::msleep(50);
    }
    ASSERT_TRUE(started);
    kill(static_cast<pid_t>(process.processId()), signal);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + signal);
    EXPECT_EQ(test::Entries(dir_.path()), QStringList());
  }
}

// Frames are saved on several threads at once; a signal then leaves the
// frames that were finished and none of the temporary files of the others.
TEST_F(AnimationProgram, InterruptedFramesLeaveOnlyWholeFrames) {
  // Large frames make each save last long enough to be seen, and 100000 of them keep the program
  // busy until the signal.
  QProcess process;
  process.setWorkingDirectory(dir_.path());
  process.start(QStringLiteral(KRESMAR_RENDER_PROGRAM),
                {QStringLiteral("--size"), QStringLiteral("2048x2048"), QStringLiteral("--passes"),
                 QStringLiteral("3000000"), QStringLiteral("--scatter-x"), QStringLiteral("1"),
                 QStringLiteral("--threads"), QStringLiteral("4"), QStringLiteral("--animate"),
                 QStringLiteral("start-c2=0:360"), QStringLiteral("--frames"),
                 QStringLiteral("100000"), QStringLiteral("f-%d.png")});
  ASSERT_TRUE(process.waitForStarted());
  // Two saves at once, or after the first 10 s at least one, when the
  // signal comes.
  const QRegularExpression whole(QStringLiteral("^f-[0-9]+\\.png$"));
  // Matches names that go on after ".png", which a finished name such as f-7.png does not.
  const QRegularExpression temporary(QStringLiteral("\\.png\\."));
  qsizetype saving = 0;
  // Polls for at most 6000 * 10 ms = 60 s and stops early if the program ends.
  for (int i = 0; i < 6000 && process.state() == QProcess::Running; ++i) {
    saving = test::Entries(dir_.path()).filter(temporary).size();
    if (saving >= 2 || (saving == 1 && i >= 1000)) break;
    QThread::msleep(10);
  }
  // With no save under way the signal would interrupt nothing and the checks below would prove
  // little.
  ASSERT_GT(saving, 0);
  kill(static_cast<pid_t>(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 128 + SIGTERM);
  for (const QString& name : test::Entries(dir_.path())) {
    EXPECT_TRUE(whole.match(name).hasMatch()) << name.toStdString();
    // A file that can't be loaded gives a null image of size 0 x 0, so the size check also catches
    // a broken frame.
    EXPECT_EQ(QImage(Path(name)).size(), QSize(2048, 2048)) << name.toStdString();
  }
}
#endif

}  // namespace
}  // namespace kresmar
