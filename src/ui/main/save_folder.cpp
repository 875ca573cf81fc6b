/*
 * Picks the first usable folder of three, in argument order, else home.
 */
#include "ui/main/save_folder.h"

namespace kresmar {

QString SaveDialogFolder(const Folder& fractals, const Folder& lastSaved, const Folder& pictures,
                         const QString& home) {
  for (const Folder* folder : {&fractals, &lastSaved, &pictures}) {
    // An empty path is passed over even if marked as existing.
    if (folder->exists && !folder->path.isEmpty()) return folder->path;
  }
  return home;
}

}  // namespace kresmar
