#pragma once

#include "FzaqDlgFormCatalogo.h"
#include "Margenes.h"

#include <QChar>
#include <QString>

class QLineEdit;
class TEditMargen;

// "Margen": sets the four price-list margins of one brand ('M') or of one
// category with all its sub-categories ('R'), then has the database
// recompute the prices they govern (GrabarMargenes). Opened by the margin
// list for its current row.
class TfrmABMMargen : public TfrmZaqDlgFormCatalogo {
    Q_OBJECT
public:
    explicit TfrmABMMargen(QWidget* AOwner = nullptr);

    // Creates the dialog, keeps the arguments, InicializarForm, the modal
    // run; the dialog is released in every case. The caller refreshes
    // whatever happened; answers whether the save met a lost connection,
    // which the user has been told of already.
    static bool ExecuteModal(QWidget* AOwner, QChar pTipoMargen, const QString& pNombre, int pId_Master,
                             double pFM1, double pFM2, double pFM3, double pFM4);

    // The four edits' values, in list order.
    TMargenes Margenes() const;

protected:
    // The inherited step, then the name and the four margins into the edits.
    void InicializarForm() override;
    // Any of the four margins 0: "No se permite cargar márgenes en cero."
    // and a silent abort (the dialog stays open). Negative margins pass.
    void ValidarDialogo() override;
    // Closes the dialog, asks before the recomputation (No: nothing is
    // saved), then GrabarMargenes with the busy cursor and the progress
    // window. A failure is rolled back and reported with "Se produjo un error
    // al actualizar los datos."; it goes no further. A lost connection is
    // left to the error reporting, which says so.
    void AceptarDialogo() override;

    QChar FTipoMargen;
    QString FNombre;
    int FId_Master = 0;
    double FM1 = 0, FM2 = 0, FM3 = 0, FM4 = 0;
    bool FConexionPerdida = false;

    QLineEdit* dxenombre = nullptr;
    TEditMargen* dxceMargenLista1 = nullptr;
    TEditMargen* dxceMargenLista2 = nullptr;
    TEditMargen* dxceMargenLista3 = nullptr;
    TEditMargen* dxceMargenLista4 = nullptr;
};
