/*
 * Adds a filter panel above the grid and a fixed query-building order. ArmarConsulta closes
 * FDataSet, clears the query and runs the clause hooks in SQL order, and AbrirConsulta prepares
 * and opens it. RefrescarLista repeats both while keeping the current row by bookmark. Every hook
 * is empty here, for descendants to fill.
 */
#include "ZaqListQueryABMForm.h"

#include "BusyCursor.h"
#include "DataGrid.h"
#include "DataSet.h"
#include "Exception.h"
#include "MessageDlg.h"

#include <QFrame>
#include <QVBoxLayout>

TfrmZaqListQueryABMForm::TfrmZaqListQueryABMForm(QWidget* AOwner)
    : TfrmZaqListABMForm(AOwner)
{
    PanelFiltros = new QFrame(centralWidget());
    PanelFiltros->setObjectName(QStringLiteral("PanelFiltros"));
    PanelFiltros->setFrameShape(QFrame::Panel);
    PanelFiltros->setFrameShadow(QFrame::Sunken);
    // The panel has a fixed 80-pixel height. Inserting it at index 0 of the list layout puts it
    // above the grid.
    PanelFiltros->setFixedHeight(80);
    layLista->insertWidget(0, PanelFiltros);
    setTabOrder(PanelFiltros, dgrLista);
}

void TfrmZaqListQueryABMForm::ArmarSelect() {}
void TfrmZaqListQueryABMForm::ArmarFrom() {}
void TfrmZaqListQueryABMForm::ArmarWhere() {}
void TfrmZaqListQueryABMForm::ArmarGroupBy() {}
void TfrmZaqListQueryABMForm::ArmarHaving() {}
void TfrmZaqListQueryABMForm::ArmarOrderBy() {}
void TfrmZaqListQueryABMForm::PrepararConsulta() {}
void TfrmZaqListQueryABMForm::LiberarConsulta() {}
void TfrmZaqListQueryABMForm::LimpiarConsulta() {}
void TfrmZaqListQueryABMForm::DespuesDeArmarConsulta() {}
void TfrmZaqListQueryABMForm::AntesDeArmarConsulta() {}

void TfrmZaqListQueryABMForm::ArmarConsulta()
{
    // This runs before the close, so it still sees the previous result.
    AntesDeArmarConsulta();
    if (FDataSet)
        FDataSet->Close();
    LimpiarConsulta();
    ArmarSelect();
    ArmarFrom();
    ArmarWhere();
    ArmarGroupBy();
    ArmarHaving();
    ArmarOrderBy();
    DespuesDeArmarConsulta();
}

bool TfrmZaqListQueryABMForm::AbrirConsulta()
{
    // Preparing comes before the null check, so the hook runs even when there is no data set.
    PrepararConsulta();
    if (!FDataSet)
        return false;
    FDataSet->Open();
    // The answer is false for an empty result, but the data set stays open.
    return !FDataSet->IsEmpty();
}

void TfrmZaqListQueryABMForm::EjecutarConsulta()
{
    BusyCursor reloj;
    ArmarConsulta();
    if (!AbrirConsulta())
        MessageDlg(QStringLiteral("No hay registros según las opciones seleccionadas."), mtInformation, mbOK);
}

void TfrmZaqListQueryABMForm::RefrescarLista()
{
    // -1 means no bookmark was taken.
    TBookmark marca = -1;
    if (TieneRegistroActual())
        marca = dsGrid->GetBookmark();
    EjecutarConsulta();
    // The bookmark is restored only when the new result has rows.
    if (marca >= 0 && TieneRegistroActual()) {
        try {
            dsGrid->GotoBookmark(marca);
        } catch (const Exception&) {
            // The new result is shorter: the list stays on its first row.
        }
    }
    // The inherited call, permission check 6, comes after the query has already run again.
    TfrmZaqListABMForm::RefrescarLista();
}

void TfrmZaqListQueryABMForm::InicializarForm()
{
    // The grids get FDataSet before the inherited steps, so the refresh on show finds them
    // attached.
    AsignarDataSetGrilla(FDataSet);
    TfrmZaqListABMForm::InicializarForm();
}

void TfrmZaqListQueryABMForm::FinalizarForm()
{
    // The query is released before the inherited steps store widths and cancel the transaction.
    LiberarConsulta();
    TfrmZaqListABMForm::FinalizarForm();
}
