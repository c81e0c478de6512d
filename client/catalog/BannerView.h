#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

// The banner of the catalog list windows: a web page of the distributor shown
// in the list's header. Windows reach the page control only through this
// interface, so tests use a recording stand-in and never start a browser.
class TBannerView {
public:
    virtual ~TBannerView() = default;
    // The control placed in the header; owned by the parent it was made for.
    virtual QWidget* Widget() = 0;
    virtual void Navegar(const QUrl& direccion) = 0;
};

// Makes the banner control of a window, a child of `padre`.
using TFabricaBanner = std::function<std::unique_ptr<TBannerView>(QWidget* padre)>;

// Through the installed factory; without one, a blank panel that shows
// nothing (the program installs the browser at start, see BannerWeb.h).
std::unique_ptr<TBannerView> CrearBannerView(QWidget* padre);
// Installs a factory (an empty one puts the blank panel back) and answers the
// previous one.
TFabricaBanner SetFabricaBanner(TFabricaBanner fabrica);

// The configured address as it stands, when it is one a banner may show:
// only http and https addresses; any other (empty, "about:", "file:",
// "javascript:", a bad address) answers an empty QUrl and the banner stays
// blank. The header banner of the catalog lists shows this page.
QUrl DireccionWeb(const QString& urlBanner);
// The page of the article list's bottom banner: DireccionWeb with the
// parameter "orden=1" added to its query ("?orden=1", or "&orden=1" when it
// has a query already).
QUrl DireccionBanner(const QString& urlBanner);

// Stands in for the banner while it lives: every banner made meanwhile is a
// plain panel that records where it was sent.
class TBannerGrabador {
public:
    TBannerGrabador();
    ~TBannerGrabador();
    TBannerGrabador(const TBannerGrabador&) = delete;
    TBannerGrabador& operator=(const TBannerGrabador&) = delete;

    int creados = 0;
    QStringList navegaciones; // full addresses, in order

private:
    TFabricaBanner m_anterior;
};
