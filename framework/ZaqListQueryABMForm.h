#pragma once

#include "ZaqListABMForm.h"

class QFrame;

// The list window on a query rebuilt from clause steps on every refresh, with
// a filter panel for the descendants' filter controls.
//
// Refresh (RefrescarLista): remember the current row's position, run the
// query again (EjecutarConsulta: hourglass, ArmarConsulta, AbrirConsulta,
// "No hay registros según las opciones seleccionadas." on an empty result),
// go back to the remembered position when the new result has rows (a position
// it no longer has leaves the first row), then the permission check of the
// refresh.
//
// Layout: `PanelFiltros` (80 high, sunken) between the tool bar and the grid.
// A descendant's filter layout is a QWidget form whose top-level widget is
// named "PanelFiltros", set up on PanelFiltros.
class TfrmZaqListQueryABMForm : public TfrmZaqListABMForm {
    Q_OBJECT
public:
    explicit TfrmZaqListQueryABMForm(QWidget* AOwner = nullptr);

protected:
    // ---- clause steps, in the order ArmarConsulta runs them; empty here ----
    virtual void ArmarSelect();
    virtual void ArmarFrom();
    virtual void ArmarWhere();
    virtual void ArmarGroupBy();
    virtual void ArmarHaving();
    virtual void ArmarOrderBy();
    // AntesDeArmarConsulta, close FDataSet, LimpiarConsulta, the six clause
    // steps, DespuesDeArmarConsulta.
    virtual void ArmarConsulta();
    // Empty here.
    virtual void PrepararConsulta();
    // Empty here; runs when the window closes.
    virtual void LiberarConsulta();
    // PrepararConsulta, open FDataSet; answers whether it has a current row.
    virtual bool AbrirConsulta();
    virtual void EjecutarConsulta();
    // Empty here.
    virtual void LimpiarConsulta();
    virtual void DespuesDeArmarConsulta();
    virtual void AntesDeArmarConsulta();

    void RefrescarLista() override;
    // The grid shows FDataSet, then the inherited steps.
    void InicializarForm() override;
    // LiberarConsulta, then the inherited steps.
    void FinalizarForm() override;

    QFrame* PanelFiltros = nullptr;
};
