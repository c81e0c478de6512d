/*
 * Keeps one process-wide banner factory and makes every banner control through it, falling back to
 * a blank framed panel when none is installed. SetFabricaBanner swaps the factory and answers the
 * old one. TBannerGrabador uses this to install a recording factory for its lifetime and put the
 * previous one back when it is destroyed. DireccionWeb and DireccionBanner turn a configured
 * string into an http or https address, or into an empty QUrl.
 */
#include "BannerView.h"

#include <QFrame>
#include <QUrlQuery>

namespace {

// A function-local static is built on its first call, so it is ready whenever code in another file
// first asks for it.
TFabricaBanner& fabricaActual()
{
    static TFabricaBanner f;
    return f;
}

// A panel that shows nothing and remembers nothing.
class TBannerVacio : public TBannerView {
public:
    explicit TBannerVacio(QWidget* padre) : m_panel(new QFrame(padre)) { m_panel->setObjectName(QStringLiteral("WebBrowser")); }
    QWidget* Widget() override { return m_panel; }
    void Navegar(const QUrl&) override {}

private:
    QFrame* m_panel;
};

class TBannerGrabado : public TBannerView {
public:
    TBannerGrabado(QWidget* padre, QStringList& destino)
        : m_panel(new QFrame(padre)), m_destino(destino)
    {
        m_panel->setObjectName(QStringLiteral("WebBrowser"));
    }
    QWidget* Widget() override { return m_panel; }
    // Recorded fully encoded, so a space in a path is recorded as %20.
    void Navegar(const QUrl& direccion) override { m_destino << direccion.toString(QUrl::FullyEncoded); }

private:
    QFrame* m_panel;
    QStringList& m_destino;
};

} // namespace

std::unique_ptr<TBannerView> CrearBannerView(QWidget* padre)
{
    // An empty std::function tests false, so installing an empty factory brings back the blank
    // panel.
    if (fabricaActual())
        return fabricaActual()(padre);
    return std::make_unique<TBannerVacio>(padre);
}

TFabricaBanner SetFabricaBanner(TFabricaBanner fabrica)
{
    TFabricaBanner anterior = std::move(fabricaActual());
    fabricaActual() = std::move(fabrica);
    return anterior;
}

QUrl DireccionWeb(const QString& urlBanner)
{
    if (urlBanner.isEmpty())
        return QUrl();
    // StrictMode makes bad characters fail isValid instead of being repaired; "http:foo" parses
    // but has no host and is refused below.
    QUrl url(urlBanner, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https"))
        || url.host().isEmpty())
        return QUrl();
    return url;
}

QUrl DireccionBanner(const QString& urlBanner)
{
    QUrl url = DireccionWeb(urlBanner);
    if (url.isEmpty())
        return url;
    const QString consulta = url.query(QUrl::FullyEncoded);
    url.setQuery(consulta.isEmpty() ? QStringLiteral("orden=1") : consulta + QStringLiteral("&orden=1"),
                 QUrl::StrictMode);
    return url;
}

TBannerGrabador::TBannerGrabador()
{
    // The lambda holds this, and the class can be neither copied nor moved, so the pointer stays
    // the recorder's address.
    m_anterior = SetFabricaBanner([this](QWidget* padre) -> std::unique_ptr<TBannerView> {
        ++creados;
        return std::make_unique<TBannerGrabado>(padre, navegaciones);
    });
}

TBannerGrabador::~TBannerGrabador()
{
    // Restores whatever was installed before, so nested recorders must end in reverse order of
    // creation.
    SetFabricaBanner(std::move(m_anterior));
}
