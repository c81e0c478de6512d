/*
 * Builds the framework's fixed-size buttons and cuts a glyph strip into normal and disabled icons.
 * The accept and cancel buttons take their caption and strip from the program's resources.
 */
#include "ZaqBitBtn.h"

#include <QIcon>

void ZaqInicializarRecursos()
{
    // The lambda runs only when the static is first initialized, so the resources are registered
    // once however often this is called.
    static const bool hecho = [] {
        Q_INIT_RESOURCE(framework);
        return true;
    }();
    (void)hecho;
}

TZaqBitBtn::TZaqBitBtn(QWidget* parent)
    : QPushButton(parent)
{
    Construir();
}

TZaqBitBtn::TZaqBitBtn(QWidget* parent, const QString& defaultCaption, const QString& recurso)
    : QPushButton(parent), FDefaultCaption(defaultCaption)
{
    Construir();
    ZaqInicializarRecursos();
    SetGlyph(QPixmap(QStringLiteral(":/framework/") + recurso + QStringLiteral(".png")), 2);
}

void TZaqBitBtn::Construir()
{
    setText(FDefaultCaption);
    setFixedSize(85, 25);
    FNumGlyphs = 2;
}

void TZaqBitBtn::SetGlyph(const QPixmap& strip, int numGlyphs)
{
    FGlyph = strip;
    FNumGlyphs = numGlyphs < 1 ? 1 : numGlyphs;
    QIcon icono;
    if (!strip.isNull()) {
        // Each picture is an equal-width slice: a 32-by-16 strip with two glyphs gives two
        // 16-by-16 icons; a count below 1 counts as 1.
        const int ancho = strip.width() / FNumGlyphs;
        icono.addPixmap(strip.copy(0, 0, ancho, strip.height()), QIcon::Normal);
        if (FNumGlyphs >= 2)
            icono.addPixmap(strip.copy(ancho, 0, ancho, strip.height()), QIcon::Disabled);
        setIconSize(QSize(ancho, strip.height()));
    }
    setIcon(icono);
}

TZaqbAceptar::TZaqbAceptar(QWidget* parent)
    : TZaqBitBtn(parent, QStringLiteral("Aceptar"), QStringLiteral("BM_OK"))
{
}

TZaqbCancelar::TZaqbCancelar(QWidget* parent)
    : TZaqBitBtn(parent, QStringLiteral("&Cancelar"), QStringLiteral("BM_CANCEL"))
{
}
