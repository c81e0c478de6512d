#include "CatalogDatabase.h"
#include "FileChooser.h"
#include "FormatSettings.h"
#include "Reporte.h"

#include <QAction>
#include <QColor>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>

#include <map>

#include <gtest/gtest.h>

namespace {

const QString kPedido = QStringLiteral(ARV_SOURCE_DIR "/resources/reportes/Pedido.rep");
const QString kPresupuesto = QStringLiteral(ARV_SOURCE_DIR "/resources/reportes/Presupuesto.rep");

// A company, three articles, an order with a 10 % discount and a quote on
// the third price list.
const QString kFixture = QStringLiteral(R"(
UPDATE CONFIGURACION SET NOMBRE = 'Repuestos del Sur', DIRECCION = 'Belgrano 1450',
  LOCALIDAD = 'Bahía Blanca', PROVINCIA = 'Buenos Aires', CODIGO_POSTAL = '8000',
  TELEFONO = '0291-455-0000', MAIL = 'ventas@rdelsur.com.ar', CUIT = '30-12345678-9',
  LOGO = 'logo.png', LISTA_PRECIO_3 = 'Mayorista';
INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE) VALUES (1, 100, -1, 'Motor');
INSERT INTO MARCA (ID_MARCA, NOMBRE) VALUES (1, 'Nordtec');
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO, ID_PROVEEDOR)
  VALUES (1, 'Filtro de aceite largo', 'Filtro de aceite', 'FIL-001', 21, 1, 1, 1);
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO, ID_PROVEEDOR)
  VALUES (2, 'Pastilla de freno', 'Pastilla', 'PAS-002', 21, 1, 1, 1);
INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO, ID_PROVEEDOR)
  VALUES (3, 'Bomba de agua', 'Bomba', 'BOM-003', 21, 1, 1, 1);

INSERT INTO PEDIDO (ID_PEDIDO, NUMERO, NOMBRE, FECHA_EMISION, FECHA_SOLICITADA, DESCRIPCION, ESTADO,
  ENVIADO, DESCUENTO, TOTAL_FINAL)
  VALUES (1, '00000001', 'Pedido Nº 00000001', '2024-03-15', '2024-03-20', 'Reposición de stock', 'A',
  'N', 10, 3540.15);
INSERT INTO PEDIDO_ARTICULO (ID_PEDIDO_ARTICULO, ID_PEDIDO, ID_ARTICULO, CANTIDAD, PRECIO_NETO,
  PRECIO_FINAL, NOMBRE_ARTICULO, DESCUENTO) VALUES (1, 1, 1, 2, 82.6446, 100, 'Filtro de aceite', 10);
INSERT INTO PEDIDO_ARTICULO (ID_PEDIDO_ARTICULO, ID_PEDIDO, ID_ARTICULO, CANTIDAD, PRECIO_NETO,
  PRECIO_FINAL, NOMBRE_ARTICULO, DESCUENTO) VALUES (2, 1, 2, 1, 41.3223, 50, 'Pastilla', 0);
INSERT INTO PEDIDO_ARTICULO (ID_PEDIDO_ARTICULO, ID_PEDIDO, ID_ARTICULO, CANTIDAD, PRECIO_NETO,
  PRECIO_FINAL, NOMBRE_ARTICULO, DESCUENTO) VALUES (3, 1, 3, 3, 1020.2479, 1234.5, 'Bomba', NULL);

INSERT INTO PRESUPUESTO (ID_PRESUPUESTO, NUMERO, NOMBRE, CLIENTE, DIRECCION, TELEFONO, ESTADO,
  LISTA_PRECIO, FECHA_EMISION, TOTAL_FINAL)
  VALUES (7, '00000007', 'Service completo', 'Talleres Rivas', 'Av. Colón 742', '0291-400-1234', 'A',
  2, '2024-04-02', 3102);
INSERT INTO PRESUPUESTO_ARTICULO (ID_PRESUPUESTO_ARTICULO, ID_PRESUPUESTO, ID_ARTICULO, CANTIDAD,
  PRECIO_NETO, PRECIO_FINAL, NOMBRE_ARTICULO) VALUES (1, 7, 2, 4, 21.0744, 25.5, 'Pastilla');
INSERT INTO PRESUPUESTO_ARTICULO (ID_PRESUPUESTO_ARTICULO, ID_PRESUPUESTO, ID_ARTICULO, CANTIDAD,
  PRECIO_NETO, PRECIO_FINAL, NOMBRE_ARTICULO) VALUES (2, 7, 3, 2, 1239.6694, 1500, 'Bomba');
)");

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The pages of a PDF as text, in reading layout.
QStringList pdfPages(const QString& pdf) {
    QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

int pdfImageCount(const QString& pdf) {
    // Two heading lines, then one line per image.
    return run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).trimmed().split(QLatin1Char('\n')).size() - 2;
}

// The layout line that holds `key`, with its blanks collapsed.
QString lineWith(const QString& text, const QString& key) {
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(key)) return line.simplified();
    return QString();
}

class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override { cdb.exec(kFixture.toLatin1()); }

    // Runs a template and answers the text of its PDF, page by page.
    QStringList render(TReporte& report, const QString& pdfName) {
        report.Execute(cdb.db());
        const QString pdf = cdb.dir().file(pdfName);
        report.RenderToPdf(pdf);
        lastPdf = pdf;
        const QStringList pages = pdfPages(pdf);
        EXPECT_EQ(pages.size(), report.PageCount());
        return pages;
    }

    // A template run for one document (`param` = `id`), without a logo.
    QStringList renderDocument(TReporte& report, const QString& path, const char* param, int id,
                               const QString& pdfName) {
        report.LoadFromFile(path);
        report.SetParam(QStringLiteral("PATH_LOGO"), QString());
        report.SetParam(QString::fromLatin1(param), id);
        return render(report, pdfName);
    }

    // The order note of order 1, without a logo.
    QStringList renderOrderNote(const QString& pdfName) {
        TReporte report;
        return renderDocument(report, kPedido, "I_ID_PEDIDO", 1, pdfName);
    }

    // Transactions open on the test's connection, not counting the one
    // this question runs in.
    int openTransactions() {
        return cdb.value(QStringLiteral("select count(*) - 1 from mon$transactions "
                                        "where mon$attachment_id = current_connection")).toInt();
    }

    CatalogDatabase cdb;
    QString lastPdf;
};

