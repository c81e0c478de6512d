#include "Margenes.h"

#include "ActualizacionEnCurso.h"
#include "BusyCursor.h"
#include "Clases.h"
#include "EditMargen.h"
#include "IBDataSet.h"
#include "IBDatabase.h"
#include "IBError.h"
#include "IBQuery.h"
#include "MessageDlg.h"
#include "TransactionGuard.h"
#include "dm_escritura.h"
#include "dm_principal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTabWidget>

#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace {

void escribirMargenes(TIBDataSet& ds, const char* clave, int id, const TMargenes& m)
{
    ds.Close();
    ds.ParamByName(QString::fromLatin1(clave)).SetAsInteger(id);
    ds.Open();
    // A brand or category deleted meanwhile must not pass as saved.
    if (ds.IsEmpty())
        throw EDatabaseError(QStringLiteral("%1 %2 no existe").arg(QString::fromLatin1(clave)).arg(id));
    ds.Edit();
    for (int i = 0; i < 4; ++i)
        ds.FieldByName(QStringLiteral("MARGEN_PRECIO_LISTA_%1").arg(i + 1)).SetAsFloat(m[size_t(i)]);
    ds.Post();
}

// The category and all its descendants, in the order the database gives them.
std::vector<int> rubroConHijos(Tdmescritura& dm, int idRubro)
{
    TIBQuery QryRubros;
    QryRubros.SetDatabase(dm.IBTWrite.DefaultDatabase());
    QryRubros.SetTransaction(&dm.IBTWrite);
    QryRubros.SetSQL(QStringList{QStringLiteral("select gr.id_rubro"),
                                 QStringLiteral("from get_rubropadreconhijos(:i_dominio) gr")});
    QryRubros.ParamByName(QStringLiteral("i_dominio")).SetAsInteger(idRubro);
    QryRubros.Open();
    QryRubros.FetchAll();
    std::vector<int> ids;
    for (int r = 0; r < QryRubros.RecordCount(); ++r)
        ids.push_back(QryRubros.RowValue(r, 0).toInt());
    QryRubros.Close();
    return ids;
}

// Leaves the module's datasets closed after a failure, so that no half-made
// edit survives into the next use.
void cerrarDatasets(Tdmescritura& dm)
{
    for (TIBDataSet* ds : {&dm.Rubro, &dm.Marca}) {
        try {
            if (ds->State() != TDataSetState::dsBrowse && ds->State() != TDataSetState::dsInactive)
                ds->Cancel();
            ds->Close();
        } catch (...) {
        }
    }
}

QChar tipoValido(QChar pTipoMargen)
{
    return pTipoMargen == QLatin1Char('R') ? QLatin1Char('R') : QLatin1Char('M');
}

