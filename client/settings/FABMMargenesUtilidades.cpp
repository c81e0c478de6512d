/*
 * Edits the four price-list margins of one brand or category and, after a confirmation, saves them
 * through TRecalculoPrecios, which recomputes the prices. ExecuteModal stores the arguments in the
 * dialog before the modal run. InicializarForm puts them into the edits, ValidarDialogo refuses
 * zero margins, and AceptarDialogo saves. A lost connection during the save is recorded in
 * FConexionPerdida and rethrown, and ExecuteModal answers with that flag.
 */
#include "FABMMargenesUtilidades.h"

#include "EditMargen.h"
#include "Exception.h"
#include "IBError.h"
#include "MessageDlg.h"
#include "ModalResult.h"
#include "ui_FABMMargenesUtilidades.h"

#include <QLineEdit>

TfrmABMMargen::TfrmABMMargen(QWidget* AOwner)
    : TfrmZaqDlgFormCatalogo(AOwner)
{
    // ui is local to the constructor: each control pointer is copied out after setupUi builds the
    // controls inside pDatos.
    Ui::TfrmABMMargen ui;
    ui.setupUi(pDatos);
    dxenombre = ui.dxenombre;
    dxceMargenLista1 = ui.dxceMargenLista1;
    dxceMargenLista2 = ui.dxceMargenLista2;
    dxceMargenLista3 = ui.dxceMargenLista3;
    dxceMargenLista4 = ui.dxceMargenLista4;
    setObjectName(QStringLiteral("frmABMMargen"));
    setWindowTitle(QStringLiteral("Margen"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(386, 291);
}

bool TfrmABMMargen::ExecuteModal(QWidget* AOwner, QChar pTipoMargen, const QString& pNombre, int pId_Master,
                                 double pFM1, double pFM2, double pFM3, double pFM4)
{
    auto* d = Crear<TfrmABMMargen>(AOwner);
    // The presets run before InicializarForm reads them into the edits, and FValorRetorno starts
    // at -1.
    const bool vigente = EjecutarModal(d, [=] {
        d->FValorRetorno = -1;
        d->FTipoMargen = pTipoMargen;
        d->FNombre = pNombre;
        d->FId_Master = pId_Master;
        d->FM1 = pFM1;
        d->FM2 = pFM2;
        d->FM3 = pFM3;
        d->FM4 = pFM4;
    });
    // False when the dialog was destroyed during the run; the && then stops before d is read.
    return vigente && d->FConexionPerdida;
}

TMargenes TfrmABMMargen::Margenes() const
{
    return {dxceMargenLista1->value(), dxceMargenLista2->value(), dxceMargenLista3->value(),
            dxceMargenLista4->value()};
}

void TfrmABMMargen::InicializarForm()
{
    TfrmZaqDlgFormCatalogo::InicializarForm();
    dxenombre->setText(FNombre);
    dxceMargenLista1->setValue(FM1);
    dxceMargenLista2->setValue(FM2);
    dxceMargenLista3->setValue(FM3);
    dxceMargenLista4->setValue(FM4);
    dxceMargenLista1->setFocus();
}

void TfrmABMMargen::ValidarDialogo()
{
    // interpretText takes in text still being typed, so the values checked are the ones on screen.
    for (TEditMargen* e : {dxceMargenLista1, dxceMargenLista2, dxceMargenLista3, dxceMargenLista4})
        e->interpretText();
    for (double m : Margenes()) {
        if (m == 0) {
            MessageDlg(QStringLiteral("No se permite cargar márgenes en cero."), mtError, mbOK);
            // The first zero found aborts, so ControlarMargen runs only when all four margins are
            // nonzero.
            Abort();
        }
    }
    for (TEditMargen* e : {dxceMargenLista1, dxceMargenLista2, dxceMargenLista3, dxceMargenLista4})
        ControlarMargen(e);
}

void TfrmABMMargen::AceptarDialogo()
{
    TfrmZaqDlgFormCatalogo::AceptarDialogo();
    // The base step has already closed the dialog, so answering No just returns with nothing
    // saved.
    if (MessageDlg(QStringLiteral("Al agregar los márgenes se van a actualizar los precios de los artículos.\n"
                                  "Este proceso puede demorar varios minutos. ¿Desea continuar?."),
                   mtInformation, mbYes | mbNo)
        != mrYes)
        return;
    const TMargenes margenes = Margenes();
    try {
        TRecalculoPrecios::Ejecutar(this, [&](Tdmescritura& dm) { GrabarMargenes(dm, FTipoMargen, FId_Master, margenes); });
    } catch (const EIBConnectionLost&) {
        // Said as every window says it.
        FConexionPerdida = true;
        // Flagged for ExecuteModal's answer, then rethrown to the error reporting.
        throw;
    } catch (...) {
        // Any other failure ends here with the general message; it goes no further than this
        // window.
        MessageDlg(QStringLiteral("Se produjo un error al actualizar los datos."), mtError, mbOK);
    }
}
