/*
 * Runs a report from a template: the template is loaded, parameters are stored as typed values,
 * and Execute copies every query's columns and rows into m_data inside its own transaction. The
 * rows are then checked against what the template's texts name. Printing, page counting, PDF
 * output and the preview all build a ReportRenderer over the template and those rows. Rendering
 * requires a successful Execute after the last SetParam or LoadFromFile, because both clear
 * m_executed.
 */
#include "Reporte.h"

#include "FileChooser.h"
#include "Guarded.h"
#include "IBDatabase.h"
#include "IBError.h"
#include "IBQuery.h"
#include "IBTransaction.h"

#include <QAction>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

TReporte::TReporte() = default;
TReporte::~TReporte() = default;

void TReporte::LoadFromFile(const QString& fileName) {
    // The old template is dropped before parsing, so when FromFile throws, no template is left and
    // Template() reports that no file was given rather than serving the earlier one.
    m_template.reset();
    m_data = ReportData();
    m_executed = false;
    m_fileName = fileName;
    m_template = std::make_unique<ReportTemplate>(ReportTemplate::FromFile(fileName));
}

const ReportTemplate& TReporte::Template() const {
    if (!m_template) throw EReportError(QStringLiteral("No se indicó el archivo del reporte."));
    return *m_template;
}

// Template() throws first when no template is loaded, so parameters cannot be set before
// LoadFromFile.
void TReporte::SetParam(const QString& name, const QVariant& value) {
    const ReportTemplate& t = Template();
    const ReportParameterDef* def = t.FindParameter(name);
    if (!def)
        throw EReportError(QStringLiteral("El reporte \"%1\" no tiene el parámetro \"%2\".").arg(m_fileName, name));
    ReportValue v;
    bool ok = true;
    // A null value leaves v.value an empty QVariant while still recording the declared type;
    // Execute later binds it as SQL NULL.
    const bool null = !value.isValid() || value.isNull();
    switch (def->type) {
    case ReportParameterDef::Text:
        v.type = TFieldType::ftString;
        if (!null) v.value = value.toString();
        break;
    case ReportParameterDef::Integer:
        v.type = TFieldType::ftLargeint;
        // toLongLong fails on text that is not a whole number (for example "12a"), which turns ok
        // false and throws below; Text parameters never fail.
        if (!null) v.value = value.toLongLong(&ok);
        break;
    case ReportParameterDef::Number:
        v.type = TFieldType::ftFloat;
        if (!null) v.value = value.toDouble(&ok);
        break;
    case ReportParameterDef::Date:
        v.type = TFieldType::ftDate;
        if (!null) {
            const QDate d = value.toDate();
            ok = d.isValid();
            v.value = d;
        }
        break;
    }
    if (!ok)
        throw EReportError(QStringLiteral("El reporte \"%1\": el valor \"%2\" no sirve para el parámetro \"%3\".")
                               .arg(m_fileName, value.toString(), def->name));
    // Keys are lowercased, so "i_id_pedido" and "I_ID_PEDIDO" set the same parameter, stored under
    // its declared spelling's lowercase form.
    m_data.parameters.insert(def->name.toLower(), v);
    m_executed = false;
}

QVariant TReporte::Param(const QString& name) const {
    // An unknown or never set name returns the value of a default-constructed ReportValue, the
    // same as a NULL parameter.
    return m_data.parameters.value(name.toLower()).value;
}