TEST_F(ReportFixture, OrderNoteShowsCompanyHeaderLinesAndTotalsWithDecimalComma) {
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(QColor(30, 90, 160));
    const QString media = cdb.dir().path() + QStringLiteral("/media/");
    ASSERT_TRUE(QDir().mkpath(media));
    ASSERT_TRUE(logo.save(media + QStringLiteral("logo.png")));

    TReporte report;
    report.LoadFromFile(kPedido);
    report.SetParam(QStringLiteral("path_logo"), media);
    report.SetParam(QStringLiteral("I_ID_PEDIDO"), 1);
    const QStringList pages = render(report, QStringLiteral("pedido.pdf"));
    EXPECT_EQ(openTransactions(), 0);  // the report ended its own read transaction
    ASSERT_EQ(pages.size(), 1);
    const QString& text = pages[0];

    for (const char* expected : {"Repuestos del Sur", "Belgrano 1450", "Bahía Blanca (8000) Buenos Aires",
                                 "Tel.: 0291-455-0000", "ventas@rdelsur.com.ar", "CUIT: 30-12345678-9",
                                 "Nota de Pedido", "Nº 00000001", "Pedido Nº 00000001", "15/03/2024",
                                 "20/03/2024", "Abierto", "Reposición de stock", "Página 1 de 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

    // Code, name, quantity, discounted net and final unit prices, discount, line total.
    EXPECT_EQ(lineWith(text, QStringLiteral("FIL-001")),
              QStringLiteral("FIL-001 Filtro de aceite 2,00 74,38 10,00 90,00 180,00"));
    EXPECT_EQ(lineWith(text, QStringLiteral("PAS-002")), QStringLiteral("PAS-002 Pastilla 1,00 41,32 0,00 50,00 50,00"));
    EXPECT_EQ(lineWith(text, QStringLiteral("BOM-003")),
              QStringLiteral("BOM-003 Bomba 3,00 1.020,25 0,00 1.234,50 3.703,50"));
    EXPECT_EQ(lineWith(text, QStringLiteral("Subtotal:")), QStringLiteral("Subtotal: $ 3.933,50"));
    EXPECT_EQ(lineWith(text, QStringLiteral("Descuento (")), QStringLiteral("Descuento (10 %): $ 393,35"));
    EXPECT_EQ(lineWith(text, QStringLiteral("Total:")), QStringLiteral("Total: $ 3.540,15"));
    EXPECT_EQ(pdfImageCount(lastPdf), 1);
}

// The discounts keep four decimals and the note prints each one kept, so the
// totals printed are those of the discounts printed.
TEST_F(ReportFixture, OrderNotePrintsEveryDecimalOfItsDiscounts) {
    cdb.exec("UPDATE PEDIDO_ARTICULO SET DESCUENTO = 33.3333 WHERE ID_PEDIDO_ARTICULO = 1;\n"
             "UPDATE PEDIDO_ARTICULO SET DESCUENTO = 2.5 WHERE ID_PEDIDO_ARTICULO = 2;\n"
             "UPDATE PEDIDO SET DESCUENTO = 2.3456 WHERE ID_PEDIDO = 1;\n");
    const QStringList pages = renderOrderNote(QStringLiteral("descuentos.pdf"));
    ASSERT_EQ(pages.size(), 1);
    const QString& text = pages[0];
    EXPECT_TRUE(lineWith(text, QStringLiteral("FIL-001")).contains(QStringLiteral(" 33,3333 ")))
        << lineWith(text, QStringLiteral("FIL-001")).toStdString();
    EXPECT_TRUE(lineWith(text, QStringLiteral("PAS-002")).contains(QStringLiteral(" 2,50 ")))
        << lineWith(text, QStringLiteral("PAS-002")).toStdString();
    EXPECT_TRUE(lineWith(text, QStringLiteral("Descuento (")).startsWith(QStringLiteral("Descuento (2,3456 %):")))
        << lineWith(text, QStringLiteral("Descuento (")).toStdString();
}

// A long article name wraps inside its column and the line grows; nothing is
// cut with an ellipsis, and the lines after it stay in order, over pages too.
TEST_F(ReportFixture, OrderNoteWrapsLongArticleNamesInsteadOfCuttingThem) {
    const QString largo = QStringLiteral("Kit de distribucion completo con bomba de agua tensor "
                                         "rodillo y correa dentada reforzada final");
    QString sql = QStringLiteral("UPDATE PEDIDO_ARTICULO SET NOMBRE_ARTICULO = '%1' WHERE ID_PEDIDO_ARTICULO = 1;\n")
                      .arg(largo);
    for (int i = 10; i < 70; ++i)
        sql += QStringLiteral("INSERT INTO PEDIDO_ARTICULO (ID_PEDIDO_ARTICULO, ID_PEDIDO, ID_ARTICULO, CANTIDAD, "
                              "PRECIO_NETO, PRECIO_FINAL, NOMBRE_ARTICULO, DESCUENTO) VALUES (%1, 1, 2, 1, 1, 1, "
                              "'%2 linea %1 fin', 0);\n")
                   .arg(i)
                   .arg(largo);
    cdb.exec(sql.toLatin1());

    const QStringList pages = renderOrderNote(QStringLiteral("nombres.pdf"));
    ASSERT_GE(pages.size(), 3);
    const QString texto = pages.join(QLatin1Char('\n'));
    EXPECT_FALSE(texto.contains(QChar(0x2026)));
    // Every word of every name is printed, the last ones included.
    EXPECT_EQ(texto.count(QStringLiteral("reforzada")), 61);
    for (int i = 10; i < 70; ++i)
        EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("linea %1\\b").arg(i)))) << i;
    // The first line's name wraps beside its own code and prices.
    EXPECT_TRUE(lineWith(texto, QStringLiteral("FIL-001")).startsWith(QStringLiteral("FIL-001 Kit de distribucion")));
}

