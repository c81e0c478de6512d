#pragma once

#include "FzaqListIBQueryABMFormCatalogo.h"

#include <QVariant>

class QAction;
class TDataGrid;
class TfComun;

// "Listado de Artículos Equivalentes" / "Listado de Partes Relacionadas": the
// articles that GET_EQUIVALENTES_PARTES gives for one article, its
// equivalents (type 'E') or its related parts ('R'). Rows of withdrawn or
// excluded articles are painted red. From here the user opens an article's
// detail, asks for its stock or adds it to an order or a quote through the
// article action frame at the bottom; a withdrawn or excluded article is not
// added to an order.
//
// The list is filled when shown and offers no refresh; after a lost
// connection the next row action reads it again. It reads on the read
// transaction, which it starts when idle and then rolls back at close.
class TfrmListadoArticulosEquivalentes : public TfrmZaqListIBQueryABMFormCatalogo {
    Q_OBJECT
public:
    explicit TfrmListadoArticulosEquivalentes(QWidget* AOwner = nullptr);
    ~TfrmListadoArticulosEquivalentes() override;

    // Creates the window, stores the article and the type, captions it
    // "Listado de Artículos Equivalentes" for 'E' and "Listado de Partes
    // Relacionadas" for any other type (the whole caption, without the
    // application's title), InicializarForm, modal run, release.
    static void ExecuteModal(QWidget* AOwner, int pIdArticulo, const QString& pTipo);

    int IdArticulo() const { return FId_Articulo; }
    const QString& Tipo() const { return FTipo; }
    TDataGrid* Grilla() const { return cxGrid1; }
    TfComun* Frame() const { return fComun1; }

    // Red text for every cell of a row whose EXCLUIR or BAJA is 'S'.
    virtual QVariant dxDBGrid1CustomDrawCell(int row, int column, int role) const;
    // The detail of the current row's article; nothing on an empty list.
    virtual void dxDBGrid1DblClick(QObject* Sender);
    void dxGrillaDblClick(QObject* Sender) override;
    // The framework's view step, then the detail (nothing on an empty list).
    void acVisualizarExecute(QObject* Sender) override;
    // The frame's actions (buttons and short cuts), rerouted here: each
    // needs a current row (an empty list ends silently), hands its article
    // to the frame and runs the frame's handler. An order refuses a
    // withdrawn or excluded article.
    virtual void fComun1tbAgregPedidoClick(QObject* Sender);
    virtual void fComun1tbAgregPresupuestoClick(QObject* Sender);
    virtual void fComun1tbConsultarStockClick(QObject* Sender);
    virtual void AcConsultarStockExecute(QObject* Sender);

protected:
    void InicializarForm() override;
    void ArmarSelect() override;
    void ArmarFrom() override;
    void ArmarWhere() override;
    void ArmarOrderBy() override;

private:
    // The list offers no refresh: once a lost connection has closed it, the
    // next row action reads it again and ends there, so that the user picks
    // a row of what came.
    void leerDeNuevoSiSeCerro();
    void abrirDetalle();
    bool filaRetirada(int row) const;
    int idArticuloActual() const;

    int FId_Articulo = 0;
    QString FTipo;

    TDataGrid* cxGrid1 = nullptr;
    TfComun* fComun1 = nullptr;
    QAction* AcConsultarStock = nullptr;
};
