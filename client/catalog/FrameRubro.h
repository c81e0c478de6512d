#pragma once

#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class TIBQuery;
class TIBTransaction;

// The category filter frame: restricts a list to one category, optionally
// with all its sub-categories. Its current category is a row of every
// category (excluded ones too); F3 in the category box opens the category
// picker to change it.
//
// The selection (IdRubroSeleccionado) describes the current category even
// while "Rubro" is unchecked: hosts read it only when CheckRubro is true,
// and the id list only when CheckSubRubro is true too.
//
// The frame reads through the host's read transaction, which must be active
// from Prepare on; it starts none for its category rows.
class TfrmeRubro : public QWidget {
    Q_OBJECT
public:
    explicit TfrmeRubro(QWidget* parent = nullptr);
    ~TfrmeRubro() override;

    // Resets the selection and opens the categories on the first row.
    void Prepare();
    void UnPrepare();

    // The current category's ID_RUBRO (an int), or, with "Rubro" and
    // "Incluir subrubros" checked, the ids of the category and all its
    // descendants joined by "," (a QString; the int 0 for category 0).
    QVariant IdRubroSeleccionado() const { return FIdRubroSeleccionado; }
    QString NombreRubro() const { return FNombreRubro; }
    // The current category's path: "R3->R2->R1" from the top down.
    QString NombreRubroConHijos() const { return FNombreRubroConHijos; }
    bool CheckRubro() const { return FCheckRubro; }
    bool CheckSubRubro() const { return FCheckSubRubro; }
    // The current category's ID_RUBRO, whatever the boxes say (0 when there
    // is no category at all).
    int IdRubroActual() const;

    void SetHabilitarFiltro(bool value);
    void SetInicializar(int idRubro);
    void SetHabilitarControles(bool value);
    // The transaction of the category rows from the next Prepare on (not
    // owned; nullptr: the read transaction).
    void SetTrans(TIBTransaction* transaction) { FTrans = transaction; }

    // Called with an empty sender after every recomputation of the selection.
    std::function<void(QObject* Sender)> OnChange;

    // The handlers the layout binds to the "Rubro" box (its state changes)
    // and to key-down in the category box. A host may replace them with its
    // own, which call the frame's chbRubroChange / eRubroKeyDown first.
    std::function<void()> chbRubroOnChange;
    std::function<void(int& key)> eRubroOnKeyDown;

    virtual void chbRubroChange(QObject* Sender);
    virtual void chbSubRubroChange(QObject* Sender);
    // F3 opens the category picker on the current category.
    virtual void eRubroKeyDown(QObject* Sender, int& Key);

    QCheckBox* chbRubro = nullptr;
    QLineEdit* eRubro = nullptr;
    QCheckBox* chbSubRubro = nullptr;

    // Text list of the category and its descendants ("5,12,13").
    QString ObtenerRubroConHijos(int idRubro);
    // "R3->R2->R1" for the rows R1, R2, R3 of the category's ancestry.
    QString ObtenerRutaRubro(int idRubro);

private:
    void RecalcularSeleccion();
    void UbicarRubro(int idRubro);
    void MostrarActual();

    std::unique_ptr<TIBQuery> qryRubro;
    std::unique_ptr<TIBQuery> qryRubroPadre;
    std::unique_ptr<TIBQuery> QryRubroPadreConHijos;
    TIBTransaction* FTrans = nullptr;

    QVariant FIdRubroSeleccionado = -1;
    QString FNombreRubro;
    QString FNombreRubroConHijos;
    bool FCheckRubro = false;
    bool FCheckSubRubro = false;
};
