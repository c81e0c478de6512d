#pragma once

#include "Application.h"
#include "ClientFixture.h"
#include "IBQuery.h"
#include "IBTransaction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

// The open window of class W, if any.
template <class W>
W* abierta()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<W*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// A client installation on a small catalog for the margin windows.
//   General margins 10, 20, 30, 40; discounts 10 and 5 (cost 855 of 1000).
//   Categories: Motor (1) > Filtros (2), Juntas (3); Frenos (4); Oculto (5,
//   excluded). Brands: Nordtec (2) with margins 15, 25, 35, 45; Ferrox (1)
//   without; Vialtra (3, excluded).
//   Articles (purchase 1000, VAT 21): 1 Filtros/Nordtec, 2 Juntas/Ferrox,
//   3 Frenos/Ferrox, 4 Motor/Ferrox. Prices computed at start.
// Every call of ACTUALIZAR_MARGENES and every margin written on RUBRO or
// MARCA outside that procedure is logged in LLAMADAS, in order; a row in
// FALLAR makes the procedure fail.
class MargenesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const QByteArray& script) { fx->catalog().exec(script); }
    // Every row's first column, as text, read in a transaction of its own.
    QStringList columna(const QString& sql);
    QStringList llamadas() { return columna(QStringLiteral("select texto from llamadas order by n")); }
    // PV_NETO1..4 of an article, scaled by 10^4, and its TIPO_MARGEN.
    std::array<qint64, 4> netos(int idArticulo);
    QString tipoMargen(int idArticulo);
    // The four nets the price formula gives for a purchase price of 1000
    // with the fixture's discounts and these margins, scaled by 10^4.
    static std::array<qint64, 4> formula(const std::array<double, 4>& margenes);
    // The four margins of a category or brand as text ("12.5").
    QStringList margenes(const char* tabla, int id);

    // Runs `paso` once the modal run about to start picks it up.
    static void Luego(std::function<void()> paso) { QTimer::singleShot(0, qApp, std::move(paso)); }

    std::unique_ptr<ClientFixture> fx;
    QStringList errores;

    static constexpr std::array<double, 4> kGenerales{10, 20, 30, 40};
    static constexpr std::array<double, 4> kNordtec{15, 25, 35, 45};
};
