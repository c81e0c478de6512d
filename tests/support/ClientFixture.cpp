#include "ClientFixture.h"

#include "Clases.h"
#include "dm_escritura.h"
#include "dm_lectura.h"
#include "dm_principal.h"

ClientFixture::ClientFixture(const QByteArray& extraLocalIni)
    : m_serviceGuard(m_services), m_previousProgramDir(qgetenv("ARVENDIA_PROGRAM_DIR"))
{
    const QString serverIni = m_programDir.write(
        QStringLiteral("servidor.ini"),
        "[KVZ]\nDatabase=" + m_catalog.path().toLocal8Bit() + "\nPassword=masterkey\n");
    m_programDir.write(QStringLiteral("configuracion.ini"),
                       "[SERVIDOR]\nARCHIVOINI=" + serverIni.toLocal8Bit() + "\n" + extraLocalIni);
    qputenv("ARVENDIA_PROGRAM_DIR", m_programDir.path().toLocal8Bit());

    CrearConfiguracion();
    dmprincipal = new Tdmprincipal();
    dmlectura = new Tdmlectura();
    dmescritura = new Tdmescritura();
}

ClientFixture::~ClientFixture()
{
    delete dmescritura;
    dmescritura = nullptr;
    delete dmlectura;
    dmlectura = nullptr;
    delete dmprincipal;
    dmprincipal = nullptr;
    LiberarConfiguracion();
    if (m_previousProgramDir.isEmpty())
        qunsetenv("ARVENDIA_PROGRAM_DIR");
    else
        qputenv("ARVENDIA_PROGRAM_DIR", m_previousProgramDir);
}
