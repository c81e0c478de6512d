#pragma once

#include "ZaqDlgForm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TDataGrid;
class TIBQuery;

// "Seleccionar Artículo": a search of the articles that are not excluded, by
// category (with or without its sub-categories), part of the name, part of
// the code and part of a part number, ordered by name or code. Accepting a
// row answers that article's column named by the caller, as text; cancelling
// answers "-1". Every typed text is bound as a parameter.
//
// Opening asks for the category at once (F3 asks again); the order chosen is
// kept with the window's placement for the next opening. Reads through the
// read transaction, which its caller keeps active.
class TfrmSeleccionarArticulo : public TfrmZaqDlgForm {
    Q_OBJECT
public:
    explicit TfrmSeleccionarArticulo(QWidget* AOwner = nullptr);
    ~TfrmSeleccionarArticulo() override;

    static QString ExecuteModal(QWidget* AOwner, const QString& pFieldReturn);

    // How the window asks for a category (the category picker; tests put a
    // stand-in): answers the ID_RUBRO or -1. Returns the previous one.
    using SelectorRubro = std::function<int(QWidget* owner)>;
    static SelectorRubro SetSelectorRubro(SelectorRubro selector);

    void CambiarRubroYBuscar();
    // Asks for the category; a cancelled choice keeps the previous one.
    void CambiarRubro();
    // Runs the search with the controls as they stand.
    void BuscarArticulos();
    // Accepts the current row when it is an article; nothing otherwise.
    void AceptarArticulo();

    int IdRubro() const { return Fid_Rubro; }
    TIBQuery& Articulos() const { return *qryarticulos; }
    TDataGrid* Grilla() const { return cxGrid2; }

    virtual void bAceptarClick(QObject* Sender);
    virtual void rgOrdenClick(QObject* Sender);
    virtual void GrdArticulosDblClick(QObject* Sender);
    virtual void GrdArticulosKeyDown(int& Key);
    virtual void EdContieneKeyDown(int& Key);
    virtual void ecodigoarticuloKeyDown(int& Key);
    virtual void eNumeroPiezaKeyDown(int& Key);
    void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) override;
    virtual void FormShow(QObject* Sender);

protected:
    void InicializarForm() override;
    void FinalizarForm() override;
    void showEvent(QShowEvent* event) override;

    QLineEdit* eRubroSeleccionado = nullptr;
    QCheckBox* ChHijos = nullptr;
    QLineEdit* EdContiene = nullptr;
    QLineEdit* ecodigoarticulo = nullptr;
    QLineEdit* eNumeroPieza = nullptr;
    QGroupBox* rgOrden = nullptr;
    QRadioButton* rbArticulo = nullptr;
    QRadioButton* rbCodigo = nullptr;
    TDataGrid* cxGrid2 = nullptr;
    QLineEdit* eNombre = nullptr;
    QLineEdit* eCodigo = nullptr;

private:
    int OrdenIndex() const;
    void MostrarSeleccionado();

    std::unique_ptr<TIBQuery> qryarticulos;
    std::unique_ptr<TIBQuery> QryRubro;
    int Fid_Rubro = 0;
    QString FFieldReturn;
    bool FMostrada = false;
};