void TReporte::Execute(TIBDatabase& database) {
    const ReportTemplate& t = Template();
    // Both are reset before any work, so a failed Execute leaves the report unexecuted with no
    // rows from a partial run.
    m_executed = false;
    m_data.tables.clear();

    TIBTransaction transaction(&database);
    transaction.Params() = QStringList{QStringLiteral("read"), QStringLiteral("read_committed"),
                                       QStringLiteral("rec_version"), QStringLiteral("nowait")};
    try {
        transaction.StartTransaction();
    } catch (const Exception& e) {
        throw EReportError(QStringLiteral("El reporte \"%1\" no pudo leer la base de datos:\n%2").arg(m_fileName, e.Message()));
    }
    // Queries run in template order, all in the one transaction, so they see the same committed
    // state.
    for (const ReportQueryDef& def : t.queries) {
        ReportTable table;
        try {
            TIBQuery query;
            query.SetDatabase(&database);
            query.SetTransaction(&transaction);
            query.SetSQL(def.sql);
            for (int i = 0; i < query.Params().Count(); ++i) {
                TParam& p = query.Params().Items(i);
                // Query parameters are matched to SetParam values by lowercased name; a parameter
                // that was never set finds an empty value and is bound as NULL.
                const ReportValue v = m_data.parameters.value(p.Name().toLower());
                if (!v.value.isValid() || v.value.isNull()) {
                    p.Clear();
                    continue;
                }
                // A non-null value here was stored by SetParam, which accepted only a declared
                // parameter, and the binding follows that declared type.
                switch (t.FindParameter(p.Name())->type) {
                case ReportParameterDef::Text: p.SetAsString(v.value.toString()); break;
                case ReportParameterDef::Integer: p.SetAsInt64(v.value.toLongLong()); break;
                case ReportParameterDef::Number: p.SetAsFloat(v.value.toDouble()); break;
                case ReportParameterDef::Date: p.SetAsDate(v.value.toDate()); break;
                }
            }
            query.Open();
            // Field definitions are taken before reading rows, so a query with no rows still
            // records its columns for checkData.
            for (int f = 0; f < query.FieldCount(); ++f) table.fields.push_back(query.Fields(f).Def());
            for (; !query.Eof(); query.Next()) {
                std::vector<QVariant> row;
                row.reserve(table.fields.size());
                for (int f = 0; f < query.FieldCount(); ++f) row.push_back(query.Fields(f).Value());
                table.rows.push_back(std::move(row));
            }
            query.Close();
        } catch (const Exception& e) {
            // Any engine error, whether in binding, opening or fetching, is rethrown naming both
            // the query and the template.
            throw EReportError(QStringLiteral("Error en la consulta \"%1\" del reporte \"%2\":\n%3")
                                   .arg(def.name, m_fileName, e.Message()));
        }
        // Tables are keyed by lowercased query name, the same way checkData and the renderer look
        // them up.
        m_data.tables.insert(def.name.toLower(), std::move(table));
    }
    if (transaction.InTransaction()) transaction.Commit();
    // checkData runs after the commit; m_executed becomes true only when it passes.
    checkData();
    m_executed = true;
}

// Every column the template names must come back from its query, so that
// painting cannot fail half-way through a page.
void TReporte::checkData() {
    const ReportTemplate& t = Template();
    for (const ReportQueryDef& q : t.queries) {
        // The detail's query may return no rows (an empty listing); every other query feeds single
        // values and must return at least one.
        if (q.name.compare(t.detail.query, Qt::CaseInsensitive) == 0) continue;
        if (m_data.tables.value(q.name.toLower()).rows.empty())
            throw EReportError(QStringLiteral("La consulta \"%1\" del reporte \"%2\" no devolvió ninguna fila.")
                                   .arg(q.name, m_fileName));
    }
    for (const ReportBand* band : t.Bands()) {
        for (const ReportElement& e : band->elements) {
            for (const ReportSegment& s : e.content) {
                // Only Field and Sum segments name a column; Count, Page, Pages, literals and
                // parameters need no column check.
                if (s.kind != ReportSegment::Field && s.kind != ReportSegment::Sum) continue;
                const auto it = m_data.tables.constFind(s.query.toLower());
                const int f = it->FieldIndex(s.field);
                if (f < 0)
                    throw EReportError(QStringLiteral("El reporte \"%1\" (línea %2) usa el campo \"%3.%4\", que la consulta no devuelve.")
                                           .arg(m_fileName).arg(e.lineNumber).arg(s.query, s.field));
                const TFieldType type = it->fields[static_cast<size_t>(f)].DataType;
                // Sums accept only the float, BCD and integer field types; a string or date column
                // is refused here rather than while painting.
                if (s.kind == ReportSegment::Sum && type != TFieldType::ftFloat && type != TFieldType::ftBCD
                    && type != TFieldType::ftSmallint && type != TFieldType::ftInteger && type != TFieldType::ftLargeint)
                    throw EReportError(QStringLiteral("El reporte \"%1\" (línea %2) suma el campo \"%3.%4\", que no es numérico.")
                                           .arg(m_fileName).arg(e.lineNumber).arg(s.query, s.field));
            }
        }
    }
}

