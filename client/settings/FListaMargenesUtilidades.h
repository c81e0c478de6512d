#pragma once

#include "FzaqListIBQueryABMFormCatalogo.h"

#include <QChar>

class QAction;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDataGrid;

// "Configuración de márgenes de Marcas / Rubros": the four price-list margins
// of every brand ('M', a grid ordered by name) or of every category (any other
// type, a tree fully expanded and ordered by name at each level); brands and
// categories whose EXCLUIR is not 'N' are left out. The margin columns are
// headed by the configured price-list names. From the context menu the user
// sets the margins of the current row ("Agregar Márgen", the margin editor)
// or removes them ("Eliminar Márgen"); both have the database recompute the
// prices concerned. On an empty list both do nothing.
//
// The list reads through the read transaction (started when idle, rolled back
// at close when started here); the removal writes in the write transaction.
class TfrmLisMargenUtilidades : public TfrmZaqListIBQueryABMFormCatalogo {
    Q_OBJECT
public:
    explicit TfrmLisMargenUtilidades(QWidget* AOwner = nullptr);
    ~TfrmLisMargenUtilidades() override;

    // Creates the window, keeps pTipoMargen, InicializarForm (which completes
    // the caption with " Marcas" or " Rubros"), the modal run, the release.
    static void ExecuteModal(QWidget* AOwner, QChar pTipoMargen);

    // The margin editor for the current row; the list is refreshed when it
    // closes, whatever it did.
    virtual void acAgregMargenExecute(QObject* Sender);
    // Asks, then removes the current row's margins (EliminarMargenes) with the
    // busy cursor and the progress window, and refreshes. A failure is rolled
    // back and reported with "Se produjo un error al actualizar los datos."
    // (a lost connection by the error reporting, which says so); the list
    // then stays as it was.
    virtual void acEliminarMagenExecute(QObject* Sender);

    QTreeWidget* Arbol() const { return dxdbtRubros; }
    TDataGrid* GrillaMarcas() const { return cxGrid1; }
    QTabWidget* Paginas() const { return PageControl1; }
    bool EsMarca() const { return FTipoMargen == QLatin1Char('M'); }

protected:
    void InicializarForm() override;
    void ArmarSelect() override;
    void ArmarFrom() override;
    void ArmarWhere() override;
    void ArmarOrderBy() override;
    // The inherited step; for categories the tree is built again and expanded.
    bool AbrirConsulta() override;
    // The inherited refresh; the tree then shows the list's current row.
    void RefrescarLista() override;

    QChar FTipoMargen = QLatin1Char('R');

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QTreeWidget* dxdbtRubros = nullptr;
    TDataGrid* cxGrid1 = nullptr;
    QAction* acAgregMargen = nullptr;
    QAction* acEliminarMagen = nullptr;

private:
    void cargarArbol();
    void mostrarFilaActual();
    void arbolCambiado(QTreeWidgetItem* actual);
    // 'M' or 'R': the type the writers receive.
    QChar tipo() const { return EsMarca() ? QLatin1Char('M') : QLatin1Char('R'); }

    bool m_cargandoArbol = false;
};
