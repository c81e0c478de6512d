// Measures the margin editor's recomputation on a catalog made with
// tools/make-catalog (200,000 articles for the benchmark):
//
//     bench_margenes /path/demo [runs] [top-category-id]
//
// "ours": the margin editor's recomputation as it runs it (TRecalculoPrecios:
// a second connection opened on a worker thread, the category rows through
// its write data module, ACTUALIZAR_MARGENES through its component, commit). "engine": a small program on
// Firebird's OO API, attached before the clock, that does the same work with
// two statements (the category rows, then the procedure) and commits. The
// runs interleave, each with other margins so that every run changes every
// price; prints both medians and their ratio.

#include "Application.h"
#include "Clases.h"
#include "Exception.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "IBDatabase.h"
#include "Margenes.h"
#include "ModulosDeDatos.h"
#include "dm_escritura.h"
#include "dm_principal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QVariant>

#include <firebird/Interface.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace Firebird;

// The reference: one attachment, prepared statements, bound parameters.
class Motor {
public:
    // The initializer list relies on declaration order: m_status is created before m_st wraps it.
    // Through ThrowStatusWrapper every failing call throws FbException, which main catches. The
    // DPB sets user, password and the ISO8859_1 character set used by the client side.
    explicit Motor(const QString& ruta)
        : m_master(fb_get_master_interface()), m_status(m_master->getStatus()), m_st(m_status)
    {
        IUtil* util = m_master->getUtilInterface();
        IXpbBuilder* dpb = util->getXpbBuilder(&m_st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&m_st, isc_dpb_user_name, "sysdba");
        dpb->insertString(&m_st, isc_dpb_password, "masterkey");
        dpb->insertString(&m_st, isc_dpb_lc_ctype, "ISO8859_1");
        const QByteArray r = ruta.toLocal8Bit();
        m_att = m_master->getDispatcher()->attachDatabase(&m_st, r.constData(), dpb->getBufferLength(&m_st),
                                                          dpb->getBuffer(&m_st));
        // The builder is disposed only after attachDatabase has consumed its buffer.
        dpb->dispose();
    }
    // Detaches only if the attach succeeded, then releases the status object.
    ~Motor()
    {
        if (m_att)
            m_att->detach(&m_st);
        m_status->dispose();
    }

    // One write transaction per call. First the rubro margins are set for the category and its
    // descendants, then actualizar_margenes runs with 'R', then the transaction commits. Both
    // statements are prepared on each call, so preparation is inside the timing.
    void grabar(int rubro, const double m[4])
    {
        // The client's write transaction: read committed, record versions, no wait.
        IXpbBuilder* tpb = m_master->getUtilInterface()->getXpbBuilder(&m_st, IXpbBuilder::TPB, nullptr, 0);
        for (unsigned char tag : {isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait})
            tpb->insertTag(&m_st, tag);
        ITransaction* tra = m_att->startTransaction(&m_st, tpb->getBufferLength(&m_st), tpb->getBuffer(&m_st));
        tpb->dispose();
        ejecutar(tra,
                 "update rubro set margen_precio_lista_1 = ?, margen_precio_lista_2 = ?, margen_precio_lista_3 = ?,"
                 " margen_precio_lista_4 = ? where id_rubro in (select id_rubro from get_rubropadreconhijos(?))",
                 nullptr, rubro, m);
        ejecutar(tra, "execute procedure actualizar_margenes(?, ?, ?, ?, ?, ?)", "R", rubro, m);
        tra->commit(&m_st);
    }

private:
    // Binds the text (when given), the integer and the four doubles in the
    // statement's own order of markers.
    void ejecutar(ITransaction* tra, const char* sql, const char* texto, int entero, const double m[4])
    {
        // Prepares with SQL dialect 3 and no flags.
        IStatement* stmt = m_att->prepare(&m_st, tra, 0, sql, 3, 0);
        IMessageMetadata* meta = stmt->getInputMetadata(&m_st);
        // The vector zero-fills the message buffer, whose size comes from the input metadata.
        std::vector<unsigned char> buf(meta->getMessageLength(&m_st));
        // Counts margins consumed, so m[0] to m[3] go to the floating-point markers in their order
        // of appearance.
        int doble = 0;
        for (unsigned i = 0; i < meta->getCount(&m_st); ++i) {
            unsigned char* dato = buf.data() + meta->getOffset(&m_st, i);
            // A zeroed null indicator marks each parameter as not null.
            std::memset(buf.data() + meta->getNullOffset(&m_st, i), 0, sizeof(short));
            // Clearing the low bit, which flags a nullable type in Firebird's type codes, lets
            // nullable and non-null parameters share a case.
            switch (meta->getType(&m_st, i) & ~1u) {
            case SQL_VARYING: {
                // VARCHAR layout: a 2-byte length, then the bytes. For "R" that is length 1
                // followed by one byte.
                const unsigned short n = static_cast<unsigned short>(std::strlen(texto));
                std::memcpy(dato, &n, sizeof n);
                std::memcpy(dato + sizeof n, texto, n);
                break;
            }
            case SQL_LONG:
                std::memcpy(dato, &entero, sizeof entero);
                break;
            case SQL_DOUBLE:
                std::memcpy(dato, &m[doble++], sizeof(double));
                break;
            default: {
                // A NUMERIC(9,4) margin column: the value scaled by 10^4.
                const int escalado = static_cast<int>(m[doble++] * 10000.0);
                std::memcpy(dato, &escalado, sizeof escalado);
                break;
            }
            }
        }
        stmt->execute(&m_st, tra, meta, buf.data(), nullptr, nullptr);
        meta->release();
        stmt->free(&m_st);
    }

