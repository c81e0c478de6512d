/*
 * Tests of the server-side system configuration, reached through the global configuracionServer,
 * and of the local ini configuration. Each server test builds a ClientFixture database, changes
 * the configuracion and related tables through fx.catalog(), and reads them back the same way.
 * Setters hold values until ActualizarDatosEmpresa saves them; a read that meets NULL or no row
 * shows an information box and throws EAbort. The tests also check that the read and write
 * transactions are left as found. Local tests point the program-directory environment variable at
 * a temporary directory holding configuracion.ini and build a TconfiguracionLocal over it.
 */
#include "ClientFixture.h"

#include "Clases.h"
#include "dm_escritura.h"
#include "dm_lectura.h"

#include "Exception.h"
#include "IBError.h"
#include "TempDir.h"
#include "TransactionGuard.h"
#include "IBQuery.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

namespace {

// Runs fn, expecting the silent abort after the incomplete-configuration box.
void expectIncompleteConfiguration(ClientFixture& fx, const std::function<void()>& fn)
{
    // Cleared first, so the single box counted refers to this call alone.
    fx.messages().Clear();
    EXPECT_THROW(fn(), EAbort);
    ASSERT_EQ(fx.messages().Shown().size(), 1u);
    EXPECT_EQ(fx.messages().Last().text, QStringLiteral("Configuración de sistema incompleta."));
    EXPECT_EQ(fx.messages().Last().kind, mtInformation);
}

// One row of the save test: the column name used in the SQL, the setter and getter for it, and the
// expected value. The QVariant type of stored decides whether the comparison is numeric or by
// text.
struct WrittenColumn {
    const char* column;
    std::function<void(TconfiguracionServer&)> set;
    std::function<QVariant(TconfiguracionServer&)> get;
    QVariant stored;  // as the column holds it after the save
};

} // namespace

