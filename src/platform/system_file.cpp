/*
 * Classifies file names, opens files for reading and writes a file so that its old content stays
 * until the new one is complete. Windows goes through Qt's QSaveFile, other systems through system
 * calls and a temporary file beside the target. A ReplacingFile is used in the order Open, writes
 * to Device, Commit; Cancel, which the destructor also runs, drops what was not committed. Special
 * targets such as pipes are written directly, so nothing written there can be taken back. Between
 * calls parts_ is set only while a file is open, and error_ keeps the reason of a failure.
 */
#include "platform/system_file.h"

#include "platform/temporary_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <utility>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kresmar {

FileName FileName::FromText(const QString& name) {
  FileName result;
#if defined(_WIN32)
  result.bytes_ = name.toUtf8();
#else
  result.bytes_ = QFile::encodeName(name);
#endif
  return result;
}

// The bytes are kept unconverted, so a name that is not valid text is not altered by a round trip
// through QString.
FileName FileName::FromSystem(QByteArray bytes) {
  FileName result;
  result.bytes_ = std::move(bytes);
  return result;
}

QString FolderOf(const FileName& name) { return QFileInfo(name.Text()).absolutePath(); }

// Climbs to the first path that exists and returns it if it is not a folder, else an empty string.
// With /a/b a regular file, /a/b/c/d.png is tried as /a/b/c, then /a/b, which is returned.
QString FileOnTheWay(const FileName& name) {
  // The nearest of the folders on the way that is there decides.
  QString path = FolderOf(name);
  for (;;) {
    const QFileInfo info(path);
    if (info.exists()) return info.isDir() ? QString() : path;
    const QString up = info.absolutePath();
    // The root is its own parent; without this test the loop would not end when even the root is
    // not there.
    if (up == path) return {};
    path = up;
  }
}

#if defined(_WIN32)

Result<void, QString> OpenForReading(const FileName& name, QFile& file) {
  file.setFileName(name.Text());
  if (QFileInfo(file.fileName()).isDir()) return Unexpected(QStringLiteral("Is a directory"));
  if (file.open(QIODevice::ReadOnly)) return {};
  return Unexpected(file.errorString());
}

FileKind KindOfFile(const FileName& name) {
  const QFileInfo info(name.Text());
  if (!info.exists()) return FileKind::Missing;
  if (info.isDir()) return FileKind::Folder;
  return info.isFile() ? FileKind::Regular : FileKind::Special;
}

TargetKind KindOfTarget(const FileName& name) {
  const QFileInfo info(name.Text());
  if (info.isDir()) return TargetKind::Folder;
  if (info.exists() && !info.isFile()) return TargetKind::Special;
  if (!info.absoluteDir().exists()) {
    // An empty answer means the folders are merely missing; otherwise a file stands where a folder
    // is needed.
    return FileOnTheWay(name).isEmpty() ? TargetKind::NoFolder : TargetKind::ThroughFile;
  }
  return TargetKind::NewOrRegular;
}

Result<void, QString> ProbeFolder(const FileName& name) {
  // Opening a QSaveFile already creates its temporary file in the folder, which is the test;
  // cancelWriting keeps the .probe file itself from appearing.
  QSaveFile probe(name.Text() + QStringLiteral(".probe"));
  if (!probe.open(QIODevice::WriteOnly)) return Unexpected(probe.errorString());
  probe.cancelWriting();
  return {};
}

struct ReplacingFile::Parts {
  QSaveFile save;
  QFile direct;
  // Tells which of the two files is in use: `direct` for a special target, `save` for the rest.
  bool isDirect = false;
};

ReplacingFile::ReplacingFile(FileName name, PipeReader reader)
    : name_(std::move(name)), reader_(reader) {}
ReplacingFile::~ReplacingFile() { Cancel(); }

