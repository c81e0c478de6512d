/*
 * Sets up a client installation for one test. It writes the server ini and configuracion.ini into
 * a temporary program folder, points ARVENDIA_PROGRAM_DIR at it, and then creates the
 * configuration and the data modules. The destructor frees these in reverse order and restores the
 * variable; an empty earlier value counts as unset.
 */
#include "ClientFixture.h"

#include "Clases.h"
#include "FirebirdTestServer.h"
#include "ModulosDeDatos.h"

ClientFixture::ClientFixture(const QByteArray& extraLocalIni, FirebirdTestServer* servidor)
    : m_serviceGuard(m_services), m_previousProgramDir(qgetenv("ARVENDIA_PROGRAM_DIR"))
{
    QString base = m_catalog.path();
    // With a server, both the client and the catalog connection go through its address, so the
    // file is never also open in the embedded engine.
    if (servidor) {
        base = servidor->Address(m_catalog.path());
        m_catalog.ConnectAs(base);
    }
    const QString serverIni = m_programDir.write(
        QStringLiteral("servidor.ini"),
        "[KVZ]\nDatabase=" + base.toLocal8Bit() + "\nPassword=masterkey\n");
    m_programDir.write(QStringLiteral("configuracion.ini"),
                       "[SERVIDOR]\nARCHIVOINI=" + serverIni.toLocal8Bit() + "\n" + extraLocalIni);
    qputenv("ARVENDIA_PROGRAM_DIR", m_programDir.path().toLocal8Bit());

    CrearConfiguracion();
    CrearModulosDeDatos();
}

ClientFixture::~ClientFixture()
{
    LiberarModulosDeDatos();
    LiberarConfiguracion();
    if (m_previousProgramDir.isEmpty())
        qunsetenv("ARVENDIA_PROGRAM_DIR");
    else
        qputenv("ARVENDIA_PROGRAM_DIR", m_previousProgramDir);
}
