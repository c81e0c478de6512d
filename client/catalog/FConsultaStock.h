#pragma once

#include "FzaqdlgOkFormCatalogo.h"

#include <QColor>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class TIBQuery;

// "Consulta de Stock OnLine": asks the distributor's web service for the
// stock state of one article and shows the answer, coloured, under the
// article's code and name. The question is asked while the window opens
// (with the busy cursor), so the window shows the answer or the failure
// text; reopening the window asks again.
//
// Reads the article through the read transaction that the opening window
// keeps active; neither starts nor ends it.
class TfrmConsultaStock : public TfrmZaqDlgOKFormCatalogo {
    Q_OBJECT
public:
    explicit TfrmConsultaStock(QWidget* AOwner = nullptr);
    ~TfrmConsultaStock() override;

    // Opens the query for ARTICULO.ID_ARTICULO pIdArticulo; answers -1.
    static int ExecuteModal(QWidget* AOwner, int pIdArticulo);

    // The colour of an answer, by its exact text: "No Disponible" red,
    // "Crítico" orange, "Disponible" lime; none (the window-text colour) for
    // any other text.
    static std::optional<QColor> ColorRespuesta(const QString& respuesta);

    // The text shown when the service could not be asked or did not answer.
    static QString TextoSinConexion() { return QStringLiteral("No se ha podido conectar con el servidor "); }

protected:
    void InicializarForm() override;

private:
    void MostrarRespuesta(const QString& texto, const std::optional<QColor>& color);

    int FIdArticulo = 0;
    QLabel* lArticulo = nullptr;
    QLabel* lStock = nullptr;
    std::unique_ptr<TIBQuery> QryArticulo;
};