TEST_F(ReportFixture, QuoteShowsClientPriceListAndTotalWithoutTheLogoFile) {
    TReporte report;
    report.LoadFromFile(kPresupuesto);
    // The configured logo is not in the media folder: its place stays empty.
    report.SetParam(QStringLiteral("PATH_LOGO"), cdb.dir().path() + QStringLiteral("/sin-media/"));
    report.SetParam(QStringLiteral("I_ID_PRESUPUESTO"), 7);
    const QStringList pages = render(report, QStringLiteral("presupuesto.pdf"));
    ASSERT_EQ(pages.size(), 1);
    const QString& text = pages[0];

    for (const char* expected : {"Repuestos del Sur", "Presupuesto", "Nº 00000007", "Talleres Rivas",
                                 "Av. Colón 742", "0291-400-1234", "02/04/2024", "Mayorista",
                                 "Service completo"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(lineWith(text, QStringLiteral("PAS-002")), QStringLiteral("PAS-002 Pastilla 4,00 25,50 102,00"));
    EXPECT_EQ(lineWith(text, QStringLiteral("BOM-003")), QStringLiteral("BOM-003 Bomba 2,00 1.500,00 3.000,00"));
    EXPECT_EQ(lineWith(text, QStringLiteral("Total:")), QStringLiteral("Total: $ 3.102,00"));
    EXPECT_EQ(pdfImageCount(lastPdf), 0);
}

// A quote line's article name of 120 characters wraps inside its column and
// the line grows, as on the order note: every word is printed, nothing is
// cut, and the code and figures stay on the name's first line.
TEST_F(ReportFixture, QuoteWrapsLongArticleNamesInsteadOfCuttingThem) {
    const QString largo = QStringLiteral("Juego de pastillas de freno delanteras ceramicas con sensor de desgaste "
                                         "y kit de montaje completo para Ford Fiesta final");
    ASSERT_EQ(largo.size(), 120);
    cdb.exec(QStringLiteral("UPDATE PRESUPUESTO_ARTICULO SET NOMBRE_ARTICULO = '%1' WHERE ID_PRESUPUESTO_ARTICULO = 1;")
                 .arg(largo)
                 .toLatin1());
    TReporte report;
    report.LoadFromFile(kPresupuesto);
    report.SetParam(QStringLiteral("PATH_LOGO"), QString());
    report.SetParam(QStringLiteral("I_ID_PRESUPUESTO"), 7);
    const QStringList pages = render(report, QStringLiteral("presupuesto-largo.pdf"));
    ASSERT_EQ(pages.size(), 1);
    // The PDF may join letters such as "fi" into one glyph.
    const QString text = pages[0].normalized(QString::NormalizationForm_KC);

    EXPECT_FALSE(text.contains(QChar(0x2026)));
    // The name's words, in order, from its first line to its last.
    const QString desde = text.mid(text.indexOf(QStringLiteral("PAS-002")));
    EXPECT_EQ(desde.left(desde.indexOf(QStringLiteral("BOM-003")))
                  .remove(QRegularExpression(QStringLiteral("PAS-002|[0-9]+,[0-9]{2}")))
                  .simplified(),
              largo)
        << text.toStdString();
    const QString primera = lineWith(text, QStringLiteral("PAS-002"));
    EXPECT_TRUE(primera.startsWith(QStringLiteral("PAS-002 Juego de pastillas"))) << primera.toStdString();
    EXPECT_TRUE(primera.endsWith(QStringLiteral("4,00 25,50 102,00"))) << primera.toStdString();
    EXPECT_EQ(lineWith(text, QStringLiteral("BOM-003")), QStringLiteral("BOM-003 Bomba 2,00 1.500,00 3.000,00"));
    EXPECT_EQ(lineWith(text, QStringLiteral("Total:")), QStringLiteral("Total: $ 3.102,00"));
}

// A text of exactly `length` characters made of distinct words
// ("prefijo01 prefijo02 ..."), as long as its column holds.
QString Largo(const QString& prefijo, int length) {
    QString out;
    for (int i = 1; out.size() < length; ++i)
        out += QStringLiteral("%1%2 ").arg(prefijo).arg(i, 2, 10, QLatin1Char('0'));
    out.truncate(length);
    if (out.endsWith(QLatin1Char(' '))) out[length - 1] = QLatin1Char('z');
    return out;
}

// A text without its blanks and hyphens, to compare what a PDF prints over
// several lines: pdftotext joins a word broken after a hyphen and drops it.
QString SinCortes(QString text) {
    return text.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("[\\s-]")));
}

// The text printed on a page of a PDF inside a strip of the page: from `x`
// to `x + w` mm of the printable area, whose left margin is `margin` mm.
QString TextoEnFranja(const QString& pdf, int page, double margin, double x, double w) {
    const auto pt = [](double mm) { return QString::number(qRound(mm * 72 / 25.4)); };
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-x"), pt(margin + x - 0.3),
                QStringLiteral("-y"), QStringLiteral("0"), QStringLiteral("-W"), pt(w + 0.6), QStringLiteral("-H"),
                QStringLiteral("2000"), pdf, QStringLiteral("-")});
}

