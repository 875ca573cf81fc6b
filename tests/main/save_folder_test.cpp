// Where the save dialog opens, without a window.
#include <gtest/gtest.h>

#include <QString>

#include "ui/main/save_folder.h"

namespace kresmar {
namespace {

// Checks the order in which SaveDialogFolder picks a starting folder from a table of cases. Each
// candidate pairs a path with a flag for whether the folder exists, so no case depends on the disk
// of the machine. The first candidate that exists and has a path wins: fractals, then lastSaved,
// then pictures. Home is the fallback and comes back without a flag of its own.
TEST(SaveFolderTest, FractalsThenLastSavedThenPicturesThenHome) {
  const Folder fractals{QStringLiteral("/opt/kresmar/Fractals"), true};
  const Folder noFractals{QStringLiteral("/usr/bin/Fractals"), false};
  const Folder saved{QStringLiteral("/data/figures"), true};
  const Folder savedGone{QStringLiteral("/media/stick"), false};  // removed since
  const Folder pictures{QStringLiteral("/home/eva/Obrázky"), true};
  const Folder noPictures{QStringLiteral("/home/eva/Pictures"), false};
  const Folder none{};
  const QString home = QStringLiteral("/home/eva");
  struct Case {
    const char* what;
    Folder fractals, lastSaved, pictures;
    QString expected;
  };
  // With noFractals, savedGone and pictures, the first two are passed over for their false flags
  // and /home/eva/Obrázky is expected. The last row sets the flags to true on empty paths, so the
  // flag alone must not be enough.
  const Case cases[] = {
      {"beside a program with its folder", fractals, none, pictures, fractals.path},
      {"the program's folder wins over the last save", fractals, saved, pictures, fractals.path},
      {"installed, nothing saved yet", noFractals, none, pictures, pictures.path},
      {"installed, after a save", noFractals, saved, pictures, saved.path},
      {"the last folder has gone", noFractals, savedGone, pictures, pictures.path},
      {"no Pictures folder", noFractals, none, noPictures, home},
      {"no Pictures folder known at all", noFractals, none, none, home},
      {"after a save, no Pictures folder", noFractals, saved, noPictures, saved.path},
      {"nothing exists", noFractals, savedGone, noPictures, home},
      {"an empty path never counts", Folder{QString(), true}, Folder{QString(), true},
       Folder{QString(), true}, home},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaveDialogFolder(c.fractals, c.lastSaved, c.pictures, home), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace kresmar
