#include "Clock.h"
#include "DateEdit.h"
#include "Exception.h"
#include "FieldCaption.h"
#include "FileChooser.h"
#include "MessageRecorder.h"
#include "ModalMessageRecorder.h"
#include "NumberEdit.h"
#include "ProgressWindow.h"
#include "TempDir.h"
#include "TextLimit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A date is typed over the one shown, in the ways people type dates; what is
// no date leaves the previous one.
TEST(TDateEdit, TypingADateOverTheShownOneTakesIt)
{
    FixedClock reloj(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
    const struct {
        const char* tecleado;
        bool conEnter;
        QDate esperada;
    } casos[] = {
        {"10122026", false, QDate(2026, 12, 10)},
        {"10/12/2026", false, QDate(2026, 12, 10)},
        {"10-12-2026", false, QDate(2026, 12, 10)},
        {"101226", true, QDate(2026, 12, 10)},
        {"10/12/26", true, QDate(2026, 12, 10)},
        {"1012", true, QDate(2026, 12, 10)},     // this year
        {"1/2", true, QDate(2026, 2, 1)},
        {"31022026", true, QDate(2024, 3, 5)},   // no such day: unchanged
        {"99", true, QDate(2024, 3, 5)},
        {"abc", true, QDate(2024, 3, 5)},
    };
    // Each typed text is settled by Enter where the case says so, and once
    // more by leaving the editor alone, as a user who goes on to the next
    // field does.
    for (const auto& caso : casos) for (const bool conEnter : {caso.conEnter, false}) {
        SCOPED_TRACE(std::string(caso.tecleado) + (conEnter ? " + Enter" : ""));
        QWidget ventana;
        auto* fecha = new TDateEdit(&ventana);
        auto* otro = new QLineEdit(&ventana);
        otro->move(0, 40);
        fecha->setDate(QDate(2024, 3, 5));
        ventana.show();
        QApplication::setActiveWindow(&ventana);
        fecha->setFocus();
        ASSERT_TRUE(fecha->hasFocus());
        QTest::keyClicks(fecha, QString::fromLatin1(caso.tecleado));
        if (conEnter)
            QTest::keyClick(fecha, Qt::Key_Return);
        otro->setFocus();  // leaving the editor settles what was typed
        EXPECT_EQ(fecha->date(), caso.esperada);
        EXPECT_EQ(fecha->text(), caso.esperada.toString(QStringLiteral("dd/MM/yyyy")));
    }
}

TEST(TDateEdit, ArrowKeysStillStepTheDay)
{
    QWidget ventana;
    auto* fecha = new TDateEdit(&ventana);
    fecha->setDate(QDate(2024, 3, 5));
    ventana.show();
    QApplication::setActiveWindow(&ventana);
    fecha->setFocus();
    QTest::keyClick(fecha, Qt::Key_Up);
    EXPECT_EQ(fecha->date(), QDate(2024, 3, 6));
    QTest::keyClicks(fecha, QStringLiteral("01012025"));
    QTest::keyClick(fecha, Qt::Key_Return);
    EXPECT_EQ(fecha->date(), QDate(2025, 1, 1));
}

// One reading of a number for every number field, as an Argentine shop
// writes it: ',' is the decimal mark and '.' groups thousands where it can
// ("1.000" is one thousand); any other '.' is the decimal mark. Mixed or
// ill-formed forms, an exponent or letters make no number.
TEST(ReadTypedNumber, CommaIsTheDecimalMarkAndDotsGroupThousandsWhereTheyCan)
{
    const struct {
        const char* texto;
        bool numero;
        double valor;
    } casos[] = {
        {"1.5", true, 1.5},      {"1,5", true, 1.5},   {" -3 ", true, -3},    {"+2", true, 2},
        {",25", true, 0.25},     {"7.", true, 7},      {"1000000000", true, 1e9},
        {"1.000,5", true, 1000.5}, {"1.000", true, 1000}, {"12.500", true, 12500}, {"-1.000", true, -1000},
        {"12.345.678", true, 12345678}, {"12.345.678,25", true, 12345678.25}, {"999.999,", true, 999999},
        {"12.25", true, 12.25},  {"0.125", true, 0.125}, {"1.0000", true, 1}, {"1234.500", true, 1234.5},
        {".5", true, 0.5},
        {"1,000.5", false, 0},   {"1.00.0", false, 0}, {"1.000.5", false, 0}, {"0.125,5", false, 0},
        {"1.00,5", false, 0},    {"1,5,0", false, 0},  {"1e9", false, 0},     {"1E-2", false, 0},
        {"abc", false, 0},       {"12a", false, 0},    {"", false, 0},        {"-", false, 0},
        {".", false, 0},         {"1 000", false, 0},  {"--1", false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        double valor = -1;
        EXPECT_EQ(ReadTypedNumber(QString::fromLatin1(c.texto), valor), c.numero);
        if (c.numero)
            EXPECT_DOUBLE_EQ(valor, c.valor);
    }
}

// A number field takes what is typed when the user moves on: rounded to its
// decimals, within its range, through the window's check; anything else is
// told naming the field by its label and the previous value stays.
TEST(TNumberEdit, TakesWhatIsTypedOrTellsWhyAndKeepsThePreviousValue)
{
    MessageRecorder mensajes;
    QWidget ventana;
    auto* etiqueta = new QLabel(QStringLiteral("* Cantidad"), &ventana);
    auto* numero = new TNumberEdit(&ventana);
    auto* otro = new QLineEdit(&ventana);
    etiqueta->setBuddy(numero);
    numero->move(0, 30);
    otro->move(0, 60);
    numero->setDecimals(2);
    numero->setRange(-1000, 1000);
    numero->setDisplayFormat(QStringLiteral("% ,0.00"));
    numero->SetCheck([](double& v) {
        if (v == 13)
            throw Exception(QStringLiteral("Trece no."));
    });
    numero->setValue(1);
    int cambios = 0;
    QObject::connect(numero, &TNumberEdit::valueChanged, numero, [&] { ++cambios; });
    ventana.show();
    QApplication::setActiveWindow(&ventana);
    otro->setFocus();
    EXPECT_EQ(numero->text(), QStringLiteral("% 1,00"));

    const QString noEsNumero = QStringLiteral("El valor ingresado no es un número válido.");
    const struct {
        const char* tecleado;
        double valor;
        const char* mostrado;
        QStringList mensajes;
    } casos[] = {
        {"12.5", 12.5, "% 12,50", {}},
        {"2,555", 2.56, "% 2,56", {}},  // two decimals kept, halves to even as a column
        {"", 0, "% 0,00", {}},
        {"1e2", 0, "% 0,00", {noEsNumero}},
        {"1.000,5", 0, "% 0,00", {QStringLiteral("El valor de \"Cantidad\" debe estar entre -1.000 y 1.000.")}},
        {"1,000.5", 0, "% 0,00", {noEsNumero}},
        {"1001", 0, "% 0,00", {QStringLiteral("El valor de \"Cantidad\" debe estar entre -1.000 y 1.000.")}},
        {"1.000", 1000, "% 1.000,00", {}},
        {"0", 0, "% 0,00", {}},
        {"13", 0, "% 0,00", {QStringLiteral("Trece no.")}},
        {"-999.99", -999.99, "-% 999,99", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecleado);
        mensajes.Clear();
        numero->setFocus();
        EXPECT_EQ(numero->text(), QString::number(numero->value(), 'g', 10).replace(QLatin1Char('.'), QLatin1Char(',')));
        numero->selectAll();
        QTest::keyClick(numero, Qt::Key_Delete);
        QTest::keyClicks(numero, QString::fromLatin1(c.tecleado));
        otro->setFocus();
        EXPECT_EQ(mensajes.Texts(), c.mensajes);
        EXPECT_DOUBLE_EQ(numero->value(), c.valor);
        EXPECT_EQ(numero->text(), QString::fromUtf8(c.mostrado));
    }
    // What is typed shows as typed, and is what the field reads: a '.'
    // that groups nothing is the decimal mark, one that groups thousands is
    // not; the keypad's decimal key types the decimal comma. Enter takes it.
    const struct {
        QString tecleado;
        double valor;
    } tecleos[] = {{QStringLiteral("3.25"), 3.25}, {QStringLiteral("-1.000"), -1000}};
    for (const auto& t : tecleos) {
        numero->setFocus();
        numero->selectAll();
        QTest::keyClicks(numero, t.tecleado);
        EXPECT_EQ(numero->text(), t.tecleado);
        QTest::keyClick(numero, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(numero->value(), t.valor);
    }
    numero->selectAll();
    QTest::keyClicks(numero, QStringLiteral("7"));
    QTest::keyClick(numero, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(numero, QStringLiteral("5"));
    EXPECT_EQ(numero->text(), QStringLiteral("7,5"));
    QTest::keyClick(numero, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(numero->value(), 7.5);
    EXPECT_EQ(cambios, 9);
}

// A field that tells something from its own key or text handling (a number
// refused on Enter, a character the catalog cannot hold): the box runs its
// own event loop, and the field's window closed meanwhile (deleted, as a
// window the program ends) frees nothing under the field's handler.
TEST(EditorBoxes, TheWindowClosedWhileAFieldsBoxIsUpFreesNothingUnderIt)
{
    enum Campo { Numero, Linea, Memo };
    const struct {
        Campo campo;
        const char* tecleado;
        QString mensaje;
    } casos[] = {
        {Numero, "abc", QStringLiteral("El valor ingresado no es un número válido.")},
        {Linea, "a—b", QStringLiteral("El campo \"Nombre\" no admite el carácter '—'; se quitó del texto.")},
        {Memo, "a—b", QStringLiteral("El campo \"Nombre\" no admite el carácter '—'; se quitó del texto.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecleado);
        ModalMessageRecorder cajas;
        QPointer<QWidget> ventana = new QWidget;
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        QWidget* campo = nullptr;
        if (c.campo == Numero) {
            campo = new TNumberEdit(ventana);
        } else if (c.campo == Linea) {
            auto* linea = new QLineEdit(ventana);
            LimitarCaracteres(linea, [] { return TextEncoding::Latin1; });
            campo = linea;
        } else {
            auto* memo = new QPlainTextEdit(ventana);
            LimitarCaracteres(memo, [] { return TextEncoding::Latin1; });
            campo = memo;
        }
        SetFieldCaption(campo, QStringLiteral("Nombre"));
        ventana->show();
        QApplication::setActiveWindow(ventana);
        campo->setFocus();
        cajas.WhileShown([&] { ventana->close(); });
        const QPointer<QWidget> vigente = campo;
        TypeKeyByKey(campo, QString::fromUtf8(c.tecleado));
        if (vigente)
            QTest::keyClick(campo, Qt::Key_Return);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(cajas.Texts(), QStringList{c.mensaje});
        EXPECT_TRUE(ventana.isNull());
        delete ventana.data();
    }
}

// Save and open choosers without a folder start in the documents (or home)
// folder, then where the user chose a file last; never at the root or in the
// program's working folder.
TEST(FileChooserStart, DocumentsFirstThenTheLastFolderUsed)
{
    ForgetLastFolder();
    ScriptedFileChooser chooser;
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString inicio = QDir(documentos).exists() ? documentos : QDir::homePath();
    TempDir otra;
    chooser.Answer(otra.path() + QStringLiteral("/listado.xls"));
    ChooseSaveFile(QString(), QString(), QStringLiteral("Archivos (*.xls)"), QStringLiteral("xls"));
    ChooseSaveFile(QStringLiteral("Guardar"), QStringLiteral("Nota de Pedido.pdf"), QStringLiteral("PDF (*.pdf)"));
    chooser.Answer(QString());  // cancelled: the last folder stays
    ChooseSaveFile(QString(), QString(), QStringLiteral("Archivos (*.xls)"));
    ChooseOpenFile(QString(), QStringLiteral("/var/tmp"), QString());  // a folder given is kept
    ASSERT_EQ(chooser.requests.size(), 4u);
    EXPECT_EQ(chooser.requests[0].folder, inicio);
    EXPECT_EQ(chooser.requests[1].folder, otra.path() + QStringLiteral("/Nota de Pedido.pdf"));
    EXPECT_EQ(chooser.requests[2].folder, otra.path());
    EXPECT_EQ(chooser.requests[3].folder, QStringLiteral("/var/tmp"));
    ForgetLastFolder();
}

// The file dialogs list when each file was last changed as the program shows
// dates and times, not with the system's English month names.
TEST(FileChooserDialog, ListsWhenFilesChangedInTheProgramsFormat)
{
    TempDir carpeta;
    carpeta.write(QStringLiteral("listado.xls"), "x");
    const QDateTime cuando(QDate(2026, 12, 13), QTime(19, 30, 42));
    {
        QFile archivo(carpeta.file(QStringLiteral("listado.xls")));
        ASSERT_TRUE(archivo.open(QIODevice::ReadWrite));
        ASSERT_TRUE(archivo.setFileTime(cuando, QFileDevice::FileModificationTime));
    }
    const std::unique_ptr<QFileDialog> dialogo(CreateFileDialog(
        {FileRequest::SaveFile, QStringLiteral("Guardar"), carpeta.path(), QStringLiteral("Archivos (*.xls)"),
         QStringLiteral("xls")},
        nullptr));
    dialogo->show();
    auto* lista = dialogo->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(lista, nullptr);
    QModelIndex fila;
    const bool leida = QTest::qWaitFor(
        [&] {
            const QAbstractItemModel* m = lista->model();
            for (int r = 0; r < m->rowCount(lista->rootIndex()); ++r)
                if (m->index(r, 0, lista->rootIndex()).data().toString() == QLatin1String("listado.xls"))
                    fila = m->index(r, 0, lista->rootIndex());
            return fila.isValid();
        },
        10000);
    ASSERT_TRUE(leida) << "the folder was not listed";
    const QString fecha = fila.sibling(fila.row(), 3).data().toString();
    EXPECT_EQ(fecha, QStringLiteral("13/12/2026 19:30:42"));
    EXPECT_LE(lista->fontMetrics().horizontalAdvance(fecha), lista->header()->sectionSize(3)) << "the date shows whole";
}

// The progress window belongs to the window that started the work, so it
// stays above it, and a long line widens it instead of being cut.
TEST(TProgressWindow, BelongsToItsStarterAndShowsTheWholeLine)
{
    QWidget inicio;
    inicio.setWindowModality(Qt::ApplicationModal);
    inicio.show();
    QProgressBar barra;
    TProgressWindow ventana(QStringLiteral("Enviando Nota de Pedido"), TAnimate::Kind::Upload, &barra);
    EXPECT_EQ(ventana.parentWidget(), &inicio);
    EXPECT_EQ(ventana.windowType(), Qt::Dialog);
    EXPECT_EQ(ventana.size(), QSize(320, 170));
    const QString texto = QStringLiteral("Preparando para el envío de de Notas de Pedido.");
    ventana.SetText(texto);
    EXPECT_GE(ventana.Label()->width(), ventana.Label()->fontMetrics().horizontalAdvance(texto));
    EXPECT_GE(ventana.Label()->height(), ventana.Label()->fontMetrics().height());
    EXPECT_LE(ventana.Label()->geometry().right(), ventana.width());
    EXPECT_LE(ventana.Label()->geometry().bottom(), barra.geometry().top());
    EXPECT_EQ(barra.width(), ventana.Label()->width());
}

} // namespace
