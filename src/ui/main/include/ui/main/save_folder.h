// Where the save dialog of "Uložit Obrázek" opens, decided without a window.
#pragma once

#include <QString>

namespace kresmar {

struct Folder {
  QString path;  // empty: there is none
  bool exists = false;
};

// The "Fractals" folder beside the program when it exists. Otherwise the
// folder of the last picture saved in this run, then the user's Pictures
// folder, then the home folder, each only where it exists (the home folder
// is the last resort either way).
QString SaveDialogFolder(const Folder& fractals, const Folder& lastSaved, const Folder& pictures,
                         const QString& home);

}  // namespace kresmar