TEST(ConfiguracionServer, SavesEveryWrittenColumnAndReadsItBack)
{
    ClientFixture fx;
    TconfiguracionServer& c = *configuracionServer;
    using S = TconfiguracionServer;
    // Non-ASCII letters check that text survives the save and the read unchanged.
    const QString n = QStringLiteral("Ñandú S.A.");
    const std::vector<WrittenColumn> columns = {
        {"nombre", [&](S& s) { s.SetEmpresa(n); }, [](S& s) { return QVariant(s.Empresa()); }, n},
        {"direccion", [](S& s) { s.SetDireccion("Av. Siempreviva 742"); }, [](S& s) { return QVariant(s.Direccion()); }, "Av. Siempreviva 742"},
        {"telefono", [](S& s) { s.SetTelefono("011-4444"); }, [](S& s) { return QVariant(s.Telefono()); }, "011-4444"},
        {"mail", [](S& s) { s.SetEMail("a@b.ar"); }, [](S& s) { return QVariant(s.EMail()); }, "a@b.ar"},
        {"localidad", [](S& s) { s.SetLocalidad("Rosario"); }, [](S& s) { return QVariant(s.Localidad()); }, "Rosario"},
        {"provincia", [](S& s) { s.SetProvincia("Santa Fe"); }, [](S& s) { return QVariant(s.Provincia()); }, "Santa Fe"},
        {"cuit", [](S& s) { s.SetCUIT("30-1234-5"); }, [](S& s) { return QVariant(s.CUIT()); }, "30-1234-5"},
        {"codigo_postal", [](S& s) { s.SetCodigo_Postal("2000"); }, [](S& s) { return QVariant(s.Codigo_Postal()); }, "2000"},
        {"logo", [](S& s) { s.SetLogo("logo.jpg"); }, [](S& s) { return QVariant(s.Logo()); }, "logo.jpg"},
        {"codigo_cliente", [](S& s) { s.SetCodigo_Cliente("C042"); }, [](S& s) { return QVariant(s.Codigo_Cliente()); }, "C042"},
        {"clave", [](S& s) { s.SetClave("secreta"); }, [](S& s) { return QVariant(s.Clave()); }, "secreta"},
        {"descuento_1", [](S& s) { s.SetDescuento_1(1.5); }, [](S& s) { return QVariant(s.Descuento_1()); }, 1.5},
        {"descuento_2", [](S& s) { s.SetDescuento_2(2.25); }, [](S& s) { return QVariant(s.Descuento_2()); }, 2.25},
        {"descuento_3", [](S& s) { s.SetDescuento_3(3.125); }, [](S& s) { return QVariant(s.Descuento_3()); }, 3.125},
        {"lista_precio_1", [](S& s) { s.SetLista_Precio_1("Mayorista"); }, [](S& s) { return QVariant(s.Lista_Precio_1()); }, "Mayorista"},
        {"lista_precio_2", [](S& s) { s.SetLista_Precio_2("Minorista"); }, [](S& s) { return QVariant(s.Lista_Precio_2()); }, "Minorista"},
        {"lista_precio_3", [](S& s) { s.SetLista_Precio_3("Gremio"); }, [](S& s) { return QVariant(s.Lista_Precio_3()); }, "Gremio"},
        {"lista_precio_4", [](S& s) { s.SetLista_Precio_4("Público"); }, [](S& s) { return QVariant(s.Lista_Precio_4()); }, QStringLiteral("Público")},
        {"margen_lista_precio_1", [](S& s) { s.SetMargen_Lista_Precio_1(10); }, [](S& s) { return QVariant(s.Margen_Lista_Precio_1()); }, 10.0},
        {"margen_lista_precio_2", [](S& s) { s.SetMargen_Lista_Precio_2(20.5); }, [](S& s) { return QVariant(s.Margen_Lista_Precio_2()); }, 20.5},
        {"margen_lista_precio_3", [](S& s) { s.SetMargen_Lista_Precio_3(30.25); }, [](S& s) { return QVariant(s.Margen_Lista_Precio_3()); }, 30.25},
        {"margen_lista_precio_4", [](S& s) { s.SetMargen_Lista_Precio_4(40.0625); }, [](S& s) { return QVariant(s.Margen_Lista_Precio_4()); }, 40.0625},
        {"vis_precio_compra", [](S& s) { s.SetVis_Precio_Compra("N"); }, [](S& s) { return QVariant(s.Vis_Precio_Compra()); }, "N"},
        {"vis_precio_compra_sin_iva", [](S& s) { s.SetVis_Precio_Compra_Sin_IVA("S"); }, [](S& s) { return QVariant(s.Vis_Precio_Compra_Sin_IVA()); }, "S"},
        {"vis_lista_precio_1", [](S& s) { s.SetVis_Lista_Precio_1("N"); }, [](S& s) { return QVariant(s.Vis_Lista_Precio_1()); }, "N"},
        {"vis_lista_precio_2", [](S& s) { s.SetVis_Lista_Precio_2("S"); }, [](S& s) { return QVariant(s.Vis_Lista_Precio_2()); }, "S"},
        {"vis_lista_precio_3", [](S& s) { s.SetVis_Lista_Precio_3("N"); }, [](S& s) { return QVariant(s.Vis_Lista_Precio_3()); }, "N"},
        {"vis_lista_precio_4", [](S& s) { s.SetVis_Lista_Precio_4("S"); }, [](S& s) { return QVariant(s.Vis_Lista_Precio_4()); }, "S"},
        {"actualizacion_automatica", [](S& s) { s.SetActualizacion_Automatica("S"); }, [](S& s) { return QVariant(s.Actualizacion_Automatica()); }, "S"},
        {"lista_precio_predeterminada", [](S& s) { s.SetLista_Precio_Predeterminada(3); }, [](S& s) { return QVariant(s.Lista_Precio_Predeterminada()); }, 3},
        {"ftp_servidor", [](S& s) { s.SetFTP_Servidor("ftp.kvz.ar"); }, [](S& s) { return QVariant(s.FTP_Servidor()); }, "ftp.kvz.ar"},
        {"ftp_usuario", [](S& s) { s.SetFTP_Usuario("cliente"); }, [](S& s) { return QVariant(s.FTP_Usuario()); }, "cliente"},
        {"ftp_clave", [](S& s) { s.SetFTP_ClaveUsuario("x1"); }, [](S& s) { return QVariant(s.FTP_ClaveUsuario()); }, "x1"},
        {"ftp_puerto", [](S& s) { s.SetFTP_Puerto(2121); }, [](S& s) { return QVariant(s.FTP_Puerto()); }, 2121},
        {"ftp_passive_mode", [](S& s) { s.SetFTP_Tipo_Conexion(false); }, [](S& s) { return QVariant(s.FTP_Tipo_Conexion()); }, "N"},
        {"ws_wsdl", [](S& s) { s.SetWS_WSDL("http://h/wsdl"); }, [](S& s) { return QVariant(s.WS_WSDL()); }, "http://h/wsdl"},
        {"ws_url", [](S& s) { s.SetWS_URL("http://h/soap"); }, [](S& s) { return QVariant(s.WS_URL()); }, "http://h/soap"},
        {"check_update", [](S& s) { s.SetCheck_Update("S"); }, [](S& s) { return QVariant(s.Check_Update()); }, "S"},
        {"frec_check_update", [](S& s) { s.SetFrec_Check_Update(15); }, [](S& s) { return QVariant(s.Frec_Check_Update()); }, 15},
        {"vis_precio_compra_abm", [](S& s) { s.SetVis_Precio_Compra_ABM("N"); }, [](S& s) { return QVariant(s.Vis_Precio_Compra_ABM()); }, "N"},
    };
    // The count guards against a row being dropped from the table unnoticed.
    ASSERT_EQ(columns.size(), 40u);
    // Every setter runs before a single save, so one ActualizarDatosEmpresa writes all 40 columns.
    for (const auto& col : columns)
        col.set(c);
    ASSERT_TRUE(c.ActualizarDatosEmpresa());
    EXPECT_TRUE(fx.messages().Shown().empty());
    // The save has ended its own write transaction; the reads below see its values.
    EXPECT_FALSE(dmescritura->TransEscritura().InTransaction());

    for (const auto& col : columns) {
        SCOPED_TRACE(col.column);
        // Numeric columns are cast to double precision so they read as doubles, whatever their
        // column type. Integer values such as 3 or 2121 go through the text branch and compare as
        // "3" and "2121".
        const QVariant inTable = fx.catalog().value(
            QString::fromLatin1(col.stored.typeId() == QMetaType::Double
                               ? "select cast(%1 as double precision) from configuracion where id_empresa = 1"
                               : "select %1 from configuracion where id_empresa = 1")
                .arg(QLatin1String(col.column)));
        if (col.stored.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(inTable.toDouble(), col.stored.toDouble());
        else
            EXPECT_EQ(inTable.toString(), col.stored.toString());
        // The property reads the same column back (the passive flag as a Boolean).
        if (QLatin1String(col.column) == QLatin1String("ftp_passive_mode"))
            EXPECT_FALSE(col.get(c).toBool());
        else if (col.stored.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(col.get(c).toDouble(), col.stored.toDouble());
        else
            EXPECT_EQ(col.get(c).toString(), col.stored.toString());
    }
    // The columns the client never writes keep their values.
    EXPECT_EQ(fx.catalog().value("select propietario from configuracion").toString(), QStringLiteral("N"));
    // Reading the properties back leaves no read transaction open.
    EXPECT_FALSE(dmlectura->TransLectura().InTransaction());
}

TEST(ConfiguracionServer, NullSettingAbortsAndLeavesTheReadTransactionAsItFoundIt)
{
    ClientFixture fx;
    fx.catalog().exec("update configuracion set ws_url = null;");
    TIBTransaction& read = dmlectura->TransLectura();

    // With no transaction running, the failed read leaves none open.
    expectIncompleteConfiguration(fx, [] { configuracionServer->WS_URL(); });
    EXPECT_FALSE(read.InTransaction());

    // A transaction started by the caller stays open after the failed read and is ended here by
    // the test.
    read.StartTransaction();
    expectIncompleteConfiguration(fx, [] { configuracionServer->WS_URL(); });
    EXPECT_TRUE(read.InTransaction()) << "a read must not end a transaction it did not start";
    read.Rollback();

    // Other settings still read, and a table without rows counts as NULL.
    EXPECT_EQ(configuracionServer->Lista_Precio_1(), QStringLiteral("Lista 1"));
    // With every row deleted the read fails the same way, as for a NULL column.
    fx.catalog().exec("delete from configuracion;");
    expectIncompleteConfiguration(fx, [] { configuracionServer->Lista_Precio_1(); });
    EXPECT_FALSE(read.InTransaction());
}

TEST(ConfiguracionServer, SaveWithoutTheCompanyRowReportsFailure)
{
    ClientFixture fx;
    // Moves the only row off id_empresa 1; reads still find it, but the save matches no row and
    // reports failure.
    fx.catalog().exec("update configuracion set id_empresa = 2, nombre = 'Otra';");
    // Reads take whatever row there is.
    EXPECT_EQ(configuracionServer->Empresa(), QStringLiteral("Otra"));

    configuracionServer->SetEmpresa(QStringLiteral("Nueva"));
    EXPECT_FALSE(configuracionServer->ActualizarDatosEmpresa());
    ASSERT_EQ(fx.messages().Shown().size(), 1u);
    EXPECT_EQ(fx.messages().Last().text,
              QStringLiteral("Se produjo un error al intentar guardar la configuración del sistema."));
    // The row still reads "Otra", so nothing was written, and the write transaction has been
    // ended.
    EXPECT_EQ(fx.catalog().value("select nombre from configuracion").toString(), QStringLiteral("Otra"));
    EXPECT_FALSE(dmescritura->TransEscritura().InTransaction());

    // A value too long for its column: the same message, nothing written.
    fx.catalog().exec("update configuracion set id_empresa = 1;");
    fx.messages().Clear();
    configuracionServer->SetCUIT(QString(100, QLatin1Char('9')));
    EXPECT_FALSE(configuracionServer->ActualizarDatosEmpresa());
    EXPECT_EQ(fx.messages().Shown().size(), 1u);
    // The name still reads "Otra": none of the row's columns changed.
    EXPECT_EQ(fx.catalog().value("select nombre from configuracion").toString(), QStringLiteral("Otra"));
}

TEST(ConfiguracionServer, LastAppliedPackage)
{
    ClientFixture fx;
    TconfiguracionServer& c = *configuracionServer;
    // With no packages applied, the number is 0 and the date and time read as day zero and
    // midnight.
    EXPECT_EQ(c.Numero_Ult_Actualizacion(), 0);
    EXPECT_EQ(c.Fecha_Ult_Actualizacion(), QDate(1899, 12, 30));
    EXPECT_EQ(c.Hora_Ult_Actualizacion(), QTime(0, 0));
    EXPECT_EQ(c.Numero_Ult_Actualizacion_IMG(), 0);

    // Type 'D' rows feed the plain package and 'I' rows the image package. Number 6 is the highest
    // 'D' although inserted last and with no date, so the newest package is chosen by number, not
    // by date.
    fx.catalog().exec(
        "insert into actualizacion (numero, fecha, hora, tipo) values (3, '2026-01-10', '08:00:00', 'D');"
        "insert into actualizacion (numero, fecha, hora, tipo) values (5, '2026-02-20', '09:30:15', 'D');"
        "insert into actualizacion (numero, fecha, hora, tipo) values (7, '2026-03-01', '10:00:00', 'I');"
        "insert into actualizacion (numero, fecha, hora, tipo) values (6, null, null, 'D');");
    EXPECT_EQ(c.Numero_Ult_Actualizacion(), 6);
    // The newest package has no date or time: they read as day 0 and midnight.
    EXPECT_EQ(c.Fecha_Ult_Actualizacion(), QDate(1899, 12, 30));
    EXPECT_EQ(c.Hora_Ult_Actualizacion(), QTime(0, 0));
    // The image package is the only 'I' row, number 7, with its own date.
    EXPECT_EQ(c.Numero_Ult_Actualizacion_IMG(), 7);
    EXPECT_EQ(c.Fecha_Ult_Actualizacion_IMG(), QDate(2026, 3, 1));
    EXPECT_TRUE(fx.messages().Shown().empty());
    EXPECT_FALSE(dmlectura->TransLectura().InTransaction());
}

TEST(ConfiguracionServer, PriceRecalculationFollowsMarginsAndReportsFailure)
{
    ClientFixture fx;
    // One article with purchase price and net cost 100 and VAT 21.
    fx.catalog().exec(
        "insert into rubro (id_rubro, codigo, id_padre, nombre) values (1, 1, -1, 'Frenos');"
        "insert into marca (id_marca, nombre) values (1, 'Marca');"
        "insert into articulo (id_articulo, nombre, nombre_corto, codigo, pjeiva, id_marca, id_rubro,"
        " id_proveedor, precio_compra, precio_costo_neto) values (1, 'Pastilla', 'Pastilla', 'P1', 21, 1, 1, 1, 100, 100);");
    TconfiguracionServer& c = *configuracionServer;
    c.SetMargen_Lista_Precio_1(50);
    c.SetMargen_Lista_Precio_2(40);
    c.SetMargen_Lista_Precio_3(30);
    c.SetMargen_Lista_Precio_4(20);
    c.ActualizarDescuentos();
    // Margins 50 and 20 turn the net cost of 100 into 100 × 1.5 = 150 for list 1 and 100 × 1.2 =
    // 120 for list 4.
    c.ActualizarMargenes();
    EXPECT_FALSE(dmescritura->TransEscritura().InTransaction());
    EXPECT_DOUBLE_EQ(fx.catalog().value("select cast(pv_neto1 as double precision) from articulo").toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(fx.catalog().value("select cast(pv_neto4 as double precision) from articulo").toDouble(), 120.0);

    // Another connection holds the article row: the recalculation fails at
    // once, and the caller hears of it.
    TIBTransaction other(&fx.catalog().db());
    // nowait makes a lock conflict fail at once rather than wait for the other transaction.
    other.Params() << "read_committed" << "rec_version" << "nowait";
    other.StartTransaction();
    {
        // The update locks every article row until other ends. The query is scoped, but the
        // transaction stays open.
        TIBQuery lock;
        lock.SetTransaction(&other);
        lock.SetSQL("update articulo set nombre = nombre");
        lock.ExecSQL();
    }
    c.SetMargen_Lista_Precio_1(60);
    // The error reaches the caller, and the write transaction is not left open after it.
    EXPECT_THROW(c.ActualizarMargenes(), EIBInterBaseError);
    EXPECT_FALSE(dmescritura->TransEscritura().InTransaction());
    EXPECT_THROW(c.ActualizarDescuentos(), EIBInterBaseError);
    other.Rollback();
    // After the failure list 1 still holds 150; a 60% margin would have given 160.
    EXPECT_DOUBLE_EQ(fx.catalog().value("select cast(pv_neto1 as double precision) from articulo").toDouble(), 150.0);

    // Inside a transaction someone else started, nothing is committed here.
    dmescritura->TransEscritura().StartTransaction();
    c.ActualizarMargenes();
    EXPECT_TRUE(dmescritura->TransEscritura().InTransaction());
    dmescritura->TransEscritura().Rollback();
    // Rolling back the caller's transaction undoes the 160, leaving 150.
    EXPECT_DOUBLE_EQ(fx.catalog().value("select cast(pv_neto1 as double precision) from articulo").toDouble(), 150.0);
}

TEST(ConfiguracionLocal, ReadsKeysWithDefaultsAsStored)
{
    struct Case {
        const char* ini;
        std::function<QString(TconfiguracionLocal&)> read;
        const char* expected;
    };
    // With an empty ini each getter returns its default. Section and key names match regardless of
    // case, and values are trimmed. FImagenDeFondo joins PATH and FONDO with no separator added,
    // so "/media" and "fondo.jpg" give "/mediafondo.jpg"; with no FONDO it returns the path alone.
    const std::vector<Case> cases = {
        {"", [](TconfiguracionLocal& l) { return l.get_Path_Catalogo("ubicacion"); }, "UBICACION"},
        {"", [](TconfiguracionLocal& l) { return l.get_Path_Imagenes("Ubicacion"); }, "UBICACION"},
        {"", [](TconfiguracionLocal& l) { return l.get_Script_Imp("Zip"); }, "ArchivoImp"},
        {"", [](TconfiguracionLocal& l) { return l.get_Script_Imp("Update"); }, "ArchivoImp"},
        {"", [](TconfiguracionLocal& l) { return l.getNombreReporte("PathReporte"); }, ""},
        {"", [](TconfiguracionLocal& l) { return l.FINIServer(); }, ""},
        {"[imagenes]\nUBICACION = /datos/img/ \n", [](TconfiguracionLocal& l) { return l.get_Path_Imagenes("ubicacion"); }, "/datos/img/"},
        {"[MEDIA]\nPath=/media/\nFONDO=fondo.jpg\n", [](TconfiguracionLocal& l) { return l.FImagenDeFondo(); }, "/media/fondo.jpg"},
        {"[MEDIA]\nPATH=/media\nFONDO=fondo.jpg\n", [](TconfiguracionLocal& l) { return l.FImagenDeFondo(); }, "/mediafondo.jpg"},
        {"[MEDIA]\nPATH=/media/\n", [](TconfiguracionLocal& l) { return l.FImagenDeFondo(); }, "/media/"},
        {"[MEDIA]\npath=/media/\n", [](TconfiguracionLocal& l) { return l.FMedia(); }, "/media/"},
        {"[importar]\nzip=/tmp/descargas\n", [](TconfiguracionLocal& l) { return l.get_Script_Imp("Zip"); }, "/tmp/descargas"},
        {"[REPORTES]\nPathReporte=/rep/\n", [](TconfiguracionLocal& l) { return l.getNombreReporte("pathreporte"); }, "/rep/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // A fresh directory per case, so no case reads another case's file.
        TempDir dir;
        dir.write("configuracion.ini", c.ini);
        qputenv("ARVENDIA_PROGRAM_DIR", dir.path().toLocal8Bit());
        TconfiguracionLocal local;
        EXPECT_EQ(c.read(local), QString::fromUtf8(c.expected));
    }
    // Unset so later tests do not read a directory that has been removed.
    qunsetenv("ARVENDIA_PROGRAM_DIR");
}

TEST(ConfiguracionLocal, CreatesTheFileOrSaysItCannot)
{
    TempDir dir;
    qputenv("ARVENDIA_PROGRAM_DIR", dir.path().toLocal8Bit());
    { TconfiguracionLocal local; }
    QFileInfo created(dir.file("configuracion.ini"));
    EXPECT_TRUE(created.isFile());
    EXPECT_EQ(created.size(), 0);

    // Without a server ini the system configuration cannot open.
    try {
        // Reaching the next line means the constructor did not throw, which fails the test.
        TconfiguracionServer server;
        ADD_FAILURE() << "a missing server ini must stop the start";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error al abrir el archivo de configuración del servidor."));
    }

    // A directory that does not exist, so the ini file cannot be created there.
    qputenv("ARVENDIA_PROGRAM_DIR", (dir.path() + "/no/existe").toLocal8Bit());
    try {
        TconfiguracionLocal local;
        ADD_FAILURE() << "a file that cannot be created must be reported";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error al crear un archivo de configuración de la aplicación."));
    }
    // Unset so later tests do not see the temporary directory.
    qunsetenv("ARVENDIA_PROGRAM_DIR");
}
