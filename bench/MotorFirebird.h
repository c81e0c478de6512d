#pragma once

#include "SqlParams.h"

#include <firebird/Interface.h>

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

// The median of a benchmark's runs.
inline double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One round of two timed runs, the engine's and ours, the first alternating
// between rounds; each time in seconds is added to its side's list.
inline void Alternadas(int ronda, const std::function<void()>& motor, std::vector<double>& tMotor,
                       const std::function<void()>& nuestro, std::vector<double>& tNuestro)
{
    for (int lado = 0; lado < 2; ++lado) {
        const bool delMotor = (lado + ronda) % 2 == 0;
        QElapsedTimer t;
        t.start();
        (delMotor ? motor : nuestro)();
        (delMotor ? tMotor : tNuestro).push_back(t.nsecsElapsed() / 1e9);
    }
}

// The engine alone, the reference of the benchmarks: a small program on
// Firebird's OO API. One attachment made before the clock (same character
// set and page buffers as the program's); each Leer starts a read-committed
// record-version no-wait transaction (the read transaction's mode),
// prepares, binds, opens, fetches into its message buffer (reading every
// blob of every row too when asked, in segments into one buffer), and ends.
class MotorFirebird {
public:
    explicit MotorFirebird(const QString& base, int pageBuffers = 0)
        : m_master(Firebird::fb_get_master_interface()), m_status(m_master->getStatus()), m_st(m_status)
    {
        using namespace Firebird;
        IProvider* prov = m_master->getDispatcher();
        IXpbBuilder* dpb = m_master->getUtilInterface()->getXpbBuilder(&m_st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&m_st, isc_dpb_user_name, "sysdba");
        dpb->insertString(&m_st, isc_dpb_password, "masterkey");
        dpb->insertString(&m_st, isc_dpb_lc_ctype, "ISO8859_1");
        if (pageBuffers > 0)
            dpb->insertInt(&m_st, isc_dpb_num_buffers, pageBuffers);
        const QByteArray ruta = QFile::encodeName(base);
        m_att = prov->attachDatabase(&m_st, ruta.constData(), dpb->getBufferLength(&m_st), dpb->getBuffer(&m_st));
        dpb->dispose();
        prov->release();
    }
    ~MotorFirebird()
    {
        // A read cut short by an error may have left its transaction open,
        // and the detach then fails: a destructor must not throw.
        try {
            m_att->detach(&m_st);
        } catch (const Firebird::FbException&) {
            m_att->release();
        }
        m_status->dispose();
    }
    MotorFirebird(const MotorFirebird&) = delete;
    MotorFirebird& operator=(const MotorFirebird&) = delete;

    // Reads up to maxRows rows (all with -1) of a statement with ":name"
    // parameters, with conBlobs the content of every blob of each row;
    // answers the rows read.
    long Leer(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {}, long maxRows = -1,
              bool conBlobs = false)
    {
        using namespace Firebird;
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
        ITransaction* tra = m_att->startTransaction(&m_st, sizeof tpb, tpb);
        try {
            return leerEn(tra, sql, params, maxRows, conBlobs);
        } catch (const FbException& e) {
            // Says what the engine refused, and leaves no transaction behind.
            char texto[1024];
            m_master->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
            std::fprintf(stderr, "motor: %s\n", texto);
            try {
                tra->rollback(&m_st);
            } catch (const FbException&) {
                tra->release();
            }
            throw;
        }
    }

