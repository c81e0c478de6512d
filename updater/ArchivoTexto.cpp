#include "ArchivoTexto.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

[[noreturn]] void FallaSistema(const QString& ruta, int codigo)
{
    throw EInOutError(QString::fromLocal8Bit(std::strerror(codigo)) + QStringLiteral(": ") + ruta);
}

}  // namespace

ArchivoTexto::~ArchivoTexto()
{
    CerrarArchivoTexto(*this);
}

void CrearArchivoTexto(ArchivoTexto& archivo, const QString& ruta)
{
    CerrarArchivoTexto(archivo);
    const QByteArray nombre = QFile::encodeName(ruta);
    // Not O_TRUNC: a second instance must not empty the first one's file
    // before it finds the lock taken.
    const int fd = ::open(nombre.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        FallaSistema(ruta, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        const int codigo = errno;
        ::close(fd);
        FallaSistema(ruta, codigo);
    }
    archivo.m_fd = fd;
    archivo.m_ruta = ruta;
}

void EscribirLineaArchivoTexto(ArchivoTexto& archivo, const QString& texto)
{
    if (archivo.m_fd < 0)
        FallaSistema(archivo.m_ruta, EBADF);
    const QByteArray linea = texto.toLatin1() + "\r\n";
    qsizetype hecho = 0;
    while (hecho < linea.size()) {
        const ssize_t n = ::write(archivo.m_fd, linea.constData() + hecho, size_t(linea.size() - hecho));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FallaSistema(archivo.m_ruta, errno);
        }
        hecho += n;
    }
    if (::fdatasync(archivo.m_fd) != 0)
        FallaSistema(archivo.m_ruta, errno);
}

void CerrarArchivoTexto(ArchivoTexto& archivo)
{
    if (archivo.m_fd >= 0)
        ::close(archivo.m_fd);
    archivo.m_fd = -1;
}
