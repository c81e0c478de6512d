#include "Margenes.h"

#include "BusyCursor.h"
#include "IBError.h"
#include "IBDataSet.h"
#include "IBQuery.h"
#include "TransactionGuard.h"
#include "dm_escritura.h"
#include "dm_principal.h"

#include <QApplication>
#include <QProgressDialog>

#include <memory>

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
std::vector<int> rubroConHijos(int idRubro)
{
    TIBQuery QryRubros;
    QryRubros.SetDatabase(&dmprincipal->BaseDeDatos());
    QryRubros.SetTransaction(&dmescritura->TransEscritura());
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

// Leaves the shared datasets closed after a failure, so that no half-made
// edit survives into the next use.
void cerrarDatasets()
{
    for (TIBDataSet* ds : {&dmescritura->Rubro, &dmescritura->Marca}) {
        try {
            if (ds->State() != TDataSetState::dsBrowse && ds->State() != TDataSetState::dsInactive)
                ds->Cancel();
            ds->Close();
        } catch (...) {
        }
    }
}

bool recalculoEnCurso = false;

} // namespace

void GrabarMargenes(QChar pTipoMargen, int pId_Master, const TMargenes& pMargenes)
{
    const QChar tipo = pTipoMargen == QLatin1Char('R') ? QLatin1Char('R') : QLatin1Char('M');
    TransactionGuard escritura(dmescritura->TransEscritura());
    try {
        if (tipo == QLatin1Char('R')) {
            for (int id : rubroConHijos(pId_Master))
                escribirMargenes(dmescritura->Rubro, "ID_RUBRO", id, pMargenes);
        } else {
            escribirMargenes(dmescritura->Marca, "ID_MARCA", pId_Master, pMargenes);
        }
        TIBStoredProc& sp = dmescritura->spMargenes;
        if (!sp.Prepared())
            sp.Prepare();
        sp.ParamByName(QStringLiteral("I_TIPO_MARGEN")).SetAsString(QString(tipo));
        sp.ParamByName(QStringLiteral("I_DOMINIO")).SetAsInteger(pId_Master);
        for (int i = 0; i < 4; ++i)
            sp.ParamByName(QStringLiteral("I_MARGEN_%1").arg(i + 1)).SetAsFloat(pMargenes[size_t(i)]);
        sp.ExecProc();
        escritura.Commit();
    } catch (...) {
        cerrarDatasets();
        escritura.Rollback();
        throw;
    }
}

void EliminarMargenes(QChar pTipoMargen, int pDominio)
{
    const QChar tipo = pTipoMargen == QLatin1Char('R') ? QLatin1Char('R') : QLatin1Char('M');
    TransactionGuard escritura(dmescritura->TransEscritura());
    TIBStoredProc& sp = dmescritura->spEliminarMargen;
    if (!sp.Prepared())
        sp.Prepare();
    sp.ParamByName(QStringLiteral("I_TIPO_MARGEN")).SetAsString(QString(tipo));
    sp.ParamByName(QStringLiteral("I_DOMINIO")).SetAsInteger(pDominio);
    sp.ExecProc();
    escritura.Commit();
}

bool TRecalculoPrecios::EnCurso()
{
    return recalculoEnCurso;
}

QString TRecalculoPrecios::Texto()
{
    return QStringLiteral("Actualizando los precios de los artículos. Este proceso puede demorar varios minutos.");
}

bool TRecalculoPrecios::Ejecutar(QWidget* owner, const std::function<void()>& paso)
{
    if (recalculoEnCurso)
        return false;
    recalculoEnCurso = true;
    struct Fin {
        ~Fin() { recalculoEnCurso = false; }
    } fin;

    BusyCursor reloj;
    std::unique_ptr<QProgressDialog> progreso;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        progreso = std::make_unique<QProgressDialog>(Texto(), QString(), 0, 0, owner);
        progreso->setObjectName(QStringLiteral("frmRecalculoPrecios"));
        progreso->setWindowTitle(QStringLiteral("Márgenes"));
        progreso->setWindowModality(Qt::ApplicationModal);
        progreso->setWindowFlags(progreso->windowFlags() & ~Qt::WindowCloseButtonHint);
        progreso->setCancelButton(nullptr);
        progreso->setMinimumDuration(0);
        progreso->show();
        // Paint it before the database takes the window thread.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    paso();
    return true;
}
