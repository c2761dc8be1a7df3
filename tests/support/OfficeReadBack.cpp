#include "OfficeReadBack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

QByteArray TestSupport::officeCsv(const QString &workbook, const QString &scratch, QString &why)
{
    const QDir dir(scratch);
    const QString out = dir.filePath(u"office-csv"_s);
    QProcess office;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, scratch);
    office.setProcessEnvironment(environment);
    office.setWorkingDirectory(scratch);
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(u"soffice"_s,
                 {u"-env:UserInstallation=file://%1/office-profile"_s.arg(dir.absolutePath()),
                  u"--headless"_s, u"--convert-to"_s, u"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true"_s,
                  u"--outdir"_s, out, QFileInfo(workbook).absoluteFilePath()});
    // A watchdog for a hung office, not a time bound.
    if (!office.waitForFinished(300000)) {
        office.kill();
        office.waitForFinished();
        why = u"soffice did not finish: "_s + QString::fromLocal8Bit(office.readAll());
        return {};
    }
    const QByteArray said = office.readAll();
    QFile back(QDir(out).filePath(QFileInfo(workbook).completeBaseName() + u".csv"_s));
    if (office.exitStatus() != QProcess::NormalExit || office.exitCode() != 0
        || !back.open(QIODevice::ReadOnly)) {
        why = u"soffice (status %1) wrote no %2: %3"_s.arg(office.exitCode())
                  .arg(back.fileName(), QString::fromLocal8Bit(said));
        return {};
    }
    return back.readAll();
}
