// Qt's own texts in the program's language.
#pragma once

#include <QLibraryInfo>
#include <QString>

class QTranslator;

namespace kresmar {

// Loads Qt's Czech translations (qtbase_cs) from `folder` into `translator`
// and installs it, whatever the system's language, so that Qt's standard
// buttons and its file, colour and message dialogs speak Czech as the rest
// of the program does. False, and Qt keeps its English, when they are not
// there. `translator` must outlive its use.
bool InstallCzechQtTexts(QTranslator& translator, const QString& folder = QLibraryInfo::path(
                                                      QLibraryInfo::TranslationsPath));

}  // namespace kresmar