bool ReplacingFile::Open() {
  // Qt's files open a pipe as the system does; there is no choice to make.
  static_cast<void>(reader_);
  parts_ = std::make_unique<Parts>();
  if (KindOfTarget(name_) == TargetKind::Special) {
    parts_->isDirect = true;
    parts_->direct.setFileName(name_.Text());
    if (parts_->direct.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return true;
    error_ = parts_->direct.errorString();
  } else {
    parts_->save.setFileName(name_.Text());
    if (parts_->save.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return true;
    error_ = parts_->save.errorString();
  }
  parts_.reset();
  return false;
}

QFileDevice& ReplacingFile::Device() {
  if (parts_->isDirect) return parts_->direct;
  return parts_->save;
}

bool ReplacingFile::Commit() {
  // With nothing open, error_ is left as it was, so the reason of a failed Open survives.
  if (!parts_) return false;
  bool done = false;
  if (parts_->isDirect) {
    done = parts_->direct.flush();
    if (!done) error_ = parts_->direct.errorString();
    parts_->direct.close();
  } else {
    done = parts_->save.commit();
    if (!done) error_ = parts_->save.errorString();
  }
  // With parts_ gone, the Cancel in the destructor does nothing after a commit.
  parts_.reset();
  return done;
}

void ReplacingFile::Cancel() {
  if (!parts_) return;
  if (!parts_->isDirect) parts_->save.cancelWriting();
  parts_.reset();
}

#else  // POSIX

namespace {

// The system's words for an error; running short of memory is said in the
// program's own words, as every other such failure is.
QString SystemError(int error) {
  if (error == ENOMEM) return QStringLiteral("není dost paměti");
  return QString::fromLocal8Bit(std::strerror(error));
}

// The file a name leads to: symbolic links followed, a relative one from
// the folder the link is in, as the system follows them (at most 40).
// The file need not exist. The error is the system's number (errno).
Result<QByteArray, int> Resolve(const QByteArray& name) {
  QByteArray current = name;
  // Looks at up to 41 names, the first and one after each of 40 links; links that form a circle
  // therefore end in ELOOP.
  for (int hop = 0; hop <= 40; ++hop) {
    struct stat st {};
    // A failing lstat ends the walk with the name reached so far, since a file yet to be made
    // fails in the same way.
    if (lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    // readlink cuts a long text silently, so only a result shorter than the buffer is known to be
    // whole. A 10-byte link gets 11 bytes; if it has meanwhile grown to 20, all 11 are filled and
    // the buffer doubles to 22. Some file systems report size 0, hence the 255.
    QByteArray link(static_cast<qsizetype>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    for (;;) {
      const ssize_t length =
          readlink(current.constData(), link.data(), static_cast<std::size_t>(link.size()));
      if (length < 0) return Unexpected(errno);
      if (length < link.size()) {
        link.truncate(length);
        break;
      }
      link.resize(link.size() * 2);
    }
    const qsizetype slash = current.lastIndexOf('/');
    // From /home/pic, a link to out/a.png gives /home/out/a.png; an absolute link replaces the
    // whole name.
    current = link.startsWith('/') || slash < 0 ? link : current.left(slash + 1) + link;
  }
  return Unexpected(ELOOP);
}

// "a.png" gives ".", "/a.png" gives "/" and "out/a.png" gives "out".
QByteArray FolderPart(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  if (slash == 0) return QByteArrayLiteral("/");
  return path.left(slash);
}

// A new file next to `target` (platform/temporary_files.h), recorded in
// `record`; its descriptor, or -1 with errno.
int MakeTemporary(const QByteArray& target, QByteArray& name, TemporaryFileRecord& record) {
  const Result<TemporaryBeside, std::error_code> made =
      MakeTemporaryBeside(std::filesystem::path(target.toStdString()), record);
  if (!made) {
    errno = made.error().value();
    return -1;
  }
  try {
    name = QByteArray::fromStdString(made->name.native());
  } catch (const std::bad_alloc&) {
    // No memory for its name: the file goes again at once.
    ::close(made->fd);
    // Holds back a signal's exit until the record is dropped too, so that the cleanup does not
    // unlink a name already given up.
    const TemporaryFileStep step;
    ::unlink(made->name.c_str());
    record.Forget();
    // Set last, because close and unlink may change errno.
    errno = ENOMEM;
    return -1;
  }
  return made->fd;
}

}  // namespace

Result<void, QString> OpenForReading(const FileName& name, QFile& file) {
  const int fd = ::open(name.Bytes().constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Unexpected(SystemError(errno));
  struct stat st {};
  // The system opens a folder for reading without complaint, so it has to be refused here.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Unexpected(SystemError(EISDIR));
  }
  // After a successful open the QFile owns the descriptor and closes it; after a failed one it is
  // closed here.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    const QString reason = file.errorString();
    ::close(fd);
    return Unexpected(reason);
  }
  return {};
}

FileKind KindOfFile(const FileName& name) {
  struct stat st {};
  // stat follows links, so a link that leads nowhere counts as Missing, as does any other failure.
  if (stat(name.Bytes().constData(), &st) != 0) return FileKind::Missing;
  if (S_ISDIR(st.st_mode)) return FileKind::Folder;
  return S_ISREG(st.st_mode) ? FileKind::Regular : FileKind::Special;
}

TargetKind KindOfTarget(const FileName& name) {
  const Result<QByteArray, int> resolved = Resolve(name.Bytes());
  // Not reported here: Open resolves the name again and gives the system's reason.
  if (!resolved) return TargetKind::NewOrRegular;
  const QByteArray& target = *resolved;
  struct stat st {};
  if (stat(target.constData(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return TargetKind::Folder;
    return S_ISREG(st.st_mode) ? TargetKind::NewOrRegular : TargetKind::Special;
  }
  if (errno == ENOTDIR) return TargetKind::ThroughFile;
  if (errno != ENOENT) return TargetKind::NewOrRegular;
  // ENOENT does not tell whether the file or its folder is missing, so the folder is looked at by
  // itself.
  struct stat folder {};
  if (stat(FolderPart(target).constData(), &folder) != 0) {
    return errno == ENOTDIR ? TargetKind::ThroughFile : TargetKind::NoFolder;
  }
  return S_ISDIR(folder.st_mode) ? TargetKind::NewOrRegular : TargetKind::ThroughFile;
}

Result<void, QString> ProbeFolder(const FileName& name) {
  // Links are followed first because Open makes its temporary file beside the file they lead to,
  // perhaps in another folder.
  const Result<QByteArray, int> target = Resolve(name.Bytes());
  if (!target) return Unexpected(SystemError(target.error()));
  QByteArray probe;
  TemporaryFileRecord record;
  const int fd = MakeTemporary(*target, probe, record);
  if (fd < 0) return Unexpected(SystemError(errno));
  ::close(fd);
  const TemporaryFileStep step;
  ::unlink(probe.constData());
  record.Forget();
  return {};
}

struct ReplacingFile::Parts {
  QFile file;
  // Closed by Commit or Cancel, not by `file`: Commit still needs it for fsync and checks the
  // result of close.
  int fd = -1;
  QByteArray target;
  QByteArray temporary;  // empty when written directly
  TemporaryFileRecord record;
};

ReplacingFile::ReplacingFile(FileName name, PipeReader reader)
    : name_(std::move(name)), reader_(reader) {}
ReplacingFile::~ReplacingFile() { Cancel(); }

bool ReplacingFile::Open() {
  auto parts = std::make_unique<Parts>();
  Result<QByteArray, int> target = Resolve(name_.Bytes());
  if (!target) {
    error_ = SystemError(target.error());
    return false;
  }
  parts->target = std::move(*target);
  struct stat st {};
  const bool exists = stat(parts->target.constData(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error_ = SystemError(EISDIR);
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // Without a reader a pipe opened without waiting fails with ENXIO; once
    // open, the writes wait for the reader as usual.
    const int wait = reader_ == PipeReader::Wait ? 0 : O_NONBLOCK;
    parts->fd = ::open(parts->target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | wait);
    if (parts->fd >= 0 && wait != 0) {
      // The flag served only the open; left on, a write to a full pipe would fail with EAGAIN.
      const int flags = fcntl(parts->fd, F_GETFL);
      if (flags >= 0) fcntl(parts->fd, F_SETFL, flags & ~O_NONBLOCK);
    }
  } else {
    parts->fd = MakeTemporary(parts->target, parts->temporary, parts->record);
    // The new file keeps the old one's permissions.
    if (parts->fd >= 0 && exists) fchmod(parts->fd, st.st_mode & 07777);
  }
  if (parts->fd < 0) {
    error_ = SystemError(errno);
    return false;
  }
  // Held from here on, so that the temporary file goes with Cancel even
  // when Qt has no memory to open it.
  parts_ = std::move(parts);
  // Unbuffered, so that a failed write shows at the write itself and nothing is left in Qt's
  // buffer at Commit.
  if (!parts_->file.open(parts_->fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                         QFileDevice::DontCloseHandle)) {
    error_ = parts_->file.errorString();
    Cancel();
    return false;
  }
  return true;
}

QFileDevice& ReplacingFile::Device() { return parts_->file; }

bool ReplacingFile::Commit() {
  if (!parts_) return false;
  Parts& parts = *parts_;
  parts.file.close();
  bool done = true;
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file. Pipes and terminals do not support fsync and are skipped.
  if (!parts.temporary.isEmpty() && fsync(parts.fd) != 0) {
    error_ = SystemError(errno);
    done = false;
  }
  // Some file systems report a failed write only at close; an earlier error is kept as the reason.
  if (::close(parts.fd) != 0 && done) {
    error_ = SystemError(errno);
    done = false;
  }
  parts.fd = -1;
  if (!parts.temporary.isEmpty()) {
    const TemporaryFileStep step;
    // rename swaps the file in one go: whoever opens the target finds the old content or the new,
    // not a mixture.
    if (done && ::rename(parts.temporary.constData(), parts.target.constData()) != 0) {
      error_ = SystemError(errno);
      done = false;
    }
    if (!done) ::unlink(parts.temporary.constData());
    parts.record.Forget();
  }
  parts_.reset();
  return done;
}

void ReplacingFile::Cancel() {
  if (!parts_) return;
  Parts& parts = *parts_;
  parts.file.close();
  if (parts.fd >= 0) ::close(parts.fd);
  // Empty for a target written directly, which must not be removed.
  if (!parts.temporary.isEmpty()) {
    const TemporaryFileStep step;
    ::unlink(parts.temporary.constData());
    parts.record.Forget();
  }
  parts_.reset();
}

#endif

void FailWritesPastTheFileSizeLimit() {
#if defined(SIGXFSZ)
  // By default the signal ends the program; ignored, the write fails with EFBIG and is reported
  // like other write errors.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace kresmar
