#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QString>

// The framework's bitmap button: 85 by 25 pixels, hint shown, a glyph strip of
// NumGlyphs pictures side by side (normal, then disabled). It carries a default
// caption that a layout's own caption replaces. It has no modal result: a
// click does only what its bound handler does.
class TZaqBitBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TZaqBitBtn(QWidget* parent = nullptr);

    const QString& DefaultCaption() const { return FDefaultCaption; }
    int NumGlyphs() const { return FNumGlyphs; }
    const QPixmap& Glyph() const { return FGlyph; }
    // A strip of `numGlyphs` square pictures: the first is the normal glyph,
    // the second the disabled one.
    void SetGlyph(const QPixmap& strip, int numGlyphs = 2);

protected:
    // For the buttons with a caption and a glyph of their own; `recurso` is
    // the name of the glyph strip among the program's resources.
    TZaqBitBtn(QWidget* parent, const QString& defaultCaption, const QString& recurso);

private:
    void Construir();

    QString FDefaultCaption;
    QPixmap FGlyph;
    int FNumGlyphs = 2;
};

// "Aceptar" with a white tick on a green disc.
class TZaqbAceptar : public TZaqBitBtn {
    Q_OBJECT
public:
    explicit TZaqbAceptar(QWidget* parent = nullptr);
};

// "&Cancelar" with a white cross on a red disc.
class TZaqbCancelar : public TZaqBitBtn {
    Q_OBJECT
public:
    explicit TZaqbCancelar(QWidget* parent = nullptr);
};

// Makes the framework's pictures (button glyphs, action images) available;
// safe to call more than once.
void ZaqInicializarRecursos();