// The first text of a band that shows a field of a query (or its sum).
const ReportElement* TextoDelCampo(const ReportBand& band, const QString& field) {
    for (const ReportElement& e : band.elements)
        for (const ReportSegment& s : e.content)
            if (e.kind == ReportElement::Text && (s.kind == ReportSegment::Field || s.kind == ReportSegment::Sum)
                && s.field == field)
                return &e;
    return nullptr;
}

// Every text the settings and the user hold, at the longest its column
// takes, prints whole inside its own column on the first page: the texts
// wrap, and what lies under them moves down as their bands grow. Nothing is
// cut with an ellipsis.
TEST_F(ReportFixture, TheLongestTextsPrintWholeInTheirColumns) {
    const QString empresa = Largo(QStringLiteral("Empresa"), 50), direccion = Largo(QStringLiteral("Calle"), 200),
                  telefono = Largo(QStringLiteral("Tel"), 200), mail = Largo(QStringLiteral("correo"), 200),
                  localidad = Largo(QStringLiteral("Localidad"), 50), provincia = Largo(QStringLiteral("Prov"), 50),
                  postal = QStringLiteral("B8000XYZAB"), cuit = QStringLiteral("30-12345678-9 012345"),
                  lista = Largo(QStringLiteral("Lista"), 25);
    // Codes have no blanks: one as long as its column holds breaks anywhere.
    const QString codigo = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456789-ABCDEFGHIJKL");
    const QString otroCodigo = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456789-ABCDEFGHIJKM");
    const QString articulo = Largo(QStringLiteral("Articulo"), 200);
    const QString numeroPedido = Largo(QStringLiteral("N"), 50), nombrePedido = Largo(QStringLiteral("Pedido"), 50),
                  descripcion = Largo(QStringLiteral("Descripcion"), 500);
    const QString cliente = Largo(QStringLiteral("Cliente"), 200), domicilio = Largo(QStringLiteral("Domicilio"), 200),
                  telCliente = Largo(QStringLiteral("Telefono"), 200), referencia = Largo(QStringLiteral("Ref"), 50),
                  numeroPresupuesto = QStringLiteral("0000000000007");
    cdb.exec(QStringLiteral(
                 "UPDATE CONFIGURACION SET NOMBRE = '%1', DIRECCION = '%2', TELEFONO = '%3', MAIL = '%4', "
                 "LOCALIDAD = '%5', PROVINCIA = '%6', CODIGO_POSTAL = '%7', CUIT = '%8', LISTA_PRECIO_3 = '%9';\n")
                 .arg(empresa, direccion, telefono, mail, localidad, provincia, postal, cuit, lista)
                 .toLatin1()
             + QStringLiteral("UPDATE ARTICULO SET CODIGO = '%1' WHERE ID_ARTICULO = 1;\n"
                              "UPDATE ARTICULO SET CODIGO = '%6' WHERE ID_ARTICULO = 2;\n"
                              "UPDATE PEDIDO_ARTICULO SET NOMBRE_ARTICULO = '%2' WHERE ID_PEDIDO_ARTICULO = 1;\n"
                              "UPDATE PRESUPUESTO_ARTICULO SET NOMBRE_ARTICULO = '%2' WHERE ID_PRESUPUESTO_ARTICULO = 1;\n"
                              "UPDATE PEDIDO SET NUMERO = '%3', NOMBRE = '%4', DESCRIPCION = '%5', "
                              "TOTAL_FINAL = 13057847.85 WHERE ID_PEDIDO = 1;\n")
                   .arg(codigo, articulo, numeroPedido, nombrePedido, descripcion, otroCodigo)
                   .toLatin1()
             + QStringLiteral("UPDATE PRESUPUESTO SET NUMERO = '%1', NOMBRE = '%2', CLIENTE = '%3', DIRECCION = '%4', "
                              "TELEFONO = '%5', TOTAL_FINAL = 13057847.85 WHERE ID_PRESUPUESTO = 7;\n")
                   .arg(numeroPresupuesto, referencia, cliente, domicilio, telCliente)
                   .toLatin1());

    struct Campo {
        const char* band;
        const char* field;  // a field the text shows
        QString expected;   // the whole text, blanks aside
    };
    const std::vector<Campo> empresaCampos = {
        {"page header", "EMPRESA", empresa},
        {"page header", "DIRECCION", direccion},
        {"page header", "LOCALIDAD", localidad + QStringLiteral(" (") + postal + QStringLiteral(") ") + provincia},
        {"page header", "TELEFONO", QStringLiteral("Tel.: ") + telefono + QStringLiteral(" E-mail: ") + mail},
        {"page header", "CUIT", QStringLiteral("CUIT: ") + cuit},
        {"detail", "NOMBRE_ARTICULO", articulo},
    };
    struct Caso {
        const char* name;
        QString path;
        const char* param;
        int id;
        std::vector<Campo> campos;
    };
    std::vector<Caso> casos = {
        {"pedido", kPedido, "I_ID_PEDIDO", 1,
         {{"document header", "NUMERO", QStringLiteral("Nº ") + numeroPedido},
          {"detail", "CODIGO", codigo},
          {"document header", "NOMBRE", nombrePedido},
          {"document header", "DESCRIPCION", descripcion},
          {"totals", "TOTAL_FINAL", QStringLiteral("$ 13.057.847,85")},
          {"page footer", "NUMERO",
           QStringLiteral("Nota de Pedido Nº ") + numeroPedido + QStringLiteral(" - ") + empresa}}},
        {"presupuesto", kPresupuesto, "I_ID_PRESUPUESTO", 7,
         {{"document header", "NUMERO", QStringLiteral("Nº ") + numeroPresupuesto},
          {"detail", "CODIGO", otroCodigo},
          {"document header", "CLIENTE", cliente},
          {"document header", "CLIENTE_DIRECCION", domicilio},
          {"document header", "CLIENTE_TELEFONO", telCliente},
          {"document header", "NOMBRE", referencia},
          {"document header", "LISTA_PRECIO", lista},
          {"totals", "TOTAL_FINAL", QStringLiteral("$ 13.057.847,85")},
          {"page footer", "NUMERO",
           QStringLiteral("Presupuesto Nº ") + numeroPresupuesto + QStringLiteral(" - ") + empresa}}},
    };
    for (Caso& caso : casos) {
        SCOPED_TRACE(caso.name);
        caso.campos.insert(caso.campos.end(), empresaCampos.begin(), empresaCampos.end());
        TReporte report;
        const QStringList pages = renderDocument(report, caso.path, caso.param, caso.id,
                                                 QStringLiteral("%1-largo.pdf").arg(QLatin1String(caso.name)));
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_FALSE(pages.join(QLatin1Char('\n')).contains(QChar(0x2026)));

        const ReportTemplate& t = report.Template();
        const std::map<QString, const ReportBand*> bands = {
            {QStringLiteral("page header"), &t.pageHeader}, {QStringLiteral("document header"), &t.documentHeader},
            {QStringLiteral("detail"), &t.detail},          {QStringLiteral("totals"), &t.totals},
            {QStringLiteral("page footer"), &t.pageFooter}};
        for (const Campo& campo : caso.campos) {
            SCOPED_TRACE(campo.field);
            const ReportElement* e =
                TextoDelCampo(*bands.at(QString::fromLatin1(campo.band)), QString::fromLatin1(campo.field));
            ASSERT_NE(e, nullptr);
            // Every word, in order, in the strip of its own column.
            const QString franja = TextoEnFranja(lastPdf, 1, t.margins.left(), e->x, e->w);
            EXPECT_TRUE(SinCortes(franja).contains(SinCortes(campo.expected)))
                << campo.expected.toStdString() << "\n---\n" << franja.toStdString();
        }
    }
}