void TReporte::checkExecuted() const {
    // Called for its throw when no template is loaded, before the message about a missing Execute.
    Template();
    if (!m_executed)
        throw EReportError(QStringLiteral("El reporte \"%1\" no se ejecutó todavía.").arg(m_fileName));
}

void TReporte::applyPageLayout(QPagedPaintDevice& device) const {
    const ReportTemplate& t = Template();
    device.setPageLayout(QPageLayout(QPageSize(t.pageSize), t.orientation, t.margins, QPageLayout::Millimeter));
}

int TReporte::PageCount() const {
    checkExecuted();
    const ReportTemplate& t = Template();
    const QPageLayout layout(QPageSize(t.pageSize), t.orientation, t.margins, QPageLayout::Millimeter);
    // The page height passed to Layout is the paint rect inside the margins, in mm; for example A4
    // portrait with 12 mm top and bottom margins gives 297 − 24 = 273 mm. The count is the number
    // of pages Layout returns.
    return static_cast<int>(ReportRenderer(t, m_data).Layout(layout.paintRect(QPageLayout::Millimeter).height()).size());
}

void TReporte::Print(QPagedPaintDevice& device) const {
    checkExecuted();
    ReportRenderer(Template(), m_data).Paint(device);
}

void TReporte::RenderToPdf(const QString& path) const {
    checkExecuted();
    QPdfWriter writer(path);
    writer.setTitle(Template().title);
    writer.setCreator(QStringLiteral("Arvendia"));
    // At 600 dpi the writer's coordinates are fine enough for the renderer's mm positions and thin
    // lines.
    writer.setResolution(600);
    applyPageLayout(writer);
    try {
        Print(writer);
    } catch (const EReportError& e) {
        // Only report errors are rewrapped to name the output file; other exception types pass
        // through unchanged.
        throw EReportError(QStringLiteral("No se pudo escribir \"%1\":\n%2").arg(path, e.Message()));
    }
}

QString TReporte::SavePdfCaption() {
    return QStringLiteral("Guardar PDF");
}

std::unique_ptr<QPrintPreviewDialog> TReporte::CreatePreview(QWidget* parent, const QString& title) const {
    checkExecuted();
    const QString caption = title.isEmpty() ? Template().title : title;
    auto dialog = std::make_unique<QPrintPreviewDialog>(parent);
    dialog->setWindowTitle(caption);
    applyPageLayout(*dialog->printer());
    // Guard sends any exception from painting to the application's handler instead of letting it
    // leave the Qt signal; the lambda captures this, which is why the report must outlive the
    // dialog.
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested,
                     Guard([this](QPrinter* printer) { Print(*printer); }));
    // The preview prints; saving a PDF needs its own button, since the print
    // dialog's "print to file" is not there on every system.
    if (auto* toolbar = dialog->findChild<QToolBar*>()) {
        toolbar->addSeparator();
        QAction* save = toolbar->addAction(SavePdfCaption());
        save->setObjectName(QStringLiteral("acGuardarPDF"));
        QObject::connect(save, &QAction::triggered, Guard([this, caption] {
                             // The suggested file name is the window caption plus ".pdf"; an empty
                             // path means the user cancelled, and nothing is written.
                             const QString path = ChooseSaveFile(SavePdfCaption(), caption + QStringLiteral(".pdf"),
                                                                 QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
                             if (!path.isEmpty()) RenderToPdf(path);
                         }));
    }
    return dialog;
}

void TReporte::Preview(QWidget* parent, const QString& title) const {
    std::unique_ptr<QPrintPreviewDialog> dialog = CreatePreview(parent, title);
    // The dialog is destroyed when exec returns, so nothing here holds on to the report
    // afterwards.
    dialog->exec();
}
