#pragma once

#include "FzaqListIBQueryABMFormCatalogo.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class TDataGrid;
class TImagenProporcional;

// "Catálogos digitales": the distributor's digital catalogs that are not
// withdrawn, by name, with the current catalog's preview picture beside the
// list; "Visualizar" (or a double click) opens the catalog's pdf with the
// desktop's viewer. The catalogs and their files arrive with the update
// packages; this window only reads.
//
// The name filter applies at the next "Refrescar". The list starts the read
// transaction when idle and rolls back at close what it started.
class TfrmListadoCatalogoDigital : public TfrmZaqListIBQueryABMFormCatalogo {
    Q_OBJECT
public:
    explicit TfrmListadoCatalogoDigital(QWidget* AOwner = nullptr);
    ~TfrmListadoCatalogoDigital() override;

    // ---- handlers bound by the layout ----
    // Opens the current catalog; nothing on an empty list.
    virtual void dxdbListaDblClick(QObject* Sender);
    void dxGrillaDblClick(QObject* Sender) override;
    // "Nombre": the name edit is enabled (and focused) exactly while checked.
    virtual void dxchbNombreChange(QObject* Sender);
    // The preview of the current catalog: its picture, or "Imagen no
    // disponible" when it has none or its file is missing or unreadable.
    void QryAfterScroll();

protected:
    void InicializarForm() override;
    void FinalizarForm() override;
    void ArmarSelect() override;
    void ArmarFrom() override;
    void ArmarWhere() override;
    void ArmarOrderBy() override;
    // The pdf of the current catalog (catalog folder + ARCHIVO) through the
    // desktop's viewer; "El archivo del catálogo no se encuentra en la
    // ubicación especificada." when it is no file. Whether a viewer took it
    // is not reported.
    void VisualizarRegistro() override;

private:
    QCheckBox* dxchbNombre = nullptr;
    QLineEdit* dxeNombre = nullptr;
    TDataGrid* cxGrid1 = nullptr;
    QFrame* pImagen = nullptr;
    TImagenProporcional* Image = nullptr;
    QLabel* stImagenNoDisponible = nullptr;
};
