/*
 * Table-driven tests of the version-script helpers: reading a dotted version as an integer,
 * choosing which index sections still need running, splitting an index entry into alias and paths
 * under the Temp folder, and naming the working database for a script. Each table row sets a
 * SCOPED_TRACE so that a failure names its input.
 */
#include "VersionScripts.h"

#include "Exception.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(VersionANumero, QuitaLosPuntosYLeeUnEntero)
{
    struct Caso {
        const char* texto;
        std::optional<int> numero;  // nullopt: conversion error
    };
    // The dots are dropped before parsing, so "4.0.12" reads as 4012. A minus sign is accepted.
    // Spaces, commas, letters, empty or dots-only text, and anything beyond the int range all
    // throw EConvertError.
    const Caso casos[] = {
        {"4.1", 41},          {"4.2", 42},       {"4.0.12", 4012}, {"41", 41},
        {"-4.1", -41},        {"", std::nullopt}, {".", std::nullopt}, {"4.x", std::nullopt},
        {" 4.1", std::nullopt}, {"4,1", std::nullopt}, {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto);
        if (caso.numero) {
            EXPECT_EQ(VersionANumero(QString::fromUtf8(caso.texto)), *caso.numero);
        } else {
            EXPECT_THROW(VersionANumero(QString::fromUtf8(caso.texto)), EConvertError);
        }
    }
}

TEST(VersionANumero, ElMensajeNombraElTextoSinPuntos)
{
    try {
        VersionANumero(QStringLiteral("4.x"));
        FAIL();
    } catch (const EConvertError& e) {
        // The message quotes the text after its dots were removed, not the text that was passed
        // in.
        EXPECT_EQ(e.Message(), QStringLiteral("'4x' no es un valor entero válido"));
    }
}

TEST(SeleccionarVersiones, SoloSeQuitanLasSeccionesInicialesNoMayores)
{
    struct Caso {
        QStringList secciones;
        int actual;
        QStringList esperadas;
    };
    // Sections are dropped only while their number is not greater than the current one. From the
    // first greater one on, everything is kept in file order. In the third case "4.0.12" reads as
    // 4012, which exceeds 41, so nothing is dropped.
    const Caso casos[] = {
        {{"4.0", "4.1", "4.2"}, 41, {"4.2"}},
        {{"4.2", "4.0"}, 41, {"4.2", "4.0"}},  // no sorting
        {{"4.0.12", "4.1", "4.2"}, 41, {"4.0.12", "4.1", "4.2"}},
        {{"4.0", "4.1", "4.2"}, 42, {}},
        {{}, 41, {}},
        {{"4.0", "4.3", "mal"}, 41, {"4.3", "mal"}},  // names behind the first kept one are not read
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.secciones.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(SeleccionarVersiones(caso.secciones, caso.actual), caso.esperadas);
    }
    // A leading section has to be parsed to be compared, so an unreadable first name throws even
    // though it would otherwise be dropped or kept.
    EXPECT_THROW(SeleccionarVersiones({"4.x", "4.2"}, 41), EConvertError);
}

TEST(CrearRegistro, PartesDeUnaEntradaDelIndice)
{
    struct Caso {
        const char* linea;
        const char* alias;
        const char* path;
        const char* archivo;
        const char* completo;
    };
    // The text after '=' is split at its first ':' into alias and relative path. Backslashes
    // become '/', and the path is resolved under the Temp folder of the given root. With no ':'
    // the alias is empty.
    const Caso casos[] = {
        {"1=Archivo:4.2\\datos.sql", "Archivo", "/p/Temp/4.2/", "datos.sql", "/p/Temp/4.2/datos.sql"},
        {"uno=archivo:4.2/a/b.sql", "archivo", "/p/Temp/4.2/a/", "b.sql", "/p/Temp/4.2/a/b.sql"},
        {"x=sin_alias.sql", "", "/p/Temp/", "sin_alias.sql", "/p/Temp/sin_alias.sql"},
        {"x=Archivo:C:dos.sql", "Archivo", "/p/Temp/", "C:dos.sql", "/p/Temp/C:dos.sql"},  // only the first ':'
        {"x=Otro:4.2\\..\\4.1\\a.sql", "Otro", "/p/Temp/4.2/../4.1/", "a.sql", "/p/Temp/4.2/../4.1/a.sql"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.linea);
        const TRegistro r = CrearRegistro(QStringLiteral("/p/"), QString::fromUtf8(caso.linea));
        EXPECT_EQ(r.Alias, QString::fromUtf8(caso.alias));
        EXPECT_EQ(r.Path, QString::fromUtf8(caso.path));
        EXPECT_EQ(r.Archivo, QString::fromUtf8(caso.archivo));
        EXPECT_EQ(r.PathCompleto, QString::fromUtf8(caso.completo));
    }
}

TEST(CrearRegistro, RechazaRutasFueraDeTemp)
{
    // Steps that climb out of Temp, absolute paths, and a leading backslash (which becomes a root
    // '/') all throw. The '..' entry in the previous test stays inside Temp and is accepted
    // without being normalized.
    for (const char* linea : {"x=Archivo:..\\dbxconnections.ini", "x=Archivo:/etc/passwd", "x=Archivo:4.2/../../a.sql",
                              "x=..", "x=Archivo:\\raiz.sql"}) {
        SCOPED_TRACE(linea);
        EXPECT_THROW(CrearRegistro(QStringLiteral("/p/"), QString::fromUtf8(linea)), Exception);
    }
}

TEST(NombreBaseScript, SoloElAliasArchivoExactoDaElArchivoDeTrabajo)
{
    TConfiguracion configuracion;
    configuracion.AsignarRuta(QStringLiteral("/datos/Catalogo.fdb"));
    // The working file sits beside the configured database with ACT_ before its name. The alias
    // comparison is case-sensitive, so "archivo" and an empty alias give an empty name.
    EXPECT_EQ(NombreBaseScript(QStringLiteral("Archivo"), configuracion), QStringLiteral("/datos/ACT_Catalogo.fdb"));
    EXPECT_EQ(NombreBaseScript(QStringLiteral("archivo"), configuracion), QString());
    EXPECT_EQ(NombreBaseScript(QString(), configuracion), QString());
    EXPECT_EQ(NombreBaseScript(QStringLiteral("Otro"), configuracion), QString());
}

}  // namespace
