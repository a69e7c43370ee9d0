#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>

// The start-up steps that run before the main window exists. They work on
// the process-wide folders of AppPaths.h, so SetAppDir must have run first.

// The program title shown in the main window's caption and message boxes.
QString ProgramTitle();

// False, after telling the user, when DbFileName does not exist: without the
// database the program cannot run at all.
bool CheckDatabaseFile();

// The probe file the write test writes: TmpDir + "yyyyMMddHHmmsszzz.ini".
QString WriteTestFileName(const QDateTime& when);

// Proves that the program folder is writable by writing and removing a small
// ini file in TmpDir. On failure tells the user how to get write access and
// returns false; the program must then end.
bool RunWriteTest();

// Takes the lock that keeps a second instance away from the same database
// (they would share the one-row staging table and wipe each other's edits).
// Null when another live process holds it; a lock left behind by a crashed
// instance is taken over. The lock is released when the object is destroyed.
std::unique_ptr<QLockFile> LockInstance(const QString& dbFileName);

// LockInstance plus the message for the user when it fails.
std::unique_ptr<QLockFile> LockInstanceOrTell(const QString& dbFileName);

// Starts `program` as a new, independent process with `arguments`, in its
// own folder. False when the process could not be started.
bool StartNewInstance(const QString& program, const QStringList& arguments = {});
