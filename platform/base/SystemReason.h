#pragma once

#include <QCoreApplication>
#include <QString>

#include <cerrno>
#include <cstring>

// The reason a file or device call failed, in the words a user of the program
// reads: the system's own text (strerror, QFile::errorString) is English on
// every machine we run on. Messages show SystemReason(); a log may add the
// technical text beside it.

// Spanish words for errno `code`; a code without words of its own is named by
// its number and the system's text, so nothing is hidden.
inline QString SystemReason(int code)
{
    switch (code) {
    case ENOENT: return QStringLiteral("no existe");
    case EACCES:
    case EPERM: return QStringLiteral("no tiene permiso para usarlo");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("no queda espacio en el disco");
    case EROFS: return QStringLiteral("el disco es de sólo lectura");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("está en uso");
    case EEXIST: return QStringLiteral("ya existe");
    case EISDIR: return QStringLiteral("es una carpeta");
    case ENOTDIR: return QStringLiteral("una parte de la ruta no es una carpeta");
    case ENAMETOOLONG: return QStringLiteral("el nombre es demasiado largo");
    case EFBIG: return QStringLiteral("el archivo es demasiado grande");
    case EIO: return QStringLiteral("error de lectura o escritura en el disco");
    case EMFILE:
    case ENFILE: return QStringLiteral("hay demasiados archivos abiertos");
    case ENOMEM: return QStringLiteral("no hay memoria suficiente");
    case ELOOP: return QStringLiteral("la ruta tiene demasiados enlaces");
    case EXDEV: return QStringLiteral("no se puede mover entre discos distintos");
    default:
        return QStringLiteral("error del sistema %1 (%2)")
            .arg(code)
            .arg(QString::fromLocal8Bit(std::strerror(code)));
    }
}

// The same words for a text the system already gave in its own language (a
// QFile's errorString() is strerror's text, or Qt's own words for a few
// causes): it is matched against the texts of the codes above; a text that is
// none of them is left as it stands.
inline QString SystemReason(const QString& systemText)
{
    static const int codes[] = {ENOENT, EACCES, EPERM, ENOSPC, EDQUOT, EROFS, EBUSY, ETXTBSY,
                                EEXIST, EISDIR, ENOTDIR, ENAMETOOLONG, EFBIG, EIO, EMFILE,
                                ENFILE, ENOMEM, ELOOP, EXDEV};
    for (int code : codes) {
        if (systemText.compare(QString::fromLocal8Bit(std::strerror(code)), Qt::CaseInsensitive) == 0)
            return SystemReason(code);
    }
    // Qt words four causes itself, in Qt's own Spanish once the program has
    // loaded it.
    static const struct {
        int code;
        const char* text;
    } qtTexts[] = {{EACCES, "Permission denied"},
                   {EMFILE, "Too many open files"},
                   {ENOENT, "No such file or directory"},
                   {ENOSPC, "No space left on device"}};
    for (const auto& t : qtTexts) {
        if (systemText.compare(QCoreApplication::translate("QIODevice", t.text), Qt::CaseInsensitive) == 0)
            return SystemReason(t.code);
    }
    return systemText;
}
