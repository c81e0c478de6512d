#pragma once

#include "ZaqDlgABMDSIBForm.h"

class QFrame;
class QLabel;

// The client's edit dialog for a document with lines (orders, quotes): the
// logo header, and an insert that lets the descendant write the document's
// lines in the same transaction as its header (DespuesDeAgregar), so both are
// committed together.
class TfrmZaqDlgABMDSIBFormCatalogo : public TfrmZaqDlgABMDSIBForm {
    Q_OBJECT
public:
    explicit TfrmZaqDlgABMDSIBFormCatalogo(QWidget* AOwner = nullptr);

protected:
    // After the new record was posted (its key is in the return field) and
    // before the commit; nothing here. An error here skips the commit, and
    // the framework undoes the attempt.
    virtual void DespuesDeAgregar();

    // Replaces the framework's insert: post FDataSet, read the new key from
    // the return field, DespuesDeAgregar, commit when the dialog started the
    // transaction; only then the key becomes the result. Neither Guardar nor
    // the framework's before / after insert hooks run.
    void Insertar() override;

    QFrame* Panel1 = nullptr;
    QLabel* iLogo = nullptr;
};
