/*
 * Creates, writes and closes line-by-line text files with POSIX calls, holding an exclusive flock
 * on each open file. It also takes a lock on a whole folder to keep a single instance. Every
 * failure becomes an EInOutError built from errno or from the system's own text. CrearArchivoTexto
 * must succeed before EscribirLineaArchivoTexto. Closing, whether explicit or from the destructor,
 * releases the descriptor and with it the lock.
 */
#include "ArchivoTexto.h"

#include "SystemReason.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The message pairs the path with SystemReason's wording of the code. strerror's text and the raw
// code travel along for the log and for callers that test the cause.
void FallaDeArchivo(const QString& ruta, int codigo)
{
    throw EInOutError(ruta + QStringLiteral(": ") + SystemReason(codigo),
                      QString::fromLocal8Bit(std::strerror(codigo)), codigo);
}

void FallaDeArchivo(const QString& ruta, const QString& textoSistema)
{
    throw EInOutError(ruta + QStringLiteral(": ") + SystemReason(textoSistema), textoSistema);
}

namespace {

// Retries only when a signal interrupted the call. LOCK_NB turns a held lock into an immediate
// EWOULDBLOCK instead of a wait. On failure errno is left from flock, so callers read it at once.
int BloquearSinEsperar(int fd)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc;
}

}  // namespace

ArchivoTexto::~ArchivoTexto()
{
    CerrarArchivoTexto(*this);
}

void CrearArchivoTexto(ArchivoTexto& archivo, const QString& ruta)
{
    // Reusing an object first drops any file and lock it already held.
    CerrarArchivoTexto(archivo);
    const QByteArray nombre = QFile::encodeName(ruta);
    // Not O_TRUNC: a second instance must not empty the first one's file
    // before it finds the lock taken.
    const int fd = ::open(nombre.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        FallaDeArchivo(ruta, errno);
    // The file is emptied only once the lock is ours. errno is saved before close can overwrite
    // it.
    if (BloquearSinEsperar(fd) != 0 || ::ftruncate(fd, 0) != 0) {
        const int codigo = errno;
        ::close(fd);
        FallaDeArchivo(ruta, codigo);
    }
    // Descriptor and path are stored only on success, so after a throw the object stays closed.
    archivo.m_fd = fd;
    archivo.m_ruta = ruta;
}

void EscribirLineaArchivoTexto(ArchivoTexto& archivo, const QString& texto)
{
    if (archivo.m_fd < 0)
        FallaDeArchivo(archivo.m_ruta, EBADF);
    // Line end added after the Latin-1 conversion: "ok" becomes 4 bytes.
    const QByteArray linea = texto.toLatin1() + "\r\n";
    qsizetype hecho = 0;
    // write may accept fewer bytes than asked. hecho advances until the whole line is out, and
    // EINTR simply retries.
    while (hecho < linea.size()) {
        const ssize_t n = ::write(archivo.m_fd, linea.constData() + hecho, size_t(linea.size() - hecho));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FallaDeArchivo(archivo.m_ruta, errno);
        }
        hecho += n;
    }
    // Each line reaches the disk before returning, so readers and a crash see every completed
    // line.
    if (::fdatasync(archivo.m_fd) != 0)
        FallaDeArchivo(archivo.m_ruta, errno);
}

void CerrarArchivoTexto(ArchivoTexto& archivo)
{
    if (archivo.m_fd >= 0)
        ::close(archivo.m_fd);
    // Resetting to -1 makes a repeated close, or the destructor after an explicit close, do
    // nothing.
    archivo.m_fd = -1;
}

BloqueoInstancia::~BloqueoInstancia()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

BloqueoInstancia::Resultado BloqueoInstancia::Tomar(const QString& carpeta)
{
    // Calling again while the lock is held answers Tomado without reopening.
    if (m_fd >= 0)
        return Resultado::Tomado;
    const int fd = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Resultado::SinBloqueo;
    if (BloquearSinEsperar(fd) != 0) {
        const int codigo = errno;
        ::close(fd);
        // Only EWOULDBLOCK means another holder; any other flock error counts as no lock at all.
        return codigo == EWOULDBLOCK ? Resultado::OtraInstancia : Resultado::SinBloqueo;
    }
    m_fd = fd;
    return Resultado::Tomado;
}