    // Runs statements without results one after another in one transaction
    // of the same mode, committed at the end.
    void Ejecutar(const std::vector<QByteArray>& sentencias)
    {
        using namespace Firebird;
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
        ITransaction* tra = m_att->startTransaction(&m_st, sizeof tpb, tpb);
        for (const QByteArray& s : sentencias)
            m_att->execute(&m_st, tra, 0, s.constData(), 3, nullptr, nullptr, nullptr, nullptr);
        tra->commit(&m_st);
    }

private:
    long leerEn(Firebird::ITransaction* tra, const QString& sql, const std::vector<std::pair<QString, QVariant>>& params,
                long maxRows, bool conBlobs)
    {
        using namespace Firebird;
        const TranslatedSql t = TranslateParams(sql);
        const QByteArray texto = t.sql.toLatin1();
        IStatement* stmt = m_att->prepare(&m_st, tra, 0, texto.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* in = stmt->getInputMetadata(&m_st);
        std::vector<unsigned char> entrada(std::max(1u, in->getMessageLength(&m_st)));
        for (unsigned i = 0; i < in->getCount(&m_st) && i < static_cast<unsigned>(t.markers.size()); ++i)
            poner(in, i, entrada.data(), valor(params, t.markers[static_cast<int>(i)]));
        IMessageMetadata* out = stmt->getOutputMetadata(&m_st);
        std::vector<unsigned char> buffer(out->getMessageLength(&m_st));
        std::vector<std::pair<unsigned, unsigned>> blobs;  // offset and null offset of each blob column
        for (unsigned i = 0; conBlobs && i < out->getCount(&m_st); ++i)
            if ((out->getType(&m_st, i) & ~1u) == SQL_BLOB)
                blobs.emplace_back(out->getOffset(&m_st, i), out->getNullOffset(&m_st, i));
        IResultSet* rs = stmt->openCursor(&m_st, tra, in, entrada.data(), out, 0);
        long filas = 0;
        while ((maxRows < 0 || filas < maxRows) && rs->fetchNext(&m_st, buffer.data()) == IStatus::RESULT_OK) {
            for (const auto& [desplazamiento, nulo] : blobs)
                if (*reinterpret_cast<const short*>(buffer.data() + nulo) == 0)
                    leerBlob(tra, reinterpret_cast<ISC_QUAD*>(buffer.data() + desplazamiento));
            ++filas;
        }
        rs->close(&m_st);
        out->release();
        in->release();
        stmt->free(&m_st);
        tra->commit(&m_st);
        return filas;
    }

    void leerBlob(Firebird::ITransaction* tra, ISC_QUAD* id)
    {
        using namespace Firebird;
        IBlob* blob = m_att->openBlob(&m_st, tra, id, 0, nullptr);
        unsigned leidos = 0;
        for (;;) {
            const int rc = blob->getSegment(&m_st, sizeof m_segmento, m_segmento, &leidos);
            if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT)
                break;
        }
        blob->close(&m_st);
    }

    static QVariant valor(const std::vector<std::pair<QString, QVariant>>& params, const QString& nombre)
    {
        for (const auto& [n, v] : params)
            if (n.compare(nombre, Qt::CaseInsensitive) == 0)
                return v;
        return {};
    }

    void poner(Firebird::IMessageMetadata* in, unsigned i, unsigned char* msg, const QVariant& v)
    {
        unsigned char* p = msg + in->getOffset(&m_st, i);
        auto* nulo = reinterpret_cast<short*>(msg + in->getNullOffset(&m_st, i));
        *nulo = v.isValid() ? 0 : -1;
        if (!v.isValid())
            return;
        const unsigned largo = in->getLength(&m_st, i);
        switch (in->getType(&m_st, i) & ~1u) {
        case SQL_VARYING: {
            const QByteArray b = v.toString().toLatin1().left(static_cast<int>(largo));
            const auto n = static_cast<std::uint16_t>(b.size());
            std::memcpy(p, &n, sizeof n);
            std::memcpy(p + sizeof n, b.constData(), static_cast<size_t>(b.size()));
            break;
        }
        case SQL_TEXT: {
            const QByteArray b = v.toString().toLatin1().leftJustified(static_cast<int>(largo), ' ', true);
            std::memcpy(p, b.constData(), largo);
            break;
        }
        case SQL_SHORT: { const auto n = static_cast<std::int16_t>(v.toInt()); std::memcpy(p, &n, sizeof n); break; }
        case SQL_LONG: { const auto n = static_cast<std::int32_t>(v.toInt()); std::memcpy(p, &n, sizeof n); break; }
        case SQL_INT64: { const auto n = static_cast<std::int64_t>(v.toLongLong()); std::memcpy(p, &n, sizeof n); break; }
        case SQL_DOUBLE: { const double n = v.toDouble(); std::memcpy(p, &n, sizeof n); break; }
        case SQL_TYPE_DATE: {
            const QDate d = v.toDate();
            const ISC_DATE n = m_master->getUtilInterface()->encodeDate(
                static_cast<unsigned>(d.year()), static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
            std::memcpy(p, &n, sizeof n);
            break;
        }
        default:
            *nulo = -1;
        }
    }

    Firebird::IMaster* m_master;
    Firebird::IStatus* m_status;
    Firebird::ThrowStatusWrapper m_st;
    Firebird::IAttachment* m_att = nullptr;
    char m_segmento[32768];
};