    IMaster* m_master;
    IStatus* m_status;
    ThrowStatusWrapper m_st;
    IAttachment* m_att = nullptr;
};

// Takes the vector by value, so the caller's order is untouched. For an even count it returns the
// upper of the two middle values: {1,2,3,4} gives 3. It needs a non-empty vector, which corridas ≥
// 1 ensures.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_margenes /path/demo [runs] [top-category-id]\n");
        return 2;
    }
    const QString carpeta = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // At least one run, default 7. An argument of "0" or a non-number becomes 1.
    const int corridas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    // Set before CrearConfiguracion, which runs next, reads the configuration.
    qputenv("ARVENDIA_PROGRAM_DIR", carpeta.toLocal8Bit());
    try {
        CrearConfiguracion();
        CrearModulosDeDatos();
        // Motor attaches to this same path, so both sides write the same database.
        const QString ruta = dmprincipal->BaseDeDatos().DatabaseName();
        TIBQuery q;
        TIBTransaction tr(&dmprincipal->BaseDeDatos());
        tr.StartTransaction();
        q.SetDatabase(&dmprincipal->BaseDeDatos());
        q.SetTransaction(&tr);
        int rubro = argc > 3 ? std::atoi(argv[3]) : 0;
        // With no id given, picks the top-level category (id_padre = -1) whose subtree holds the
        // most articles.
        if (rubro == 0) {
            // The top category with the most articles.
            q.SetSQL(QStringLiteral("select first 1 r.id_rubro from rubro r where r.id_padre = -1 order by"
                                    " (select count(*) from articulo a where a.id_rubro in"
                                    "  (select h.id_rubro from get_rubropadreconhijos(r.id_rubro) h)) desc"));
            q.Open();
            rubro = q.Fields(0).AsInteger();
            q.Close();
        }
        // rubro is an int, so %1 always inserts a plain number.
        q.SetSQL(QStringLiteral("select count(*) from articulo a where a.id_rubro in"
                                " (select h.id_rubro from get_rubropadreconhijos(%1) h)")
                     .arg(rubro));
        q.Open();
        const int articulos = q.Fields(0).AsInteger();
        q.Close();
        q.SetSQL(QStringLiteral("select count(*) from articulo"));
        q.Open();
        const int total = q.Fields(0).AsInteger();
        q.Close();
        tr.Commit();
        std::printf("category %d: %d of %d articles; %d interleaved runs each\n", rubro, articulos, total, corridas);
        std::fflush(stdout);

        // Attached after the counts and before the loop, so attaching stays outside every timing.
        Motor motor(ruta);
        std::vector<double> nuestros, referencia;
        for (int i = 0; i < corridas; ++i) {
            // base alternates 30 and 31. Run 0 writes {30,40,50,60} through ours and
            // {30.5,40.5,50.5,60.5} through the engine. Each write therefore differs from the
            // values the previous write left.
            const double base = 30 + i % 2;
            const double m[4] = {base, base + 10, base + 20, base + 30};
            auto nuestro = [&] {
                QElapsedTimer t;
                t.start();
                // The timing covers the whole Ejecutar call: the worker thread, the second
                // connection, the margin writes and the commit.
                TRecalculoPrecios::Ejecutar(nullptr, [&](Tdmescritura& dm) {
                    GrabarMargenes(dm, QLatin1Char('R'), rubro, {m[0], m[1], m[2], m[3]});
                });
                nuestros.push_back(t.nsecsElapsed() / 1e9);
            };
            auto delMotor = [&] {
                const double otro[4] = {m[0] + 0.5, m[1] + 0.5, m[2] + 0.5, m[3] + 0.5};
                QElapsedTimer t;
                t.start();
                motor.grabar(rubro, otro);
                referencia.push_back(t.nsecsElapsed() / 1e9);
            };
            // Odd runs put the engine first and even runs put ours first, so the order is shared
            // between the sides.
            if (i % 2) {
                delMotor();
                nuestro();
            } else {
                nuestro();
                delMotor();
            }
            std::printf("run %d: ours %.3f s, engine %.3f s\n", i + 1, nuestros.back(), referencia.back());
            std::fflush(stdout);
        }
        const double a = mediana(nuestros), b = mediana(referencia);
        std::printf("median: ours %.3f s, engine %.3f s, ratio %.3f\n", a, b, a / b);
        LiberarModulosDeDatos();
        LiberarConfiguracion();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(ExceptionMessage(e)));
        return 1;
    } catch (const FbException& e) {
        char texto[512];
        // formatStatus writes the error text into the fixed 512-byte buffer.
        fb_get_master_interface()->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "firebird error: %s\n", texto);
        return 1;
    }
    return 0;
}
