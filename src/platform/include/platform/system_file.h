// Files by the names the system gives, for the picture files.
//
// On POSIX systems a file name is a string of bytes in whatever encoding the
// user's files have, and a name that is not UTF-8 must reach the system as
// it came; a QString cannot hold such a name. On Windows names are UTF-16
// text, held here as UTF-8, and Qt's own file classes take them.
//
// A file is replaced through a temporary file next to it, named after it
// with six more characters (NAME.XXXXXX), which takes the target's place
// only once it is complete; a name that is a symbolic link replaces the
// file the link leads to. An existing target that is no regular file (a
// device, a named pipe, a socket) is written into directly instead: the
// reader on a pipe gets the picture, and a device node is never replaced.
// The temporary file is recorded for a signal that ends the program
// (platform/temporary_files.h) while it exists.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

#include "engine/result.h"

namespace kresmar {

class FileName {
 public:
  FileName() = default;
  // A name as Qt holds it, such as a file dialog's.
  static FileName FromText(const QString& name);
  // A name as the system gave it: the bytes of a command line argument on
  // POSIX systems, UTF-8 on Windows.
  static FileName FromSystem(QByteArray bytes);

  const QByteArray& Bytes() const { return bytes_; }
  // For messages: bytes that are not UTF-8 show as U+FFFD.
  QString Text() const { return QString::fromUtf8(bytes_); }
  bool IsEmpty() const { return bytes_.isEmpty(); }

 private:
  QByteArray bytes_;
};

// Opens the file for reading into `file`, or gives the system's reason
// when it cannot be opened or is a folder.
Result<void, QString> OpenForReading(const FileName& name, QFile& file);

// What a name is, symbolic links followed.
enum class FileKind { Missing, Regular, Folder, Special };
FileKind KindOfFile(const FileName& name);

// What saving under a name would do.
enum class TargetKind {
  NewOrRegular,  // a new file, or a regular file to replace
  Special,       // an existing device, pipe or socket, written directly
  Folder,        // a folder: nothing can be saved under its name
  NoFolder,      // the folder it would go into does not exist
  ThroughFile,   // a folder on its way is a file: nothing can be made under it
};
TargetKind KindOfTarget(const FileName& name);

// The folder a new file of this name goes into, for messages.
QString FolderOf(const FileName& name);

// The file that stands on the name's way where a folder should be
// (TargetKind::ThroughFile), for messages; empty when there is none.
QString FileOnTheWay(const FileName& name);

// Whether a file can be made next to where `name` would go, by making and
// removing a temporary file there: a success when it can, else the
// system's reason.
Result<void, QString> ProbeFolder(const FileName& name);

// Whether writing into a named pipe waits for a reader to open it, as a
// program in a pipeline does, or fails at once when there is none, as a
// window must, which would otherwise hang.
enum class PipeReader { Wait, Required };

// A file being written under a name: open, write through Device(), then
// Commit() or let it go (the destructor cancels an uncommitted write, the
// temporary file goes). Errors come in the system's words.
class ReplacingFile {
 public:
  explicit ReplacingFile(FileName name, PipeReader reader = PipeReader::Required);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool Open();
  QFileDevice& Device();
  // Puts the complete file in place (or, for a special file, finishes the
  // writing). False with ErrorString() when it cannot.
  bool Commit();
  void Cancel();
  QString ErrorString() const { return error_; }

 private:
  struct Parts;
  FileName name_;
  PipeReader reader_;
  std::unique_ptr<Parts> parts_;
  QString error_;
};

// A write beyond the system's limit on a file's size (RLIMIT_FSIZE) fails
// with EFBIG, a reason like any other, instead of raising SIGXFSZ, which
// would end the program with its picture and leave the temporary file. Each
// program calls it once at its start.
void FailWritesPastTheFileSizeLimit();

}  // namespace kresmar