TEST_F(ReportFixture, ManyLinesRunOverPagesWithTheCaptionsOnEachPage) {
    const int lines = 90;
    QString script;
    for (int i = 1; i <= lines; ++i)
        script += QStringLiteral("INSERT INTO PEDIDO_ARTICULO (ID_PEDIDO_ARTICULO, ID_PEDIDO, ID_ARTICULO, CANTIDAD, "
                                 "PRECIO_NETO, PRECIO_FINAL, NOMBRE_ARTICULO, DESCUENTO) "
                                 "VALUES (%1, 1, 1, 1, 10, 10, 'Linea %2', 0);\n")
                      .arg(100 + i)
                      .arg(i, 3, 10, QLatin1Char('0'));
    cdb.exec(script.toLatin1());

    const QStringList pages = renderOrderNote(QStringLiteral("largo.pdf"));
    ASSERT_GE(pages.size(), 2);

    const QString all = pages.join(QLatin1Char('\n'));
    for (int i = 1; i <= lines; ++i) {
        const QString name = QStringLiteral("Linea %1").arg(i, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(all.count(name), 1) << name.toStdString();
    }
    for (int p = 0; p < pages.size(); ++p) {
        const QString footer = QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages.size());
        EXPECT_TRUE(pages[p].contains(footer)) << footer.toStdString();
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Repuestos del Sur"))) << "page " << p + 1;
        EXPECT_EQ(pages[p].contains(QStringLiteral("Nombre:")), p == 0) << "page " << p + 1;
        if (pages[p].contains(QStringLiteral("Linea "))) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("Código\\s+Artículo\\s+Cantidad")).match(pages[p]).hasMatch())
                << "page " << p + 1;
        }
    }
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Linea ")));
    EXPECT_EQ(lineWith(pages.last(), QStringLiteral("Total:")), QStringLiteral("Total: $ 3.540,15"));
}

// A text of exactly `length` characters in short lines of distinct words
// ("De001", "De002", ... one a line), as a user types a list.
QString Renglones(const QString& prefijo, int length) {
    const int digits = length / (prefijo.size() + 3) >= 99 ? 3 : 2;
    QString out;
    for (int i = 1; out.size() < length; ++i)
        out += QStringLiteral("%1%2\n").arg(prefijo).arg(i, digits, 10, QLatin1Char('0'));
    out.truncate(length);
    while (out.endsWith(QLatin1Char('\n'))) out.chop(1);
    return out;
}

// Whether every word of `words` is printed, in order, somewhere after `from`
// in `text`; `once`: and each of them only once.
::testing::AssertionResult PrintedInOrder(const QString& text, const QStringList& words, bool once) {
    qsizetype at = 0;
    for (const QString& word : words) {
        const QRegularExpression re(QStringLiteral("(?<!\\w)%1(?!\\w)").arg(QRegularExpression::escape(word)));
        const QRegularExpressionMatch m = re.match(text, at);
        if (!m.hasMatch()) return ::testing::AssertionFailure() << word.toStdString() << " missing or out of order";
        at = m.capturedEnd();
        if (once && re.match(text, at).hasMatch())
            return ::testing::AssertionFailure() << word.toStdString() << " printed twice";
    }
    return ::testing::AssertionSuccess();
}

