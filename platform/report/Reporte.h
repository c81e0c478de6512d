#pragma once

#include "ReportRenderer.h"
#include "ReportTemplate.h"

#include <QString>
#include <QVariant>

#include <memory>

class QPagedPaintDevice;
class QPrintPreviewDialog;
class QWidget;
class TIBDatabase;

// A report run from a template file (format: ReportTemplate.h and
// resources/reportes/README.md). The windows use it as:
//
//   TReporte reporte;
//   reporte.LoadFromFile(folder + "Pedido.rep");
//   reporte.SetParam("PATH_LOGO", media);
//   reporte.SetParam("I_ID_PEDIDO", id);
//   reporte.Execute(database);
//   reporte.Preview(this, "Nota de Pedido");
//
// Every failure throws EReportError with a message that names the template.
class TReporte {
public:
    TReporte();
    ~TReporte();
    TReporte(const TReporte&) = delete;
    TReporte& operator=(const TReporte&) = delete;

    // Reads the template; parameters and rows of an earlier run are dropped.
    // A missing file or a template error throws.
    void LoadFromFile(const QString& fileName);
    const QString& FileName() const { return m_fileName; }
    const ReportTemplate& Template() const;

    // Sets a parameter the template declares (the name ignores case), the
    // value converted to the declared type; a null QVariant is NULL. Throws
    // for a name the template does not declare and for a value that does not
    // convert. A parameter never set is NULL. The rows of an earlier Execute
    // are then stale: rendering asks for a new Execute.
    void SetParam(const QString& name, const QVariant& value);
    QVariant Param(const QString& name) const;

    // Runs the template's queries in a read transaction of its own on the
    // connection, keeps their rows and ends the transaction. Throws with the
    // engine's text when a query fails, when a query other than the detail's
    // returns no row, and when the template names a column the queries do not
    // return.
    void Execute(TIBDatabase& database);
    bool Executed() const { return m_executed; }

    // The number of pages on the template's page.
    int PageCount() const;
    // Paints the pages on a printer or PDF writer whose page layout is set.
    void Print(QPagedPaintDevice& device) const;
    // Writes the report as a PDF file (replaced when it exists).
    void RenderToPdf(const QString& path) const;

    // The preview window titled `title` (the template's title when empty),
    // with an action that saves the report as PDF. The report must outlive
    // it. Preview runs it modally.
    std::unique_ptr<QPrintPreviewDialog> CreatePreview(QWidget* parent, const QString& title) const;
    void Preview(QWidget* parent, const QString& title) const;

    // The text of the preview's action that saves a PDF.
    static QString SavePdfCaption();

private:
    void checkExecuted() const;
    void checkData();
    void applyPageLayout(QPagedPaintDevice& device) const;

    QString m_fileName;
    std::unique_ptr<ReportTemplate> m_template;
    ReportData m_data;
    bool m_executed = false;
};
