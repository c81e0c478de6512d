#pragma once

#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

// Makes a demo installation in `carpeta` with the program tools/make-catalog
// (its path given) and the arguments `mas`; answers empty when it was made,
// make-catalog's output otherwise.
inline QString HacerCatalogoDemo(const QString& programa, const QString& carpeta, const QStringList& mas)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, QStringList{QStringLiteral("--output"), carpeta} + mas);
    if (!p.waitForFinished(120000))
        p.kill();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
        ? QString()
        : QStringLiteral("make-catalog failed: ") + QString::fromLocal8Bit(p.readAll());
}

// The records of `tabla` that this connection has read so far, whole-table
// and by index: a transaction of its own sees the latest.
inline std::pair<qint64, qint64> LecturasDeTabla(TIBDatabase& db, const char* tabla)
{
    TIBTransaction tr(&db);
    tr.StartTransaction();
    TIBQuery q;
    q.SetTransaction(&tr);
    q.SetSQL(QStringLiteral(
        "select r.mon$record_seq_reads, r.mon$record_idx_reads from mon$attachments a"
        " join mon$table_stats t on (t.mon$stat_id = a.mon$stat_id)"
        " join mon$record_stats r on (r.mon$stat_id = t.mon$record_stat_id)"
        " where a.mon$attachment_id = current_connection and t.mon$table_name = :tabla"));
    q.ParamByName(QStringLiteral("tabla")).SetValue(QString::fromLatin1(tabla));
    q.Open();
    const std::pair<qint64, qint64> leidas{q.IsEmpty() ? 0 : q.Fields(0).AsInt64(),
                                           q.IsEmpty() ? 0 : q.Fields(1).AsInt64()};
    q.Close();
    tr.Commit();
    return leidas;
}
