#pragma once

#include "FzaqdlgOkFormCatalogo.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QToolButton;
class TIBQuery;
class TImagenProporcional;

// Which picture of an article the viewer shows. The pictures are the
// article's rows in the cards' order and are walked by position, so any
// numbering works (gaps, repeated numbers, a count from 0, rows without a
// number).
class TNavegacionImagenes {
public:
    // `filas` pictures, starting on the one at `posicion` (0 the first); on
    // the last one when there is no such position.
    TNavegacionImagenes(int filas, int posicion);

    // The row shown (0-based); -1 when the article has no picture.
    int Posicion() const { return m_posicion; }
    bool HayAnterior() const { return m_posicion > 0; }
    bool HaySiguiente() const { return m_posicion >= 0 && m_posicion + 1 < m_filas; }
    // Nothing at the first (last) row.
    void Anterior();
    void Siguiente();

private:
    int m_filas;
    int m_posicion;
};

// "Imagen": the pictures of one article, one at a time and large, with
// "Anterior" and "Siguiente". A picture that cannot be shown (no name, a
// missing or unreadable file) shows "Imagen no disponible".
//
// Reads through the read transaction that the opening window keeps active;
// neither starts nor ends it.
class TfrmImagen : public TfrmZaqDlgOKFormCatalogo {
    Q_OBJECT
public:
    explicit TfrmImagen(QWidget* AOwner = nullptr);
    ~TfrmImagen() override;

    // Opens the pictures of article pId_Articulo on the one at position
    // pPosicion of the cards (0 the first; the last one when there is no such
    // position); answers -1.
    static int ExecuteModal(QWidget* AOwner, int pId_Articulo, int pPosicion);

    // The article's pictures, in the order of their cards: by ORDEN, rows
    // without one first, rows of one ORDEN in the order they were stored.
    static QStringList ConsultaImagenes();

    virtual void acAnteriorExecute(QObject* Sender);
    virtual void acSiguienteExecute(QObject* Sender);

    // The file name of the picture shown; empty without one.
    QString NombreActual() const;

protected:
    void InicializarForm() override;

private:
    void MostrarActual();
    void MostrarNombre(const QString& nombre);

    int FId_Articulo = 0;
    int FPosicion = 0;
    std::vector<QString> m_nombres;
    std::unique_ptr<TNavegacionImagenes> m_navegacion;

    std::unique_ptr<TIBQuery> Qry;
    QToolButton* bAnterior = nullptr;
    QToolButton* bSiguiente = nullptr;
    TImagenProporcional* iImagen = nullptr;
    QLabel* StaticText1 = nullptr;
    QAction* acAnterior = nullptr;
    QAction* acSiguiente = nullptr;
};