// The progress window: no cancel button, and neither Esc nor the title bar
// closes it, because nothing may happen while the prices change.
class TVentanaRecalculo : public QProgressDialog {
public:
    explicit TVentanaRecalculo(QWidget* owner)
        : QProgressDialog(TRecalculoPrecios::Texto(), QString(), 0, 0, owner)
    {
        setObjectName(QStringLiteral("frmRecalculoPrecios"));
        setWindowTitle(QStringLiteral("Márgenes"));
        setWindowModality(Qt::ApplicationModal);
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setCancelButton(nullptr);
        setMinimumDuration(0);
        setMinimumWidth(420);
    }
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

// Runs `paso` on a module of its own on a second connection, on a worker
// thread, while the window thread goes on handling its events.
void enOtraConexion(const std::function<void(Tdmescritura&)>& paso)
{
    // All of the program's connection settings: its wait limit above all,
    // so that a server that stops answering is given up as the program
    // gives it up.
    const TIBDatabase::Settings ajustes = dmprincipal->BaseDeDatos().CurrentSettings();

    // The update check would write on the catalog meanwhile: one that falls
    // due is skipped, without delaying the next ones.
    const TActualizacionEnCurso sinActualizaciones;

    std::exception_ptr error;
    QEventLoop espera;
    std::thread hilo([&] {
        try {
            TIBDatabase base;
            base.SetSettings(ajustes);
            try {
                base.Open();
            } catch (const EIBInterBaseError& e) {
                // A server gone since the program's connection last used it:
                // the user reads what every window says of a lost connection.
                if (!IsConnectionLoss(e))
                    throw;
                throw EIBConnectionLost(ConnectionLostText(), e);
            }
            {
                Tdmescritura dm(&base);
                paso(dm);
            }
            base.Close();
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(&espera, [&espera] { espera.quit(); }, Qt::QueuedConnection);
    });
    espera.exec();
    hilo.join();

    if (error)
        std::rethrow_exception(error);
}

bool recalculoEnCurso = false;

} // namespace

void GrabarMargenes(Tdmescritura& dm, QChar pTipoMargen, int pId_Master, const TMargenes& pMargenes)
{
    const QChar tipo = tipoValido(pTipoMargen);
    TransactionGuard escritura(dm.IBTWrite);
    try {
        if (tipo == QLatin1Char('R')) {
            for (int id : rubroConHijos(dm, pId_Master))
                escribirMargenes(dm.Rubro, "ID_RUBRO", id, pMargenes);
        } else {
            escribirMargenes(dm.Marca, "ID_MARCA", pId_Master, pMargenes);
        }
        TIBStoredProc& sp = dm.spMargenes;
        if (!sp.Prepared())
            sp.Prepare();
        sp.ParamByName(QStringLiteral("I_TIPO_MARGEN")).SetAsString(QString(tipo));
        sp.ParamByName(QStringLiteral("I_DOMINIO")).SetAsInteger(pId_Master);
        for (int i = 0; i < 4; ++i)
            sp.ParamByName(QStringLiteral("I_MARGEN_%1").arg(i + 1)).SetAsFloat(pMargenes[size_t(i)]);
        sp.ExecProc();
        escritura.Commit();
    } catch (...) {
        cerrarDatasets(dm);
        escritura.Rollback();
        throw;
    }
}

void GrabarMargenes(QChar pTipoMargen, int pId_Master, const TMargenes& pMargenes)
{
    GrabarMargenes(*dmescritura, pTipoMargen, pId_Master, pMargenes);
}

void EliminarMargenes(Tdmescritura& dm, QChar pTipoMargen, int pDominio)
{
    TransactionGuard escritura(dm.IBTWrite);
    TIBStoredProc& sp = dm.spEliminarMargen;
    if (!sp.Prepared())
        sp.Prepare();
    sp.ParamByName(QStringLiteral("I_TIPO_MARGEN")).SetAsString(QString(tipoValido(pTipoMargen)));
    sp.ParamByName(QStringLiteral("I_DOMINIO")).SetAsInteger(pDominio);
    sp.ExecProc();
    escritura.Commit();
}

void EliminarMargenes(QChar pTipoMargen, int pDominio)
{
    EliminarMargenes(*dmescritura, pTipoMargen, pDominio);
}

namespace {

// Shows `texto` with the edit in sight and the focus on it, then ends the
// user action.
[[noreturn]] void rechazar(TEditMargen* edit, const QString& texto)
{
    if (auto* paginas = edit->window()->findChild<QTabWidget*>())
        for (int i = 0; i < paginas->count(); ++i)
            if (paginas->widget(i)->isAncestorOf(edit))
                paginas->setCurrentIndex(i);
    MessageDlg(texto, mtError, mbOK);
    edit->setFocus();
    Abort();
}

} // namespace

void ControlarMargen(TEditMargen* edit)
{
    if (!(edit->value() > -100))
        rechazar(edit, QStringLiteral("El margen debe ser mayor a -100 %."));
}

void ControlarDescuentoGeneral(TEditMargen* edit)
{
    if (!(edit->value() >= 0 && edit->value() <= 100))
        rechazar(edit, QStringLiteral("El descuento debe estar entre 0 y 100."));
}

bool TRecalculoPrecios::EnCurso()
{
    return recalculoEnCurso;
}

void TRecalculoPrecios::AvisarEnCurso()
{
    MessageDlg(QStringLiteral("Ya se están actualizando los precios de los artículos. "
                              "Espere a que termine e intente nuevamente."),
               mtInformation, mbOK);
}

bool TRecalculoPrecios::Ocupado()
{
    if (!recalculoEnCurso)
        return false;
    AvisarEnCurso();
    return true;
}

QString TRecalculoPrecios::Texto()
{
    return QStringLiteral("Actualizando los precios de los artículos. Este proceso puede demorar varios minutos.");
}

bool TRecalculoPrecios::Ejecutar(QWidget* owner, const std::function<void(Tdmescritura&)>& paso)
{
    if (Ocupado())
        return false;
    recalculoEnCurso = true;
    struct Fin {
        ~Fin() { recalculoEnCurso = false; }
    } fin;

    BusyCursor reloj;
    std::unique_ptr<TVentanaRecalculo> progreso;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        progreso = std::make_unique<TVentanaRecalculo>(owner);
        progreso->show();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // A recalculation holds the configuration row from its start to its
    // end, in whichever program it runs: a second one meets that lock before
    // it changes anything.
    bool otroEnCurso = false;
    const auto marcado = [&paso, &otroEnCurso](Tdmescritura& dm) {
        TransactionGuard escritura(dm.TransEscritura());
        try {
            TIBQuery marca;
            marca.SetDatabase(dm.TransEscritura().DefaultDatabase());
            marca.SetTransaction(&dm.TransEscritura());
            marca.SetSQL(QStringLiteral("select c.id_empresa from configuracion c where c.id_empresa = 1 with lock"));
            marca.Open();
            marca.Close();
        } catch (const EIBInterBaseError& e) {
            otroEnCurso = IsLockConflict(e);
            throw;
        }
        paso(dm);
        escritura.Commit();
    };
    try {
        if (dmescritura->IBTWrite.InTransaction())
            marcado(*dmescritura);
        else
            enOtraConexion(marcado);
    } catch (const EIBInterBaseError&) {
        if (!otroEnCurso)
            throw;
        progreso.reset();
        AvisarEnCurso();
        return false;
    }
    return true;
}
