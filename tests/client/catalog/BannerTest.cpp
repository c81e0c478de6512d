// The banner's address and the window opener seam.

#include "BannerView.h"
#include "VentanasCliente.h"
#include "VentanasTest.h"

#include "MessageRecorder.h"

#include <QWidget>

#include <gtest/gtest.h>

// Checks three things. DireccionBanner accepts only http or https addresses that name a host and
// appends orden=1 to them. A TBannerGrabador records the banner views created while it is in
// scope. AbrirVentana shows an information box for a window with no opener, calls a registered
// opener, and lets a live TAbridorGrabador answer in the opener's place.
TEST(Banner, OnlyWebAddressesAreShownWithTheOrderParameter)
{
    const std::vector<std::pair<QString, QString>> casos = {
        {"http://www.kvz.com.ar/banner.php", "http://www.kvz.com.ar/banner.php?orden=1"},
        {"https://kvz.com.ar/b?cliente=12", "https://kvz.com.ar/b?cliente=12&orden=1"},
        {"HTTP://kvz.com.ar/b", "http://kvz.com.ar/b?orden=1"},
        {"http://kvz.com.ar/b#arriba", "http://kvz.com.ar/b?orden=1#arriba"},
        {"http://kvz.com.ar/b?", "http://kvz.com.ar/b?orden=1"},
        {"", ""},
        {"about:blank", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"ftp://kvz.com.ar/banner", ""},
        {"kvz.com.ar/banner", ""},
        {"http:///sin-servidor", ""},
    };
    // The configured address is streamed on failure so the failing case can be told apart.
    for (const auto& [configurada, esperada] : casos)
        EXPECT_EQ(DireccionBanner(configurada).toString(QUrl::FullyEncoded), esperada) << configurada.toStdString();
}

TEST(Banner, TheRecorderStandsInWhileItLives)
{
    QWidget padre;
    {
        TBannerGrabador grabador;
        // While grabador lives, the created view is counted and its navigation recorded, and the
        // widget is still parented to padre.
        auto banner = CrearBannerView(&padre);
        banner->Navegar(QUrl(QStringLiteral("https://kvz.com.ar/b?orden=1")));
        EXPECT_EQ(grabador.creados, 1);
        EXPECT_EQ(grabador.navegaciones, QStringList{"https://kvz.com.ar/b?orden=1"});
        EXPECT_EQ(banner->Widget()->parentWidget(), &padre);
    }
    // The first recorder is gone, so this one must hold exactly the one navigation made while it
    // lives.
    TBannerGrabador otro;
    CrearBannerView(&padre)->Navegar(QUrl(QStringLiteral("https://x.ar/")));
    EXPECT_EQ(otro.navegaciones.size(), 1);
}

TEST(AbridorVentanas, AWindowNotBuiltYetSaysSoAndARegisteredOneOpens)
{
    MessageRecorder cajas;
    // The window has no opener, so the result is an invalid QVariant. One information box appears,
    // and its title has the '&' accelerator marker removed.
    EXPECT_FALSE(AbrirVentana(TVentanaCliente::ListadoPedidos, nullptr, {}, QStringLiteral("Listado de &Pedidos")).isValid());
    ASSERT_EQ(cajas.Shown().size(), 1u);
    EXPECT_EQ(cajas.Last().text,
              QStringLiteral("La ventana \"Listado de Pedidos\" todavía no está disponible en esta versión del programa."));
    EXPECT_EQ(cajas.Last().kind, mtInformation);

    QWidget duenio;
    QWidget* recibido = nullptr;
    // The opener gets the owner and the parameter and answers parameter plus one, so 41 gives 42.
    RegistrarVentana(TVentanaCliente::Descuentos, [&](QWidget* owner, const QVariant& p) {
        recibido = owner;
        return QVariant(p.toInt() + 1);
    });
    EXPECT_EQ(AbrirVentana(TVentanaCliente::Descuentos, &duenio, 41), QVariant(42));
    EXPECT_EQ(recibido, &duenio);
    {
        // While grabador lives, Responder makes Descuentos answer 7 instead of calling the
        // registered opener's 41 → 42, and the opening is recorded.
        TAbridorGrabador grabador;
        grabador.Responder(TVentanaCliente::Descuentos, 7);
        EXPECT_EQ(AbrirVentana(TVentanaCliente::Descuentos, &duenio, 41), QVariant(7));
        EXPECT_EQ(grabador.aperturas.size(), 1u);
    }
    // With the recorder gone, the registered opener answers again: 1 gives 2.
    EXPECT_EQ(AbrirVentana(TVentanaCliente::Descuentos, &duenio, 1), QVariant(2));
    RegistrarVentana(TVentanaCliente::Descuentos, {});
    // The registered and recorded openings showed no box; the only one is from the unopened
    // window.
    EXPECT_EQ(cajas.Shown().size(), 1u);
}
