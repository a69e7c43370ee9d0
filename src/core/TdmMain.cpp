#include "core/TdmMain.h"

#include "core/JetFunctions.h"

#include <QSqlError>

namespace {
const QString kConnectionName = QStringLiteral("connMain");
}

bool TdmMain::openConnection(const QString& fileName, QString* error)
{
    closeConnection();
    bool ok = false;
    QString message;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
        db.setDatabaseName(fileName);
        ok = db.open();
        if (!ok) {
            message = db.lastError().text();
        } else if (!RegisterJetFunctions(db)) {
            ok = false;
            message = QStringLiteral("SQL functions could not be registered on ") + fileName;
            db.close();
        }
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(kConnectionName);
        if (error)
            *error = message;
    }
    return ok;
}

void TdmMain::closeConnection()
{
    if (!QSqlDatabase::contains(kConnectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnectionName);
}

bool TdmMain::isOpen()
{
    return QSqlDatabase::contains(kConnectionName) &&
           QSqlDatabase::database(kConnectionName, false).isOpen();
}

QSqlDatabase TdmMain::connMain()
{
    return QSqlDatabase::database(kConnectionName, false);
}

QSqlDatabase connMain() { return TdmMain::connMain(); }
