#pragma once

#include "ZaqForm.h"

#include <memory>

class QLineEdit;
class QStatusBar;
class TIBQuery;

// "Selección de Artículo": the article of an order or quote line, entered by
// its exact code (Enter), or searched with F3 (TfrmSeleccionarArticulo).
// Enter in the name edit accepts the article found; Esc always answers -1.
//
// Reads through the read transaction, which its caller keeps active.
class TfrmSeleccionarArticuloXCodigo : public TfrmZaqForm {
    Q_OBJECT
public:
    explicit TfrmSeleccionarArticuloXCodigo(QWidget* AOwner = nullptr);
    ~TfrmSeleccionarArticuloXCodigo() override;

    // The ID_ARTICULO accepted, or -1.
    static int ExecuteModal(QWidget* AOwner);

    // Looks the code up among the articles that are not excluded. Found: the
    // article becomes the chosen one, its short name and code show and the
    // focus goes to the name. Not found: no article is chosen any more (-1),
    // the edits are cleared and the focus stays in the code.
    void UbicarArticulo(const QString& codigo);
    // Opens the search and looks up the code it answers.
    void BuscarArticulo();

    int IdArticulo() const { return FId_Articulo; }

    virtual void eCodigoKeyDown(int& Key);
    virtual void eNombreKeyDown(int& Key);
    void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) override;

protected:
    void InicializarForm() override;
    void FinalizarForm() override;

    QLineEdit* eCodigo = nullptr;
    QLineEdit* eNombre = nullptr;
    QStatusBar* StatusBar1 = nullptr;

private:
    std::unique_ptr<TIBQuery> QryArticulo;
    int FId_Articulo = -1;
};
