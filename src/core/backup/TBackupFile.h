#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The ".tvb" archive: a title, the total size, and one entry per file whose
// data is cut into 16 384-byte pieces, each deflated on its own (a zlib
// stream) or stored raw when it does not shrink. Integers are 32-bit
// little-endian; names are ANSI (GBK) bytes.
class TBackupFile {
public:
    // The numbers are those of the messages users already know.
    enum class Error {
        None = 0,
        CannotReadFile = 1,
        OverwritingFailed = 2,
        CannotReadArchive = 3,
        CannotWriteArchive = 4,
        InvalidArchiveType = 5,
        CompressionError = 6,
        CannotCreateTempFile = 7,
        // An entry would unpack far beyond its share of the archive or
        // beyond the free disk space: damage or a hostile file.
        EntryTooLarge = 8,
    };
    enum CompressionLevel { None = 0, Fastest = 1, Default = -1, Maximum = 9 };

    static constexpr int PieceSize = 16384;
    // Real databases shrink to a tenth or a fifth; a whole entry that would
    // grow more than this from its stored bytes is refused before writing.
    static constexpr int MaxExpansion = 200;

    // One file to archive. The archive keeps `archivedName` (lower-cased);
    // when it is empty the source path is kept, as for a plain file list.
    struct Entry {
        QString sourcePath;
        QString archivedName;
    };

    // Called after every piece written or read, so a window can repaint and
    // show how far the work is.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    // Asked before a further volume of a split archive is read; false stops
    // the restore. It may throw (AppError) instead.
    using VolumeQuestion = std::function<bool(const QString& question)>;

    void setCompressionLevel(int level) { m_level = level; }
    int compressionLevel() const { return m_level; }
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // By default the question goes to the current Prompter.
    void setVolumeQuestion(VolumeQuestion question) { m_volumeQuestion = std::move(question); }
    // Off for callers without a screen (the command line): they read
    // lastErrorText() instead of seeing a box.
    void setReportErrors(bool on) { m_reportErrors = on; }

    // Archives every file the list names (wildcards allowed; an entry ending
    // in " /s" searches subfolders too). True when everything was written.
    bool backup(const QStringList& fileNames, const QString& archiveName);
    // `keep`, when given, is asked once everything is written and before the
    // archive takes its name; false leaves nothing there (no error).
    bool backup(const QList<Entry>& entries, const QString& archiveName,
                const std::function<bool()>& keep = {});

    // Writes every archived file into `destFolder` under its bare name,
    // overwriting existing files. False when the archive is missing or
    // damaged; the file being written when the damage showed is removed.
    bool restore(const QString& archiveName, const QString& destFolder);

    Error lastError() const { return m_error; }
    QString lastErrorText() const { return errorText(m_error); }
    // When the last backup could not write its archive, or the last restore
    // a file it unpacks: "无法写入文件…" and why, in Chinese; empty otherwise.
    const QString& writeFailure() const { return m_writeFailure; }
    static QString errorText(Error error);
    // Full paths of the files the last restore wrote.
    const QStringList& restoredFiles() const { return m_restored; }

    // The expanded, de-duplicated file list of a backup, without the archive.
    static QStringList expandFileList(const QStringList& fileNames, const QString& archiveName);

    static quint32 toDosTime(const QDateTime& time);
    static QDateTime fromDosTime(quint32 dosTime);

private:
    bool fail(Error error);

    int m_level = Maximum;
    bool m_reportErrors = true;
    Progress m_progress;
    VolumeQuestion m_volumeQuestion;
    Error m_error = Error::None;
    QString m_writeFailure;
    QStringList m_restored;
};
