// The special discounts list, and how the main window's opener reaches the
// settings windows.

#include "MargenesFixture.h"

#include "DataGrid.h"
#include "FDescuento.h"
#include "FListaMargenesUtilidades.h"
#include "VentanasCliente.h"
#include "VentanasConfiguracion.h"

#include <QAction>
#include <QMap>
#include <QToolBar>

namespace {

// One listed row: the description as the model holds it and the percentage as its cell displays
// it.
struct Fila {
    QString descuento;
    QString porcentaje;
};

} // namespace

class DescuentosTest : public MargenesTest {
protected:
    // Opens the list through the program's opener and reads every row.
    QList<std::pair<int, Fila>> listar(QStringList* acciones = nullptr)
    {
        // The queued step captures filas by reference, so it has to run while AbrirVentana is
        // still open; otherwise the list comes back empty.
        QList<std::pair<int, Fila>> filas;
        Luego([&] {
            auto* f = abierta<TfrmDescuentos>();
            if (!f) {
                ADD_FAILURE() << "no se abrió la lista";
                return;
            }
            TDataSetTableModel* m = f->Grilla()->Model();
            // The model may hold only part of the rows at first. Without fetching everything,
            // rowCount would count only the rows loaded so far.
            while (m->canFetchMore())
                m->fetchMore();
            // The percentage is read as display text so the cell formatting gets checked. The id
            // and the description are read as raw values.
            const int cPje = m->ColumnOfField(QStringLiteral("PJE_DESCUENTO"));
            for (int r = 0; r < m->rowCount(); ++r)
                filas.append({m->Value(r, QStringLiteral("ID_CLIENTE_DESC_ESPECIALES")).toInt(),
                              Fila{m->Value(r, QStringLiteral("DESCUENTO")).toString(), m->DisplayText(r, cPje)}});
            // Only visible toolbar actions are recorded, by object name. Separators are skipped,
            // so the check at the end compares action names alone.
            if (acciones)
                for (QAction* a : f->findChild<QToolBar*>(QStringLiteral("tob"))->actions())
                    if (a->isVisible() && !a->isSeparator())
                        *acciones << a->objectName();
            // Closing the list ends its run, which lets AbrirVentana return.
            f->Close();
        });
        AbrirVentana(TVentanaCliente::Descuentos, nullptr);
        return filas;
    }
};

TEST_F(DescuentosTest, EachDomainIsDescribedByTheDatabase)
{
    // Each test registers the settings windows before opening anything through the main window's
    // opener.
    RegistrarVentanasConfiguracion();
    // Adds group 6 and article 5, both with non-ASCII names. The script is sent as Latin-1 bytes.
    exec(QStringLiteral(
             "INSERT INTO RUBRO (ID_RUBRO, CODIGO, ID_PADRE, NOMBRE, EXCLUIR) VALUES (6, 400, -1, 'Lubricación', 'N');\n"
             "INSERT INTO ARTICULO (ID_ARTICULO, NOMBRE, NOMBRE_CORTO, CODIGO, PJEIVA, ID_MARCA, ID_RUBRO,"
             "  ID_PROVEEDOR, PRECIO_COMPRA) VALUES (5, 'Válvula ñandú', 'Válvula', 'A5', 21, 1, 6, 1, 1000);\n")
             .toLatin1());

    struct Caso {
        int id;
        const char* dominio;
        const char* claves;  // id_rubro, id_marca, id_proveedor, id_articulo
        QString descripcion;
    };
    // Each domain letter picks which keys describe the row. For example, id 5 is "RM" with group 1
    // and brand 2 and gives "Rubro Motor y Marca Nordtec". Domain "P" gives the provider's name
    // alone.
    const QList<Caso> casos = {
        {1, "R", "6, NULL, NULL, NULL", QStringLiteral("Rubro Lubricación")},
        {2, "M", "NULL, 2, NULL, NULL", QStringLiteral("Marca Nordtec")},
        {3, "P", "NULL, NULL, 1, NULL", QStringLiteral("Especial")},
        {4, "A", "NULL, NULL, NULL, 5", QStringLiteral("ArtículoVálvula ñandú")},  // no blank between them
        {5, "RM", "1, 2, NULL, NULL", QStringLiteral("Rubro Motor y Marca Nordtec")},
        {6, "RP", "1, NULL, 1, NULL", QStringLiteral("Rubro Motor y Especial")},
        {7, "PM", "NULL, 1, 1, NULL", QStringLiteral("Especial y Marca Ferrox")},
        // A missing or empty key gives no description, even beside a found one.
        {8, "RM", "1, 99, NULL, NULL", QString()},
        {9, "A", "NULL, NULL, NULL, 99", QString()},
        {10, "R", "NULL, NULL, NULL, NULL", QString()},
        {11, "X", "1, 1, 1, 1", QString()},
    };
    QByteArray script;
    // Each row stores id + 0.5 as its percentage. For example, id 3 stores 3.5, which the check
    // below expects as "% 3,50".
    for (const Caso& c : casos)
        script += QStringLiteral("INSERT INTO CLIENTE_DESC_ESPECIALES (ID_CLIENTE_DESC_ESPECIALES, DOMINIO, ID_RUBRO, "
                                 "ID_MARCA, ID_PROVEEDOR, ID_ARTICULO, PJE_DESCUENTO) VALUES (%1, '%2', %3, %4);\n")
                      .arg(c.id)
                      .arg(QString::fromLatin1(c.dominio), QString::fromLatin1(c.claves))
                      .arg(c.id + 0.5)
                      .toLatin1();
    exec(script);

    QStringList acciones;
    const auto filas = listar(&acciones);
    QMap<int, Fila> porId;
    QStringList orden;
    // Rows without a description are left out of the ordering check, since they have nothing to
    // compare.
    for (const auto& [id, f] : filas) {
        porId.insert(id, f);
        if (!f.descuento.isEmpty())
            orden << f.descuento;
    }
    // Asserting the count first stops the per-case checks from reading rows that are not there.
    ASSERT_EQ(filas.size(), casos.size());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(porId.value(c.id).descuento, c.descripcion);
        EXPECT_EQ(porId.value(c.id).porcentaje, QStringLiteral("% %1,50").arg(c.id));
    }
    // The expected order is plain QString ordering. The described rows must arrive already in that
    // order.
    QStringList ordenado = orden;
    std::sort(ordenado.begin(), ordenado.end());
    EXPECT_EQ(orden, ordenado);  // by description
    EXPECT_EQ(acciones, (QStringList{"acRefrescar", "acCerrar"}));
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

