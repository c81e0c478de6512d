#include "BannerWeb.h"

#include "BannerView.h"

#include <QCoreApplication>

#include <unistd.h>

#ifdef ARV_CON_WEBENGINE
#include <QQuickWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

namespace {

#ifdef ARV_CON_WEBENGINE
class TBannerWebEngine : public TBannerView {
public:
    explicit TBannerWebEngine(QWidget* padre) : m_vista(new QWebEngineView(padre))
    {
        m_vista->setObjectName(QStringLiteral("WebBrowser"));
        m_vista->setContextMenuPolicy(Qt::NoContextMenu);
        // The view draws its page with a Qt Quick widget that it makes
        // once the page starts, which may be after its window is on the
        // screen: Qt then makes that window again for the widget's kind of
        // drawing (OpenGL), and it shows a second time. A hidden widget of
        // that kind beside the view has the window made for it from the
        // start.
        auto* superficie = new QQuickWidget(padre);
        superficie->setObjectName(QStringLiteral("superficieBanner"));
        superficie->hide();
    }
    QWidget* Widget() override { return m_vista; }
    void Navegar(const QUrl& direccion) override { m_vista->load(direccion); }

private:
    QWebEngineView* m_vista;
};
#endif

} // namespace

void PrepararBannerWeb()
{
#ifdef ARV_CON_WEBENGINE
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
}

void InstalarBannerWeb()
{
#ifdef ARV_CON_WEBENGINE
    SetFabricaBanner([](QWidget* padre) -> std::unique_ptr<TBannerView> {
        return std::make_unique<TBannerWebEngine>(padre);
    });
#endif
}
