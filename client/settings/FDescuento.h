#pragma once

#include "FzaqListIBQueryABMFormCatalogo.h"

class TDataGrid;

// "Descuentos": the special discounts the distributor grants this customer
// (CLIENTE_DESC_ESPECIALES), read-only, each with a description of what it
// applies to and its percentage, ordered by the description. The database
// builds the description in the list's one query (DescripcionSQL); a
// discount whose category, brand or article row is missing has none. The
// tool bar offers only "Refrescar" and closing.
class TfrmDescuentos : public TfrmZaqListIBQueryABMFormCatalogo {
    Q_OBJECT
public:
    explicit TfrmDescuentos(QWidget* AOwner = nullptr);
    ~TfrmDescuentos() override;

    TDataGrid* Grilla() const { return cxGrid1; }

    // The select lines of the list, in order.
    static QStringList LineasSelect();

protected:
    // The read transaction, the inherited steps, then closing with Esc.
    void InicializarForm() override;
    void ArmarSelect() override;
    void ArmarFrom() override;
    void ArmarOrderBy() override;

    TDataGrid* cxGrid1 = nullptr;
};
