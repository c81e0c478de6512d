#pragma once

#include "ZaqDlgOKForm.h"

#include "TransactionGuard.h"

#include <QString>

#include <memory>

class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TIBQuery;

// The category picker: the tree of the categories that are not excluded,
// ordered by name, with a search by part of the name. Accepting answers the
// ID_RUBRO (or the CODIGO) of the category under the focus; closing with Esc
// answers -1 (an empty code).
//
// Reads through the read transaction: starts it when it is idle and rolls
// back at close what it started.
class TfrmSeleccionarRubro : public TfrmZaqDlgOKForm {
    Q_OBJECT
public:
    explicit TfrmSeleccionarRubro(QWidget* AOwner = nullptr);
    ~TfrmSeleccionarRubro() override;

    // Open on the first category (the one with ID_RUBRO 0 when listed).
    static int ExecuteModal(QWidget* AOwner);
    // Open on the category IdRubro (the first row when it is not listed).
    static int ExecuteModal(QWidget* AOwner, int IdRubro);
    // Open with the window caption exactly titulo.
    static int ExecuteModal(QWidget* AOwner, const QString& titulo);
    // The accepted category's CODIGO as text, or empty.
    static QString ExecuteModalCodigo(QWidget* AOwner);

    void FormCreate(QObject* Sender) override;
    virtual void SpeedButton1Click(QObject* Sender);

    // Searches the categories whose name contains texto (a new text) or moves
    // to the next match of the last search (the same text, or empty), and
    // puts the focus on it. "No se encontró el rubro ingresado." when a new
    // search finds nothing; the focus then stays.
    void BuscarRubro(const QString& texto);

    // The ID_RUBRO under the focus; -1 on an empty tree.
    int IdRubroActual() const;
    QTreeWidget* Arbol() const { return dgrGrilla; }
    QLineEdit* EditNombre() const { return eNombre; }

protected:
    void InicializarForm() override;
    void FinalizarForm() override;
    void DeshacerInicializacion() override;
    void AlAceptar() override;

    virtual void dgrGrillaKeyDown(int& Key);
    virtual void eNombreKeyDown(int& Key);

private:
    template <class R>
    static R Abrir(QWidget* AOwner, int idRubro, const QString& titulo, bool codigo);
    void CargarArbol();
    // Puts the focus on the category; answers whether it is listed.
    bool Ubicar(int idRubro);
    void Terminar();

    QLineEdit* eNombre = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QTreeWidget* dgrGrilla = nullptr;

    std::unique_ptr<TIBQuery> Qry;
    std::unique_ptr<TIBQuery> FQryBusqueda;
    QString Fcodigo;
    // The read transaction, when this picker started it.
    TransactionGuard FTransActiva;
    QString FNombre;
    bool FBusquedaHecha = false;
};