// An order whose description is a list of 60 short lines (470 characters,
// within the 500 the editor takes) makes the document header taller than a
// page: it continues on the next page, under the page header, and every line
// of it is printed once, in order, before the articles and the totals.
TEST_F(ReportFixture, ALongDescriptionOfManyLinesContinuesOnTheNextPage) {
    QStringList renglones;
    for (int i = 1; i <= 60; ++i) renglones << QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0'));
    const QString descripcion = renglones.join(QLatin1Char('\n'));
    ASSERT_LE(descripcion.size(), 500);
    cdb.exec(QStringLiteral("UPDATE PEDIDO SET DESCRIPCION = '%1' WHERE ID_PEDIDO = 1;").arg(descripcion).toLatin1());

    const QStringList pages = renderOrderNote(QStringLiteral("descripcion.pdf"));
    ASSERT_GE(pages.size(), 2);
    const QString all = pages.join(QLatin1Char('\n'));
    EXPECT_TRUE(PrintedInOrder(all, renglones, true));
    // The list starts on the first page and ends on the second.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Item 01")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Item 60")));
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Repuestos del Sur"))) << "page " << p + 1;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages.size())))
            << "page " << p + 1;
    }
    EXPECT_TRUE(PrintedInOrder(all, {QStringLiteral("Item 60"), QStringLiteral("FIL-001"), QStringLiteral("BOM-003"),
                                     QStringLiteral("Subtotal:")},
                               true));
    EXPECT_EQ(lineWith(pages.last(), QStringLiteral("Total:")), QStringLiteral("Total: $ 3.540,15"));
}

