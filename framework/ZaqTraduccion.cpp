/*
 * Sets Spanish (Argentina) as the default locale, installs Qt's qtbase catalogue for it, and adds
 * a small translator that supplies a few file-icon-provider texts the catalogue lacks.
 */
#include "ZaqTraduccion.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts of Qt 6 that its Spanish catalogue does not have yet: the kinds of
// the file choosers' entries.
class TTextosFaltantes : public QTranslator {
public:
    using QTranslator::QTranslator;

    // This translator loads no catalogue, so isEmpty is overridden to report that it holds texts.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // An empty result means there is no translation here, and the lookup moves on to the next
        // translator.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        static const struct {
            const char* ingles;
            const char* castellano;
        } textos[] = {
            {"Folder", "Carpeta"},       {"File Folder", "Carpeta de archivos"},
            {"Drive", "Unidad"},         {"File", "Archivo"},
            {"%1 File", "Archivo %1"},   {"Alias", "Alias"},
            {"Shortcut", "Acceso directo"},
        };
        for (const auto& t : textos) {
            if (qstrcmp(sourceText, t.ingles) == 0)
                return QString::fromUtf8(t.castellano);
        }
        return QString();
    }
};

} // namespace

bool CargarTraduccionQt(QCoreApplication& app)
{
    const QLocale programa(QLocale::Spanish, QLocale::Argentina);
    QLocale::setDefault(programa);
    // Parented to the application, so it lives as long as the application does; it is deleted at
    // once only when loading fails.
    auto* traductor = new QTranslator(&app);
    if (!traductor->load(programa, QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traductor;
        return false;
    }
    if (!QCoreApplication::installTranslator(traductor))
        return false;
    // Installed last, asked first; it answers only what the catalogue lacks.
    QCoreApplication::installTranslator(new TTextosFaltantes(&app));
    return true;
}