// A percentage keeps four decimals and its cell shows each one kept, at
// least two: a discount of 33,3333 never shows as 33,33.
TEST_F(DescuentosTest, APercentageShowsEveryDecimalItKeeps)
{
    RegistrarVentanasConfiguracion();
    // Each pair is a stored literal and its expected cell. "-1.25" puts the minus before the
    // percent sign, and 99999.9999 gains a '.' thousands separator.
    const std::pair<const char*, const char*> casos[] = {
        {"33.3333", "% 33,3333"}, {"2.125", "% 2,125"}, {"12.5", "% 12,50"},
        {"-1.25", "-% 1,25"},     {"0", "% 0,00"},      {"99999.9999", "% 99.999,9999"},
    };
    QByteArray script;
    // The counter is restarted further down, so each stored value is matched to the id it was
    // inserted under.
    int id = 0;
    for (const auto& [guardado, mostrado] : casos)
        script += QStringLiteral("INSERT INTO CLIENTE_DESC_ESPECIALES (ID_CLIENTE_DESC_ESPECIALES, DOMINIO, "
                                 "PJE_DESCUENTO) VALUES (%1, 'P', %2);\n")
                      .arg(++id)
                      .arg(QString::fromLatin1(guardado))
                      .toLatin1();
    exec(script);

    QMap<int, QString> porId;
    for (const auto& [i, f] : listar())
        porId.insert(i, f.porcentaje);
    ASSERT_EQ(porId.size(), int(std::size(casos)));
    id = 0;
    for (const auto& [guardado, mostrado] : casos)
        EXPECT_EQ(porId.value(++id), QString::fromUtf8(mostrado)) << guardado;
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DescuentosTest, NoDiscountsShowTheEmptyListMessage)
{
    RegistrarVentanasConfiguracion();
    // With no rows, the list opens nothing to read, and exactly one box says that no records
    // match.
    EXPECT_TRUE(listar().isEmpty());
    EXPECT_EQ(fx->messages().Texts(), QStringList{QStringLiteral("No hay registros según las opciones seleccionadas.")});
}

TEST_F(DescuentosTest, TheMainWindowsOpenerReachesTheMarginLists)
{
    RegistrarVentanasConfiguracion();
    // The opener gets the letter as its extra argument. The list is expected to report EsMarca
    // only for "M".
    for (const char* tipo : {"M", "R"}) {
        SCOPED_TRACE(tipo);
        bool marca = false, abrio = false;
        Luego([&] {
            if (auto* f = abierta<TfrmLisMargenUtilidades>()) {
                abrio = true;
                marca = f->EsMarca();
                f->Close();
            }
        });
        AbrirVentana(TVentanaCliente::LisMargenUtilidades, nullptr, QString::fromLatin1(tipo));
        EXPECT_TRUE(abrio);
        EXPECT_EQ(marca, QByteArray(tipo) == "M");
    }
}
