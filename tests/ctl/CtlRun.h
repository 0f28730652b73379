#pragma once

// Runs pelmarctl as a user does: a separate process per command, with the
// data folder given and real devices switched off.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace pelmar::test {

struct CtlRun
{
    int exitCode = -1; // -1 when the process did not finish normally
    QString out;
    QString err;
    QStringList errLines() const { return err.split(u'\n', Qt::SkipEmptyParts); }
    nlohmann::ordered_json json() const { return nlohmann::ordered_json::parse(out.toStdString()); }
};

inline CtlRun runCtl(const QString &dataDir, const QStringList &arguments, const QProcessEnvironment &extra = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PELMAR_DATA_DIR"), dataDir);
    env.insert(QStringLiteral("PELMAR_NO_REAL_HID"), QStringLiteral("1"));
    env.insert(extra);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(PELMARCTL), arguments);
    CtlRun result;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace pelmar::test