// Every text the user or the settings write, at the longest its column holds
// and typed as many short lines, prints whole on both templates, however
// many pages its band takes: the page header too, whose lines would not fit a
// page. Nothing is cut, and nothing makes the document unprintable.
TEST_F(ReportFixture, EveryTextInManyShortLinesPrintsWhole) {
    struct Columna {
        const char* table;
        const char* column;
        const char* prefijo;
        int length;
        bool once;  // shown once in the document (not in the page header or footer)
        QString texto;
    };
    std::vector<Columna> columnas = {
        {"CONFIGURACION", "NOMBRE", "Em", 50, false, {}},   {"CONFIGURACION", "DIRECCION", "Di", 200, false, {}},
        {"CONFIGURACION", "TELEFONO", "Te", 200, false, {}}, {"CONFIGURACION", "MAIL", "Ma", 200, false, {}},
        {"CONFIGURACION", "LOCALIDAD", "Lo", 50, false, {}}, {"CONFIGURACION", "PROVINCIA", "Pr", 50, false, {}},
        {"CONFIGURACION", "CUIT", "Cu", 20, false, {}},      {"CONFIGURACION", "CODIGO_POSTAL", "Cp", 10, false, {}},
        {"CONFIGURACION", "LISTA_PRECIO_3", "Li", 25, true, {}},
        {"ARTICULO", "CODIGO", "Co", 50, true, {}},
        {"PEDIDO_ARTICULO", "NOMBRE_ARTICULO", "Ar", 200, true, {}},
        {"PRESUPUESTO_ARTICULO", "NOMBRE_ARTICULO", "Aq", 200, true, {}},
        {"PEDIDO", "NUMERO", "Nu", 50, false, {}},            {"PEDIDO", "NOMBRE", "No", 50, true, {}},
        {"PEDIDO", "DESCRIPCION", "De", 500, true, {}},
        {"PRESUPUESTO", "NUMERO", "Nq", 13, false, {}},       {"PRESUPUESTO", "NOMBRE", "Re", 50, true, {}},
        {"PRESUPUESTO", "CLIENTE", "Cl", 200, true, {}},     {"PRESUPUESTO", "DIRECCION", "Do", 200, true, {}},
        {"PRESUPUESTO", "TELEFONO", "Tc", 200, true, {}},
    };
    QString sql;
    for (Columna& c : columnas) {
        c.texto = Renglones(QString::fromLatin1(c.prefijo), c.length);
        // Article 2 is on the order and on the quote.
        const QString where = QByteArrayView(c.table) == "ARTICULO"               ? QStringLiteral(" WHERE ID_ARTICULO = 2")
                              : QByteArrayView(c.table) == "PEDIDO_ARTICULO"      ? QStringLiteral(" WHERE ID_PEDIDO_ARTICULO = 1")
                              : QByteArrayView(c.table) == "PRESUPUESTO_ARTICULO" ? QStringLiteral(" WHERE ID_PRESUPUESTO_ARTICULO = 1")
                                                                                   : QString();
        sql += QStringLiteral("UPDATE %1 SET %2 = '%3'%4;\n")
                   .arg(QLatin1String(c.table), QLatin1String(c.column), c.texto, where);
    }
    cdb.exec(sql.toLatin1());

    struct Caso {
        const char* name;
        QString path;
        const char* param;
        int id;
        QStringList tables;  // whose texts it prints
    } casos[] = {
        {"pedido", kPedido, "I_ID_PEDIDO", 1, {"CONFIGURACION", "ARTICULO", "PEDIDO", "PEDIDO_ARTICULO"}},
        {"presupuesto", kPresupuesto, "I_ID_PRESUPUESTO", 7,
         {"CONFIGURACION", "ARTICULO", "PRESUPUESTO", "PRESUPUESTO_ARTICULO"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.name);
        TReporte report;
        QStringList pages;
        try {
            pages = renderDocument(report, caso.path, caso.param, caso.id,
                                   QStringLiteral("%1-renglones.pdf").arg(QLatin1String(caso.name)));
        } catch (const EReportError& e) {
            ADD_FAILURE() << e.Message().toStdString();
            continue;
        }
        const QString all = pages.join(QLatin1Char('\n'));
        EXPECT_FALSE(all.contains(QChar(0x2026)));
        for (const Columna& c : columnas) {
            if (!caso.tables.contains(QLatin1String(c.table))) continue;
            if (QByteArrayView(c.column) == "LISTA_PRECIO_3" && QByteArrayView(caso.name) == "pedido") continue;
            SCOPED_TRACE(QStringLiteral("%1.%2").arg(QLatin1String(c.table), QLatin1String(c.column)).toStdString());
            EXPECT_TRUE(PrintedInOrder(all, c.texto.split(QLatin1Char('\n')), c.once));
        }
        EXPECT_TRUE(all.contains(QStringLiteral("Total:")));
        EXPECT_TRUE(pages.last().contains(QStringLiteral("Página %1 de %1").arg(pages.size())));
    }
}

// The lines of a page's strip (pdftotext), each with its blanks collapsed.
QStringList LineasDeFranja(const QString& franja) {
    QStringList out;
    for (const QString& line : franja.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) out << line.simplified();
    return out;
}

// The largest amounts the program stores, positive and negative (a line may
// carry a negative quantity), print whole on one line inside their columns:
// the quantity as its NUMERIC(18,2) column holds it at most, the catalog's
// largest prices, line totals of their product and the order's largest
// TOTAL_FINAL. No amount breaks in the middle of a number.
TEST_F(ReportFixture, TheLargestAmountsPrintWholeOnOneLine) {
    const QString cantidad = QStringLiteral("92233720368547758.07");
    const QString neto = QStringLiteral("92233720368.54775807");   // PV_NETO, NUMERIC(18,8)
    const QString final = QStringLiteral("922337203685477.5807");  // PV_FINAL, NUMERIC(18,4)
    cdb.exec(QStringLiteral(
                 "UPDATE PEDIDO_ARTICULO SET CANTIDAD = %1, PRECIO_NETO = %2, PRECIO_FINAL = %3, DESCUENTO = 0 "
                 "WHERE ID_PEDIDO_ARTICULO = 1;\n"
                 "UPDATE PEDIDO_ARTICULO SET CANTIDAD = -%1, PRECIO_NETO = %2, PRECIO_FINAL = %3, DESCUENTO = 50 "
                 "WHERE ID_PEDIDO_ARTICULO = 2;\n"
                 "UPDATE PEDIDO_ARTICULO SET DESCUENTO = 100 WHERE ID_PEDIDO_ARTICULO = 3;\n"
                 "UPDATE PEDIDO SET DESCUENTO = 99.9999, TOTAL_FINAL = -92233720368.54775807 WHERE ID_PEDIDO = 1;\n"
                 "UPDATE PRESUPUESTO_ARTICULO SET CANTIDAD = %1, PRECIO_FINAL = %3 WHERE ID_PRESUPUESTO_ARTICULO = 1;\n"
                 "UPDATE PRESUPUESTO_ARTICULO SET CANTIDAD = -%1, PRECIO_FINAL = %3 WHERE ID_PRESUPUESTO_ARTICULO = 2;\n"
                 "UPDATE PRESUPUESTO SET TOTAL_FINAL = (SELECT -pa.CANTIDAD * pa.PRECIO_FINAL FROM PRESUPUESTO_ARTICULO pa "
                 "WHERE pa.ID_PRESUPUESTO_ARTICULO = 1) WHERE ID_PRESUPUESTO = 7;\n")
                 .arg(cantidad, neto, final)
                 .toLatin1());
    const QString money = QStringLiteral("#,##0.00");
    // A value the database computes as the template's query does.
    const auto computed = [&](const QString& expression, const QString& from) {
        return FormatFloat(money, cdb.value(QStringLiteral("select %1 from %2").arg(expression, from)).toDouble());
    };
    const QString lineaPedido = QStringLiteral("pedido_articulo pa where pa.id_pedido_articulo = %1");
    const QString lineaPresupuesto = QStringLiteral("presupuesto_articulo pa where pa.id_presupuesto_articulo = %1");
    const QString totalPedido = QStringLiteral("pa.cantidad * pa.precio_final * (1 - coalesce(pa.descuento, 0) / 1e2)");
    double subtotal = 0;
    for (int id = 1; id <= 3; ++id)
        subtotal += cdb.value(QStringLiteral("select %1 from %2").arg(totalPedido, lineaPedido.arg(id))).toDouble();
    const QString descuento =
        computed(QStringLiteral("coalesce((select sum(%1) from pedido_articulo pa where pa.id_pedido = p.id_pedido), 0) "
                                "* coalesce(p.descuento, 0) / 1e2")
                     .arg(totalPedido),
                 QStringLiteral("pedido p where p.id_pedido = 1"));

    struct Importe {
        const char* band;
        const char* field;
        QStringList expected;  // each the whole text of one line of its column
    };
    struct Caso {
        const char* name;
        QString path;
        const char* param;
        int id;
        std::vector<Importe> importes;
    };
    const Caso casos[] = {
        {"pedido", kPedido, "I_ID_PEDIDO", 1,
         {{"detail", "CANTIDAD", {"92.233.720.368.547.758,07", "-92.233.720.368.547.758,07"}},
          {"detail", "PRECIO_NETO",
           {computed(QStringLiteral("pa.precio_neto * (1 - coalesce(pa.descuento, 0) / 1e2)"), lineaPedido.arg(1)),
            computed(QStringLiteral("pa.precio_neto * (1 - coalesce(pa.descuento, 0) / 1e2)"), lineaPedido.arg(2))}},
          {"detail", "DESCUENTO", {"0,00", "50,00", "100,00"}},
          {"detail", "PRECIO_FINAL",
           {computed(QStringLiteral("pa.precio_final * (1 - coalesce(pa.descuento, 0) / 1e2)"), lineaPedido.arg(1)),
            computed(QStringLiteral("pa.precio_final * (1 - coalesce(pa.descuento, 0) / 1e2)"), lineaPedido.arg(2))}},
          {"detail", "TOTAL_LINEA", {computed(totalPedido, lineaPedido.arg(1)), computed(totalPedido, lineaPedido.arg(2))}},
          {"totals", "TOTAL_LINEA", {QStringLiteral("$ ") + FormatFloat(money, subtotal)}},
          {"totals", "IMPORTE_DESCUENTO", {QStringLiteral("$ ") + descuento}},
          {"totals", "TOTAL_FINAL", {QStringLiteral("$ -92.233.720.368,55")}}}},
        {"presupuesto", kPresupuesto, "I_ID_PRESUPUESTO", 7,
         {{"detail", "CANTIDAD", {"92.233.720.368.547.758,07", "-92.233.720.368.547.758,07"}},
          {"detail", "PRECIO_FINAL", {computed(QStringLiteral("pa.precio_final"), lineaPresupuesto.arg(1))}},
          {"detail", "TOTAL_LINEA",
           {computed(QStringLiteral("pa.cantidad * pa.precio_final"), lineaPresupuesto.arg(1)),
            computed(QStringLiteral("pa.cantidad * pa.precio_final"), lineaPresupuesto.arg(2))}},
          {"totals", "TOTAL_FINAL",
           {QStringLiteral("$ ") + computed(QStringLiteral("total_final"), QStringLiteral("presupuesto where id_presupuesto = 7"))}}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.name);
        TReporte report;
        const QStringList pages = renderDocument(report, caso.path, caso.param, caso.id,
                                                 QStringLiteral("%1-importes.pdf").arg(QLatin1String(caso.name)));
        ASSERT_EQ(pages.size(), 1);
        const ReportTemplate& t = report.Template();
        for (const Importe& importe : caso.importes) {
            SCOPED_TRACE(importe.field);
            const ReportElement* e = TextoDelCampo(
                QByteArrayView(importe.band) == "detail" ? t.detail : t.totals, QString::fromLatin1(importe.field));
            ASSERT_NE(e, nullptr);
            const QStringList lineas = LineasDeFranja(TextoEnFranja(lastPdf, 1, t.margins.left(), e->x, e->w));
            for (const QString& expected : importe.expected)
                EXPECT_TRUE(lineas.contains(expected)) << expected.toStdString() << "\n---\n"
                                                       << lineas.join(QLatin1Char('\n')).toStdString();
        }
    }
}

// Each fault raises with a message that names the template and the cause,
// and leaves no transaction behind.
TEST_F(ReportFixture, FaultsRaiseClearErrors) {
    const QByteArray header = "[parameters]\nI_ID = integer\n";
    struct Case {
        const char* name;
        QByteArray text;           // empty: the file does not exist
        const char* param;         // the parameter the test sets
        QStringList expected;      // fragments of the message
    } cases[] = {
        {"missing file", {}, "I_ID", {QStringLiteral("No se encontró el reporte")}},
        {"syntax error", header + "[document header]\nheight = 10\ntext x=0 y=0 w=10 \"{I_ID}\"\n", "I_ID",
         {QStringLiteral("línea 5"), QStringLiteral("x, y, w y h")}},
        {"unknown section", header + "[cabecera]\n", "I_ID", {QStringLiteral("línea 3"), QStringLiteral("[cabecera]")}},
        {"wrap and fit", header + "[document header]\nheight = 10\ntext x=0 y=0 w=10 h=5 wrap fit \"{I_ID}\"\n", "I_ID",
         {QStringLiteral("línea 5"), QStringLiteral("«wrap» o «fit»")}},
        {"undeclared query parameter", header + "[query q]\nselect 1 from rdb$database where 1 = :OTRO\n", "I_ID",
         {QStringLiteral("«:OTRO»")}},
        {"unknown parameter", header, "I_ID_PEDIDO", {QStringLiteral("no tiene el parámetro \"I_ID_PEDIDO\"")}},
        {"query error", header + "[query q]\nselect no_existe from pedido where id_pedido = :I_ID\n", "I_ID",
         {QStringLiteral("Error en la consulta \"q\""), QStringLiteral("NO_EXISTE")}},
        {"column the query lacks",
         header + "[query q]\nselect numero from pedido where id_pedido = :I_ID\n"
                  "[document header]\nheight = 10\ntext x=0 y=0 w=10 h=5 \"{q.NOMBRE}\"\n",
         "I_ID", {QStringLiteral("\"q.NOMBRE\""), QStringLiteral("línea 7")}},
        {"no header row", header + "[query q]\nselect numero from pedido where id_pedido = :I_ID + 100\n", "I_ID",
         {QStringLiteral("no devolvió ninguna fila")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = cdb.dir().file(QStringLiteral("prueba.rep"));
        QFile::remove(path);
        if (!c.text.isEmpty()) cdb.dir().write(QStringLiteral("prueba.rep"), c.text);
        try {
            TReporte report;
            report.LoadFromFile(path);
            report.SetParam(QString::fromLatin1(c.param), 1);
            report.Execute(cdb.db());
            ADD_FAILURE() << "no error";
        } catch (const EReportError& e) {
            EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
            for (const QString& fragment : c.expected)
                EXPECT_TRUE(e.Message().contains(fragment)) << e.Message().toStdString();
        }
        EXPECT_EQ(openTransactions(), 0);
    }
}

TEST_F(ReportFixture, PreviewIsTitledByTheCallerAndSavesPdf) {
    TReporte report;
    report.LoadFromFile(kPedido);
    report.SetParam(QStringLiteral("I_ID_PEDIDO"), 1);
    report.Execute(cdb.db());

    std::unique_ptr<QPrintPreviewDialog> preview = report.CreatePreview(nullptr, QStringLiteral("Nota de Pedido"));
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Nota de Pedido"));
    auto* save = preview->findChild<QAction*>(QStringLiteral("acGuardarPDF"));
    ASSERT_NE(save, nullptr);

    ScriptedFileChooser chooser;
    const QString pdf = cdb.dir().file(QStringLiteral("guardado.pdf"));
    chooser.Answer(pdf);
    save->trigger();
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].kind, FileRequest::SaveFile);
    EXPECT_TRUE(pdfPages(pdf).value(0).contains(QStringLiteral("Nº 00000001")));
}

}  // namespace
