#pragma once

#include <QString>

// Which database the program keeps its data in: the SQLite file beside the
// program (the default), or a shared PostgreSQL server named in
// config/Database.ini. The file never holds a password: libpq's own password
// file (~/.pgpass, PGPASSFILE) supplies it, or the user is asked at start-up
// and it stays in memory (DbPassword).
struct DatabaseConfig {
    QString driver = QStringLiteral("QSQLITE");
    QString host; // a host name, an address, or a socket folder
    int port = 5432;
    QString name;
    QString user;
    QString sslMode; // passed to libpq; empty leaves libpq's default

    bool isServer() const;

    // ConfigDir + "Database.ini".
    static QString fileName();
    // The settings of `iniFile` (fileName() when empty); the defaults when
    // the file or a key is absent. Throws AppError when a value cannot be
    // used (an unknown driver, a port that is no number).
    static DatabaseConfig read(const QString& iniFile = {});
    // True when config/Database.ini names a server (false when it cannot be
    // read: the connection then says what is wrong with it).
    static bool serverConfigured();
};
