#pragma once

// What another program can do to a running store's file: turn its table into
// a view, after which every write fails while reads still answer.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace pelmar::test {

inline bool turnStoreTableIntoView(const QString &databasePath)
{
    const QString connection = QStringLiteral("vandal");
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(databasePath);
        if (db.open()) {
            QSqlQuery query(db);
            done = query.exec(QStringLiteral("DROP TABLE items"))
                   && query.exec(QStringLiteral("CREATE VIEW items AS SELECT 'k' AS key, 'v' AS value"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return done;
}

} // namespace pelmar::test
